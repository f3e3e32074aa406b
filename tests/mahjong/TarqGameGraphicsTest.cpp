// The product's table on a real engine with no window, from the generated
// pictures of the program folder: the objects made at game entry, where the
// buttons stand and when they show, the information panel's digits, the
// joker frame, the dice displays and the trustee indicator, checked in the
// shown buffer against the source pictures; the whole table is kept as
// build/artefacts/table/product.png for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/core/GameInfo.h"
#include "engine/CanvasEntity.h"
#include "engine/MouseManager.h"
#include "mahjong/tarq/TarqGame.h"
#include "tests/mahjong/DrawnTable.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMusic = 210030, kSkin = 210031, kSort = 210032, kTrustee = 210033, kScreenshot = 210037,
              kLookOn = 210024, kStart = 210023;

template <class G>
using Recording = RecordingGame<G>;

class ProductGraphics : public DrawnTable<CMJGame2> {
protected:
    void SetUp() override {
        DrawnTable::SetUp();
        SeatTwoPlayers();
        host.info.Set(112, 1);  // chows allowed
    }
    template <class G = Recording<CTarqGame>>
    G& Enter(int width = 1024, int height = 768) {
        return DrawnTable::Enter<G>(width, height);
    }
    Recording<CTarqGame>& Product() { return static_cast<Recording<CTarqGame>&>(*game); }
    // Opaque pixels of the picture's w x h cell at (sx, sy) that the frame
    // does not show at (x, y) onwards.
    int Mismatches(const CDisplaySurface& frame, std::string_view caption, int sx, int sy, int w, int h, int x, int y) {
        RESPICTURE& pic = Picture(caption);
        int wrong = 0;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const Bgra src = PicturePixel(pic, sx + i, sy + j);
                if (src.a != 255 || src == Bgra{255, 0, 255, 255}) continue;
                if (x + i < 0 || y + j < 0 || x + i >= frame.Width() || y + j >= frame.Height()) continue;
                wrong += SurfacePixel(frame, x + i, y + j) == src ? 0 : 1;
            }
        return wrong;
    }
    CCanvasEntity* Canvas(std::uint32_t id) { return dynamic_cast<CCanvasEntity*>(game->GetEntity(id)); }
    int Clicks(std::vector<std::uint32_t>& events, int x, int y, std::uint32_t code) {
        events.clear();
        game->OnMouseMove(0, x, y);
        game->OnLButtonDown(0, x, y);
        game->OnLButtonUp(0, x, y);
        for (int i = 0; i < 5; ++i) Step(1000);
        return int(std::count(events.begin(), events.end(), code));
    }
};

