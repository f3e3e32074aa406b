// The engine calls games use: creation, showing and moving under the
// mouse, controls, pictures and their colour key, memory arrays, and
// drawing into canvases.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/CanvasEntity.h"
#include "engine/MouseManager.h"
#include "engine/ResPicture.h"
#include "engine/ResourceManager.h"
#include "tests/engine/game/GameFixture.h"

namespace enginetest {
namespace {

// Drives the engine's game-facing calls on a fake host and checks return values, entity state,
// canvas pixels and the host's log. A Python script writes the test pictures once for the whole
// suite into a temporary directory. Each test then gets a newly started game whose resource root
// points there, so pictures load by bare file name. Mouse tests set the cursor through OnMouseMove
// and collect the message codes their controls send in a shared list.
class EngineCalls : public GameFixture {
protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir();
        std::string cmd = "/usr/bin/python3 '" + std::string(VARNEL_SOURCE_DIR) +
                          "/tests/engine/game/make_game_pictures.py' '" + s_dir->path().string() + "'";
        // Only the script's success is kept here. SetUp asserts it, so a failed run stops each
        // test before its body instead of leaving it to fail on absent pictures.
        s_made = std::system(cmd.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_made);
        Start();
        resources.SetResourceRoot(s_dir->path().string() + "/");
        // The environment belongs to the whole process, so TearDown has to remove this again or it
        // would reach tests that run later.
        setenv("VARNEL_PROGRAM_DIR", s_dir->path().c_str(), 1);
    }
    void TearDown() override { unsetenv("VARNEL_PROGRAM_DIR"); }
    // A hit-testable box with a control that hears enter and leave.
    CCanvasEntity* Target(int x, int y, int w = 10, int h = 10) {
        CCanvasEntity* e = game.CreateCanvasEntity(4, x, y, w, h, 0x00ff00);
        CONTROLREC* rec = game.RequestControl(e->GetId(), 0x90);
        // One listener control serves both messages. Its id is their target, so 502 for enter and
        // 503 for leave land in the same list in the order they were sent.
        const std::uint32_t listener = AddListener(heard);
        rec->SetMessage(MOUSEEV_ENTER, 502, listener);
        rec->SetMessage(MOUSEEV_LEAVE, 503, listener);
        return e;
    }

    // Static because the directory outlives each single test; gtest builds a new fixture object
    // per test, which is also why the list of heard codes starts empty.
    static TempDir* s_dir;
    static bool s_made;
    std::vector<std::uint32_t> heard;
};
TempDir* EngineCalls::s_dir = nullptr;
bool EngineCalls::s_made = false;

TEST_F(EngineCalls, EntitiesStartHiddenAtLayerOneOnTheirPlane) {
    CCanvasEntity* text = game.CreateTextEntity(3, 20, 30, 40, 10, 0xffffff, "t");
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->IsShown());
    EXPECT_EQ(text->GetLayer(), 1);
    EXPECT_DOUBLE_EQ(text->GetAlpha(), 1.0);
    EXPECT_EQ(text->GetPlane(), 3);
    // The text entity points at the game's own font renderer rather than one of its own, so the
    // check compares addresses.
    EXPECT_EQ(text->Data()->pFont, &game.GetFontRenderer());
}

