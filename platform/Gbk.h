// GBK (code page 936) text at the edges: conversions to and from UTF-8 and
// UCS-4 through glibc's iconv, and cutting byte-limited texts on character
// boundaries. Inside the program text stays GBK bytes in std::string.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// A byte with its high bit set starts a double-byte GBK character.
inline bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// GBK bytes to UTF-8. An undecodable byte or a lead byte cut off at the end
// becomes U+FFFD, so the result is always valid UTF-8.
std::string GbkToUtf8(std::string_view gbk);

// UTF-8 to GBK. A character that GBK cannot write, or invalid UTF-8, becomes '?'.
std::string Utf8ToGbk(std::string_view utf8);

// GBK bytes to code points, with U+FFFD for undecodable bytes.
std::u32string GbkToUcs4(std::string_view gbk);

// The longest prefix of at most maxBytes bytes that ends on a character
// boundary: a double-byte character is never split.
std::size_t GbkCutLength(std::string_view gbk, std::size_t maxBytes);
std::string GbkCut(std::string_view gbk, std::size_t maxBytes);

}  // namespace platform