TEST_F(ProductGraphics, GameEntryMakesTheProductsObjectsFromItsOwnPictures) {
    auto& g = Enter();
    // The product's loader leaves out the layer's start, look-on and wind
    // pictures, and "托管" is the four-state button picture from now on.
    for (std::string_view caption : {"开始", "看牌", "东南西北"}) EXPECT_EQ(g.PictureKey(caption), 0u) << caption;
    EXPECT_NE(g.PictureKey("结算"), 0u);
    PICTUREINFO trustee;
    ASSERT_TRUE(g.GetPictureInfo(trustee, g.PictureKey("托管")));
    EXPECT_EQ(trustee.frames, 4);

    const std::pair<int, std::string_view> buttons[] = {
        {kMusic, "音乐"},      {kSkin, "换肤"},        {kSort, "排序"},  {kTrustee, "托管"},
        {kScreenshot, "截图"}, {kLookOn, "askkanpai"}, {kStart, "start"}};
    for (const auto& [event, picture] : buttons) {
        CStateControl* b = g.SystemButton(event);
        ASSERT_NE(b, nullptr) << picture;
        CEngineEntity* e = b->GetEntity();
        ASSERT_NE(e, nullptr);
        EXPECT_FALSE(e->IsShown());
        EXPECT_EQ(e->GetPlane(), 4);
        EXPECT_EQ(e->GetLayer(), 100000);
        const PICTUREFRAME frame = g.GetPictureFrameByName(picture, 0);
        EXPECT_EQ(e->GetWidth(), frame.width) << picture;
        EXPECT_EQ(e->GetHeight(), frame.height) << picture;
    }

    // The operation bar holds 过 胡 杠 碰 吃 left to right; the system bar's
    // height sets the table's margin.
    BUTTONFRAME* bar = g.OperateBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetSlotCount(), 5);
    const int order[] = {5, 4, 2, 1, 3};
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(bar->GetButton(slot), g.OperateButton(order[slot])) << slot;
    EXPECT_EQ(g.m_mjScene.nBarHeight, 34);

    CCanvasEntity* joker = Canvas(g.m_nJokerCanvas);
    ASSERT_NE(joker, nullptr);
    EXPECT_EQ(joker->GetWidth(), 102);
    EXPECT_EQ(joker->GetHeight(), 87);
    EXPECT_EQ(joker->GetLayer(), 100);
    CCanvasEntity* panel = Canvas(g.m_nInfoPanel);
    ASSERT_NE(panel, nullptr);
    const MJRECT r = MJInfoPanelRect(g.GetTableScene());
    EXPECT_EQ(panel->GetWidth(), r.right - r.left + 12);
    EXPECT_FALSE(panel->IsShown());

    // The plates are turned by side; each dice display turns with its plate.
    const double angles[] = {270, 0, 90, 0};
    for (std::size_t side = 0; side < 4; ++side) {
        CEngineEntity* plate = g.GetEntity(g.m_nNamePlates[side]);
        CEngineEntity* dice = g.GetEntity(g.m_nDiceCanvases[side]);
        ASSERT_NE(plate, nullptr);
        ASSERT_NE(dice, nullptr);
        EXPECT_DOUBLE_EQ(plate->GetAngle(), angles[side]) << side;
        EXPECT_DOUBLE_EQ(dice->GetAngle(), angles[side]) << side;
        EXPECT_EQ(dice->GetLayer(), 2001);
        EXPECT_FALSE(dice->IsShown());
    }

    CEngineEntity* indicator = g.GetEntity(g.m_nTrusteePicture);
    ASSERT_NE(indicator, nullptr);
    const MJRECT box = MJCenterBoxRect(g.GetTableScene());
    EXPECT_EQ(indicator->GetX(), box.left + (box.right - box.left) / 2);
    EXPECT_EQ(indicator->GetY(), box.top + (box.bottom - box.top) / 2 + 200);
    EXPECT_EQ(indicator->GetLayer(), 5010);
    EXPECT_FALSE(indicator->IsShown());
}