TEST_F(EngineCalls, APictureEntityOfWidthZeroTakesThePictureFrameSize) {
    std::uint32_t key = game.LoadPicture("frames4.gif", true, nullptr, 0xff00ff, true);
    ASSERT_NE(key, 0u);
    ASSERT_EQ(game.GetPicture(key)->nFrames, 4);
    CFrameAnimEntity* e = game.CreatePictureEntity(2, 50, 50, key, 0, 0, 0, 0, "p");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetWidth(), 64);
    EXPECT_EQ(e->GetHeight(), 32);

    // Frame numbers wrap at the frame count and frames lie one below the other: 6 modulo 4 is
    // frame 2, which starts at y = 2 * 32 = 64.
    PICTUREFRAME f = GetPictureFrame(resources, key, 6);
    EXPECT_EQ(f.y, 2 * 32);
    EXPECT_EQ(f.width, 64);
    EXPECT_EQ(f.height, 32);
    // An unknown name yields an empty record with key 0 and width 0, so callers can test the key.
    PICTUREFRAME none = game.GetPictureFrameByName("nothing", 0);
    EXPECT_EQ(none.nPictureKey, 0u);
    EXPECT_EQ(none.width, 0);
    PICTUREINFO info;
    EXPECT_EQ(game.GetPictureInfo(info, key), 1);
    EXPECT_EQ(info.frames, 4);
}

TEST_F(EngineCalls, LoadPictureKeysTrueColourAndIndexedPictures) {
    // No key colour: the alpha stays as read.
    std::uint32_t plain = game.LoadPicture("key24.bmp", true, "plain", 0xff00ff, true);
    RESPICTURE* p = game.GetPicture(plain);
    ASSERT_NE(p, nullptr);
    ASSERT_FALSE(IsIndexed(*p));
    // True-colour pixels take four bytes with alpha last, so index 3 is the alpha of the first
    // pixel.
    EXPECT_EQ(p->pPixels[3], 255);
    EXPECT_FALSE(p->nFlags & PIC_KEY);

    // Red (COLORREF 0x0000ff) keyed: the red half transparent, blue kept.
    std::uint32_t keyed = game.LoadPicture("key24.bmp", true, "keyed", 0x0000ff, true);
    RESPICTURE* k = game.GetPicture(keyed);
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->nFlags & PIC_KEY);
    EXPECT_TRUE(k->nFlags & PIC_ALPHA);
    EXPECT_EQ(k->nKey, 0x0000ffu);
    EXPECT_EQ(k->pPixels[0 * 4 + 3], 0);
    // Byte 7 * 4 + 3 = 31 is the alpha of pixel 7, in the blue half, which the red key must leave
    // opaque.
    EXPECT_EQ(k->pPixels[7 * 4 + 3], 255);

    // Indexed: the key is the palette index nearest to the colour.
    std::uint32_t idx = game.LoadPicture("keyidx.bmp", true, "idx", 0x0000f0, true);
    RESPICTURE* i = game.GetPicture(idx);
    ASSERT_NE(i, nullptr);
    ASSERT_TRUE(IsIndexed(*i));
    EXPECT_TRUE(i->nFlags & PIC_KEY);
    // An indexed picture has one byte per pixel, so the byte itself is the palette index. The
    // colour asked for, 0x0000f0, need not match the palette exactly.
    EXPECT_EQ(i->nKey, std::uint32_t(i->pPixels[0]));  // the red pixel's index
    EXPECT_NE(i->nKey, std::uint32_t(i->pPixels[7]));

    // Loading again by the same name finds the picture.
    EXPECT_EQ(game.PreloadPicture("key24.bmp", "plain", 0, true), plain);
}

