// The sanitizer defaults that every program of the build links, seen from
// outside: the probe, built and started as tarq is, passes with the system
// libraries' own reports present and suppressed, and fails on a fault of its
// own, with the fast unwinder of allocations and with the full one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

namespace {

struct Outcome {
    bool passed = false;  // exited 0
    std::string output;   // standard output and error
    std::string Describe() const { return std::string(passed ? "passed" : "failed") + ", output:\n" + output; }
};

// Runs the probe with `fault` on the Qt platform `platform`, the fast
// unwinder on or off; stopped after two minutes.
Outcome RunProbe(const std::string& fault, const std::string& platform, bool fastUnwind) {
    std::string path = (std::filesystem::temp_directory_path() / "varnel-probe-XXXXXX").string();
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return {false, "no output file"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::setenv("ASAN_OPTIONS", fastUnwind ? "fast_unwind_on_malloc=1" : "fast_unwind_on_malloc=0", 1);
        // The table of suppressions used shows that the system's reports came.
        ::setenv("LSAN_OPTIONS", "print_suppressions=1", 1);
        ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
        ::execl(VARNEL_SANITIZER_PROBE, VARNEL_SANITIZER_PROBE, fault.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(fd);
    int status = 0;
    bool ended = false;
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
         pid > 0 && std::chrono::steady_clock::now() < end;) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (pid > 0 && !ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    std::filesystem::remove(path);
    return {ended && WIFEXITED(status) && WEXITSTATUS(status) == 0, text.str()};
}

struct Case {
    const char* fault;
    const char* platform;  // "xcb" needs the X server of DISPLAY
    bool fastUnwind;
    const char* report;  // what the report of our own fault says; none when empty
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.fault << " on " << c.platform; }

class ProbeRun : public ::testing::TestWithParam<Case> {};

TEST_P(ProbeRun, FailsOnOurOwnFaultOnly) {
    const Case& c = GetParam();
    if (std::string(c.platform) == "xcb" && std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X server";
    const Outcome run = RunProbe(c.fault, c.platform, c.fastUnwind);
    if (*c.report == '\0') {
        EXPECT_TRUE(run.passed) << run.Describe();
    } else {
        EXPECT_FALSE(run.passed) << run.Describe();
        EXPECT_NE(run.output.find(c.report), std::string::npos) << run.Describe();
    }
    // The system libraries' leaks were there, matched by their suppressions,
    // whichever unwinder took their stacks.
    if (std::string(c.fault) == "none" || std::string(c.fault) == "leak") {
        EXPECT_NE(run.output.find("Suppressions used:"), std::string::npos) << run.Describe();
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    SanitizerDefaults, ProbeRun,
    ::testing::Values(Case{"none", "offscreen", true, ""}, Case{"none", "offscreen", false, ""},
                      Case{"none", "xcb", true, ""}, Case{"none", "xcb", false, ""},
                      Case{"leak", "offscreen", true, "PlantLeak"}, Case{"leak", "offscreen", false, "PlantLeak"},
                      Case{"overflow", "offscreen", true, "PlantOverflow"},
                      Case{"strndup", "xcb", true, "PlantStrndup"},
                      Case{"undefined", "offscreen", true, "signed integer overflow"}),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(info.param.fault) + "_" + info.param.platform + (info.param.fastUnwind ? "_fast" : "_full");
    });
// clang-format on

}  // namespace