TEST_F(ProductGraphics, ButtonsStandWhereTheDisplayPutsThem) {
    auto& g = Enter();
    const std::pair<int, MJPOINT> places[] = {{kStart, {512, 658}},  {kLookOn, {40, 756}},      {kMusic, {25, 756}},
                                              {kSkin, {75, 756}},    {kScreenshot, {125, 756}}, {kSort, {175, 756}},
                                              {kTrustee, {999, 756}}};
    for (const auto& [event, at] : places) {
        CEngineEntity* e = g.SystemButton(event)->GetEntity();
        EXPECT_EQ(e->GetX(), at.x) << event;
        EXPECT_EQ(e->GetY(), at.y) << event;
    }
    // The bar's right end stands next to the right-hand area, above the
    // local hand.
    BUTTONFRAME* bar = g.OperateBar();
    const MJTABLESCENE scene = g.GetTableScene();
    const MJRECT hand = MJHandAreaRect(scene, 3), right = MJHandAreaRect(scene, 2);
    EXPECT_EQ(bar->GetWidth(), 5 * 44 + 24);
    EXPECT_EQ(bar->GetBar()->GetX(), 1024 - bar->GetWidth() / 2 - (right.right - right.left) - 20);
    EXPECT_EQ(bar->GetBar()->GetY(), hand.top + (768 - g.GetSceneHeight()) - 30);

    // Without chows 吃 leaves the bar, which is one middle piece narrower,
    // and shows nowhere; allowing them brings it back as the fifth.
    CONTROLREC* chi = g.OperateButton(3);
    g.ShowOperateBar(1);
    host.info.Set(112, 0);
    g.LayoutSystemButtons();
    EXPECT_EQ(bar->GetSlotCount(), 4);
    EXPECT_EQ(bar->GetWidth(), 4 * 44 + 24);
    EXPECT_FALSE(chi->pEntity->IsShown());
    for (int slot = 0; slot < 4; ++slot) EXPECT_NE(bar->GetButton(slot), chi);
    host.info.Set(112, 1);
    g.LayoutSystemButtons();
    EXPECT_EQ(bar->GetSlotCount(), 5);
    EXPECT_EQ(bar->GetButton(4), chi);
    EXPECT_TRUE(chi->pEntity->IsShown());
}

TEST_F(ProductGraphics, OnASmallScreenTheStartButtonStandsAboveTheLocalHand) {
    host.smallScreen = 1;
    auto& g = Enter(800, 600);
    const MJRECT hand = MJHandAreaRect(g.GetTableScene(), 3);
    CEngineEntity* start = g.SystemButton(kStart)->GetEntity();
    EXPECT_EQ(start->GetX(), hand.left + hand.right / 2 - hand.left / 2);
    EXPECT_EQ(start->GetY(), hand.top - 45);
    EXPECT_EQ(g.GetEntity(g.m_nTrusteePicture)->GetY(),
              MJCenterBoxRect(g.GetTableScene()).top +
                  (MJCenterBoxRect(g.GetTableScene()).bottom - MJCenterBoxRect(g.GetTableScene()).top) / 2);
}

TEST_F(ProductGraphics, AnOnlookerNeverGetsTheSystemButtons) {
    auto& g = Enter();
    auto shown = [&] {
        int n = 0;
        for (int event : {kMusic, kSkin, kSort, kTrustee, kScreenshot})
            n += g.SystemButton(event)->GetEntity()->IsShown();
        return n + (g.OperateBar()->GetBar()->IsShown() ? 10 : 0);
    };
    g.ShowSystemButtons(1);
    EXPECT_EQ(shown(), 15);
    g.ShowSystemButtons(0);
    EXPECT_EQ(shown(), 0);
    host.lookOn = 1;
    g.ShowSystemButtons(1);
    EXPECT_EQ(shown(), 0);
}

