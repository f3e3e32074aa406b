/*
 * Builds time-stamped lines and hands each to the daily file in a single append. ZokLog formats
 * its text on the stack and ZokLogWrite takes finished text; both then lock the one LogState and
 * call WriteLocked. ZokLogInit and ZokLogTerm take the same lock, so no line sees a half-changed
 * prefix or flags.
 */
#include "net/ZokLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/LogFile.h"

namespace {

constexpr std::size_t kBufferSize = 4096;
// Date 10, two spaces, time 8, two spaces. It must match the stamp format in WriteLocked, as
// kMaxText is derived from it: 4096 - 22 - 2 - 1 = 4071.
constexpr std::size_t kStampLength = 22;
// Stamp, text, CR LF and a terminator fit in the 4096-byte line buffer.
constexpr std::size_t kMaxText = kBufferSize - kStampLength - 2 - 1;
constexpr std::size_t kMaxPrefix = 259;
constexpr const char* kDefaultPrefix = "ZOKLog";
constexpr std::uint32_t kDefaultFlags = ZOK_LOG_CRLF | ZOK_LOG_FILE;

struct LogState {
    std::mutex lock;
    std::string prefix = kDefaultPrefix;
    std::uint32_t flags = kDefaultFlags;
};

LogState& State() {
    // Constructed at the first call, so logging also works during static initialisation.
    static LogState state;
    return state;
}

// Caller holds the lock.
void WriteLocked(LogState& state, std::string_view text) {
    // One reading serves both stamp and path, so a line written around midnight goes by a single
    // date.
    platform::LocalTime now = platform::GetLocalTime();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d  %02d:%02d:%02d  ", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    std::string line = stamp;
    line += platform::GbkCut(text, kMaxText);
    if (state.flags & ZOK_LOG_CRLF) line += "\r\n";
    // Without this flag the finished line goes nowhere.
    if (state.flags & ZOK_LOG_FILE) {
        // A file that cannot be opened drops the line, as the log never fails.
        (void)platform::AppendToFile(platform::DailyLogPath(state.prefix, now), line);
    }
}

}  // namespace

void ZokLogInit(const char* prefix, std::uint32_t flags) {
    LogState& state = State();
    std::lock_guard guard(state.lock);
    if (prefix) state.prefix = platform::GbkCut(prefix, kMaxPrefix);
    // 0 keeps the old flags; to stop the output, pass a nonzero word without ZOK_LOG_FILE.
    if (flags) state.flags = flags;
}

void ZokLogTerm() {
    LogState& state = State();
    std::lock_guard guard(state.lock);
    // Lines logged after this are still written, under the defaults.
    state.prefix = kDefaultPrefix;
    state.flags = kDefaultFlags;
}

void ZokLog(const char* format, ...) {
    char text[kBufferSize];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Negative means a formatting error. Overlong text is no error: it is cut to 4095 bytes here
    // and to 4071 in WriteLocked.
    if (n < 0) return;
    LogState& state = State();
    std::lock_guard guard(state.lock);
    WriteLocked(state, text);
}

void ZokLogWrite(const char* text) {
    if (!text) return;
    LogState& state = State();
    std::lock_guard guard(state.lock);
    WriteLocked(state, text);
}