TEST_F(EngineCalls, IsMouseOverUsesAStrictBoxTurnedBackByTheAngle) {
    CCanvasEntity* e = game.CreateCanvasEntity(2, 100, 100, 10, 10, 0);
    struct Row {
        double angle;
        int x, y;
        bool inside;
    };
    // A 10 x 4 box: turned by 90 degrees it stands upright.
    const Row rows[] = {
        {0, 104, 104, true}, {0, 105, 104, false}, {0, 95, 100, false}, {0, 96, 96, true}, {0, 100, 105, false},
    };
    // The box is centred on its position, so it reaches 5 to each side of 100. Offset 4 is inside,
    // while offset 5 lies on the edge and counts as outside, on the left as well as on the right.
    for (const Row& r : rows) {
        e->RotateTo(r.angle);
        game.OnMouseMove(0, r.x, r.y);
        EXPECT_EQ(game.IsMouseOver(e), r.inside) << r.angle << ": " << r.x << "," << r.y;
    }
    // Half sizes are 5 and 2. The point (51, 54) is off by (1, 4): unturned, 4 exceeds 2 and
    // misses, but at 90 degrees the 4 falls along the long side and hits. At 45 degrees (48, 52)
    // lies about 2.8 along the long axis and hits, while (52, 52) lies about 2.8 across it and
    // misses.
    CCanvasEntity* bar = game.CreateCanvasEntity(2, 50, 50, 10, 4, 0);
    const Row turned[] = {
        {0, 54, 51, true},   {0, 51, 54, false}, {90, 51, 54, true},
        {90, 54, 51, false}, {45, 48, 52, true}, {45, 52, 52, false},
    };
    for (const Row& r : turned) {
        bar->RotateTo(r.angle);
        game.OnMouseMove(0, r.x, r.y);
        EXPECT_EQ(game.IsMouseOver(bar), r.inside) << r.angle << ": " << r.x << "," << r.y;
    }
    EXPECT_FALSE(game.IsMouseOver(nullptr));
}

TEST_F(EngineCalls, ShowingHidingAndMovingUnderAStillCursorSendEnterAndLeave) {
    // The cursor is placed before the box exists, so the enter and leave that follow come from
    // showing and moving the box, not from a mouse move.
    game.OnMouseMove(0, 50, 50);
    CCanvasEntity* e = Target(50, 50);
    game.ShowEntity(e, true);
    EXPECT_EQ(heard, (std::vector<std::uint32_t>{502}));
    EXPECT_EQ(game.MoveEntityTo(e, 120, 50), 0);
    EXPECT_EQ(heard, (std::vector<std::uint32_t>{502, 503}));
    EXPECT_EQ(game.MoveEntityTo(e, 52, 50), 0);  // back under: the mouse manager's rule
    game.OnMouseMove(0, 51, 50);
    // The box is now centred at 53 and spans 48 to 58, so the cursor at 51 is still over it.
    EXPECT_EQ(game.MoveEntityBy(e, 1, 0), 1);
    heard.clear();
    game.ShowEntity(e, false);
    EXPECT_EQ(heard, (std::vector<std::uint32_t>{503}));

    host.log.clear();
    game.ShowEntity(nullptr, true);
    EXPECT_EQ(game.MoveEntityTo(nullptr, 0, 0), 0);
    EXPECT_EQ(game.MoveEntityBy(nullptr, 0, 0), 0);
    EXPECT_EQ(host.log, (std::vector<std::string>{"物体隐藏错误，一个不存在的物体", "物体移动错误，一个不存在的物体",
                                                  "物体移动错误，一个不存在的物体"}));
}

TEST_F(EngineCalls, ClickFeedbackRaisesAndLowersTheAlpha) {
    CCanvasEntity* e = game.CreateCanvasEntity(4, 50, 50, 10, 10, 0);
    CONTROLREC* rec = game.RequestControl(e->GetId(), 0x90);
    game.SetClickFeedback(rec, true);
    EXPECT_DOUBLE_EQ(e->GetAlpha(), 1.2);
    for (std::uint32_t slot : {8u, 4u, 5u}) {
        ASSERT_NE(rec->GetMessageSlot(slot), nullptr);
        // The feedback messages use codes derived from their slots: 43 for slot 8, 39 for slot 4
        // and 40 for slot 5.
        EXPECT_EQ(rec->GetMessageSlot(slot)->nCode, 35 + slot);
    }
    game.SetClickFeedback(rec, false);
    // Switching feedback off leaves the alpha at 0.8, not at the 1.0 the entity started with, and
    // empties slot 8.
    EXPECT_DOUBLE_EQ(e->GetAlpha(), 0.8);
    EXPECT_EQ(rec->GetMessageSlot(8), nullptr);
}

