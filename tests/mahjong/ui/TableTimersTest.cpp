// The game's table timers, asked for through its host, run as window timers
// of the main window's table pane and come back to the game by id; they
// keep still while a request waits.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <string>

#include "client/GameMessages.h"
#include "mahjong/ui/MJGameTableView2.h"
#include "mahjong/tarq/ui/MainFrame.h"
#include "tests/client/RecordingTableGame.h"
#include "tests/mahjong/ui/MahjongUiTestSupport.h"

using namespace std::chrono_literals;

namespace {

// The product's application with a recording game in its table pane; the
// game outlives the application, whose pane shuts it down.
class TimerApp : public CTarqApp {
public:
    explicit TimerApp(RecordingTableGame& recorder) : game(recorder) {}
    ITableGame* GetTableGame() override { return &game; }
    RecordingTableGame& game;
};

int Count(const RecordingTableGame& game, const std::string& call) {
    return static_cast<int>(std::count(game.calls.begin(), game.calls.end(), call));
}

// Runs the event loop until `done` holds or `limit` has passed; the limits
// are for a loaded machine, the waits end as soon as the tick came.
template <class Done>
bool PumpUntil(Done done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

struct TableTimers : ::testing::Test {
    void SetUp() override {
        SeatPlayers(app);
        ASSERT_TRUE(app.CreateMainWindow());
        platform::ui::SendMessage(app.GetFrame()->GetWindow(), WM_GAMEENTERED);
        ASSERT_EQ(app.GetTablePane(), app.GetFrame()->GetTablePane());
    }
    TestFolders folders;
    RecordingTableGame game;
    TimerApp app{game};
    CMJGameHost& host = app.GetGameHost();
};

}  // namespace

TEST_F(TableTimers, GameTimersTickOnThePaneUntilKilled) {
    host.SetTableTimer(10, 20);
    host.SetTableTimer(11, 20);
    ASSERT_TRUE(PumpUntil([&] { return Count(app.game, "timer 10") >= 2 && Count(app.game, "timer 11") >= 1; }, 30s));
    host.KillTableTimer(10);
    const int tens = Count(app.game, "timer 10");
    const int elevens = Count(app.game, "timer 11");
    ASSERT_TRUE(PumpUntil([&] { return Count(app.game, "timer 11") >= elevens + 3; }, 30s));
    EXPECT_EQ(Count(app.game, "timer 10"), tens) << "a killed timer stays still";
    host.KillTableTimer(11);
}

TEST_F(TableTimers, TheClockRunsUnderThePanesIdAndStopsWithTheCountdown) {
    EXPECT_EQ(host.IsClockTimerRunning(), 0);
    EXPECT_EQ(host.GetClockTimerId(), 0);
    host.StartClockTimer();
    EXPECT_EQ(host.IsClockTimerRunning(), 1);
    EXPECT_EQ(host.GetClockTimerId(), CMJGameTableView2::kCountdownTimerId);
    ASSERT_TRUE(PumpUntil([&] { return Count(app.game, "timer 10000") >= 1; }, 30s)) << "one tick a second";
    // Starting it again restarts it under the same id.
    host.StartClockTimer();
    EXPECT_EQ(host.GetClockTimerId(), CMJGameTableView2::kCountdownTimerId);
    app.GetTablePane()->StopCountdown();
    EXPECT_EQ(host.IsClockTimerRunning(), 0);
    EXPECT_EQ(host.GetClockTimerId(), 0);
}

// A request that blocks for ten periods releases one tick, not ten.
TEST_F(TableTimers, NoTickWhileARequestWaitsAndTheTimerGoesOnAfterwards) {
    host.SetTableTimer(10, 100);
    bool tickedInWait = false;
    int before = 0;
    (void)platform::ui::BlockingWait(
        [&] {
            if (before == 0) before = Count(app.game, "timer 10") + 1;
            tickedInWait = tickedInWait || Count(app.game, "timer 10") + 1 != before;
            return false;
        },
        1000);
    EXPECT_FALSE(tickedInWait);
    const int released = Count(app.game, "timer 10");
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The held tick, and the timer's own next period, which may fall due at
    // once; a loaded machine may take more periods over these passes, each
    // with its own tick. Ten held ticks would still show.
    const int periods = int((std::chrono::steady_clock::now() - start) / 100ms);
    EXPECT_LE(Count(app.game, "timer 10") - released, 2 + periods) << "the missed periods came as separate ticks";
    // Afterwards the timer goes on.
    const int after = Count(app.game, "timer 10");
    EXPECT_TRUE(PumpUntil([&] { return Count(app.game, "timer 10") > after; }, 30s));
    host.KillTableTimer(10);
}

TEST(TableTimersWithoutAWindow, DoNothingAndNoClockRuns) {
    TestFolders folders;
    RecordingTableGame game;
    TimerApp app{game};
    SeatPlayers(app);
    CMJGameHost& host = app.GetGameHost();
    host.SetTableTimer(10, 10);
    host.StartClockTimer();
    host.KillTableTimer(10);
    EXPECT_EQ(host.IsClockTimerRunning(), 0);
    EXPECT_EQ(host.GetClockTimerId(), 0);
    EXPECT_EQ(app.GetTablePane(), nullptr);
}