TEST_F(ProductGraphics, ThePanelShowsTheStakesDigitsAndTheTilesLeft) {
    auto& g = Enter();
    struct Case {
        int stake;
        bool silver;
        std::vector<int> digitX;  // the digits of the stake, left to right
        int iconX;                // -1: no icon
        int labelX;
    };
    const Case cases[] = {
        {7, false, {72}, 84, 10},
        {99, true, {60, 72}, 84, 10},
        {100, false, {50, 62, 74}, 86, 10},
        {12345, true, {41, 53, 65, 77, 89}, 101, 0},
        {999999, false, {41, 53, 65, 77, 89, 101}, 113, 0},
        {1000000, false, {}, -1, 0},
    };
    for (MJTILE& t : g.m_mjWall) t.bInUse = 0;
    for (int p = 0; p < 7; ++p) g.m_mjWall[std::size_t(p)].bInUse = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stake);
        host.info.Set(84, c.silver ? 1 : 0);
        host.info.Set(c.silver ? 36 : 40, c.stake);
        g.DrawInfoPanel();
        const CDisplaySurface& frame = Step(1000);
        CCanvasEntity* panel = Canvas(g.m_nInfoPanel);
        ASSERT_TRUE(panel->IsShown());
        const int left = panel->GetLeft(), top = panel->GetTop();
        const int row = panel->GetHeight() / 2 - 20;
        const int digitY = row + 27 / 2 - 7;
        // The labels' text; digits and icons are drawn over the rest.
        EXPECT_EQ(Mismatches(frame, "台图标", 0, 0, 40, 27, left + c.labelX, top + row), 0);
        const std::string digits = c.digitX.empty() ? "" : std::to_string(c.stake);
        for (std::size_t i = 0; i < c.digitX.size(); ++i)
            EXPECT_EQ(
                Mismatches(frame, "数字图标", 12 * (digits[i] - '0'), 0, 12, 17, left + c.digitX[i], top + digitY), 0)
                << i;
        if (c.iconX >= 0)
            EXPECT_EQ(Mismatches(frame, c.silver ? "台两图标" : "台分图标", 0, 0, 26, 27, left + c.iconX, top + row),
                      0);
        else
            for (int x = 114; x < panel->GetWidth(); ++x) EXPECT_EQ(panel->PixelAt(x, digitY + 8) >> 24, 0u) << x;
        // Seven tiles left: the units at 72 and no tens over the label at 60.
        EXPECT_EQ(Mismatches(frame, "剩余图标", 0, 0, 72, 27, left, top + row + 27), 0);
        EXPECT_EQ(Mismatches(frame, "数字图标", 12 * 7, 0, 12, 17, left + 72, top + 27 + digitY), 0);
    }
    // The stake alone, without the tiles-left row.
    g.ShowBaseStake();
    Step(1000);
    CCanvasEntity* panel = Canvas(g.m_nInfoPanel);
    const int row2 = panel->GetHeight() / 2 - 20 + 27;
    for (int x = 0; x < 114; ++x) EXPECT_EQ(panel->PixelAt(x, row2 + 13) >> 24, 0u) << x;
}

TEST_F(ProductGraphics, TheJokerFrameShowsTheTurnedUpJoker) {
    auto& g = Enter();
    CCanvasEntity* canvas = Canvas(g.m_nJokerCanvas);
    auto empty = [&] {
        for (int y = 0; y < canvas->GetHeight(); ++y)
            for (int x = 0; x < canvas->GetWidth(); ++x)
                if (canvas->PixelAt(x, y) >> 24) return false;
        return true;
    };
    // Tile 0, the first suit's 1, is a joker like any other.
    for (const int tile : {4 * 9 * 2 + 5, 0}) {
        SCOPED_TRACE(tile);
        host.info.Set(144, tile);
        g.DrawJokerFrame();
        const CDisplaySurface& frame = Step(1000);
        EXPECT_TRUE(canvas->IsShown());
        EXPECT_EQ(canvas->GetX(), 50);
        EXPECT_EQ(canvas->GetY(), 44);
        EXPECT_FALSE(empty());
        // The face is centred at (68, 49) of the canvas, from the own-tile sheet.
        const int w = g.GetOwnTileWidth(), h = g.GetOwnTileHeight() + 11;
        const int x = canvas->GetLeft() + 68 - w / 2, y = canvas->GetTop() + 49 - h / 2;
        EXPECT_EQ(Mismatches(frame, "正面大图", CMJGame::GetTileImageIndex(tile) * w, 0, w,
                             canvas->GetHeight() - (49 - h / 2), x, y),
                  0);
        EXPECT_GT(Mismatches(frame, "正面大图", CMJGame::GetTileImageIndex(tile + 4 * 9) * w, 0, w, 60, x, y), 0)
            << "another face would not match";
    }

    // No joker, or one outside the table's tiles: the canvas is shown empty.
    for (int none : {-1, 150}) {
        host.info.Set(144, none);
        g.DrawJokerFrame();
        Step(1000);
        EXPECT_TRUE(canvas->IsShown()) << none;
        EXPECT_EQ(canvas->GetX(), 50);
        EXPECT_TRUE(empty()) << none;
    }
}

