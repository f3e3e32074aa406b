// The frame loop on a fake clock: the pump on every tick, rendering only on
// due ticks, nothing presented when nothing changed, the frame-time ring,
// the stretch to the view, and the coordinate conversion.
#include <gtest/gtest.h>

#include "engine/CanvasEntity.h"
#include "tests/engine/game/GameFixture.h"

namespace enginetest {
namespace {

using FrameLoop = GameFixture;

TEST_F(FrameLoop, StartUpSetsTheDefaultsTheMouseControlAndTheFrameInterval) {
    Start();
    EXPECT_TRUE(game.IsInitialised());
    EXPECT_EQ(game.GetMouseSpeed(), 5);
    EXPECT_EQ(game.GetSystemObject().GetFrameInterval(), 30u);
    EXPECT_EQ(game.GetLogicalWidth(), 160);
    EXPECT_EQ(game.GetDeviceHeight(), 120);
    ASSERT_NE(game.GetMouseManager(), nullptr);
    EXPECT_EQ(game.GetMouseObject(), game.GetMouseManager());
    EXPECT_EQ(game.GetFontSize(), 20);
    EXPECT_EQ(resources.GetRefCount(), 1);
    // The engine's own log lines are gated: nothing before "/logon".
    EXPECT_TRUE(host.log.empty());
    ASSERT_NE(game.GetShownSurface(), nullptr);
}

TEST_F(FrameLoop, PumpsEveryTickAndRendersOnlyOnDueTicks) {
    Start();
    // A box that moves one pixel per due frame, so every frame presents.
    CCanvasEntity* box = game.CreateCanvasEntity(2, 40, 40, 10, 10, 0x0000ff);
    game.ShowEntity(box, true);
    std::vector<int> dueTicks, repaints;
    for (int tick = 1; tick <= 95; ++tick) {
        game.GetSystemObject().PostMessage(200, EngineData::Int(tick));
        const int before = game.preRenders;
        if (Tick()) repaints.push_back(tick);
        if (game.preRenders != before) {
            dueTicks.push_back(tick);
            game.MoveEntityBy(box, 1, 0);
        }
        ASSERT_EQ(game.events.size(), std::size_t(tick)) << "tick " << tick;
        EXPECT_EQ(game.events.back().code, 200u);
    }
    EXPECT_EQ(dueTicks, (std::vector<int>{30, 60, 90}));
    EXPECT_EQ(repaints, dueTicks);

    // The last move shows on the next frame; then all is still: due frames
    // come, but none asks for a repaint.
    NextFrame();
    for (int tick = 0; tick < 100; ++tick) EXPECT_FALSE(Tick()) << "tick " << tick;
    EXPECT_EQ(game.preRenders, 7);
}

TEST_F(FrameLoop, PresentsOnlyWhatChanged) {
    Start();
    CCanvasEntity* box = game.CreateCanvasEntity(2, 40, 40, 10, 10, 0x0000ff);
    ASSERT_NE(box, nullptr);
    game.ShowEntity(box, true);
    NextFrame();
    const CDisplaySurface* shown = game.GetShownSurface();
    ASSERT_NE(shown, nullptr);
    // Red (COLORREF 0x0000ff) at the box's centre, black elsewhere. The
    // blend of a full-alpha canvas may round the channel down by one.
    auto pixel = [&](int x, int y) {
        const std::uint8_t* p = shown->Pixels() + y * shown->Stride() + x * 4;
        return std::uint32_t(p[2] & 0xf0) << 16 | std::uint32_t(p[1] & 0xf0) << 8 | (p[0] & 0xf0);
    };
    EXPECT_EQ(pixel(40, 40), 0xf00000u);
    EXPECT_EQ(pixel(100, 100), 0u);

    const_cast<CDisplaySurface*>(shown)->ClearLog();
    NextFrame();
    NextFrame();
    EXPECT_EQ(shown->WholeWrites(), 0);
    EXPECT_TRUE(shown->CopiedRects().empty());

    game.MoveEntityTo(box, 100, 100);
    NextFrame();
    EXPECT_FALSE(shown->CopiedRects().empty());
    EXPECT_EQ(pixel(100, 100), 0xf00000u);
    EXPECT_EQ(pixel(40, 40), 0u);
}

TEST_F(FrameLoop, AHiddenMainWindowRendersNothing) {
    Start();
    CCanvasEntity* box = game.CreateCanvasEntity(2, 40, 40, 10, 10, 0x0000ff);
    game.ShowEntity(box, true);
    host.visible = false;
    NextFrame();
    const CDisplaySurface* shown = game.GetShownSurface();
    EXPECT_EQ(shown->Pixels()[40 * shown->Stride() + 40 * 4 + 2], 0);
    host.visible = true;
    NextFrame();
    EXPECT_EQ(shown->Pixels()[40 * shown->Stride() + 40 * 4 + 2], 0xff);
}

TEST_F(FrameLoop, MeanFrameTimeIsTheRingOfAHundredDividedByAHundred) {
    Start();
    game.frameCost = 30;
    for (int i = 0; i < 3; ++i) NextFrame();
    EXPECT_EQ(game.GetMeanFrameTime(), 0);  // 90 / 100
    for (int i = 3; i < 100; ++i) NextFrame();
    EXPECT_EQ(game.GetMeanFrameTime(), 30);
    // The ring wraps: cheaper frames replace the oldest.
    game.frameCost = 0;
    for (int i = 0; i < 50; ++i) NextFrame();
    EXPECT_EQ(game.GetMeanFrameTime(), 15);
}

TEST_F(FrameLoop, AFixedLogicalSizeStretchesToTheViewAndConvertsMouseMoves) {
    Start(1000, 750, 800, 600);
    EXPECT_EQ(game.GetLogicalWidth(), 800);
    EXPECT_EQ(game.GetDeviceWidth(), 1000);
    game.OnMouseMove(0, 500, 375);
    EXPECT_EQ(game.GetMouseState()->x, 400);
    EXPECT_EQ(game.GetMouseState()->y, 300);

    // A 100 x 100 logical square at (400, 300) covers 125 x 125 of the view
    // centred at (500, 375).
    CCanvasEntity* box = game.CreateCanvasEntity(3, 400, 300, 100, 100, 0x00ff00);
    game.ShowEntity(box, true);
    NextFrame();
    const CDisplaySurface* shown = game.GetShownSurface();
    ASSERT_EQ(shown->Width(), 1000);
    ASSERT_EQ(shown->Height(), 750);
    auto green = [&](int x, int y) { return shown->Pixels()[y * shown->Stride() + x * 4 + 1]; };
    EXPECT_EQ(green(500, 375), 0xff);
    EXPECT_EQ(green(440, 315), 0xff);
    EXPECT_EQ(green(435, 375), 0);
    EXPECT_EQ(green(566, 375), 0);

    CDisplaySurface window(1000, 750);
    game.Paint(window);
    EXPECT_EQ(window.Pixels()[375 * window.Stride() + 500 * 4 + 1], 0xff);
}

TEST_F(FrameLoop, ResizeFollowsTheViewUnlessTheLogicalSizeIsFixed) {
    Start();
    CDisplaySurface window(200, 100);
    game.Resize(&window, 200, 100);
    EXPECT_EQ(game.GetLogicalWidth(), 200);
    EXPECT_EQ(game.GetDeviceWidth(), 200);
    NextFrame();
    EXPECT_EQ(game.GetShownSurface()->Width(), 200);

    RecordingGame fixed(host, resources);
    fixed.InitDefaults();
    fixed.SetFixedLogicalSize(100, 50);
    fixed.Init();
    fixed.InitScreen(&window, 200, 100);
    CCanvasEntity* box = fixed.CreateCanvasEntity(3, 50, 25, 100, 50, 0xffffff);
    fixed.ShowEntity(box, true);
    for (int i = 0; i < 40 && !fixed.OnFrameTimer(); ++i) ++host.now;  // the first frame
    host.now += 40;
    fixed.Resize(&window, 300, 150);
    EXPECT_EQ(fixed.GetLogicalWidth(), 100);
    EXPECT_EQ(fixed.GetDeviceWidth(), 300);
    // The unchanged scene is shown at the new size without waiting for a
    // change.
    const CDisplaySurface* shown = fixed.GetShownSurface();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Width(), 300);
    EXPECT_EQ(shown->Pixels()[149 * shown->Stride() + 299 * 4], 0xff);
    fixed.Shutdown();
}

// The host clears only the shown buffer's record of what was presented. A
// stretched or overlaid frame is copied on from the logical buffer, whose
// record must not pile up frame after frame; and an overlaid frame must
// still tell the host that it changed.
TEST_F(FrameLoop, OnlyTheShownBufferKeepsARecordAndAnOverlayIsRecorded) {
    Start(200, 100, 100, 50);
    CCanvasEntity* box = game.CreateCanvasEntity(3, 10, 10, 8, 8, 0xffffff);
    game.ShowEntity(box, true);
    for (int frame = 0; frame < 50; ++frame) {
        game.MoveEntityBy(box, 1, 0);
        NextFrame();
        CDisplaySurface* shown = game.GetShownSurface();
        ASSERT_NE(shown, nullptr);
        EXPECT_NE(shown, game.GetLogicalSurface());
        EXPECT_GT(shown->WholeWrites(), 0) << "frame " << frame;
        shown->ClearLog();
        EXPECT_TRUE(game.GetLogicalSurface()->CopiedRects().empty()) << "frame " << frame;
        EXPECT_EQ(game.GetLogicalSurface()->WholeWrites(), 0) << "frame " << frame;
    }

    RecordingGame overlaid(host, resources);
    overlaid.InitDefaults();
    overlaid.Init();
    CDisplaySurface window(120, 80);
    overlaid.InitScreen(&window, 120, 80);
    ASSERT_EQ(overlaid.DoConsoleCommand("/showfps"), 1);
    CCanvasEntity* dot = overlaid.CreateCanvasEntity(3, 20, 20, 4, 4, 0xffffff);
    overlaid.ShowEntity(dot, true);
    for (int frame = 0; frame < 3; ++frame) {
        overlaid.MoveEntityBy(dot, 2, 0);
        bool presented = false;
        for (int i = 0; i < 40 && !presented; ++i) {
            ++host.now;
            presented = overlaid.OnFrameTimer();
        }
        ASSERT_TRUE(presented) << "frame " << frame;
        CDisplaySurface* shown = overlaid.GetShownSurface();
        ASSERT_NE(shown, overlaid.GetLogicalSurface());
        EXPECT_GT(shown->WholeWrites(), 0) << "frame " << frame;
        shown->ClearLog();
        EXPECT_TRUE(overlaid.GetLogicalSurface()->CopiedRects().empty());
    }
    overlaid.Shutdown();
}

TEST_F(FrameLoop, AGameDestroyedWithoutShutdownGivesItsResourcesBack) {
    {
        RecordingGame other(host, resources);
        other.Init();
        other.ShowMessage("x", MSGBOX_OK, 500, 10, 10, 10, 10, 0, 0, 0);
        EXPECT_EQ(resources.GetRefCount(), 1);
    }
    EXPECT_EQ(resources.GetRefCount(), 0);
}

TEST_F(FrameLoop, QueuedCodesGoToTheSystemCommandsOrToTheGame) {
    Start();
    game.DoConsoleCommand("/logon");
    game.GetSystemObject().PostMessage(31);
    game.GetSystemObject().PostMessage(97);
    game.GetSystemObject().PostMessage(30);
    game.PumpEvents();
    EXPECT_TRUE(host.Logged("警告：一个未响应的系统回调命令:31"));
    ASSERT_EQ(game.events.size(), 2u);
    EXPECT_EQ(game.events[0].code, 97u);
    EXPECT_EQ(game.events[1].code, 30u);
}

TEST_F(FrameLoop, IdleOnlyWhileNothingWaits) {
    Start();
    NextFrame();  // the first frame draws the whole screen
    NextFrame();
    EXPECT_TRUE(game.IsIdle());
    // A queued message, a change to draw and a running effect each keep
    // the engine busy until a tick or a frame has dealt with them.
    game.GetSystemObject().PostMessage(200, EngineData::Int(1));
    EXPECT_FALSE(game.IsIdle());
    Tick();
    EXPECT_TRUE(game.IsIdle());
    CCanvasEntity* box = game.CreateCanvasEntity(2, 40, 40, 10, 10, 0x0000ff);
    game.ShowEntity(box, true);
    EXPECT_FALSE(game.IsIdle());
    NextFrame();
    EXPECT_TRUE(game.IsIdle());
    game.ApplyAlpha(box, -0.5, 0.0, 0, 0);
    EXPECT_FALSE(game.IsIdle());
    for (int frame = 0; frame < 5 && !game.IsIdle(); ++frame) NextFrame();
    EXPECT_TRUE(game.IsIdle()) << "the fade ends";
}

TEST_F(FrameLoop, ShutdownStopsTheTimersAndLogsOnlyWhenLogging) {
    Start();
    game.DoConsoleCommand("/logon");
    game.Shutdown();
    EXPECT_EQ(host.timerKills, 1);
    EXPECT_TRUE(host.Logged("Orvane系统清理完毕...!"));
    EXPECT_FALSE(game.IsInitialised());
    EXPECT_EQ(resources.GetRefCount(), 0);
    CDisplaySurface window(160, 120);
    game.Paint(window);  // nothing to paint, no crash
    EXPECT_EQ(window.Pixels()[0], 0);
}

}  // namespace
}  // namespace enginetest
