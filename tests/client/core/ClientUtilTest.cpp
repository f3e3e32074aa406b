/*
 * Checks the small text helpers, the screen scaling and the paths taken from the shared settings
 * file. The text tests run tables of input and expected output, with a fresh buffer per case where
 * the helper edits in place. The scaling test swaps a process-wide DPI source and clears it again
 * before it ends. The path test rewrites one settings file between calls, which works because the
 * getters read it anew.
 */
#include "client/core/ClientUtil.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "client/core/DpiScale.h"
#include "client/core/PlatformDir.h"
#include "tests/support/TempDir.h"

namespace {

// Only the blank character is trimmed. "\ta \t" stays as it is, since tabs stand at both ends and
// shield the blank inside.
TEST(ClientUtil, TrimSpacesOnlyBlanks) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {{"  a b  ", "a b"}, {"\ta \t", "\ta \t"}, {"   ", ""}, {"", ""}, {"x", "x"}};
    for (const auto& c : cases) {
        std::string buf = c.in;
        EXPECT_EQ(TrimSpaces(buf.data()), buf.data());  // the same buffer answers
        // Compared as a C string: the pointer form ends the text with an earlier NUL, while buf
        // keeps its old size.
        EXPECT_STREQ(buf.c_str(), c.out) << '"' << c.in << '"';
        std::string s = c.in;
        TrimSpaces(s);
        EXPECT_EQ(s, c.out);
    }
    EXPECT_EQ(TrimSpaces(static_cast<char*>(nullptr)), nullptr);
}

// SplitBar cuts the text in place at each '|' and stores pointers into it, so the buffer must
// outlive the fields. With two slots "a|b|c" gives "a" and "b", and rest points at "c". Rest is
// null when no separator follows the last stored field, and also when there are no slots.
TEST(ClientUtil, SplitBar) {
    struct {
        const char* text;
        std::size_t n;
        std::vector<std::string> fields;
        const char* rest;  // null: no rest
    } cases[] = {
        {"a|b|c", 2, {"a", "b"}, "c"},
        {"a|b|c", 30, {"a", "b", "c"}, nullptr},
        {"a|b|c", 3, {"a", "b", "c"}, nullptr},  // full, but nothing follows the last
        {"a|b|", 2, {"a", "b"}, ""},             // full, a separator follows the last
        {"a||", 30, {"a", "", ""}, nullptr},
        {"", 30, {""}, nullptr},
        {"a|b", 0, {}, nullptr},
    };
    for (const auto& c : cases) {
        std::string buf = c.text;
        std::array<char*, 30> parts{};
        char* rest = reinterpret_cast<char*>(&buf);  // must be overwritten
        int count = SplitBar(buf.data(), std::span(parts).first(c.n), &rest);
        ASSERT_EQ(count, static_cast<int>(c.fields.size())) << c.text << " n " << c.n;
        for (std::size_t i = 0; i < c.fields.size(); ++i) EXPECT_STREQ(parts[i], c.fields[i].c_str());
        if (c.rest) {
            ASSERT_NE(rest, nullptr) << c.text;
            EXPECT_STREQ(rest, c.rest);
        } else {
            EXPECT_EQ(rest, nullptr) << c.text << " n " << c.n;
        }
    }

    std::array<char*, 4> parts{};
    char* rest = reinterpret_cast<char*>(parts.data());
    EXPECT_EQ(SplitBar(nullptr, parts, &rest), 0);
    // A null text returns before rest is written, unlike an empty text, which sets it to null.
    EXPECT_EQ(rest, reinterpret_cast<char*>(parts.data()));  // left untouched
    std::string buf = "x|y";
    EXPECT_EQ(SplitBar(buf.data(), parts, nullptr), 2);  // no rest wanted
}

