/*
 * Checks reading and writing of the three settings against real ini files in a temporary folder.
 * The first test fixes the defaults, the second changes all three values, writes them back and
 * lets both Python and a fresh read judge the result, and the third covers a path that cannot be
 * written. The tests share nothing, as each makes its own TempDir.
 */
#include "mahjong/tarq/TarqSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/TempDir.h"

namespace {

TEST(TarqSettings, DefaultsWhenTheFileOrKeysAreMissing) {
    TempDir dir;
    TarqSettings s = TarqSettings::Read(dir / "missing.ini");
    EXPECT_EQ(s.nQuickCatch, 1);
    EXPECT_EQ(s.nSilence, 0);
    EXPECT_EQ(s.nRejectKanPaiAsk, 0);
    // The section and one key are in lower case and the spacing is loose. The 0 read for
    // QuickCatch differs from its default of 1, which shows the value really came from the file.
    auto file = dir.Write("Tarq.ini", "[gameset]\r\nsilence = 1\r\nQuickCatch=0x0\r\n");
    s = TarqSettings::Read(file);
    EXPECT_EQ(s.nQuickCatch, 0);
    EXPECT_EQ(s.nSilence, 1);
    EXPECT_EQ(s.nRejectKanPaiAsk, 0);
}

// Python's configparser reads the file back: the three keys hold the new
// values and every other key, section and comment is still there.
TEST(TarqSettings, WritingKeepsTheRestOfTheFile) {
    TempDir dir;
    auto file = dir.Write("Tarq.ini",
                          "; the game's settings\r\n"
                          "[SKIN]\r\nStyle0=Classic\r\n"
                          "[GAMESET]\r\nMusic=1\r\n; quick drawing\r\nQuickCatch=1\r\nTabSelColor=255 0 0\r\n"
                          "[AI]\r\nW1=7\r\n");
    TarqSettings s = TarqSettings::Read(file);
    s.nQuickCatch = 0;
    s.nSilence = 1;
    s.nRejectKanPaiAsk = 1;
    ASSERT_TRUE(s.Write(file));

    auto script = dir.Write("check.py",
                            "import configparser, sys\n"
                            "text = open(sys.argv[1], encoding='gbk').read()\n"
                            "assert '; the game\\'s settings' in text and '; quick drawing' in text, text\n"
                            "c = configparser.ConfigParser(comment_prefixes=(';',))\n"
                            "c.optionxform = str\n"
                            "c.read_string(text)\n"
                            "g = c['GAMESET']\n"
                            "assert (g['QuickCatch'], g['Silence'], g['RejectKanPaiAsk']) == ('0', '1', '1'), dict(g)\n"
                            "assert g['Music'] == '1' and g['TabSelColor'] == '255 0 0', dict(g)\n"
                            "assert c['SKIN']['Style0'] == 'Classic' and c['AI']['W1'] == '7'\n"
                            "assert list(c.sections()) == ['SKIN', 'GAMESET', 'AI']\n");
    // A failing assert makes Python exit with a non-zero status, which system() passes on. The
    // single quotes keep a path with spaces in one piece.
    const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + file.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);

    TarqSettings back = TarqSettings::Read(file);
    EXPECT_EQ(back.nQuickCatch, 0);
    EXPECT_EQ(back.nSilence, 1);
    EXPECT_EQ(back.nRejectKanPaiAsk, 1);
}

TEST(TarqSettings, AFileThatCannotBeWrittenIsReported) {
    TempDir dir;
    TarqSettings s;
    // A plain file in the folder's place makes the open fail even for root, which a permission bit
    // would not.
    auto notAFolder = dir.Write("plain-file", "x");
    EXPECT_FALSE(s.Write(notAFolder / "Tarq.ini"));
}

}  // namespace
