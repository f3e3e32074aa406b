// The drawn table on a real engine with no window: the generated pictures
// loaded through the real resource manager, the objects made at game entry,
// hands drawn and rendered off screen (pixels checked against the source
// pictures, PNGs kept in build/artefacts/table/ for a person to look at),
// the binding pools and their limits, the buttons, the name plates with a
// real font, the wind markers, the wait banner and the win effect.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "client/core/GameInfo.h"
#include "engine/CanvasEntity.h"
#include "engine/MouseManager.h"
#include "mahjong/table/MJGame2.h"
#include "platform/Profile.h"
#include "tests/mahjong/DrawnTable.h"

namespace {

namespace fs = std::filesystem;

// The table's own layout places every hand; this game only notes the
// events that reach it.
using TableGame = RecordingGame<CMJGame2>;

// Fixture for the drawn table. SetUp seats the players but does not enter the game: each test
// calls Enter itself, after setting whatever entry reads, such as the small screen flag or the
// settings file. Shown and Source form a pair, reading the same point of a tile from the rendered
// frame and from its source picture.
class TableGraphics : public DrawnTable<TableGame> {
protected:
    void SetUp() override {
        DrawnTable::SetUp();
        SeatTwoPlayers();
    }
    // Other sides' standing backs, at the places the layout gives them.
    void DealOther(int seat, int count) {
        // Places count from 1 because place 0 holds the drawn tile. Only bInUse is set; side, face
        // and position stay as the layout left them.
        auto& hand = game->m_mjHand[std::size_t(seat)];
        for (int i = 1; i <= count; ++i) hand[std::size_t(i)].bInUse = 1;
    }
    // The frame's pixel at the centre of a hand place's picture, and the
    // pixel of the source cell (at srcX) that must lie there.
    CFrameAnimEntity& Placed(int seat, int place) {
        CFrameAnimEntity* e = PictureOf(seat, place);
        EXPECT_NE(e, nullptr);
        return *e;
    }
    Bgra Shown(const CDisplaySurface& frame, int seat, int place) {
        CFrameAnimEntity& e = Placed(seat, place);
        return SurfacePixel(frame, e.GetX(), e.GetY());
    }
    // Checks first that the picture is framed at srcX, then carries the centre's offset from the
    // picture's left and top edges over to the source cell. The result is the pixel that Shown
    // must find if the tile was copied unscaled and unaltered.
    Bgra Source(int seat, int place, std::string_view caption, int srcX) {
        CFrameAnimEntity& e = Placed(seat, place);
        EXPECT_EQ(e.Block()->x, srcX);
        return PicturePixel(Picture(caption), srcX + e.GetX() - e.GetLeft(), e.GetY() - e.GetTop());
    }
    int Logged(std::string_view line) const {
        // Whole lines are compared and counted, so a message logged twice gives 2 and fails a test
        // that expects one report.
        return int(std::count(host.engine.log.begin(), host.engine.log.end(), std::string(line)));
    }
};

TEST_F(TableGraphics, GameEntryMakesEveryObjectOnce) {
    Enter();
    auto begin = std::find(host.engine.log.begin(), host.engine.log.end(), "游戏数据初始化开始");
    auto end = std::find(host.engine.log.begin(), host.engine.log.end(), "游戏数据初始化完毕");
    ASSERT_NE(begin, host.engine.log.end());
    ASSERT_NE(end, host.engine.log.end());
    EXPECT_LT(begin, end);

    // Collecting the ids in a set reveals two records that share one entity: the count would then
    // fall short of the number of records.
    std::set<std::uint32_t> ids;
    for (const MJBIND& bind : game->m_mjBind) {
        CFrameAnimEntity* e = game->BindingPicture(bind);
        ASSERT_NE(e, nullptr);
        ids.insert(e->GetId());
        EXPECT_EQ(bind.nKind, MJKIND_FREE);
        EXPECT_FALSE(e->IsShown());
        EXPECT_EQ(e->GetPlane(), 2);
        EXPECT_EQ(e->GetWidth(), 54);
        EXPECT_EQ(e->GetHeight(), 77);
        EXPECT_EQ(e->Block()->x, 46 * 54) << "the back";
    }
    // Record 0 has an entity too but is never handed to a place, since nObject 0 means "no
    // picture". That leaves records 1 to 336 for use.
    EXPECT_EQ(ids.size(), 337u);
    EXPECT_NE(game->GetEntity(game->m_nFlyEntity), nullptr);
    for (int i = 1; i <= 31; ++i) EXPECT_NE(game->TileControl(i), nullptr) << i;
    // Tile controls are numbered 1 to 31; 0 stands for none, and a number past the end gives null
    // instead of a neighbouring record.
    EXPECT_EQ(game->TileControl(32), nullptr);

    CEngineEntity* dial = game->GetEntity(game->m_nClockDial);
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(dial->GetLayer(), 5000);
    // The three links are the hand and the two digits, which are shown and hidden with the dial.
    EXPECT_EQ(dial->GetLinks().size(), 3u);
    for (std::uint32_t mark : game->m_nWindMarks) {
        CEngineEntity* e = game->GetEntity(mark);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetLayer(), 30);
        EXPECT_DOUBLE_EQ(e->GetAlpha(), 0.7);
        EXPECT_FALSE(e->IsShown());
    }
    CEngineEntity* hand = game->GetEntity(game->m_nSortHand);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->GetLinks().size(), 5u);
    EXPECT_EQ(host.engine.quits, 0);
}

