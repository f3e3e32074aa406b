// The GBK (code page 936) rules every module uses: the lead-byte test,
// cutting byte-limited texts on character boundaries, trimming, integer
// parsing as the Windows C library does it, lower-casing and comparing
// without case; and the conversions at the edges to and from UTF-8 and UCS-4
// through glibc's iconv. Inside the program text stays GBK bytes in
// std::string.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// 0x81 to 0xFE start a double-byte character; 0x80 and 0xFF stand alone, as
// code page 936 has them.
inline bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
inline bool IsGbkLeadByte(char c) { return IsGbkLeadByte(static_cast<unsigned char>(c)); }

// The length of the character that starts the text: 2 for a lead byte with
// its second byte present, 1 otherwise (also for a lead byte cut off at the
// end), 0 for an empty text.
inline std::size_t GbkCharLength(std::string_view gbk) {
    if (gbk.empty()) return 0;
    return gbk.size() >= 2 && IsGbkLeadByte(gbk[0]) ? 2 : 1;
}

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

// The text without the leading and trailing bytes found in `blanks`. Blanks
// are ASCII, which is never the second byte of a GBK character.
std::string_view TrimBlanks(std::string_view text, std::string_view blanks = " ");

// The number at the start of the text as the Windows C library's atoi reads
// it: white space (' ', '\t' to '\r'), an optional sign, decimal digits up to
// the first other byte; 0 without digits; clamped to the int range.
int CrtAtoi(std::string_view text);

// Lower-cases 'A' to 'Z' in place, stepping over both bytes of every
// double-byte character (its second byte may fall in 'A' to 'Z').
void GbkToLower(std::string& text);
void GbkToLower(char* text);  // a NUL-terminated text; null is left alone
std::string GbkLowered(std::string_view text);

// Equal when the ASCII letters are equal without regard to case; double-byte
// characters compare byte for byte.
bool GbkEqualsNoCase(std::string_view a, std::string_view b);

}  // namespace platform
