/*
 * Writes the game log and the error box, finds and loads files, and does small text and array
 * work, leaving GBK, path and clock details to the platform layer. LoadWholeFile looks a name up
 * in the program folder first, then in the state folder, and reports failures through
 * WriteGameLog. The state kept between calls is the visibility query, which its mutex guards.
 */
#include "engine/EngineUtil.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <system_error>

#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/LogFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace {

// Files larger than this are no engine asset; refuse rather than allocate.
constexpr std::uintmax_t kMaxWholeFile = 256u * 1024 * 1024;

// Held while the query itself runs, so a query must not call IsMainWindowVisible or
// SetMainWindowVisibleQuery: the mutex is not recursive.
std::mutex g_visibleMutex;
std::function<bool()> g_visibleQuery;

std::optional<fs::path> ResolveAssetPath(std::string_view path) {
    if (auto p = platform::ResolveProgramFile(path)) return p;
    return platform::ResolveStateFile(path);
}

// The slashed copy serves just to find the cut. The result is a view into the caller's text, which
// relies on ToSlashes keeping byte positions: "a/b.txt" cuts at 1 and gives "b.txt".
std::string_view FileNameOf(std::string_view path) {
    std::string slashed = platform::ToSlashes(path);
    std::size_t cut = slashed.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

void WriteGameLog(const char* format, ...) {
    // Format whole, then cut, so the cut can fall on a character boundary.
    va_list args, again;
    va_start(args, format);
    // The measuring call uses up args, so the formatting call needs its own copy; both must be
    // ended on each way out.
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return;
    }
    // One byte more than the text, for the NUL vsnprintf writes; the resize below drops it again.
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.resize(static_cast<std::size_t>(n));
    std::string_view body = text;
    body = body.substr(0, platform::GbkCutLength(body, kGameLogTextMax));

    platform::LocalTime t = platform::GetLocalTime();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d     %02d:%02d:%02d      ", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    std::string line = stamp;
    line.append(body);
    line += "\r\n";
    platform::AppendToFile(platform::DailyLogPath("Game", t), line);
}

void ShowLastErrorBox(std::string_view what) {
    // errno is read before anything else here can change it.
    std::string system = platform::Utf8ToGbk(std::strerror(errno));
    std::string text(what);
    text += " 由于以下错误而失败: ";
    text += system;
    platform::ShowMessageBox(text, "错误", platform::MessageBoxType::Ok, platform::MessageBoxIcon::Error);
}

bool IsMainWindowVisible() {
    std::lock_guard lock(g_visibleMutex);
    return g_visibleQuery ? g_visibleQuery() : true;
}

void SetMainWindowVisibleQuery(std::function<bool()> query) {
    std::lock_guard lock(g_visibleMutex);
    g_visibleQuery = std::move(query);
}

std::string GetExeDir() { return platform::PathToGbk(platform::ProgramDir()) + "/"; }

std::string GetExeRelativePath(std::string_view name) { return GetExeDir() + std::string(name); }

// count is written on success alone, so a caller must test the pointer first. An empty path
// returns null without a log line.
std::unique_ptr<char[]> LoadWholeFile(std::string_view path, std::size_t& count) {
    if (path.empty()) return nullptr;
    auto fail = [&]() -> std::unique_ptr<char[]> {
        std::string shown(path);
        WriteGameLog("文件%s 打开失败!", shown.c_str());
        return nullptr;
    };
    auto file = ResolveAssetPath(path);
    if (!file) return fail();
    std::error_code ec;
    std::uintmax_t size = fs::file_size(*file, ec);
    if (ec || size > kMaxWholeFile) return fail();
    std::ifstream in(*file, std::ios::binary);
    if (!in) return fail();
    auto buffer = std::make_unique<char[]>(static_cast<std::size_t>(size) + 1);
    in.read(buffer.get(), static_cast<std::streamsize>(size));
    // A file that became shorter after its size was taken counts as a failure, not as a shorter
    // result.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) return fail();
    buffer[size] = '\0';
    count = static_cast<std::size_t>(size);
    return buffer;
}

void StrLowerGBK(char* text) { platform::GbkToLower(text); }

void StrLowerGBK(std::string& text) { platform::GbkToLower(text); }

// Searching the file name alone keeps a dot in a folder from counting: "a.b/c" has no extension.
std::string GetFileExt(std::string_view path) {
    std::string_view name = FileNameOf(path);
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string ext(name.substr(dot));
    StrLowerGBK(ext);
    return ext;
}

// Cuts at the last dot, so "b.tar.gz" gives "b.tar"; without a dot, npos keeps the whole name.
std::string GetPathTitle(std::string_view path) {
    std::string_view name = FileNameOf(path);
    return std::string(name.substr(0, name.rfind('.')));
}

// The old block must come from malloc or calloc, since free releases it, and its elements must
// bear a bytewise copy. Capacity 4 with extra 0 gives 8, with extra 3 gives 7. Capacity 0 with
// extra 0 stays 0 but still returns a one-byte block.
void* ReallocArray(void* old, std::size_t elementSize, std::size_t& capacity, std::size_t extra) {
    if (elementSize == 0) return nullptr;
    std::size_t count;
    if (extra != 0 ? __builtin_add_overflow(capacity, extra, &count) : __builtin_mul_overflow(capacity, 2, &count))
        return nullptr;
    std::size_t bytes;
    if (__builtin_mul_overflow(elementSize, count, &bytes)) return nullptr;
    void* grown = std::calloc(1, bytes ? bytes : 1);
    if (grown == nullptr) return nullptr;
    if (old != nullptr) {
        std::memcpy(grown, old, elementSize * (capacity < count ? capacity : count));
        std::free(old);
    }
    capacity = bytes / elementSize;
    return grown;
}

// Looks in the program folder alone, so a file LoadWholeFile would find in the state folder is
// reported as missing.
bool IsFileExist(std::string_view name) {
    auto file = platform::ResolveProgramFile(name);
    std::error_code ec;
    return file && fs::is_regular_file(*file, ec);
}

int StrToInt(std::string_view text) { return platform::CrtAtoi(text); }

std::string StripQuotes(std::string_view text) {
    std::size_t first = text.find('"');
    std::size_t last = text.rfind('"');
    if (first == std::string_view::npos || first == last) return std::string(text);
    return std::string(text.substr(first + 1, last - first - 1));
}

// Pieces between commas are kept even when empty: "a,,b," appends "a", "" and "b". The result
// counts entries the list held before the call, so pass an empty list to count pieces.
std::size_t SplitByComma(std::string_view text, std::vector<std::string>& list) {
    if (text.empty()) return 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ',') continue;
        list.emplace_back(text.substr(start, i - start));
        start = i + 1;
    }
    if (start < text.size()) list.emplace_back(text.substr(start));
    return list.size();
}
