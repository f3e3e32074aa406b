/*
 * Checks the log file byte by byte: its name, the stamp, the line ends, the cut of long text and
 * whole lines under concurrent writers. The fixture points the log at a temporary folder and stops
 * the clock, so file name and stamp are known in advance. Each test may call ZokLogInit to choose
 * prefix and flags, and the teardown closes the log again.
 */
#include "net/ZokLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "tests/support/TempDir.h"

namespace {

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ZokLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_.SetNow({2013, 1, 24, 8, 5, 9, 0});
        platform::SetClock(&clock_);
    }
    void TearDown() override {
        ZokLogTerm();
        // The clock is a member of the fixture, so the pointer to it must be withdrawn before the
        // fixture is destroyed.
        platform::SetClock(nullptr);
    }
    std::filesystem::path File() const { return dir_.path() / "Game20130124.log"; }

    // Must stay before state_, whose initializer reads this folder's path.
    TempDir dir_;
    ScopedEnv state_{"VARNEL_STATE_DIR", dir_.path().string()};
    platform::ManualClock clock_;
};

}  // namespace

TEST_F(ZokLogTest, LineIsStampedToTheByte) {
    ZokLogInit("Game", 0xA001D);
    ZokLog("packet length error! len = %ld", 4001L);
    // The file is read while the log is still open, so a line has to reach it by the time the call
    // returns.
    EXPECT_EQ(ReadAll(File()), "2013/01/24  08:05:09  packet length error! len = 4001\r\n");
}

TEST_F(ZokLogTest, WithoutCrLfFlagLinesRunTogether) {
    ZokLogInit("Game", ZOK_LOG_FILE);
    ZokLogWrite("a");
    ZokLogWrite("b");
    EXPECT_EQ(ReadAll(File()), "2013/01/24  08:05:09  a2013/01/24  08:05:09  b");
}

TEST_F(ZokLogTest, DefaultPrefixAndNoFileFlag) {
    ZokLogWrite("x");
    EXPECT_EQ(ReadAll(dir_.path() / "ZOKLog20130124.log"), "2013/01/24  08:05:09  x\r\n");
    ZokLogInit("Quiet", ZOK_LOG_CRLF);
    ZokLogWrite("y");
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "Quiet20130124.log"));
}

TEST_F(ZokLogTest, OverlongTextIsCutNotOverflowed) {
    ZokLogInit("Game", 0xA001D);
    std::string text(10000, 'z');
    ZokLog("%s", text.c_str());
    std::string got = ReadAll(File());
    // 22 bytes of stamp, 4071 of text and 2 of line end make 4095; the text is cut so that the
    // line end is still written.
    ASSERT_EQ(got.size(), 22u + 4071u + 2u);
    EXPECT_EQ(got.substr(got.size() - 3), "z\r\n");
}

TEST_F(ZokLogTest, ConcurrentWritersGiveWholeLines) {
    ZokLogInit("Game", 0xA001D);
    constexpr int kThreads = 8, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Each thread has its own letter and length, from 100 to 359, so mixed or torn lines
            // can't match below.
            std::string body(100 + t * 37, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i) ZokLog("%d %s", t, body.c_str());
        });
    for (auto& th : threads) th.join();
    std::string all = ReadAll(File());
    std::istringstream in(all);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r');
        ASSERT_EQ(line.substr(0, 22), "2013/01/24  08:05:09  ");
        // The thread number is read as one digit, which holds only while there are at most ten
        // threads.
        int t = line[22] - '0';
        ASSERT_EQ(line, "2013/01/24  08:05:09  " + std::to_string(t) + " " +
                            std::string(100 + t * 37, static_cast<char>('a' + t)) + "\r");
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
}
