// The start-up stages as the log receives them, against the process's start
// as the test itself sees it: a little before this program was loaded.
#include "client/core/StartupStages.h"

#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "net/ZokLog.h"
#include "platform/Clock.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;

long long BootMs() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Taken while the program is loaded, after the process started.
const long long kLoadedMs = BootMs();
// Far more than starting this program takes, and far less than any
// machine has been up.
constexpr long long kLoadingMs = 5000;

}  // namespace

TEST(StartupStages, EachStageCountsFromTheProcessStartAndTheLineIsWrittenOnce) {
    TempDir dir;
    ScopedEnv state("VARNEL_STATE_DIR", dir.path().string());
    platform::ManualClock clock;
    clock.SetNow({2013, 1, 24, 8, 5, 9, 0});
    platform::SetClock(&clock);
    ZokLogInit("Game", 0xA001D);

    const long long before = BootMs();
    startup::Mark("first");
    std::this_thread::sleep_for(200ms);
    startup::Finish("last");
    const long long after = BootMs();
    startup::Finish("again");  // after the line: ignored
    ZokLogTerm();
    platform::SetClock(nullptr);

    const std::string log = ReadFileText(dir / "Game20130124.log");
    ASSERT_EQ(log.rfind("2013/01/24  08:05:09  start-up: first ", 0), 0u) << log;
    EXPECT_EQ(log.find("\r\n"), log.size() - 2) << "one line: " << log;
    long long first = 0, last = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + 22, "start-up: first %lld ms, last %lld ms", &first, &last), 2) << log;

    // The kernel keeps the start to the clock tick, never later than it was.
    EXPECT_GE(first, before - kLoadedMs - 1) << log;
    EXPECT_LE(first, before - kLoadedMs + kLoadingMs) << log;
    EXPECT_GE(last - first, 199) << log;
    EXPECT_LE(last, after - kLoadedMs + kLoadingMs) << log;
}