// Closing the settlement readies an empty table: the last hand's joker
// frame, the info panel with its stake and tiles left, and the clock all go.
TEST_F(ProductGraphics, ClosingTheSettlementTakesTheJokerFrameThePanelAndTheClockOff) {
    auto& g = Enter();
    host.info.Set(40, 10);    // 底台 10 分
    host.info.Set(144, 100);  // the joker
    host.gameRunning = 1;
    for (std::size_t p = 0; p < g.m_mjWall.size(); ++p) g.m_mjWall[p].bInUse = p < 61 ? 1 : 0;
    g.DrawInfoPanel();
    g.DrawJokerFrame();
    g.m_bClockShown = 1;
    g.DrawClock();
    CCanvasEntity* joker = Canvas(g.m_nJokerCanvas);
    CCanvasEntity* panel = Canvas(g.m_nInfoPanel);
    CEngineEntity* dial = g.GetEntity(g.m_nClockDial);
    ASSERT_TRUE(joker && panel && dial);
    // The canvas's opaque pixels that the shown frame has where the canvas lies.
    auto onScreen = [](const CDisplaySurface& frame, const CCanvasEntity& canvas) {
        int n = 0;
        for (int y = 0; y < canvas.GetHeight(); ++y)
            for (int x = 0; x < canvas.GetWidth(); ++x) {
                const std::uint32_t c = canvas.PixelAt(x, y);
                const int fx = canvas.GetLeft() + x, fy = canvas.GetTop() + y;
                if (c >> 24 != 255 || fx < 0 || fy < 0 || fx >= frame.Width() || fy >= frame.Height()) continue;
                const Bgra want{std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), 255};
                n += SurfacePixel(frame, fx, fy) == want ? 1 : 0;
            }
        return n;
    };
    const CDisplaySurface& during = Step(1000);
    const int jokerShown = onScreen(during, *joker), panelShown = onScreen(during, *panel);
    ASSERT_GT(jokerShown, 1000);
    ASSERT_GT(panelShown, 500);
    ASSERT_TRUE(dial->IsShown());

    host.gameRunning = 0;
    g.m_bPlaying = 0;
    g.OnSettlementClosed();
    const CDisplaySurface& after = Step(1000);
    WritePng(after, kTableArtefacts / "settlement-closed.png");
    EXPECT_FALSE(joker->IsShown());
    EXPECT_FALSE(panel->IsShown());
    EXPECT_FALSE(dial->IsShown());
    // What still matches is the table cloth where it has the canvas's colour.
    EXPECT_LT(onScreen(after, *joker), jokerShown / 10);
    EXPECT_LT(onScreen(after, *panel), panelShown / 10);
}

