// The three 16-byte keys the client needs: the game server's cipher key, the
// lobby's payload key and the whitelist key. None is built in: they are read
// from keys.ini in the state folder,
//
//   [Keys]
//   Server=<32 hexadecimal digits>
//   Lobby=<32 hexadecimal digits>
//   Whitelist=<32 hexadecimal digits>
//
// which must be a regular file of the user's own with no access for group or
// others (mode 0600 or stricter). No message ever shows a key's value.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

using Key128 = std::array<std::uint8_t, 16>;

struct ClientKeys {
    Key128 server{};
    Key128 lobby{};
    Key128 whitelist{};
};

struct KeyFileResult {
    bool ok = false;
    ClientKeys keys;
    std::string error;  // UTF-8, for the person starting the program; empty when ok
};

// <state folder>/keys.ini
std::filesystem::path KeyFilePath();

[[nodiscard]] KeyFileResult ReadKeyFile(const std::filesystem::path& file);

// 32 hexadecimal digits to 16 bytes; false when the text is anything else.
[[nodiscard]] bool ParseHexKey(std::string_view text, Key128& out);

}  // namespace platform
