/*
 * Loads the client's keys from an ini file, but only after the file's type, owner and mode have
 * passed. ReadKeyFile makes those checks first, then fetches each entry as text and has
 * ParseHexKey turn it into bytes. The first problem ends the read with a message, so a caller gets
 * either the full set of keys or an error.
 */
#include "platform/KeyFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Paths.h"
#include "platform/Profile.h"

namespace platform {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Builds a fresh result, so keys already parsed before a failure are not handed back.
KeyFileResult Fail(std::string message) {
    KeyFileResult r;
    r.error = std::move(message);
    return r;
}

}  // namespace

std::filesystem::path KeyFilePath() { return StateDir() / "keys.ini"; }

bool ParseHexKey(std::string_view text, Key128& out) {
    if (text.size() != 32) return false;
    // Filled separately and copied to out at the end, so a bad digit leaves the caller's key
    // unchanged.
    Key128 key{};
    for (std::size_t i = 0; i < 16; ++i) {
        int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        // The first digit is the high half: "3f" gives 3 * 16 + 15 = 63.
        key[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    out = key;
    return true;
}

KeyFileResult ReadKeyFile(const std::filesystem::path& file) {
    const std::string name = file.string();
    struct stat st {};
    // stat follows symbolic links, so the checks below judge the file a link points to.
    if (::stat(file.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return Fail("The key file " + name +
                        " is missing. It must hold the section [Keys] with Server, Lobby "
                        "and Whitelist, 32 hexadecimal digits each, and have mode 0600.");
        return Fail("The key file " + name + " cannot be read: " + std::strerror(errno) + ".");
    }
    if (!S_ISREG(st.st_mode)) return Fail("The key file " + name + " is not a regular file.");
    if (st.st_uid != ::geteuid()) return Fail("The key file " + name + " belongs to another user.");
    // The octal mask covers the group and other bits: 0640 leaves 040 and is refused, while 0600
    // and 0400 pass.
    if ((st.st_mode & 077) != 0)
        return Fail("The key file " + name + " can be read by other users; make it private with chmod 600.");
    if (::access(file.c_str(), R_OK) != 0)
        return Fail("The key file " + name + " cannot be read: " + std::strerror(errno) + ".");

    KeyFileResult r;
    struct Entry {
        const char* key;
        Key128* out;
    };
    // The entries point into r.keys, so parsing writes straight into the result that is returned.
    const Entry entries[] = {{"Server", &r.keys.server}, {"Lobby", &r.keys.lobby}, {"Whitelist", &r.keys.whitelist}};
    for (const Entry& e : entries) {
        std::string text = GetPrivateProfileString("Keys", e.key, "", file);
        // The default is empty, so a missing key and one with an empty value get the same message.
        if (text.empty()) return Fail("The key file " + name + " has no key " + e.key + " in its section [Keys].");
        if (!ParseHexKey(text, *e.out))
            return Fail("The key " + std::string(e.key) + " in " + name + " is not 32 hexadecimal digits.");
    }
    r.ok = true;
    return r;
}

}  // namespace platform
