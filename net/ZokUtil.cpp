/*
 * Free helpers that keep no state between calls. Paths come in as GBK bytes, and the splitter
 * steps over double-byte characters whole. The unique id is built in a chain of random bytes, hex
 * digits and a cut to length, and a failure at the first step ends it. Functions returning int
 * give 1 for success and 0 for failure.
 */
#include "net/ZokUtil.h"

#include <cstring>
#include <glob.h>
#include <span>
#include <sys/stat.h>

#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "platform/Random.h"

std::uint64_t ZokPow2(int n) {
    if (n <= 0) return 1;
    // Shifting a 64-bit value by 64 or more is undefined in C++, so these powers return before the
    // shift.
    if (n >= 64) return 0;
    return std::uint64_t{1} << n;
}

void ZokStrCopy(char* destination, const char* source, int length) {
    if (!destination || !source) return;
    if (length == -1) {
        std::strcpy(destination, source);
        return;
    }
    if (length <= 0) return;
    // A source shorter than length has the rest filled with zeros: "abc" with length 8 writes
    // three letters and five zeros.
    std::strncpy(destination, source, static_cast<std::size_t>(length));
}

std::string ZokSplitPath(std::string_view path, int parts) {
    constexpr std::size_t kMaxPath = 259;
    if (path.size() > kMaxPath) return {};
    std::size_t pos = 0;
    std::string_view drive;
    if (path.size() >= 2 && path[1] == ':' && !platform::IsGbkLeadByte(static_cast<unsigned char>(path[0]))) {
        drive = path.substr(0, 2);
        pos = 2;
    }
    // The last separator and the last dot after it, skipping the second
    // byte of every double-byte character (it may be 0x5C, a backslash).
    std::size_t folderEnd = pos;  // one past the last separator
    std::size_t lastDot = std::string_view::npos;
    for (std::size_t i = pos; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (platform::IsGbkLeadByte(c) && i + 1 < path.size()) {
            ++i;
            continue;
        }
        if (c == '\\' || c == '/') {
            folderEnd = i + 1;
            // A dot before a separator belongs to a folder name: "C:\a.b\c" has the title "c" and
            // no extension.
            lastDot = std::string_view::npos;
        } else if (c == '.') {
            lastDot = i;
        }
    }
    // For "C:\Games\x.ini" pos is 2, folderEnd 9 and lastDot 10, which gives "\Games\", "x" and
    // ".ini".
    std::string_view folder = path.substr(pos, folderEnd - pos);
    std::size_t titleEnd = lastDot == std::string_view::npos ? path.size() : lastDot;
    std::string_view title = path.substr(folderEnd, titleEnd - folderEnd);
    std::string_view ext = path.substr(titleEnd);

    std::string out;
    if (parts & ZOK_PATH_DRIVE) out += drive;
    if (parts & ZOK_PATH_FOLDER) out += folder;
    if (parts & ZOK_PATH_TITLE) out += title;
    if (parts & ZOK_PATH_EXT) out += ext;
    return out;
}

bool ZokPathExists(std::string_view path, bool wantFolder) {
    std::string pattern = platform::GbkToPath(path).string();
    glob_t found{};
    bool result = false;
    if (::glob(pattern.c_str(), GLOB_NOSORT, nullptr, &found) == 0 && found.gl_pathc > 0) {
        struct stat st {};
        // A match that stat cannot follow, such as a dangling link, counts as absent for both
        // kinds.
        if (::stat(found.gl_pathv[0], &st) == 0) result = S_ISDIR(st.st_mode) == wantFolder;
    }
    ::globfree(&found);
    return result;
}

int ZokGetModuleDir(std::string& destination) {
    destination = platform::PathToGbk(platform::ProgramDir());
    if (destination.empty() || destination.back() != '/') destination += '/';
    return 1;
}

void ZokBytesToHex(const std::uint8_t* bytes, std::size_t count, std::string& text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    text.reserve(text.size() + 2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
}

int ZokGetOSFlags(std::uint32_t& flags) {
    flags = ZOK_OS_NT_ABOVE_6 | ZOK_OS_WORKSTATION;
    return 1;
}

int ZokRandomBytes(std::uint8_t* destination, std::size_t n) {
    // Tested before the pointer, so a null destination with a zero count succeeds.
    if (n == 0) return 1;
    if (!destination) return 0;
    return platform::SecureRandomBytes(std::span<std::uint8_t>(destination, n)) ? 1 : 0;
}

int ZokMakeUniqueId(std::string& text) {
    if (!text.empty()) return 0;
    std::uint8_t bytes[32] = {};
    if (!ZokRandomBytes(bytes, sizeof bytes)) return 0;
    std::string hex;
    ZokBytesToHex(bytes, sizeof bytes, hex);
    // Thirty digits use up the first 15 of the 32 bytes. The text is assigned only here, so a
    // failure leaves it empty.
    text = hex.substr(0, 30);
    return 1;
}