// The steps of game entry, each noted as it runs.
class StepGame : public TableGame {
public:
    using TableGame::TableGame;
    std::vector<std::string> steps;
    // Each override notes its name before it runs the base step, so the list holds the order in
    // which steps begin. Overrides that only note their name leave the real step out.
    void CreateButtons() override { steps.push_back("buttons"); }
    void CreateTileEntities() override { steps.push_back("tiles"), TableGame::CreateTileEntities(); }
    void CreateControls() override { steps.push_back("controls"), TableGame::CreateControls(); }
    void CreateClock() override { steps.push_back("clock"), TableGame::CreateClock(); }
    void CreateInfoPanel() override { steps.push_back("info"); }
    void CreateDealerMark() override { steps.push_back("marks"), TableGame::CreateDealerMark(); }
    void CreateNamePlates() override { steps.push_back("plates"), TableGame::CreateNamePlates(); }
    void CreateDice() override { steps.push_back("dice"); }
    void InitMouseMessages() override { steps.push_back("mouse"), TableGame::InitMouseMessages(); }
    void CreateSortHand() override { steps.push_back("sort"), TableGame::CreateSortHand(); }
    void ReadAIWeights() override { steps.push_back("weights"); }
    void ClearPlaying() override { steps.push_back("playing"), TableGame::ClearPlaying(); }
    void ClearTable() override { steps.push_back("clear"), TableGame::ClearTable(); }
    void InitExtraEntities() override { steps.push_back("extra"); }
    void LayoutSystemButtons() override { steps.push_back("layout"); }
};

TEST_F(TableGraphics, GameEntryRunsItsStepsInOrder) {
    // This game is built by hand on the fixture's host because Enter would make the fixture's own
    // game type. It therefore has to go through the whole start sequence itself: Init, the screen,
    // the ready call, then entry.
    StepGame steps(host, host.engine, host.resources);
    steps.Init();
    steps.InitScreen(nullptr, 1024, 768);
    steps.OnScreenReady();
    steps.OnGameEnter();
    const std::vector<std::string> want = {"buttons", "tiles",   "controls", "clock", "info",
                                           "marks",   "plates",  "dice",     "mouse", "sort",
                                           "weights", "playing", "clear",    "extra", "layout"};
    EXPECT_EQ(steps.steps, want);
    EXPECT_EQ(steps.GetFontSize(), 16);
    // The game is local to this test, so the test also shuts it down, while the host and engine it
    // refers to still exist.
    steps.Shutdown();
}

TEST_F(TableGraphics, ASmallScreenTakesTheSmallOwnTiles) {
    // Set before Enter, because the own tile size is settled by the time the pictures and entities
    // are made.
    host.smallScreen = 1;
    Enter(800, 600);
    EXPECT_EQ(game->GetOwnTileWidth(), 42);
    EXPECT_EQ(game->GetOwnTileHeight(), 60);
    // The sheet has 47 columns, 0 to 46, the last being the back: 42 * 47 = 1974 pixels.
    EXPECT_EQ(Picture("正面大图").nWidth, 42 * 47);
    EXPECT_EQ(game->BindingPicture(game->m_mjBind[1])->GetWidth(), 42);
}

