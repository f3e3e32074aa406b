// The console commands, the information windows, ShowMessage's fades, the
// overlay and edge scrolling.
#include <gtest/gtest.h>

#include "engine/CanvasEntity.h"
#include "engine/MouseState.h"
#include "tests/engine/game/GameFixture.h"

namespace enginetest {
namespace {

// Drives a started game through its console commands, ShowMessage and EdgeScroll, and checks what
// reaches the fake host, the system object and the shown surface. Each test gets a fresh game from
// SetUp. Tests of fades and drawing advance it with NextFrame, and the log test delivers its
// posted messages with PumpEvents. Where the content of a message box matters, a SpyGame keeps the
// request instead of building the box. Expected positions follow from a display of 160 x 120.
class Console : public GameFixture {
protected:
    void SetUp() override { Start(); }
};

// The result is 1 for a known command and 0 otherwise. A trailing or leading space, other
// capitals, a missing argument or a missing slash is enough to make a text unknown.
TEST_F(Console, CommandsMatchWholeAndExactly) {
    struct Row {
        const char* text;
        int result;
    };
    const Row rows[] = {
        {"/logon", 1},
        {"/logoff", 1},
        {"/showfps", 1},
        {"/hidefps", 1},
        {"/invalidate need", 1},
        {"/invalidate fullscreen", 1},
        {"/show invalidatearea", 1},
        {"/hide invalidatearea", 1},
        {"/marrowfen", 1},
        {"/showfps ", 0},
        {"/ShowFps", 0},
        {" /logon", 0},
        {"/invalidate", 0},
        {"", 0},
        {"showfps", 0},
    };
    for (const Row& r : rows) EXPECT_EQ(game.DoConsoleCommand(r.text), r.result) << '"' << r.text << '"';
}

TEST_F(Console, SwitchesGoOnAndOff) {
    game.DoConsoleCommand("/showfps");
    EXPECT_TRUE(game.IsShowingFrameTime());
    game.DoConsoleCommand("/hidefps");
    EXPECT_FALSE(game.IsShowingFrameTime());
    game.DoConsoleCommand("/show invalidatearea");
    EXPECT_TRUE(game.IsShowingInvalidAreas());
    game.DoConsoleCommand("/hide invalidatearea");
    EXPECT_FALSE(game.IsShowingInvalidAreas());
    game.DoConsoleCommand("/invalidate fullscreen");
    EXPECT_TRUE(game.GetDisplay().IsFullRedraw());
    game.DoConsoleCommand("/invalidate need");
    EXPECT_FALSE(game.GetDisplay().IsFullRedraw());
    // Checked before /endgame so that the count of 1 below can only come from that command.
    EXPECT_EQ(host.quits, 0);
    game.DoConsoleCommand("/endgame");
    EXPECT_EQ(host.quits, 1);
}

TEST_F(Console, TheEngineLogIsWrittenOnlyAfterLogon) {
    // PostMessage only queues; the message is handled, and a warning possibly logged, in
    // PumpEvents. Hence each switch is set before the pump.
    game.GetSystemObject().PostMessage(31);
    game.PumpEvents();
    EXPECT_TRUE(host.log.empty());
    game.DoConsoleCommand("/logon");
    game.GetSystemObject().PostMessage(31);
    game.PumpEvents();
    EXPECT_EQ(host.log, (std::vector<std::string>{"警告：一个未响应的系统回调命令:31"}));
    game.DoConsoleCommand("/logoff");
    game.GetSystemObject().PostMessage(31);
    game.PumpEvents();
    // Still the one line from the logged-on round: the third message added nothing.
    EXPECT_EQ(host.log.size(), 1u);
}

// A game whose message box only records what it was asked to show.
struct SpyGame : RecordingGame {
    using RecordingGame::RecordingGame;
    std::vector<MESSAGEBOXREC> boxes;
    // Stores a copy and creates no entity, so a recorded box does not change the entity count that
    // /showsystem reports.
    void MessageBox(MESSAGEBOXREC& rec) override { boxes.push_back(rec); }
    void Start() {
        Init();
        CDisplaySurface window(160, 120);
        InitScreen(&window, 160, 120);
    }
};

TEST_F(Console, TheInformationWindowsShowTheirTexts) {
    SpyGame spy(host, resources);
    spy.Start();
    EXPECT_EQ(spy.DoConsoleCommand("/showgameset"), 1);
    ASSERT_EQ(spy.boxes.size(), 1u);
    EXPECT_EQ(spy.boxes[0].text,
              "屏幕逻辑宽度:/c(255)160/c(16777215)/n 屏幕逻辑高度:/c(255)120/c(16777215)/n\t屏幕设备宽度:/c(255)160"
              "/c(16777215)/n 屏幕设备高度:/c(255)120/c(16777215)/n 鼠标移动速度:/c(255)5/c(16777215)/n");
    EXPECT_EQ(spy.boxes[0].nFlags, 1u);
    EXPECT_EQ(spy.boxes[0].width, 100);
    EXPECT_EQ(spy.boxes[0].height, 80);
    EXPECT_EQ(spy.boxes[0].nTimeMs, 1000);

    // Entities: the screen-info box; controls: the mouse manager and the
    // script host.
    EXPECT_EQ(spy.DoConsoleCommand("/showsystem"), 1);
    ASSERT_EQ(spy.boxes.size(), 2u);
    const std::string& t = spy.boxes[1].text;
    // rfind with position 0 is a starts-with test. The expected text stops just before the third
    // number, so that number is left open.
    EXPECT_EQ(t.rfind("<rightmargin=20;leftmargin=20> 实体：<color=255>1<color=16777215;break> 控件：<color=255>2"
                      "<color=16777215;break> 动画申请：<color=255>",
                      0),
              0u)
        << t;
    EXPECT_NE(t.find(" 运行脚本：<color=255>0<color=16777215;break>"), std::string::npos) << t;
    EXPECT_EQ(t.back(), '>');
    spy.Shutdown();
}

// The rows fit 10000 / time, held between 1 and 10: 2000 ms gives 5, 500 ms would give 20 and is
// held at 10, 20000 ms would give 0 and is held at 1.
TEST_F(Console, ShowMessageFadesOutByTheStepOfItsTime) {
    struct Row {
        int timeMs;
        int step;  // hundredths per step
    };
    for (Row r : {Row{500, -10}, Row{999, -10}, Row{1000, -10}, Row{2000, -5}, Row{10000, -1}, Row{20000, -1}}) {
        // Nothing is pumped between rows, so earlier fades are still pending. The two new ones are
        // found by their offset from this count: fade-in first, fade-out second.
        std::size_t before = game.GetSystemObject().PendingApplies().size();
        game.ShowMessage("x", 0, r.timeMs, 50, 50, 40, 20, 0, 0, 0);
        const auto& pending = game.GetSystemObject().PendingApplies();
        ASSERT_EQ(pending.size(), before + 2) << r.timeMs;
        const APPLYREC& in = pending[before];
        const APPLYREC& out = pending[before + 1];
        // param[7] is the step and param[8] the alpha to reach, both in hundredths: the fade-in
        // climbs by 10 to 100, the fade-out falls to 0.
        EXPECT_EQ(in.param[7], 10);
        EXPECT_EQ(in.param[8], 100);
        EXPECT_EQ(out.param[7], r.step) << r.timeMs;
        EXPECT_EQ(out.param[8], 0);
        // Both fades share one nonzero channel, and only the fade-out is checked for the destroy
        // flag.
        EXPECT_EQ(in.nChannel, out.nChannel);
        EXPECT_NE(in.nChannel, 0u);
        EXPECT_TRUE(out.nFlags & APPLY_DESTROY);
    }
}

TEST_F(Console, AMessageWithoutButtonsFadesInAndOutAndIsDestroyed) {
    game.ShowMessage("hello", 0, 500, kCentre, kCentre, 60, 30, 0, 0, 0);
    const auto& entities = game.GetSystemObject().Entities();
    ASSERT_EQ(entities.size(), 1u);
    CEngineEntity* box = entities.begin()->second.get();
    EXPECT_EQ(box->GetX(), 80);  // the display's middle
    EXPECT_EQ(box->GetY(), 60);
    EXPECT_TRUE(box->IsShown());
    // The first step of the fade-in is already applied before any frame runs, which leaves 9 steps
    // of 0.1 to reach 1.0.
    EXPECT_DOUBLE_EQ(box->GetAlpha(), 0.1);
    EXPECT_GE(box->GetLayer(), 10000);
    EXPECT_LT(box->GetLayer(), 20000);
    // 9 steps in, 10 out, each one frame: gone well within 40 frames.
    double peak = 0;
    // `entities` refers to the game's live collection, which empties when the fade-out destroys
    // the box. From then on `box` dangles, so the alpha is read through the collection and only
    // while it has an entry.
    for (int i = 0; i < 40 && !entities.empty(); ++i) {
        NextFrame();
        if (!entities.empty()) peak = std::max(peak, entities.begin()->second->GetAlpha());
    }
    EXPECT_TRUE(entities.empty());
    EXPECT_DOUBLE_EQ(peak, 1.0);
}

TEST_F(Console, AMessageWithButtonsStaysAtFullAlpha) {
    game.ShowMessage("hello", MSGBOX_OK, 500, 80, 60, 60, 30, 0, 0, 0);
    const auto& entities = game.GetSystemObject().Entities();
    ASSERT_FALSE(entities.empty());
    std::uint32_t boxId = entities.begin()->first;
    // The same 500 ms as the box without buttons, which is gone within 40 frames; 60 frames would
    // show a fade-out.
    for (int i = 0; i < 60; ++i) NextFrame();
    // Looked up again by id, so a destroyed box gives a failed assertion and not a dangling
    // pointer.
    CEngineEntity* box = game.GetEntity(boxId);
    ASSERT_NE(box, nullptr);
    EXPECT_DOUBLE_EQ(box->GetAlpha(), 1.0);
}

TEST_F(Console, TheBoxIsFittedToItsTextAndIsDraggable) {
    // The requested 10 x 10 is too narrow for the text, so the box has to grow.
    game.ShowMessage("hello", 0, 5000, 80, 60, 10, 10, 0, 0, 0);
    CEngineEntity* e = game.GetSystemObject().Entities().begin()->second.get();
    auto* box = dynamic_cast<CCanvasEntity*>(e);
    ASSERT_NE(box, nullptr);
    const int s = game.GetFontSize();
    EXPECT_GT(int(box->Data()->px.nWidth), 10);
    EXPECT_EQ(box->GetWidth(), int(box->Data()->px.nWidth));
    // The entity is one font size taller than its canvas, while the widths are equal.
    EXPECT_EQ(box->GetHeight(), int(box->Data()->px.nHeight) + s);
    CONTROLREC* control = game.GetSystemObject().GetControl(e->GetControlId());
    ASSERT_NE(control, nullptr);
    // Slot 10 is the event for a move with the left button held; message 45 in it is what makes
    // the box draggable.
    const ENGINEMSG* drag = control->GetMessageSlot(10);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->nCode, 45u);
    // Fill 0x3FC069 inside, border 0 at the corner.
    EXPECT_EQ(box->PixelAt(2, int(box->Data()->px.nHeight) - 2) & 0xffffff, 0x69C03Fu);
    // Black reads the same in either byte order. The fill does not: colours are given as 0xBBGGRR
    // and the pixel reads as 0xRRGGBB, so 0x3FC069 is expected as 0x69C03F.
    EXPECT_EQ(box->PixelAt(0, 0) & 0xffffff, 0u);
}

TEST_F(Console, ALongTextIsCutOnACharacterBoundary) {
    SpyGame spy(host, resources);
    spy.Start();
    // 1023 single bytes then a two-byte character: the character does not fit.
    std::string text(1023, 'a');
    text += "中";
    spy.ShowMessage(text, 0, 500, 10, 10, 10, 10, 0, 0, 0);
    spy.ShowMessage(std::string(2000, 'b'), 0, 500, 10, 10, 10, 10, 0, 0, 0);
    // The limit is 1024 bytes. In the first text 1023 + 2 = 1025 is over it, so the whole
    // character goes and 1023 bytes stay; the 2000 single bytes are cut at exactly 1024.
    ASSERT_EQ(spy.boxes.size(), 2u);
    EXPECT_EQ(spy.boxes[0].text, std::string(1023, 'a'));
    EXPECT_EQ(spy.boxes[1].text, std::string(1024, 'b'));
    spy.Shutdown();
}

TEST_F(Console, TheFrameTimeOverlayIsDrawnIntoTheDeviceBuffer) {
    CCanvasEntity* box = game.CreateCanvasEntity(2, 80, 60, 20, 20, 0x0000ff);
    game.ShowEntity(box, true);
    NextFrame();
    EXPECT_EQ(game.DrawOverlay(), 0);
    game.DoConsoleCommand("/showfps");
    game.MoveEntityBy(box, 1, 0);
    NextFrame();
    const CDisplaySurface* shown = game.GetShownSurface();
    // White text somewhere in the top-left corner; the scene below it kept.
    int white = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            const std::uint8_t* p = shown->Pixels() + y * shown->Stride() + x * 4;
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++white;
        }
    // Bright pixels are counted instead of compared, so the test does not depend on which digits
    // the frame time shows.
    EXPECT_GT(white, 10);
    // Byte 2 of the pixel at (81, 60), inside the moved box, is its red: the fill 0x0000ff has red
    // in the low byte.
    EXPECT_EQ(shown->Pixels()[60 * shown->Stride() + 81 * 4 + 2], 0xff);
}

