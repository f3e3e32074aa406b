// The real client at the test server's table when the server goes quiet in
// the middle of a hand: its wait for a draw runs out with the connection
// standing. Either the server answers the client's ask for the table
// (201140) and the client stays with the table rebuilt, or it never answers
// and the client tells the player and closes. On a real X display; the
// screenshots are for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/ClientRun.h"
#include "tests/e2e/XDisplay.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;

const std::string kArtefacts = std::string(VARNEL_BINARY_DIR) + "/artefacts/recovery";

class Recovery : public ::testing::Test, protected OwnXServer, protected RobotTableRun {
protected:
    void SetUp() override {
        if (!HasXTools()) GTEST_SKIP() << "needs xdotool and Xvfb";
        ASSERT_TRUE(StartXvfb(xvfb, display));
    }

    // A table that starts by itself with short count-downs, the client left
    // to itself; `fault` says which request goes unanswered and how the
    // server answers the resync.
    void Enter(const std::vector<std::string>& fault) {
        ASSERT_EQ(Start(11, "1,1,1", "2", fault, 200, display), "");
        screen = DisplaySize();
        ASSERT_TRUE(FindClientWindow(screen.w, screen.h, 20s)) << "the main window fills the screen";
    }

    Screen screen;
};

}  // namespace

TEST_F(Recovery, TheServerGoesQuietMidHandAndTheClientRestoresTheTable) {
    Enter({"--drop", "229000:3"});
    ASSERT_TRUE(WaitFor("DROP 229000", 120s)) << Record() << ErrText(lobby);
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(Screenshot(kArtefacts + "/before.png"));
    // The draw's ten-second wait runs out; the first ask is answered.
    ASSERT_TRUE(WaitFor("RESYNC 1 answered", 20s)) << Record() << ErrText(lobby);
    ASSERT_TRUE(WaitFor("MJ 229500", 10s)) << "the client says it is back\n" << Record();
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(Screenshot(kArtefacts + "/after.png"));
    EXPECT_FALSE(lobby.peer.WaitFor("\"event\": \"exit\"", 500ms)) << "the client stays at the table";
    lobby.peer.Write("{\"cmd\": \"close\"}");
    auto exit = lobby.peer.WaitFor("\"event\": \"exit\"", 15s);
    ASSERT_TRUE(exit);
    EXPECT_EQ(ExitCode(*exit), 0) << ErrText(lobby);
}

TEST_F(Recovery, TheServerStaysAwayAndTheClientTellsThePlayerAndCloses) {
    Enter({"--drop", "229000:1", "--resync", "never"});
    ASSERT_TRUE(WaitFor("DROP 229000", 120s)) << Record() << ErrText(lobby);
    ASSERT_TRUE(WaitFor("RESYNC 3 ignored", 60s)) << Record() << ErrText(lobby);
    // The last ask's ten-second wait runs out and the three-second pause
    // after it passes (some 13 s from now, later on a loaded machine); then
    // the message shows over the table for its ten seconds while the window
    // stays.
    const auto visible = [] {
        const std::string windows = Shell("xdotool search --onlyvisible --class tarq 2>/dev/null");
        return std::count(windows.begin(), windows.end(), '\n');
    };
    const long before = visible();
    long shown = before;
    for (const auto end = std::chrono::steady_clock::now() + 40s;
         shown <= before && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(250ms);
        shown = visible();
    }
    EXPECT_GE(before, 1) << "the main window";
    EXPECT_GT(shown, before) << "the message shows beside the main window";
    EXPECT_TRUE(FindClientWindow(screen.w, screen.h, 1s)) << "the window waits for the message";
    EXPECT_TRUE(Screenshot(kArtefacts + "/gave-up.png"));
    auto exit = lobby.peer.WaitFor("\"event\": \"exit\"", 30s);
    ASSERT_TRUE(exit) << ErrText(lobby);
    EXPECT_EQ(ExitCode(*exit), 0) << ErrText(lobby);
}