TEST_F(TableGraphics, HandsAreDrawnFromTheirPicturesAndRedrawnOnlyWhereTheyChanged) {
    Enter();
    // Sampled before any tile is dealt and kept by value, to compare with the same spot once the
    // hands are drawn.
    const Bgra cloth = SurfacePixel(Step(1000), 600, 450);
    const int own[] = {0, 10, 20, 39, 49, 59, 78, 88, 107, 108, 112, 116, 120};
    DealLocal(own);
    game->m_mjHand[3][4].bLocked = 1;
    DealOther(0, 13);
    DealOther(1, 13);
    DealOther(2, 13);
    for (int seat = 0; seat < 4; ++seat) game->UpdateHand(seat);
    // Four hands of 13 tiles, each framed once: 4 * 13 = 52.
    EXPECT_EQ(game->GetTileDrawCount(), 52u);
    const CDisplaySurface& frame = Step(1000);
    WritePng(frame, kTableArtefacts / "hands.png");
    // Each own tile shows its column of the 1024 sheet, the locked one darkened.
    for (int i = 1; i <= 13; ++i) {
        SCOPED_TRACE(i);
        const int column = CMJGame::GetTileImageIndex(own[i - 1]);
        if (i == 4) {
            // The exact shade of a locked tile is left open: the pixel must differ from the source
            // and its colour sum must not be greater.
            const Bgra got = Shown(frame, 3, i), want = Source(3, i, "正面大图", column * 54);
            EXPECT_FALSE(got == want);
            EXPECT_LE(got.r + got.g + got.b, want.r + want.g + want.b);
        } else {
            EXPECT_EQ(Shown(frame, 3, i), Source(3, i, "正面大图", column * 54));
        }
    }
    // The other sides' standing backs, and the cloth where nothing lies.
    EXPECT_EQ(Shown(frame, 0, 1), Source(0, 1, "侧面0", 0));
    EXPECT_EQ(Shown(frame, 1, 1), Source(1, 1, "侧面1", 0));
    EXPECT_EQ(Shown(frame, 2, 13), Source(2, 13, "侧面2", 0));
    EXPECT_EQ(SurfacePixel(frame, 600, 450), cloth);

    // Nothing changed: nothing is framed again. One field changed: that
    // place alone.
    for (int seat = 0; seat < 4; ++seat) game->UpdateHand(seat);
    // The count stays at 52 because every place still matches the snapshot its record took when it
    // was drawn.
    EXPECT_EQ(game->GetTileDrawCount(), 52u);
    const int before = game->m_mjHand[3][2].nObject;
    game->m_mjHand[3][6].nId = 130;
    game->UpdateHand(3);
    EXPECT_EQ(game->GetTileDrawCount(), 53u);
    // Three fields change on two places. The redraw goes by place, so the new face and id of one
    // tile cost a single draw and the count goes from 53 to 55.
    game->m_mjHand[3][7].bRaised = 1;
    game->m_mjHand[1][3].nFace = 1;
    game->m_mjHand[1][3].nId = 40;
    game->UpdateHand(3);
    game->UpdateHand(1);
    EXPECT_EQ(game->GetTileDrawCount(), 55u);
    // An untouched tile keeps its record number; redrawing its neighbours must not shuffle the
    // pool.
    EXPECT_EQ(game->m_mjHand[3][2].nObject, before);
    const CDisplaySurface& after = Step(1000);
    EXPECT_EQ(Shown(after, 3, 6), Source(3, 6, "正面大图", CMJGame::GetTileImageIndex(130) * 54));
    // With nFace 1 the standing tile of side 1 shows its laid face, from the sheet with columns 26
    // wide, instead of the side view.
    EXPECT_EQ(Shown(after, 1, 3), Source(1, 3, "正面中图1", CMJGame::GetTileImageIndex(40) * 26));
    WritePng(after, kTableArtefacts / "hands-changed.png");

    // A released place hides its picture; clearing the table hides them all.
    game->m_mjHand[0][5].bInUse = 0;
    // Clearing bInUse alone changes no picture; the check compares record and place, releases the
    // record and resets the place's nObject to 0.
    game->CheckBindings();
    EXPECT_EQ(game->m_mjHand[0][5].nObject, 0);
    game->ClearTable();
    for (const MJBIND& bind : game->m_mjBind) EXPECT_FALSE(game->BindingPicture(bind)->IsShown());
}