// A new hand may begin while the last hand's settlement is still open and
// its clock still shows. The new hand takes the clock's dial, hand and
// digits off the table with the info panel, and the clock stays off through
// the dice, the deal and the flower show, until the first turn starts it.
TEST_F(ProductGraphics, ANewHandTakesTheLastHandsClockOffUntilItsFirstTurn) {
    auto& g = Enter();
    g.m_nPlayerCount = 4;
    host.info.Set(40, 10);    // 底台 10 分
    host.info.Set(144, 100);  // the joker
    host.info.Set(44, 2);     // the dealer: the own chair
    for (int d = 0; d < 4; ++d) host.info.Set(92 + 4 * std::size_t(d), d + 2);
    // The last hand at its end: the panel and the clock on the table.
    host.gameRunning = 1;
    g.DrawInfoPanel();
    g.m_bClockShown = 1;
    g.m_nClockSeconds = 7;
    g.SetClockPos(6);
    g.DrawClock();
    CCanvasEntity* panel = Canvas(g.m_nInfoPanel);
    CEngineEntity* dial = g.GetEntity(g.m_nClockDial);
    const std::pair<const char*, CEngineEntity*> clock[] = {
        {"dial", dial},
        {"hand", g.GetEntity(g.m_nClockHand)},
        {"tens", g.GetEntity(g.m_nClockTens)},
        {"units", g.GetEntity(g.m_nClockUnits)},
    };
    ASSERT_TRUE(panel && dial);
    const int x = dial->GetLeft(), y = dial->GetTop(), w = dial->GetWidth(), h = dial->GetHeight();
    // The dial's pixels that the frame does not show where it stood, as a
    // share of all its pixels (the hand and the digits cover a few).
    int opaque = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const Bgra src = PicturePixel(Picture("计时钟"), i, j);
            opaque += src.a == 255 && !(src == Bgra{255, 0, 255, 255});
        }
    auto dialGone = [&](const CDisplaySurface& frame) {
        return double(Mismatches(frame, "计时钟", 0, 0, w, h, x, y)) / opaque;
    };
    EXPECT_LT(dialGone(Step(1000)), 0.1) << "the clock before the new hand";
    for (const auto& [name, part] : clock) ASSERT_TRUE(part && part->IsShown()) << name;

    // The hand is over, so no game runs when the next one begins; from its
    // start on the game runs again.
    host.gameRunning = 0;
    g.m_bPlaying = 0;
    g.events.clear();
    g.OnTableNotify(MJN_NEW_HAND, {});
    host.gameRunning = 1;
    EXPECT_FALSE(panel->IsShown());
    auto heard = [&](std::uint32_t code) { return std::count(g.events.begin(), g.events.end(), code); };
    // Frame by frame (each step is long enough for one) until play starts.
    for (int frame = 0; frame < 500; ++frame) {
        const double gone = dialGone(Step(40));
        if (heard(MJ_EVENT_FLOWERS_DONE) != 0) break;
        for (const auto& [name, part] : clock) EXPECT_FALSE(part->IsShown()) << name << " at frame " << frame;
        EXPECT_GT(gone, 0.6) << "the dial at frame " << frame;
        if (HasFailure()) break;
    }
    ASSERT_EQ(heard(MJ_EVENT_DEAL_DONE), 1) << "the deal did not run";
    ASSERT_EQ(heard(MJ_EVENT_FLOWERS_DONE), 1) << "the deal did not end";
    // The first turn shows the clock again.
    Step(1000);
    for (const auto& [name, part] : clock) EXPECT_TRUE(part->IsShown()) << name << " at the first turn";
}

TEST_F(ProductGraphics, TheDealersDiceDisplayShowsTheThrow) {
    auto& g = Enter();
    host.info.Set(92, 3);  // the first two dice
    host.info.Set(96, 5);
    host.info.Set(44, 2);  // dealer: the own chair, side 3
    for (int side = 0; side < 4; ++side) g.DrawNamePlate(side);
    g.ShowBaseStake();
    const CDisplaySurface& frame = Step(1000);
    CCanvasEntity* dice = Canvas(g.m_nDiceCanvases[3]);
    ASSERT_TRUE(dice->IsShown());
    // The plate of side 3 is not turned: the dice stand at its left edge.
    CEngineEntity* plate = g.GetEntity(g.m_nNamePlates[3]);
    EXPECT_EQ(dice->GetX(), plate->GetLeft());
    EXPECT_EQ(dice->GetY(), plate->GetTop() + 28);
    EXPECT_EQ(Mismatches(frame, "dice1", 2 * 40, 0, 35, 40, dice->GetLeft(), dice->GetTop()), 0);
    EXPECT_EQ(Mismatches(frame, "dice2", 4 * 40, 0, 35, 40, dice->GetLeft() + 35, dice->GetTop()), 0);
    for (int side = 0; side < 3; ++side) EXPECT_FALSE(game->GetEntity(g.m_nDiceCanvases[std::size_t(side)])->IsShown());
    g.ShowDicePanel(0);
    EXPECT_FALSE(dice->IsShown());
}

