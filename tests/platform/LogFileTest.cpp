/*
 * Checks that a dated log path lands in the state folder and that appending adds to the end.
 */
#include "platform/LogFile.h"

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace {

TEST(LogFile, AppendsIntoTheStateFolderAndMakesIt) {
    TempDir dir;
    ScopedEnv state("VARNEL_STATE_DIR", (dir / "not/yet").string());
    // Month 1 is padded to two digits, giving 20130124; the time of day leaves no trace in the
    // name.
    auto file = platform::DailyLogPath("Game", {2013, 1, 24, 8, 5, 9, 0});
    EXPECT_EQ(file, dir / "not/yet/Game20130124.log");
    ASSERT_TRUE(platform::AppendToFile(file, "one\r\n"));
    ASSERT_TRUE(platform::AppendToFile(file, "two\r\n"));
    EXPECT_EQ(ReadFileText(file), "one\r\ntwo\r\n");
    dir.Write("plain", "x");
    EXPECT_FALSE(platform::AppendToFile(dir / "plain/x.log", "lost")) << "a file where the folder should be";
}

}  // namespace
