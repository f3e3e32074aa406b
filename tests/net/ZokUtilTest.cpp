/*
 * Calls the Zok helper functions and compares what they return or write into their out-parameters
 * with fixed expectations. The tests share no state and can run in any order. The last one builds
 * a small temporary folder, since path lookup needs real files; the others need only memory and
 * the running system.
 */
#include "net/ZokUtil.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/TempDir.h"

TEST(ZokUtil, SplitPathSelectsParts) {
    struct Case {
        const char* path;
        // A set of bits, judged by the cases below: 1 gives the drive, 2 the folder with its
        // slashes, 4 the name, 8 the extension with its dot.
        int parts;
        const char* want;
    } cases[] = {
        {"C:\\Games\\x.ini", 1 | 2, "C:\\Games\\"},
        {"C:\\Games\\x.ini", 4 | 8, "x.ini"},
        {"C:\\Games\\x.ini", 1, "C:"},
        {"C:\\Games\\x.ini", 8, ".ini"},
        {"C:\\a.b\\name", 4 | 8, "name"},
        {"C:\\a\\arc.tar.gz", 4, "arc.tar"},
        {"pic/Tile.png", 2 | 4, "pic/Tile"},
        {"noext", 15, "noext"},
        // The second byte of this character is a backslash, not a separator.
        {"C:\\\xB1\\\\f.txt", 2, "\\\xB1\\\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(ZokSplitPath(c.path, c.parts), c.want) << c.path;
    // An overlong path gives an empty result instead of a shortened one.
    EXPECT_EQ(ZokSplitPath(std::string(300, 'a'), 15), "");
}

TEST(ZokUtil, PowStrCopyAndHex) {
    EXPECT_EQ(ZokPow2(-3), 1u);
    EXPECT_EQ(ZokPow2(0), 1u);
    EXPECT_EQ(ZokPow2(10), 1024u);
    char buf[8] = "xxxxxxx";
    // A count of 2 writes two characters and no terminator, so the old text shows on from index 2.
    // A count of -1 copies the terminator too.
    ZokStrCopy(buf, "abc", 2);
    EXPECT_EQ(std::string(buf), "abxxxxx");
    ZokStrCopy(buf, "abc", -1);
    EXPECT_EQ(std::string(buf), "abc");
    ZokStrCopy(nullptr, "abc", -1);
    std::string hex = "=";
    const std::uint8_t bytes[] = {0x00, 0xAB, 0x0F};
    // The digits are appended, so the "=" already there has to stay.
    ZokBytesToHex(bytes, 3, hex);
    EXPECT_EQ(hex, "=00ab0f");
}

TEST(ZokUtil, OsFlagsAreNtFamily) {
    std::uint32_t flags = 0;
    EXPECT_EQ(ZokGetOSFlags(flags), 1);
    EXPECT_GE(flags, 0x10u);
}

TEST(ZokUtil, UniqueIdIsThirtyHexDigitsOnlyForEmptyText) {
    std::string id;
    ASSERT_EQ(ZokMakeUniqueId(id), 1);
    ASSERT_EQ(id.size(), 30u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    std::string other;
    ASSERT_EQ(ZokMakeUniqueId(other), 1);
    EXPECT_NE(id, other);
    // Text that is already there is kept and reported with 0.
    std::string kept = "abc";
    EXPECT_EQ(ZokMakeUniqueId(kept), 0);
    EXPECT_EQ(kept, "abc");
}

TEST(ZokUtil, PathExistsTellsFilesFromFoldersWithWildcards) {
    TempDir dir;
    std::ofstream(dir.path() / "a.ini") << "x";
    std::filesystem::create_directory(dir.path() / "sub");
    std::string base = dir.path().string() + "/";
    EXPECT_TRUE(ZokPathExists(base + "a.ini", false));
    EXPECT_FALSE(ZokPathExists(base + "a.ini", true));
    EXPECT_TRUE(ZokPathExists(base + "*.ini", false));
    EXPECT_TRUE(ZokPathExists(base + "sub", true));
    EXPECT_FALSE(ZokPathExists(base + "sub", false));
    EXPECT_FALSE(ZokPathExists(base + "none*", false));
    std::string module;
    EXPECT_EQ(ZokGetModuleDir(module), 1);
    EXPECT_EQ(module.back(), '/');
}