TEST_F(TableGraphics, OwnTilesTakeControlsThatSendTheChoice) {
    Enter();
    const int own[] = {0, 9, 18};
    DealLocal(own);
    // Copying a dealt tile gives the drawn one the same side, standing and face words; only the id
    // has to differ.
    game->m_mjHand[3][0] = game->m_mjHand[3][1];
    game->m_mjHand[3][0].nId = 27;  // drawn: the local player must discard
    // Slot 8 carries a click only while the clock points at the local player, and in choice state
    // 0 only with a drawn tile, so both are set up before the hand is updated.
    game->SetClockPos(6);
    game->UpdateHand(3);
    const MJBIND& bind = game->m_mjBind[std::size_t(game->m_mjHand[3][2].nObject)];
    CONTROLREC* rec = game->TileControl(bind.nControl);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->pEntity, game->BindingPicture(bind));
    ASSERT_NE(rec->GetMessageSlot(8), nullptr);
    EXPECT_EQ(rec->GetMessageSlot(8)->nCode, 210018u);
    // The new state reaches controls that are already bound, without another UpdateHand. State 3
    // turns the click from 210018 into 210017.
    game->SetChoiceState(3);
    EXPECT_EQ(rec->GetMessageSlot(8)->nCode, 210017u);
    // Another side's tiles take none.
    DealOther(0, 2);
    game->UpdateHand(0);
    EXPECT_EQ(game->m_mjBind[std::size_t(game->m_mjHand[0][1].nObject)].nControl, 0);
}

TEST_F(TableGraphics, ThePoolsRunOutWithALogLineAndNoCrash) {
    Enter();
    // Every picture record but one shows a wall or discard place.
    int record = 1;
    // The wall takes records 1 to 168. The loops below add 144 discards and 23 flowers of seat 0,
    // ending at record 335, so only 336 is left free.
    for (int i = 0; i < 168; ++i, ++record) {
        MJTILE& t = game->m_mjWall[std::size_t(i)];
        t.bInUse = 1;
        MJTakeSnapshot(game->m_mjBind[std::size_t(record)], MJKIND_WALL, t.nSide, i, t);
        t.nObject = record;
    }
    for (int kind : {MJKIND_DISCARD, MJKIND_FLOWER})
        for (int seat = 0; seat < 4; ++seat)
            for (int i = 0; i < 36 && record < 336; ++i, ++record) {
                MJTILE& t = *game->GetTileRecord(kind, seat, i);
                t.bInUse = 1;
                t.nSide = seat;
                // The side and bInUse are set before the snapshot because both are compared later.
                // A snapshot taken first would no longer match its place, and the check would hand
                // the record back to the pool.
                MJTakeSnapshot(game->m_mjBind[std::size_t(record)], kind, seat, i, t);
                t.nObject = record;
            }
    const int own[] = {0, 9};
    DealLocal(own);
    game->UpdateHand(3);
    EXPECT_NE(game->m_mjHand[3][1].nObject, 0) << "the 336th picture";
    // Record 0 is not used as a last resort: the tile simply stays without a picture, and the
    // failed request is logged once.
    EXPECT_EQ(game->m_mjHand[3][2].nObject, 0) << "the 337th";
    EXPECT_EQ(Logged("实体请求错误，已无空闲实体!"), 1);

    // Every tile control bound: the 32nd request fails.
    for (int i = 1; i <= 31; ++i) {
        // A control with an entity is taken. The own tile drawn above may already hold one, so
        // only the idle controls are bound.
        if (game->TileControl(i)->pEntity) continue;
        game->BindControl(game->TileControl(i), game->BindingPicture(game->m_mjBind[std::size_t(i)]), 0);
    }
    // With the controls used up the request returns 0, the number that stands for no control.
    EXPECT_EQ(game->AllocControl(), 0);
    EXPECT_EQ(Logged("控件请求错误，已无空闲实体!"), 1);
    game->BindTileControl(nullptr);
    EXPECT_EQ(Logged("麻将牌控件设置错误，一个为空的麻将结构!"), 1);
}

