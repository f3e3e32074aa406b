// Private-profile (ini) files with the Windows semantics the program relies
// on. Everything is GBK bytes; names are compared without regard to ASCII
// case; names and values are trimmed of blanks and tabs; a value in matching
// double or single quotes loses them; the first matching section and key
// win; lines before the first section belong to none; a missing or
// unreadable file reads as empty. Writing changes the one line concerned (or
// adds it) and keeps every other line, comment and line ending as it was.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The value, or the default (without its trailing blanks) when the section
// or key is missing.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    const std::filesystem::path& file);

// The value read as an integer: decimal, or hexadecimal after "0x", with an
// optional sign, up to the first other character (no digits: 0). A missing
// key or an empty value gives the default.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int def, const std::filesystem::path& file);

// Sets the key to the value, or removes the key when the value is null. The
// file and the section are made when missing. False when the file cannot be
// written, or when a name or value would break the file's lines (a line
// break, or '=' or ']' in a name).
[[nodiscard]] bool WritePrivateProfileString(std::string_view section, std::string_view key,
                                             std::optional<std::string_view> value, const std::filesystem::path& file);

}  // namespace platform