TEST_F(EngineCalls, ControlCallsLogMisuse) {
    host.log.clear();
    game.ShowControl(nullptr, true);
    // A control made directly has no entity yet, which is logged differently from a null control.
    CONTROLREC* unbound = game.CreateControl();
    game.ShowControl(unbound, true);
    EXPECT_EQ(game.MoveControl(nullptr, 1, 1), 0);
    game.SetBackColor(nullptr, 0);
    CCanvasEntity* canvas = game.CreateCanvasEntity(4, 50, 50, 10, 10, 0);
    // This control exists and is bound, but to a canvas, so the call is refused for the kind of
    // its entity.
    game.SetBackColor(game.RequestControl(canvas->GetId(), 0x90), 0);
    game.SetMouseMessage(30, 1, 0);
    EXPECT_EQ(host.log, (std::vector<std::string>{
                            "控件操作（显示）错误，控件不存在", "控件操作（显示）错误，控件未与实体绑定",
                            "控件移动错误，控件不存在", "BT_SetBackColor::error，控件不存在",
                            "BT_SetBackColor::error,Object is not a BIT_SINGLE", "鼠标控件设置错误，不合理的状态值"}));
    // State 29 is accepted where 30 was refused above. The message is stored in that slot of the
    // system's mouse control, with its code and target unchanged.
    game.SetMouseMessage(29, 777, 5);
    const ENGINEMSG* slot =
        game.GetSystemObject().GetControl(game.GetSystemObject().GetMouseControl())->GetMessageSlot(29);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->nCode, 777u);
    EXPECT_EQ(slot->nTarget, 5u);
}

TEST_F(EngineCalls, DrawToPlaneSkipsABoxWhollyOutsideTheCanvas) {
    std::uint32_t key = game.LoadPicture("frames4.gif", true, nullptr, 0xff00ff, true);
    CCanvasEntity* canvas = game.CreateCanvasEntity(2, 50, 50, 40, 30, 0);
    struct Row {
        int x, y;
        double angle;
        std::uint32_t result;
    };
    // A 20 x 20 box (half 10) on a 40 x 30 canvas, each side in turn.
    const Row rows[] = {
        {-11, 5, 0, 0},
        {-9, 5, 0, kEngineOk},
        {50, 5, 0, 0},
        {49, 5, 0, kEngineOk},
        {5, 40, 0, 0},
        {5, 39, 0, kEngineOk},
        {5, -11, 0, 0},
        {5, -9, 0, kEngineOk},
        // Turned: the box is the square of the half diagonal 14.
        {-13, 5, 30, kEngineOk},
        {-15, 5, 30, 0},
    };
    // Touching an edge counts as outside: at x = 50 the box starts at 50 - 10 = 40, the canvas
    // width, and gives 0, while 49 overlaps by one pixel. The turned box at -13 reaches -13 + 14 =
    // 1 and is drawn, though unturned it would end at -3.
    for (const Row& r : rows)
        EXPECT_EQ(game.DrawToPlane(canvas->GetId(), r.x, r.y, 20, 20, key, 0, 0, 64, 32, 0, r.angle, 1.0, 0, 0),
                  r.result)
            << r.x << "," << r.y << " angle " << r.angle;
    // Drawn red (the first frame) at the centre of a box placed at (20, 15).
    EXPECT_EQ(game.DrawToPlane(canvas->GetId(), 20, 15, 0, 0, key, 0, 0, 64, 32, 0, 0.0, 1.0, 0, 0), kEngineOk);
    // Canvas pixels hold red in the high byte, whereas a COLORREF holds it in the low one.
    EXPECT_EQ(canvas->PixelAt(20, 15) & 0xff0000, 0xff0000u);
    host.log.clear();
    // The picture key is valid, so the missing target alone causes the 0 and the log line.
    EXPECT_EQ(game.DrawToPlane(9999, 0, 0, 1, 1, key, 0, 0, 1, 1, 0, 0.0, 1.0, 0, 0), 0u);
    EXPECT_EQ(game.WritePlane(9999, 0, 0, "x"), 0u);
    EXPECT_EQ(host.log, (std::vector<std::string>{"画平面错误,目标不存在!", "写平面错误,目标不存在!"}));
}