// A missing part repeats the one before it, so "10 20" gives 10, 20, 20. Only an empty text yields
// the default; blanks alone read as 0, 0, 0. Each part keeps its low byte: 256 becomes 0, 257
// becomes 1 and -1 becomes 255.
TEST(ClientUtil, ParseRGB) {
    constexpr ColorRef kDefault = 0x123456;
    struct {
        const char* text;
        ColorRef color;
    } cases[] = {
        {"46 70 26", MakeRgb(46, 70, 26)},  {"255", MakeRgb(255, 255, 255)},
        {"10 20", MakeRgb(10, 20, 20)},     {"", kDefault},
        {"1   2    3  ", MakeRgb(1, 2, 3)},  // runs of blanks
        {"256 257 -1", MakeRgb(0, 1, 255)},  // modulo 256
        {"x 5 y", MakeRgb(0, 5, 0)},        {"   ", MakeRgb(0, 0, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseRGB(c.text, kDefault), c.color) << '"' << c.text << '"';
}

TEST(ClientUtil, IntToString) {
    // The smallest int is written as a subtraction because 2147483648 does not fit an int before
    // the minus applies.
    EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(IntToString(0), "0");
}

// From 100 silver on, the limits double: 100 << 13 is 819200 and 100 << 18 is 26214400, where the
// top title starts. Each limit belongs to the higher title, so 199 and 200 differ. Amounts from 0
// to 99 share one title and negative ones another.
TEST(ClientUtil, WealthTitleBoundaries) {
    struct {
        int silver;
        const char* title;
    } cases[] = {
        {819200, "董事长"},
        {819199, "副董事长"},
        {99, "待业"},
        {0, "待业"},
        {-1, "负债"},
        {100, "临时工"},
        {199, "临时工"},
        {200, "合同工"},
        {26214399, "超级大富豪"},
        {26214400, "世界首富"},
        {2147483647, "世界首富"},
        {-2147483647 - 1, "负债"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetWealthTitle(c.silver), c.title) << c.silver;
    // Every title fits the caller's 11-byte buffer with its NUL.
    for (int k = 0; k <= 18; ++k) EXPECT_LE(GetWealthTitle(100 << k).size(), 10u);
}

TEST(ClientUtil, EnsureUrlScheme) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"HTTP://Host/a", "HTTP://Host/a"},
        {"www.example.test/x", "http://www.example.test/x"},
        {"https://host/a", "https://host/a"},  // a secure address stays secure
        {"HtTpS://host", "HtTpS://host"},
        {"http:/x", "http://http:/x"},
        {"", "http://"},
    };
    for (const auto& c : cases) {
        std::string address = c.in;
        EnsureUrlScheme(address);
        EXPECT_EQ(address, c.out);
    }
}

TEST(DpiScale, FactorsKeptFromTheFirstCall) {
    int reads = 0;
    SetScreenDpiSource([&reads] {
        ++reads;
        return ScreenDpi{120, 144};
    });
    // 120 dpi against the base of 96 is a factor of 1.25, so 200 becomes 250; the vertical 144
    // gives 1.5.
    EXPECT_EQ(ScaleDpiX(200), 250);
    EXPECT_EQ(ScaleDpiX(3), 3);    // 3.75 truncated
    EXPECT_EQ(ScaleDpiX(-3), -3);  // toward zero
    EXPECT_EQ(ScaleDpiY(100), 150);
    EXPECT_EQ(ScaleDpiY(12), 18);
    EXPECT_EQ(reads, 2);  // once per axis, then kept

    // Setting a source drops the kept factors, so 200 is no longer 250. It also removes the
    // lambda, which refers to a local of this test.
    SetScreenDpiSource({});
    EXPECT_EQ(ScaleDpiX(200), 200);  // headless: 96 dpi
    EXPECT_EQ(ScaleDpiY(7), 7);
    EXPECT_EQ(CurrentScreenDpi().x, 96);
}

TEST(PlatformDir, FromTheSharedSettingsFile) {
    TempDir dir;
    // The settings folder comes from this variable, so the test reads its own qsfm.ini.
    ScopedEnv env("VARNEL_SYSTEM_DIR", dir.path().string());
    EXPECT_EQ(GetSharedSettingsFile(), dir / "qsfm.ini");

    // No file: everything empty, and no whitelist file relative to the
    // current folder.
    EXPECT_EQ(GetExePath(), "");
    EXPECT_EQ(GetPlatformDir(), "");
    EXPECT_EQ(GetAdvertDomainFile(), "");

    dir.Write("qsfm.ini", "[SYSTEM]\r\nExePath=C:\\Games\\Varnel\\Lobby.exe\r\n");
    EXPECT_EQ(GetExePath(), "C:\\Games\\Varnel\\Lobby.exe");
    // The folder is the program path up to and including its last separator, of either kind.
    EXPECT_EQ(GetPlatformDir(), "C:\\Games\\Varnel\\");
    EXPECT_EQ(GetAdvertDomainFile(), "C:\\Games\\Varnel\\Share\\advert\\domain.dat");

    // Section and key match in either case, and plain line feeds work as well as CRLF.
    dir.Write("qsfm.ini", "[system]\nexepath=/opt/varnel/lobby\n");
    EXPECT_EQ(GetPlatformDir(), "/opt/varnel/");

    // An over-long value is cut to the 259 bytes of a path, never beyond.
    dir.Write("qsfm.ini", "[SYSTEM]\nExePath=/" + std::string(400, 'a') + "\n");
    EXPECT_EQ(GetExePath().size(), 259u);
}

}  // namespace
