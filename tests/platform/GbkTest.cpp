/*
 * Pins down how GBK text is converted, cut, parsed, lower-cased and trimmed, using byte strings
 * whose results are known. The cases share no state, so their order does not matter. What links
 * them is the rule for lead bytes: cutting, lower-casing and comparing all depend on where a
 * two-byte character starts.
 */
#include "platform/Gbk.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(Gbk, ConvertsBothWays) {
    const std::string gbk = "\xCD\xD0\xB9\xDC ok";  // 托管 ok
    EXPECT_EQ(platform::GbkToUtf8(gbk), "\xE6\x89\x98\xE7\xAE\xA1 ok");
    EXPECT_EQ(platform::Utf8ToGbk("\xE6\x89\x98\xE7\xAE\xA1 ok"), gbk);
    EXPECT_EQ(platform::GbkToUcs4(gbk), std::u32string(U"\u6258\u7BA1 ok"));
    // This one checks the build rather than the library: the literal is four bytes only when the
    // compiler's narrow character set is GBK. In UTF-8 it would be six.
    EXPECT_EQ("托管", gbk.substr(0, 4)) << "narrow literals are compiled to GBK";
}

TEST(Gbk, BadBytesAreReplacedNotLost) {
    // The literal is split because a hex escape takes every hex digit after it, so an unsplit 'b'
    // would become part of the escape.
    EXPECT_EQ(platform::GbkToUtf8("a\xFF"
                                  "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(platform::GbkToUtf8("ab\xCD"), "ab\xEF\xBF\xBD") << "a lead byte cut off at the end";
    EXPECT_EQ(platform::Utf8ToGbk("a\xF0\x9F\x98\x80z"), "a?z") << "an emoji GBK lacks is one '?'";
    EXPECT_EQ(platform::Utf8ToGbk("a\xC3"), "a?");
}

TEST(Gbk, CutsOnCharacterBoundaries) {
    const std::string s = "a\xCD\xD0\xB9\xDC";  // a托管
    // Two bytes would end between CD and D0, so the half character is dropped and one byte is
    // returned; a limit of three fits it whole.
    EXPECT_EQ(platform::GbkCut(s, 2), "a");
    EXPECT_EQ(platform::GbkCut(s, 3), "a\xCD\xD0");
    EXPECT_EQ(platform::GbkCut(s, 100), s);
    EXPECT_EQ(platform::GbkCut("", 3), "");
}

// 0x80 and 0xFF stand alone in code page 936; every module agrees.
TEST(Gbk, LeadBytesAreEightyOneToFe) {
    EXPECT_FALSE(platform::IsGbkLeadByte('\x80'));
    EXPECT_TRUE(platform::IsGbkLeadByte('\x81'));
    EXPECT_TRUE(platform::IsGbkLeadByte('\xFE'));
    EXPECT_FALSE(platform::IsGbkLeadByte('\xFF'));
    // If 0xFF counted as a lead byte it would pair with 'a', and a cut at 2 would return 0x80
    // alone.
    EXPECT_EQ(platform::GbkCut("\x80\xFF"
                               "a",
                               2),
              "\x80\xFF")
        << "single bytes cut anywhere";
    EXPECT_EQ(platform::GbkCharLength("\xCD"), 1u) << "a lead byte cut off at the end";
}

TEST(Gbk, ParsesIntegersAsTheCrtAtoi) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"42", 42},
        {"  -17xyz", -17},
        {"\t\n+8", 8},
        {"", 0},
        {"abc", 0},
        {"- 5", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999", INT_MIN},
        {"99999999999999999999", INT_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::CrtAtoi(c.text), c.value) << '"' << c.text << '"';
    // The '2' still lies in memory just behind the view, so a parser that ran on to a terminator
    // would return 12.
    EXPECT_EQ(platform::CrtAtoi(std::string_view("12", 1)), 1) << "the view's end is the text's end";
}

TEST(Gbk, LowerCasesOnlyAsciiOutsideDoubleByteCharacters) {
    // 0xB0 0x41 is one character whose second byte happens to be 'A'.
    std::string s =
        "AbC\xB0"
        "A"
        "\x80"
        "Z";
    // 'Z' does change here: 0x80 is a single byte, so the letter after it is not a second byte.
    platform::GbkToLower(s);
    EXPECT_EQ(s,
              "abc\xB0"
              "A"
              "\x80"
              "z");
    // Stepping two bytes from this last 0xB0 would jump over the terminator and out of the array.
    char buf[] = "X\xB0";
    platform::GbkToLower(buf);
    EXPECT_STREQ(buf, "x\xB0") << "a lead byte at the end stops the walk";
    EXPECT_EQ(platform::GbkLowered("Q.IMGE"), "q.imge");
    EXPECT_TRUE(
        platform::GbkEqualsNoCase("Seat\xB0"
                                  "A",
                                  "sEAT\xB0"
                                  "A"));
    EXPECT_FALSE(
        platform::GbkEqualsNoCase("\xB0"
                                  "A",
                                  "\xB0"
                                  "a"))
        << "a second byte is not a letter";
    EXPECT_FALSE(platform::GbkEqualsNoCase("ab", "abc"));
}

TEST(Gbk, TrimsTheGivenBlanks) {
    EXPECT_EQ(platform::TrimBlanks("  a b  "), "a b");
    EXPECT_EQ(platform::TrimBlanks(" \tkey\t ", " \t"), "key");
    EXPECT_EQ(platform::TrimBlanks("\ta\t"), "\ta\t") << "only ' ' by default";
    EXPECT_EQ(platform::TrimBlanks("   "), "");
}

}  // namespace