TEST_F(TableGraphics, AnotherSidesStandingTileFaceDownStopsThatHand) {
    Enter();
    DealOther(2, 5);
    game->m_mjHand[2][3].nFace = 0;
    game->UpdateHand(2);
    // The hand is drawn in rising order of place and stops at the bad tile. Place 2 has its
    // picture by then, while place 4 gets none although its own data is valid.
    EXPECT_EQ(Logged("错误的游戏数据，2号位手上的麻将nFace不能为0"), 1);
    EXPECT_NE(game->m_mjHand[2][2].nObject, 0);
    EXPECT_EQ(game->m_mjHand[2][3].nObject, 0);
    EXPECT_EQ(game->m_mjHand[2][4].nObject, 0);
}

TEST_F(TableGraphics, ADisabledButtonIsDimmedAndIgnoresClicks) {
    Enter();
    const PICTUREFRAME pass = game->GetButtonFrame(210029);
    EXPECT_EQ(pass.x, 160);
    EXPECT_EQ(pass.width, 40);
    // A code without a button gives a frame with picture key 0 instead of some other button's
    // cell.
    EXPECT_EQ(game->GetButtonFrame(123).nPictureKey, 0u);
    CONTROLREC* button = game->CreatePictureButton(700, 500, pass, 210029, 255);
    ASSERT_NE(button, nullptr);
    game->ShowEntity(button->pEntity, true);
    EXPECT_DOUBLE_EQ(button->pEntity->GetAlpha(), 0.8);

    // Performs one full click and returns how often the button's message arrived. The events are
    // cleared first so that clicks do not add up, and the engine is stepped before counting so
    // that a message delivered on a later tick is included.
    auto click = [&] {
        game->events.clear();
        game->OnMouseMove(0, 700, 500);
        game->OnLButtonDown(0, 700, 500);
        game->OnLButtonUp(0, 700, 500);
        for (int i = 0; i < 5; ++i) Step(1000);
        return std::count(game->events.begin(), game->events.end(), 210029u);
    };
    EXPECT_EQ(click(), 1);
    game->EnablePictureButton(button, 0);
    // Disabling only dims the button from 0.8 to 0.3; it stays on screen, so the missing click
    // below is not due to a hidden entity.
    EXPECT_DOUBLE_EQ(button->pEntity->GetAlpha(), 0.3);
    EXPECT_TRUE(button->pEntity->IsShown());
    EXPECT_EQ(click(), 0);
    game->EnablePictureButton(button, 1);
    EXPECT_DOUBLE_EQ(button->pEntity->GetAlpha(), 0.8);
    EXPECT_EQ(click(), 1);
}

TEST_F(TableGraphics, NamePlatesAreWrittenInTheReadyColour) {
    Enter();
    host.plates.SetReadyFlags(1);
    game->DrawNamePlate(3);  // "dongfeng", 8 bytes: at x 68, y 17
    // The cast also checks the kind of entity: the plate must be a canvas, whose pixels can be
    // read back directly without rendering a frame.
    auto* plate = dynamic_cast<CCanvasEntity*>(game->GetEntity(game->m_nNamePlates[3]));
    ASSERT_NE(plate, nullptr);
    EXPECT_TRUE(plate->IsShown());
    int x = 0, y = 0;
    game->GetNamePlatePos(3, x, y);
    EXPECT_EQ(plate->GetX(), x);
    EXPECT_EQ(plate->GetY(), y);
    int yellow = 0, outside = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 200; ++x) {
            // B, G, R, A: yellow, drawn at least half opaque.
            const std::uint32_t c = plate->PixelAt(x, y);
            // Red sits in the third byte here, so yellow reads 0xFFFF00, while the text colour is
            // given as 0xFFFF. The alpha limit skips the faint edge pixels of the smoothed
            // letters.
            const bool isYellow = (c & 0xFFFFFF) == 0xFFFF00 && (c >> 24) >= 0x80;
            yellow += isYellow;
            // Yellow must not appear left of x 68 or outside rows 17 to 33, the 16 pixel line that
            // starts at y 17.
            if (isYellow && (x < 68 || y < 17 || y > 17 + 16)) ++outside;
        }
    EXPECT_GT(yellow, 20);
    EXPECT_EQ(outside, 0);
    WritePng(Step(1000), kTableArtefacts / "plate.png");
}

