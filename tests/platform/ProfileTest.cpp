/*
 * Checks reading and writing of ini files with the rules of the Windows profile calls. The reading
 * tests share one text full of corner cases, written to a new temporary file each time. The
 * writing tests compare the whole file afterwards, because an edit must leave the other lines byte
 * for byte as they were. Several also read the value back, so that the reader and the writer are
 * held to the same idea of a line.
 */
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

using platform::GetPrivateProfileInt;
using platform::GetPrivateProfileString;
using platform::WritePrivateProfileString;

namespace {

// The ini file of the reading cases: the Windows corner cases in one file.
constexpr std::string_view kIni =
    "orphan=before any section\r\n"
    "; a comment\r\n"
    "[GameSet]\r\n"
    "  Volume  =   7  \r\n"
    "Name=\"  quoted  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "Empty=\r\n"
    "Hex=0x1F\r\n"
    "Neg=-12abc\r\n"
    "Text=abc\r\n"
    "Nick=\xCD\xD0\xB9\xDC\r\n"
    "\r\n"
    "[ gameset ]\r\n"
    "Later=only in the second copy\r\n"
    "[AI]\r\n"
    "Level=3\r\n";

struct ReadCase {
    const char* section;
    const char* key;
    const char* expected;
};

TEST(Profile, ReadsTheWindowsCases) {
    TempDir dir;
    auto file = dir.Write("game.ini", kIni);
    // The default "dflt" tells a key that is absent from one that is present but empty: "Empty"
    // gives "" and "orphan" gives "dflt".
    const ReadCase cases[] = {
        {"GameSet", "Volume", "7"},         // blanks around name and value
        {"gameset", "VOLUME", "7"},         // names without case
        {"  GameSet ", " Volume ", "7"},    // the caller's names are trimmed too
        {"GameSet", "Name", "  quoted  "},  // quotes removed, what they hold kept
        {"GameSet", "Single", "x"},
        {"GameSet", "Half", "\"open"},  // an unmatched quote stays
        {"GameSet", "Dup", "first"},    // the first duplicate wins
        {"GameSet", "Empty", ""},
        {"GameSet", "Nick", "\xCD\xD0\xB9\xDC"},  // GBK bytes as they are
        {"GameSet", "Later", "dflt"},             // a second copy of a section is not read
        {"GameSet", "orphan", "dflt"},            // a key before any section belongs to none
        {"AI", "Level", "3"},
        {"Missing", "Level", "dflt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "dflt", file), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(GetPrivateProfileString("AI", "None", "def  ", file), "def") << "trailing blanks leave the default";
}

TEST(Profile, ReadsIntegers) {
    TempDir dir;
    auto file = dir.Write("game.ini", kIni);
    EXPECT_EQ(GetPrivateProfileInt("GameSet", "Volume", 99, file), 7);
    // The 0x prefix is honoured, so 1F reads as 1 * 16 + 15 = 31.
    EXPECT_EQ(GetPrivateProfileInt("GameSet", "Hex", 99, file), 31);
    EXPECT_EQ(GetPrivateProfileInt("GameSet", "Neg", 99, file), -12);
    // A value without digits is 0, while an empty value in the next check gives the default, just
    // as a missing key does.
    EXPECT_EQ(GetPrivateProfileInt("GameSet", "Text", 99, file), 0);
    EXPECT_EQ(GetPrivateProfileInt("GameSet", "Empty", 99, file), 99);
    EXPECT_EQ(GetPrivateProfileInt("GameSet", "Missing", 99, file), 99);
}

TEST(Profile, MissingOrUnreadableFileReadsAsEmpty) {
    TempDir dir;
    EXPECT_EQ(GetPrivateProfileString("A", "B", "d", dir / "none.ini"), "d");
    EXPECT_EQ(GetPrivateProfileInt("A", "B", 5, dir / "none.ini"), 5);
    EXPECT_EQ(GetPrivateProfileString("A", "B", "d", dir.path()), "d") << "a folder is no file";
}

TEST(Profile, WriteChangesOnlyTheOneLine) {
    TempDir dir;
    auto file = dir.Write("game.ini", kIni);
    ASSERT_TRUE(WritePrivateProfileString("gameset", "volume", "9", file));
    std::string expected(kIni);
    // The 17 characters are the whole old line without its line end. The new line drops the blanks
    // but keeps the file's spelling "Volume", though the caller wrote "volume".
    expected.replace(expected.find("  Volume  =   7  "), 17, "Volume=9");
    EXPECT_EQ(ReadFileText(file), expected);
    EXPECT_EQ(GetPrivateProfileInt("GameSet", "Volume", 0, file), 9);
}

TEST(Profile, WriteAddsKeysAndSectionsAndRemovesKeys) {
    TempDir dir;
    auto file = dir.Write("game.ini", "[A]\nx=1\n\n[B]\ny=2\n");
    // The new key goes straight after x=1, before the blank line that separates the sections.
    ASSERT_TRUE(WritePrivateProfileString("A", "z", "3", file));
    ASSERT_TRUE(WritePrivateProfileString("C", "w", "4", file));
    // nullopt removes the key's line but leaves the [B] header, so the section stays in the file
    // with nothing in it.
    ASSERT_TRUE(WritePrivateProfileString("B", "y", std::nullopt, file));
    EXPECT_EQ(ReadFileText(file), "[A]\nx=1\nz=3\n\n[B]\n[C]\nw=4\n") << "new lines keep the file's LF ends";

    // Neither the folder nor the file exists yet; the write makes both, and with no line end to
    // copy it uses CRLF.
    auto fresh = dir / "sub" / "new.ini";
    ASSERT_TRUE(WritePrivateProfileString("SYSTEM", "UniqueID", "abc", fresh));
    EXPECT_EQ(ReadFileText(fresh), "[SYSTEM]\r\nUniqueID=abc\r\n");
}

TEST(Profile, ReadingAndWritingAgreeOnEveryLineEnd) {
    TempDir dir;
    // In the mixed row the added line takes CR, the first line end in that file, although the
    // nearest one is CRLF. The last line, m=5, has no end of its own and is given one first, or
    // k=2 would run on from it.
    struct Case {
        const char* name;
        const char* text;
        const char* after;  // the file after two writes of one key
    } cases[] = {
        {"cr.ini", "a\r", "a\r[S]\rk=2\r"},
        {"lf.ini", "a\n", "a\n[S]\nk=2\n"},
        {"crlf.ini", "a\r\n", "a\r\n[S]\r\nk=2\r\n"},
        {"crkeys.ini", "[S]\rk=0\rm=5\r", "[S]\rk=2\rm=5\r"},
        {"mixed.ini", "[T]\rx=1\n[S]\r\nm=5", "[T]\rx=1\n[S]\r\nm=5\rk=2\r"},
    };
    for (const Case& c : cases) {
        auto file = dir.Write(c.name, c.text);
        // Where the key is absent the first write adds it and the second must find and replace it.
        // If the writer missed its own line, the final text would hold k twice.
        ASSERT_TRUE(WritePrivateProfileString("S", "k", "1", file)) << c.name;
        EXPECT_EQ(GetPrivateProfileString("S", "k", "none", file), "1") << c.name;
        ASSERT_TRUE(WritePrivateProfileString("S", "k", "2", file)) << c.name;
        EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, file), 2) << c.name;
        EXPECT_EQ(ReadFileText(file), c.after) << c.name;
    }
}

TEST(Profile, WriteRefusesWhatWouldBreakTheFile) {
    TempDir dir;
    auto file = dir.Write("game.ini", "[A]\r\nx=1\r\n");
    // Written as it stands, this value would end its line early and start a new section. The next
    // three are a key holding '=', a section name holding ']' and an empty section name, which
    // could not be read back as given.
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "1\r\n[Evil]\r\ny=2", file));
    EXPECT_FALSE(WritePrivateProfileString("A", "k=v", "1", file));
    EXPECT_FALSE(WritePrivateProfileString("A]", "x", "1", file));
    EXPECT_FALSE(WritePrivateProfileString("", "x", "1", file));
    // A refusal must come before the file is touched, so the text is compared whole.
    EXPECT_EQ(ReadFileText(file), "[A]\r\nx=1\r\n");
}

TEST(Profile, WriteFailsWhereTheFileCannotBe) {
    TempDir dir;
    dir.Write("plain", "x");
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "1", dir / "plain" / "game.ini")) << "its folder is a file";
    std::filesystem::create_directory(dir / "folder.ini");
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "1", dir / "folder.ini"));
    // The failed write must also leave the folder in place, not replace it with a file.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.ini"));
}

}  // namespace