TEST_F(EngineCalls, WritePlaneDrawsTextIntoTheCanvas) {
    CCanvasEntity* canvas = game.CreateCanvasEntity(2, 50, 50, 60, 30, 0);
    game.SetFontColor(0xffffff);
    EXPECT_EQ(game.WritePlane(canvas->GetId(), 0, 0, "WW"), kEngineOk);
    int lit = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            if ((canvas->PixelAt(x, y) & 0xff) > 128) ++lit;
    EXPECT_GT(lit, 10);
}

TEST_F(EngineCalls, GrowArrayNeverStaysEmpty) {
    std::uint32_t count = 0;
    // The count is read and updated in place, and a growth of 0 still adds one element: 0 becomes
    // 1, then 2, and a growth of 5 makes 7.
    void* block = GrowArray(resources, nullptr, 8, count, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(count, 1u);
    static_cast<std::uint64_t*>(block)[0] = 42;
    // The returned pointer must replace the old one, since growing may move the block. Old
    // elements are kept and the added one reads as zero.
    block = GrowArray(resources, block, 8, count, 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(static_cast<std::uint64_t*>(block)[0], 42u);
    EXPECT_EQ(static_cast<std::uint64_t*>(block)[1], 0u);
    block = GrowArray(resources, block, 8, count, 5);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(static_cast<std::uint64_t*>(block)[0], 42u);
    resources.FreeMemRes(block);

    ENGINEARRAY* a = game.NewArray(12);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->nAsked, 12u);
    EXPECT_EQ(a->nCount, 0u);
}

TEST_F(EngineCalls, PendingTextsVanishTogetherOnTheNextFrame) {
    CCanvasEntity* a = game.CreateTextEntity(2, 10, 10, 10, 10, 0, "a");
    CCanvasEntity* b = game.CreateTextEntity(2, 30, 10, 10, 10, 0, "b");
    // The ids are taken while the entities live, because the pointers must not be used once the
    // texts are removed.
    std::uint32_t ia = a->GetId(), ib = b->GetId();
    // Steps of 0.01 from full alpha could not finish within the two frames below, so the text has
    // to vanish through the flush and not through this fade.
    game.ApplyAlpha(a, -0.01, 0.0, 0, 1000);  // a slow fade that is cancelled
    game.AddPendingText(ia);
    game.AddPendingText(ib);
    game.FlushPendingTexts();
    NextFrame();
    NextFrame();
    EXPECT_EQ(game.GetEntity(ia), nullptr);
    EXPECT_EQ(game.GetEntity(ib), nullptr);
    EXPECT_FALSE(game.GetSystemObject().HasPendingWork());
}

TEST_F(EngineCalls, UnloadResourcesRemovesTheKeysInItsRange) {
    std::uint32_t keys[3] = {game.LoadPicture("key24.bmp", false, "u0", 0xff00ff, true), 0,
                             game.LoadPicture("keyidx.bmp", false, "u2", 0xff00ff, true)};
    // The end index is exclusive, so the range from 2 to 2 is empty and the key at index 2
    // survives.
    game.UnloadResources(keys, 2, 2);
    EXPECT_TRUE(resources.HasKey(keys[2]));
    // This range covers all three entries, including the 0 in the middle, which stands for no
    // picture and must not stop the removal of the key after it.
    game.UnloadResources(keys, 0, 3);
    EXPECT_FALSE(resources.HasKey(keys[0]));
    EXPECT_FALSE(resources.HasKey(keys[2]));
}

}  // namespace
}  // namespace enginetest