TEST_F(TableGraphics, WindMarkersFollowTheDealer) {
    Enter();
    host.info.Set(44, 1);  // own chair 2: chair 1 sits at side 2
    game->PlaceWindMarks();
    // From the dealer's side 2 the marks go down one side at a time and wrap from 0 to 3.
    const int sides[] = {2, 1, 0, 3};
    for (int k = 0; k < 4; ++k) {
        CEngineEntity* mark = game->GetEntity(game->m_nWindMarks[std::size_t(k)]);
        EXPECT_TRUE(mark->IsShown());
        const MJPOINT at = MJWindMarkPos(game->GetTableScene(), sides[k]);
        EXPECT_EQ(mark->GetX(), at.x) << k;
        EXPECT_EQ(mark->GetY(), at.y) << k;
    }
}

TEST_F(TableGraphics, WaitBannerAndWinEffectGoWithThePendingTexts) {
    Enter();
    // While a game runs the banner must create nothing, so the entity count has to stay the same.
    host.gameRunning = 1;
    const std::size_t entities = game->GetSystemObject().Entities().size();
    game->ShowWaitTableBanner();
    EXPECT_EQ(game->GetSystemObject().Entities().size(), entities);
    host.gameRunning = 0;
    game->ShowWaitTableBanner();
    game->ShowWinEffect(3);
    // One entity for the banner, one for the win effect itself and 50 for its sparks, 52 in all.
    EXPECT_EQ(game->GetSystemObject().Entities().size(), entities + 1 + 1 + 50);
    WritePng(Step(1000), kTableArtefacts / "win.png");
    game->ClearTable();
    // The count is taken only after further frames, which give the engine time to drop the
    // entities that ClearTable ended.
    for (int i = 0; i < 3; ++i) Step(1000);
    EXPECT_EQ(game->GetSystemObject().Entities().size(), entities);
}

TEST_F(TableGraphics, TheWinEffectWithoutItsPictureMakesNoSparks) {
    Enter(1024, 768, false);
    const std::size_t entities = game->GetSystemObject().Entities().size();
    game->ShowWinEffect(3);
    // The effect's main entity is still made; only the 50 sparks, which need the picture, are left
    // out.
    EXPECT_EQ(game->GetSystemObject().Entities().size(), entities + 1);
}

TEST_F(TableGraphics, SettingsChooseTheStyleAndAreWrittenBack) {
    // The path must be set before Enter, which reads the style and music settings from this file.
    host.iniFile = fs::path(VARNEL_BINARY_DIR) / "test-state" / "table-graphics.ini";
    fs::create_directories(host.iniFile.parent_path());
    {
        FILE* f = std::fopen(host.iniFile.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("[SKIN]\nStyle0=Classic\nStyle1=Ocean\nDefault=1\n[GAMESET]\nMusic=1\n", f);
        // Closing the file writes out the buffered text; before that, Enter could find it empty.
        std::fclose(f);
    }
    Enter();
    // Default=1 selects Style1, so the style is Ocean rather than the first one listed.
    EXPECT_EQ(game->m_strStyle, "Ocean");
    EXPECT_EQ(game->m_nMusic, 1);
    EXPECT_EQ(game->m_strStyles[2], "") << "the program ships two styles";
    game->m_nStyleIndex = 0;
    game->m_nMusic = 0;
    EXPECT_TRUE(game->SaveSettings());
    // The fallback 9 differs from the expected 0, so a missing key or file cannot pass for a saved
    // value.
    EXPECT_EQ(platform::GetPrivateProfileInt("SKIN", "Default", 9, host.iniFile), 0);
    // Saving must keep the list of styles as well, not just the chosen index.
    EXPECT_EQ(platform::GetPrivateProfileString("SKIN", "Style1", "", host.iniFile), "Ocean");
    fs::remove(host.iniFile);
}

}  // namespace
