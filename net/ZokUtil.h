// Small utilities of the network library that the framework uses too: powers
// of two, text copies, Windows-style path splitting, file tests, hex text,
// the operating-system class, random bytes and a random unique id.
// Texts are GBK bytes; paths may use '\' or '/'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// 2 to the power n for 0 <= n < 64 (1 for n <= 0, 0 when it does not fit).
std::uint64_t ZokPow2(int n);

// Copies the whole text (length -1) or at most length bytes, like strncpy
// without adding a terminator; nothing when either pointer is null.
void ZokStrCopy(char* destination, const char* source, int length);

// Parts of a path for ZokSplitPath, or-ed together.
enum : int {
    ZOK_PATH_DRIVE = 1,   // "C:"
    ZOK_PATH_FOLDER = 2,  // "\Games\" with its trailing separator
    ZOK_PATH_TITLE = 4,   // "x"
    ZOK_PATH_EXT = 8,     // ".ini" with its dot
};

// The selected parts of the path (at most 259 bytes; a longer one gives an
// empty result), concatenated in the order drive, folder, title, extension.
std::string ZokSplitPath(std::string_view path, int parts);

// Whether a file (wantFolder false) or a folder (true) of that name exists;
// the name may hold wildcards and the first match decides.
bool ZokPathExists(std::string_view path, bool wantFolder);

// The program folder as GBK text ending in a separator; returns 1.
int ZokGetModuleDir(std::string& destination);

// Appends two lower-case hex digits per byte to text.
void ZokBytesToHex(const std::uint8_t* bytes, std::size_t count, std::string& text);

// Operating-system class bits. This platform always reports an NT-family
// workstation, so callers that test for 0x10 or more take the NT path.
inline constexpr std::uint32_t ZOK_OS_NT_ABOVE_6 = 0x10000000;
inline constexpr std::uint32_t ZOK_OS_WORKSTATION = 0x20000;
int ZokGetOSFlags(std::uint32_t& flags);

// Fills n bytes from the kernel's random source; 0 when that fails (the
// bytes must then not be used), else 1.
[[nodiscard]] int ZokRandomBytes(std::uint8_t* destination, std::size_t n);

// Only for an empty text: makes it 30 lower-case hex digits from random
// bytes and returns 1. A non-empty text is left alone and 0 returned; when
// no random bytes can be had the text stays empty and 0 is returned.
int ZokMakeUniqueId(std::string& text);