TEST_F(Console, InvalidAreasAreOutlinedWithThePen) {
    game.DoConsoleCommand("/show invalidatearea");
    CCanvasEntity* box = game.CreateCanvasEntity(2, 80, 60, 20, 20, 0x000000);
    game.ShowEntity(box, true);
    NextFrame();
    const CDisplaySurface* shown = game.GetShownSurface();
    // The list still holds the drawn frame's rectangles here. It must not be empty, since front()
    // is taken next.
    ASSERT_FALSE(game.GetDisplay().DirtyRects().empty());
    const RECT r = game.GetDisplay().DirtyRects().front();
    const std::uint8_t* p = shown->Pixels() + r.top * shown->Stride() + r.left * 4;
    // Pen 0x2DFE27 is R 0x27, G 0xFE, B 0x2D.
    EXPECT_EQ(p[0], 0x2D);
    EXPECT_EQ(p[1], 0xFE);
    EXPECT_EQ(p[2], 0x27);
}

TEST_F(Console, EdgeScrollMovesTheCursorAndTheView) {
    // A scene larger than the display, so there is room to scroll.
    game.GetDisplay().SetSceneSize(1000, 1000);
    game.ScrollDisplay(500, 500);
    game.SetViewOrigin(300, 200);
    CONTROLREC* control = game.CreateControl();
    struct Row {
        int x, y;
        int cursorX, cursorY;  // -1: not moved
        int dx, dy;
    };
    const int w = 160, h = 120, s = 5;
    // The cursor lands at the view origin plus a view position. For x = 155 that is 300 + 160 - 10
    // = 450, ten pixels inside the right edge, and the view scrolls by 5. Left and top also pull
    // it ten pixels in, but the bottom row expects 200 + 120 with no inset. x = 160 still counts
    // as the edge; 161 is outside and does nothing.
    const Row rows[] = {
        {w - 5, 50, 300 + w - 10, 200 + 50, s, 0},
        {w, 50, 300 + w - 10, 200 + 50, s, 0},
        {w + 1, 50, -1, -1, 0, 0},
        {3, 50, 300 + 10, 200 + 50, -s, 0},
        {50, 3, 300 + 50, 200 + 10, 0, -s},
        {50, h - 3, 300 + 50, 200 + h, 0, s},
        {50, 50, -1, -1, 0, 0},
    };
    for (const Row& r : rows) {
        // Reset for each row, so that a cursor left alone reads -1 and not the previous row's
        // position.
        host.cursorX = host.cursorY = -1;
        // The scroll carries over from row to row, so only the difference across one call is
        // compared.
        VIEWINFO before;
        game.GetDisplayInfo(before);
        MOUSESTATE state;
        state.nControl = control->nId;
        state.x = r.x;
        state.y = r.y;
        game.EdgeScroll(state);
        VIEWINFO after;
        game.GetDisplayInfo(after);
        EXPECT_EQ(host.cursorX, r.cursorX) << r.x << "," << r.y;
        EXPECT_EQ(host.cursorY, r.cursorY) << r.x << "," << r.y;
        EXPECT_EQ(after.scrollX - before.scrollX, r.dx) << r.x << "," << r.y;
        EXPECT_EQ(after.scrollY - before.scrollY, r.dy) << r.x << "," << r.y;
    }
    // A control that has gone: nothing.
    host.cursorX = -1;
    MOUSESTATE gone;
    // x is 3 as in the left-edge row, but id 9999 names no control, so the cursor must stay.
    gone.nControl = 9999;
    gone.x = 3;
    game.EdgeScroll(gone);
    EXPECT_EQ(host.cursorX, -1);
}

}  // namespace
}  // namespace enginetest