TEST_F(ProductGraphics, TrusteeModeShowsTheIndicatorAndDisablesItsButton) {
    auto& g = Enter();
    g.ShowSystemButtons(1);
    CStateControl* button = g.SystemButton(kTrustee);
    CEngineEntity* e = button->GetEntity();
    const int x = e->GetLeft(), y = e->GetTop(), w = e->GetWidth(), h = e->GetHeight();
    EXPECT_EQ(Mismatches(Step(1000), "托管", 0, 0, w, h, x, y), 0) << "normal";

    // A click on the button enters trustee mode: the indicator runs, the
    // button shows its disabled state and takes no click, and a click
    // anywhere on the table leaves the mode again.
    EXPECT_EQ(Clicks(g.events, e->GetX(), e->GetY(), kTrustee), 1);
    CEngineEntity* indicator = g.GetEntity(g.m_nTrusteePicture);
    EXPECT_TRUE(indicator->IsShown());
    EXPECT_TRUE(g.IsTrusteeOn());
    EXPECT_FALSE(button->IsClickable());
    const CDisplaySurface& frame = Step(1000);
    EXPECT_EQ(Mismatches(frame, "托管", 0, 3 * h, w, h, x, y), 0) << "disabled";
    EXPECT_GT(Mismatches(frame, "托管", 0, 0, w, h, x, y), 0);
    const std::uint32_t dots = static_cast<CFrameAnimEntity*>(indicator)->GetFrame();
    for (int i = 0; i < 3; ++i) Step(250);
    EXPECT_NE(static_cast<CFrameAnimEntity*>(indicator)->GetFrame(), dots) << "the indicator runs";

    EXPECT_EQ(Clicks(g.events, 500, 300, 210034), 1);
    EXPECT_FALSE(indicator->IsShown());
    EXPECT_FALSE(g.IsTrusteeOn());
    EXPECT_TRUE(button->IsClickable());
    EXPECT_EQ(Clicks(g.events, 500, 300, 210034), 0) << "the table's click is the mode's only while it is on";
}

TEST_F(ProductGraphics, ClaimButtonsShowOnTheBarWhileAClaimIsOffered) {
    auto& g = Enter();
    g.ShowSystemButtons(1);
    g.EnableAllOperateButtons(0);
    CEngineEntity* bar = g.OperateBar()->GetBar();
    EXPECT_FALSE(bar->IsShown());
    g.EnableOperateButton(5, 1);
    EXPECT_FALSE(bar->IsShown()) << "过 alone";
    g.EnableOperateButton(1, 1);
    EXPECT_TRUE(bar->IsShown());
    CONTROLREC* peng = g.OperateButton(1);
    CONTROLREC* gang = g.OperateButton(2);
    EXPECT_TRUE(peng->pEntity->IsShown()) << "the buttons follow the bar";
    EXPECT_DOUBLE_EQ(peng->pEntity->GetAlpha(), 0.8);
    EXPECT_DOUBLE_EQ(gang->pEntity->GetAlpha(), 0.3);
    Step(1000);
    EXPECT_EQ(Clicks(g.events, peng->pEntity->GetX(), peng->pEntity->GetY(), 210026), 1);
    EXPECT_EQ(Clicks(g.events, gang->pEntity->GetX(), gang->pEntity->GetY(), 210027), 0) << "dimmed";

    // The kong choice shows 杠's cancel cell; ending the choice brings its own back.
    g.EnableOperateButton(2, 1);
    g.DrawOperateButton(2, 1, 200);
    auto cell = [](CONTROLREC* b) { return static_cast<CFrameAnimEntity*>(b->pEntity)->Block()->x; };
    EXPECT_EQ(cell(gang), 200);
    g.EnableOperateButton(2, 0);
    EXPECT_EQ(cell(gang), 40);
    EXPECT_EQ(cell(peng), 0);
    g.EnableOperateButton(1, 1);
    g.NextSkinStyle();
    EXPECT_TRUE(bar->IsShown()) << "a skin switch keeps the bar of an offered claim";
    g.EndClaimWindow();
    EXPECT_FALSE(bar->IsShown());
    g.ShowOperateBar(1);
    g.NextSkinStyle();
    EXPECT_FALSE(bar->IsShown()) << "and takes away one that offers nothing";
}

