/*
 * Checks that a key file with three 32-digit hexadecimal keys is read into bytes, and that a bad
 * file is refused with a message that names the fault. Each file is written to a temporary folder
 * and given its mode before the read, because the mode alone can decide the result.
 */
#include "platform/KeyFile.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace {

// The digits hold the run 0102030405, which the fault test searches for in error messages; a
// change here must keep the two in step.
constexpr const char* kServer = "000102030405060708090a0b0c0d0e0f";

std::string KeyFileText(const char* server = kServer) {
    return std::string("[Keys]\r\nServer=") + server +
           "\r\nLobby=FFEEDDCCBBAA99887766554433221100\r\nWhitelist=00000000000000000000000000000001\r\n";
}

TEST(KeyFile, ReadsThreeKeys) {
    TempDir dir;
    auto file = dir.Write("keys.ini", KeyFileText());
    ::chmod(file.c_str(), 0600);
    // The read succeeds only with the mode set to 0600 first, since a bit for group or others
    // refuses the file.
    auto r = platform::ReadKeyFile(file);
    ASSERT_TRUE(r.ok) << r.error;
    // The first and last bytes together show that the digits are taken in pairs from left to
    // right.
    EXPECT_EQ(r.keys.server[0], 0x00);
    EXPECT_EQ(r.keys.server[15], 0x0F);
    EXPECT_EQ(r.keys.lobby[0], 0xFF);
    EXPECT_EQ(r.keys.whitelist[15], 0x01);
}

TEST(KeyFile, EveryFaultHasAClearMessageAndNeverTheKey) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string text;
        mode_t mode;
        const char* says;
    };
    // The 0600 rows get past the mode check, so their message must come from the content. The
    // "nothex" value keeps the searched digit run after its "zz", so a message quoting it would be
    // caught.
    const Case cases[] = {
        {"loose.ini", KeyFileText(), 0644, "other users"},
        {"group.ini", KeyFileText(), 0640, "other users"},  // any group or other bit refuses it
        {"groupwrite.ini", KeyFileText(), 0660, "other users"},
        {"otherexec.ini", KeyFileText(), 0601, "other users"},
        {"short.ini", KeyFileText("0011"), 0600, "not 32 hexadecimal digits"},
        {"nothex.ini", KeyFileText("zz0102030405060708090a0b0c0d0e0f"), 0600, "not 32 hexadecimal digits"},
        {"nolobby.ini", "[Keys]\nServer=000102030405060708090a0b0c0d0e0f\n", 0600, "no key Lobby"},
    };
    for (const auto& c : cases) {
        auto file = dir.Write(c.name, c.text);
        ::chmod(file.c_str(), c.mode);
        auto r = platform::ReadKeyFile(file);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.name << ": " << r.error;
        EXPECT_EQ(r.error.find("0102030405"), std::string::npos) << "a message never shows a key";
        EXPECT_EQ(r.error.find("FFEEDD"), std::string::npos);
    }
    auto missing = platform::ReadKeyFile(dir / "absent.ini");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("missing"), std::string::npos);
    auto folder = platform::ReadKeyFile(dir.path());
    EXPECT_FALSE(folder.ok);
    EXPECT_NE(folder.error.find("not a regular file"), std::string::npos);
}

}  // namespace
