/*
 * Connects a CQVGameTableView to a recording game and compares the calls that game receives with
 * the expected order. The path is AttachGame, then the screen set-up, after which input is
 * forwarded, then the WM_GAMEENTERED message, which starts the frame timer. Timers are fired by
 * calling OnTimer directly, so the tests need not wait for the clock. Several tests clear
 * game.calls after the set-up to look at one step alone. The game is declared before the view
 * because the view calls Shutdown on it when destroyed.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "client/GameMessages.h"
#include "client/QVGameTableView.h"
#include "tests/client/QtTestApp.h"
#include "tests/client/RecordingTableGame.h"

namespace {

using Calls = std::vector<std::string>;

}  // namespace

TEST(QVGameTableView, StartsTheGameInOrderForBothScreenSettings) {
    TestApp();
    for (int early : {0, 1}) {
        // Outlives the inner block, so the Shutdown call made as the view is destroyed can still
        // be recorded and checked.
        RecordingTableGame game;
        {
            CQVGameTableView view(nullptr);
            view.resize(200, 100);
            view.show();
            view.SetStartHook(early);
            ASSERT_TRUE(view.AttachGame(&game));
            view.OnInitialUpdate();
            const std::int64_t r = platform::ui::SendMessage(view.GetWindowId(), WM_GAMEENTERED);
            // The setting shows in the answer, 5 against 0, and in the extra OnRelayout at the end
            // of the list.
            EXPECT_EQ(r, early ? 5 : 0);
            EXPECT_TRUE(view.IsStarted());
            EXPECT_EQ(view.GetHoverTimerId(), 77);
            view.SetStartHook(1 - early);  // ignored once started
            Calls expect = {"CanStart",     "InitDefaults", "OnAttach",      "Init",        "InitScreen 200x100",
                            "SetScreenPos", "OnScreenInit", "OnScreenReady", "OnGameEnter", "OnGameStart"};
            if (early) expect.push_back("OnRelayout");
            EXPECT_EQ(game.calls, expect) << early;
            game.calls.clear();
        }
        EXPECT_EQ(game.calls, Calls{"Shutdown"});
    }
}

TEST(QVGameTableView, ARefusingGameIsKeptButNotStarted) {
    TestApp();
    RecordingTableGame game;
    game.canStart = false;
    CQVGameTableView view(nullptr);
    EXPECT_FALSE(view.AttachGame(&game));
    // AttachGame stores the pointer even when CanStart refuses; the calls that would follow
    // CanStart are what is skipped.
    EXPECT_EQ(view.GetGame(), &game);
    EXPECT_EQ(game.calls, Calls{"CanStart"});
    // No game at all: the game-entered message answers 0 and starts nothing.
    CQVGameTableView empty(nullptr);
    EXPECT_EQ(platform::ui::SendMessage(empty.GetWindowId(), WM_GAMEENTERED), 0);
    EXPECT_FALSE(empty.IsStarted());
}

TEST(QVGameTableView, MouseInputFollowsTheWindowRules) {
    TestApp();
    RecordingTableGame game;
    CQVGameTableView view(nullptr);
    view.resize(200, 100);
    view.show();
    ASSERT_TRUE(view.AttachGame(&game));
    game.calls.clear();
    // Before the screen exists, input is dropped.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(game.calls.empty());
    view.InitScreen();
    game.calls.clear();

    // A double click as the window system delivers it.
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, QPointF(10, 10), view.mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                      t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
        QApplication::sendEvent(&view, &e);
    }
    QTest::mouseClick(&view, Qt::MiddleButton, {}, QPoint(10, 10));
    QTest::mouseClick(&view, Qt::RightButton, {}, QPoint(10, 10));
    QWheelEvent wheel(QPointF(10, 10), view.mapToGlobal(QPointF(10, 10)), {}, QPoint(0, 120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    // The double click gives no ldown, yet its release still gives lup, hence two lups for one
    // ldown. The middle button and the wheel leave no entry.
    EXPECT_EQ(game.calls, (Calls{"ldown", "lup", "lup", "rdown", "rup"}));

    // Moves and releases outside the view count only while the engine holds the capture.
    game.calls.clear();
    QTest::mouseMove(&view, QPoint(20, 20));
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(300, 20));
    game.capture = true;
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(300, 20));
    // The first release at x = 300, past the 200-pixel width, is dropped because capture is still
    // false; the second, with capture set, is the one lup.
    EXPECT_EQ(game.calls, (Calls{"cursor", "move", "ldown", "ldown", "lup"}));
}

TEST(QVGameTableView, AKeyReachesTheGameOnceWhereverTheFocusIs) {
    TestApp();
    RecordingTableGame game;
    CQVGameTableView view(nullptr);
    auto* edit = new QLineEdit(&view);
    view.resize(200, 100);
    view.show();
    ASSERT_TRUE(view.AttachGame(&game));
    view.InitScreen();
    game.calls.clear();
    QApplication::processEvents();  // the child is polished and watched

    view.setFocus();
    QTest::keyClick(&view, Qt::Key_A);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);  // not taken by the edit: it propagates to the view
    QTest::keyClick(edit, Qt::Key_B);
    // Escape propagates from the edit to the view while the view also watches the edit's keys, so
    // a key handled on both routes would be listed twice. The numbers are Windows virtual-key
    // codes: 65 is A, 27 Escape, 66 B.
    EXPECT_EQ(game.calls, (Calls{"keydown 65", "keyup 65", "keydown 27", "keyup 27", "keydown 66", "keyup 66"}));
    EXPECT_EQ(edit->text(), "b");
}

TEST(QVGameTableView, KeepsTheMeanOfTheLastHundredFrameTimes) {
    TestApp();
    RecordingTableGame game;
    CQVGameTableView view(nullptr);
    ASSERT_TRUE(view.AttachGame(&game));
    game.tickCost = 30;
    for (int i = 0; i < 3; ++i) view.OnTimer(CQVGameTableView::kFrameTimerId);
    // The sum is divided by 100 from the first frame on, so 3 * 30 = 90 gives 0 in whole numbers.
    EXPECT_EQ(game.mean, 0);  // 90 / 100
    for (int i = 3; i < 100; ++i) view.OnTimer(CQVGameTableView::kFrameTimerId);
    EXPECT_EQ(game.mean, 30);
    game.tickCost = 130;
    view.OnTimer(CQVGameTableView::kFrameTimerId);  // one entry replaced
    // 99 * 30 + 130 = 3100, and 3100 / 100 = 31.
    EXPECT_EQ(game.mean, 31);
}

TEST(QVGameTableView, AnIdleGameIsTickedMoreSlowlyUntilItHasWork) {
    TestApp();
    RecordingTableGame game;
    CQVGameTableView view(nullptr);
    auto* edit = new QLineEdit(&view);  // keys typed there reach the game too
    view.resize(200, 100);
    view.show();
    ASSERT_TRUE(view.AttachGame(&game));
    view.InitScreen();
    QApplication::processEvents();  // the child is polished and watched
    EXPECT_EQ(view.FramePeriod(), 0u) << "no frame timer before the game is entered";
    platform::ui::SendMessage(view.GetWindowId(), WM_GAMEENTERED);
    constexpr auto frame = CQVGameTableView::kFrameTimerId;
    constexpr auto fast = CQVGameTableView::kFramePeriodMs, slow = CQVGameTableView::kIdleFramePeriodMs;
    EXPECT_EQ(view.FramePeriod(), fast);
    // A busy game keeps the fast period however long it runs.
    for (int i = 0; i < 3 * CQVGameTableView::kIdleTicksBeforeBackOff; ++i) view.OnTimer(frame);
    EXPECT_EQ(view.FramePeriod(), fast);

    const auto idleFor = [&](int ticks) {
        game.idle = true;
        for (int i = 0; i < ticks; ++i) view.OnTimer(frame);
    };
    // Stops one tick short of the limit, so that the next single tick shows exactly where the
    // period changes.
    idleFor(CQVGameTableView::kIdleTicksBeforeBackOff - 1);
    EXPECT_EQ(view.FramePeriod(), fast);
    idleFor(1);
    EXPECT_EQ(view.FramePeriod(), slow);
    idleFor(10);
    EXPECT_EQ(view.FramePeriod(), slow);
    // Input, hover and timers that leave the game idle change nothing.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(10, 10));
    view.OnTimer(static_cast<std::uint32_t>(view.GetHoverTimerId()));
    view.OnTimer(4321);
    EXPECT_EQ(view.FramePeriod(), slow);

    // Each way work reaches the game brings the fast period back at once.
    const std::vector<std::pair<const char*, std::function<void()>>> wakers = {
        {"a tick", [&] { view.OnTimer(frame); }},
        {"a click", [&] { QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(10, 10)); }},
        {"a key", [&] { QTest::keyClick(edit, Qt::Key_A); }},
        {"a game timer", [&] { view.OnTimer(4321); }},
        {"the hover timer", [&] { view.OnTimer(static_cast<std::uint32_t>(view.GetHoverTimerId())); }},
    };
    for (const auto& [what, wake] : wakers) {
        // The previous waker left the fast period, so a full run of idle ticks is needed again
        // before the next one.
        idleFor(CQVGameTableView::kIdleTicksBeforeBackOff);
        ASSERT_EQ(view.FramePeriod(), slow) << what;
        game.idle = false;
        wake();
        EXPECT_EQ(view.FramePeriod(), fast) << what;
    }
    view.KillTimers();
    EXPECT_EQ(view.FramePeriod(), 0u);
    // The game is still busy here, the condition that would otherwise bring the fast period back.
    view.OnTimer(4321);
    EXPECT_EQ(view.FramePeriod(), 0u) << "nothing restarts a killed frame timer";
}

TEST(QVGameTableView, HoverReportsEntryAndLeavingOnce) {
    TestApp();
    RecordingTableGame game;
    CQVGameTableView view(nullptr);
    view.resize(200, 100);
    view.show();
    ASSERT_TRUE(view.AttachGame(&game));
    view.InitScreen();
    platform::ui::SendMessage(view.GetWindowId(), WM_GAMEENTERED);
    QPoint cursor = view.mapToGlobal(QPoint(-50, -50));
    // The view asks this for the cursor position; capturing by reference lets the loop below move
    // it.
    view.SetCursorSource([&] { return cursor; });
    game.calls.clear();
    const auto hover = static_cast<std::uint32_t>(view.GetHoverTimerId());
    const QPoint inside = view.mapToGlobal(QPoint(5, 5)), outside = view.mapToGlobal(QPoint(250, 5));
    // Outside at first reports nothing; inside gives enter and a tick; inside again just a tick;
    // outside gives leave; outside again nothing; the last gives enter and a tick. Timer 4321 is
    // not the hover timer and goes to the game under its own number.
    for (QPoint at : {outside, inside, inside, outside, outside, inside}) {
        cursor = at;
        view.OnTimer(hover);
    }
    view.OnTimer(4321);
    EXPECT_EQ(game.calls, (Calls{"enter", "tick 77", "tick 77", "leave", "enter", "tick 77", "timer 4321"}));
}

TEST(QVGameTableView, ResizesTheEngineAndPaintsItsBuffer) {
    TestApp();
    RecordingTableGame game;
    CQVGameTableView view(nullptr);
    view.resize(8, 4);
    view.show();
    ASSERT_TRUE(view.AttachGame(&game));
    view.resize(30, 20);  // before the screen: only recorded
    EXPECT_EQ(view.GetViewWidth(), 30);
    view.InitScreen();
    platform::ui::SendMessage(view.GetWindowId(), WM_GAMEENTERED);
    game.calls.clear();
    view.resize(40, 20);
    // Once the game is entered, a resize reaches the engine at once: new size, then position, then
    // relayout.
    EXPECT_EQ(game.calls, (Calls{"Resize 40x20", "SetScreenPos", "OnRelayout"}));
    view.resize(8, 4);
    const QImage shot = view.grab().toImage();
    // The mask drops the alpha byte, leaving red, green and blue to compare.
    EXPECT_EQ(shot.pixel(3, 2) & 0xFFFFFFu, 0xFF8000u);
}

TEST(GameTableView, OneClockAtATime) {
    TestApp();
    CQVGameTableView view(nullptr);
    view.StopClock();
    EXPECT_EQ(view.GetClockId(), 0);
    view.StartClock();
    // A second start keeps the same id, and one StopClock is enough to bring it back to 0.
    view.StartClock();
    EXPECT_EQ(view.GetClockId(), CGameTableView::kClockTimerId);
    view.StopClock();
    EXPECT_EQ(view.GetClockId(), 0);
}