// The layer's own indicator: its 托管 picture on a canvas, the pure red of
// the picture taking a new colour every 100 ms while shown, and keeping it
// while hidden.
TEST_F(ProductGraphics, TheLayersIndicatorCyclesItsColourWhileShown) {
    auto& g = Enter<Recording<CMJGame2>>();
    CCanvasEntity* canvas = Canvas(g.m_nTrusteeCanvas);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->GetLayer(), 5010);
    EXPECT_FALSE(canvas->IsShown());
    auto count = [&](std::uint32_t pixel) {
        int n = 0;
        for (int y = 0; y < canvas->GetHeight(); ++y)
            for (int x = 0; x < canvas->GetWidth(); ++x) n += canvas->PixelAt(x, y) == pixel;
        return n;
    };
    const int red = count(0xFFFF0000);
    ASSERT_GT(red, 100);
    for (int i = 0; i < 5; ++i) Step(100);
    EXPECT_EQ(count(0xFFFF0000), red) << "held while hidden";

    std::srand(7);
    g.ShowTrusteeIndicator(1);
    EXPECT_TRUE(canvas->IsShown());
    Step(100);
    Step(100);
    EXPECT_EQ(count(0xFFFF0000), 0);
    std::vector<std::uint32_t> seen;
    for (int i = 0; i < 5; ++i) {
        Step(100);
        const std::uint32_t now = canvas->PixelAt(canvas->GetWidth() / 2, canvas->GetHeight() / 2 - 12);
        EXPECT_NE(now & 0xFFFFFF, 0xFF00FFu);
        EXPECT_NE(now & 0xFFFFFF, 0xFFFFFFu);
        seen.push_back(now);
    }
    EXPECT_NE(seen.front(), seen.back());
    g.ShowTrusteeIndicator(0);
    Step(100);
    const std::uint32_t kept = canvas->PixelAt(canvas->GetWidth() / 2, canvas->GetHeight() / 2 - 12);
    for (int i = 0; i < 5; ++i) Step(100);
    EXPECT_EQ(canvas->PixelAt(canvas->GetWidth() / 2, canvas->GetHeight() / 2 - 12), kept);
}

TEST_F(ProductGraphics, TheWholeProductTableForAPersonToLookAt) {
    auto& g = Enter();
    host.info.Set(92, 4);
    host.info.Set(96, 6);
    host.info.Set(44, 3);  // dealer: side 0
    host.info.Set(40, 2500);
    host.info.Set(144, 100);
    host.gameRunning = 1;
    for (std::size_t p = 0; p < g.m_mjWall.size(); ++p) g.m_mjWall[p].bInUse = p < 83 ? 1 : 0;
    for (int side = 0; side < 4; ++side) g.DrawNamePlate(side);
    g.ShowBaseStake();
    g.BindWallTiles();
    g.DrawJokerFrame();
    g.ShowSystemButtons(1);
    g.EnableOperateButton(1, 1);
    g.EnableOperateButton(5, 1);
    g.ShowStartControl();
    g.ShowTrusteeIndicator(1);
    const CDisplaySurface& frame = Step(1000);
    WritePng(frame, kTableArtefacts / "product.png");
    EXPECT_TRUE(fs::exists(kTableArtefacts / "product.png"));
}

}  // namespace
