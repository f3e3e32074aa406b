// The display: what a frame redraws and presents, plane order and hit
// tests, scrolling, the background, presentation depths, and a long random
// run in which every partial redraw equals a full redraw pixel for pixel.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/EngineDisplay.h"
#include "engine/ResourceManager.h"
#include "tests/engine/pictures/TestFiles.h"

namespace {

using enginetest::TempDir;

// Real pictures (made by Pillow and ImageMagick) registered in a manager of
// the test's own, with the program folder pointed at them.
class DisplayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir();
        s_made = enginetest::RunPython("tests/engine/pictures/make_pictures.py", "'" + s_dir->path().string() + "'");
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_made);
        setenv("VARNEL_PROGRAM_DIR", s_dir->path().c_str(), 1);
        setenv("VARNEL_STATE_DIR", s_dir->path().c_str(), 1);
        resources = std::make_unique<ResourceManager>();
        resources->SetResourceRoot(s_dir->path().string() + "/");
        for (const char* f : {"png_rgba.png", "bmp_8.bmp", "bmp_24.bmp", "png_rgb.png", "png_greyalpha.png"})
            keys.push_back(resources->AddResource(f, nullptr, ".imge", true, true));
        display = std::make_unique<CEngineDisplay>(*resources);
    }
    void TearDown() override {
        display.reset();
        resources.reset();
        unsetenv("VARNEL_PROGRAM_DIR");
        setenv("VARNEL_STATE_DIR", enginetest::LogDir().c_str(), 1);
    }

    struct Thing {
        ENTITYGEOM geom;
        KINDDATA kind;
        FRAMEPICDATA block;
        std::uint32_t handle = 0;
        int plane = 1;
        std::uint32_t id = 0;
    };

    // A picture entity of 13 x 9 at (x, y).
    std::unique_ptr<Thing> Make(int plane, std::uint32_t id, int pic, int x, int y, int layer, bool hit = false) {
        auto t = std::make_unique<Thing>();
        t->plane = plane;
        t->id = id;
        t->block.nPictureKey = keys[pic];
        t->block.width = 13;
        t->block.height = 9;
        t->kind.nKind = BIT_SINGLE;
        t->kind.pBlock = &t->block;
        t->kind.nExtra = kNoColor;
        t->geom.x = x;
        t->geom.y = y;
        t->geom.width = 13;
        t->geom.height = 9;
        t->geom.layer = layer;
        t->handle = display->AddEntity(plane, id, t->geom, 1.0, 1, &t->kind);
        if (hit) display->SetHitTestable(plane, t->handle, true);
        return t;
    }
    void Move(Thing& t, int x, int y) {
        t.geom.x = x;
        t.geom.y = y;
        display->UpdateEntity(t.plane, t.handle, 2, t.geom.layer, 1.0, t.geom);
    }

    void RandomRun(int background, int bits, unsigned seed);

    static TempDir* s_dir;
    static bool s_made;
    std::unique_ptr<ResourceManager> resources;
    std::unique_ptr<CEngineDisplay> display;
    std::vector<std::uint32_t> keys;
};
TempDir* DisplayTest::s_dir = nullptr;
bool DisplayTest::s_made = false;

// Each display draws from the manager it was made with: two managers hold
// different pictures under one name, and their displays show each its own.
TEST_F(DisplayTest, TwoDisplaysOnTwoManagersDrawTheirOwnPictureOfOneName) {
    struct Side {
        std::unique_ptr<ResourceManager> manager = std::make_unique<ResourceManager>();
        std::unique_ptr<CEngineDisplay> display;
        CDisplaySurface target{40, 30};
        ENTITYGEOM geom;
        KINDDATA kind;
        FRAMEPICDATA block;
    };
    Side sides[2];
    const char* files[2] = {"png_rgb.png", "bmp_24.bmp"};
    std::uint32_t keysOfName[2] = {};
    for (int i = 0; i < 2; ++i) {
        Side& side = sides[i];
        side.manager->SetResourceRoot(s_dir->path().string() + "/");
        keysOfName[i] = side.manager->AddResource(files[i], "tile", ".imge", true, true);
        side.display = std::make_unique<CEngineDisplay>(*side.manager);
        side.display->InitDepth(side.target, 40, 30);
        side.block.nPictureKey = keysOfName[i];
        side.block.width = 13;
        side.block.height = 9;
        side.kind.nKind = BIT_SINGLE;
        side.kind.pBlock = &side.block;
        side.kind.nExtra = kNoColor;
        side.geom = {};
        side.geom.x = 20;
        side.geom.y = 15;
        side.geom.width = 13;
        side.geom.height = 9;
        side.display->AddEntity(1, 1, side.geom, 1.0, 1, &side.kind);
        ASSERT_EQ(side.display->Render(0, side.target), 0);
    }
    ASSERT_EQ(keysOfName[0], keysOfName[1]) << "one name, one key";
    const std::size_t bytes = 40 * 30 * 4;
    EXPECT_NE(std::memcmp(sides[0].target.Pixels(), sides[1].target.Pixels(), bytes), 0);
    // The first display still shows its own picture once the second has drawn.
    std::vector<std::uint8_t> first(sides[0].target.Pixels(), sides[0].target.Pixels() + bytes);
    sides[0].display->SetFullRedraw(true);
    ASSERT_EQ(sides[0].display->Render(30, sides[0].target), 0);
    EXPECT_EQ(std::memcmp(first.data(), sides[0].target.Pixels(), bytes), 0);
}

TEST_F(DisplayTest, NothingChangedPresentsNothingAndAMoveCopiesItsTwoRectangles) {
    CDisplaySurface target(160, 120);
    display->InitDepth(target, 160, 120);
    auto a = Make(2, 1, 0, 30, 30, 10);
    EXPECT_EQ(display->Render(0, target), 0);
    target.ClearLog();
    EXPECT_EQ(display->Render(30, target), -1);
    EXPECT_EQ(target.WholeWrites(), 0);
    EXPECT_TRUE(target.CopiedRects().empty());

    Move(*a, 100, 80);
    EXPECT_EQ(display->Render(60, target), 0);
    ASSERT_EQ(target.CopiedRects().size(), 2u);
    // (x - 7, y - 5) to that plus (13, 9): old first, then new.
    EXPECT_EQ(target.CopiedRects()[0].left, 23);
    EXPECT_EQ(target.CopiedRects()[0].top, 25);
    EXPECT_EQ(target.CopiedRects()[0].right, 36);
    EXPECT_EQ(target.CopiedRects()[0].bottom, 34);
    EXPECT_EQ(target.CopiedRects()[1].left, 93);
    EXPECT_EQ(target.CopiedRects()[1].bottom, 84);
    // The old place shows the background again (black, opaque).
    const std::uint8_t* p = target.Pixels() + (30 * 160 + 30) * 4;
    EXPECT_EQ(p[0] | p[1] | p[2], 0);

    // A back colour set on the block after setup is what the picture is
    // drawn onto: blue, at a half-transparent pixel of the alpha picture.
    RESPICTURE* pic = resources->GetPicture(keys[0]);
    int col = -1;
    for (int x = 0; x < 13 && col < 0; ++x) {
        int alpha = pic->pPixels[(5 * 13 + x) * 4 + 3];
        if (alpha > 0 && alpha < 255) col = x;
    }
    ASSERT_GE(col, 0);
    a->block.nBackColor = 0x00FF0000;
    Move(*a, 100, 80);
    ASSERT_EQ(display->Render(90, target), 0);
    const std::uint8_t* s = pic->pPixels + (5 * 13 + col) * 4;
    const std::uint8_t* f = target.Pixels() + (80 * 160 + 93 + col) * 4;
    const int w = s[3] + (s[3] >> 7);  // the alpha as a weight out of 256
    EXPECT_EQ(f[0], (s[0] * w + 255 * (256 - w)) >> 8);
    EXPECT_EQ(f[1], (s[1] * w) >> 8);
    EXPECT_EQ(f[2], (s[2] * w) >> 8);
}

TEST_F(DisplayTest, DrawingOrderAndHitTests) {
    CDisplaySurface target(160, 120);
    display->InitDepth(target, 160, 120);
    // Same plane and layer: the smaller entity id is drawn below; the hit
    // test answers the one added first.
    auto upper = Make(2, 9, 3, 50, 50, 5, true);  // opaque RGB picture
    auto lower = Make(2, 4, 2, 50, 50, 5, true);  // keyed 24-bit picture
    display->Render(0, target);
    const std::uint8_t* px = target.Pixels() + (50 * 160 + 50) * 4;
    RESPICTURE* top = resources->GetPicture(keys[3]);
    EXPECT_EQ(0, std::memcmp(px, top->pPixels + (5 * 13 + 7) * 4, 3)) << "id 9 drawn last";
    EXPECT_EQ(display->HitTest(50, 50), 9u);

    // Plane 0 is never drawn nor hit.
    auto ghost = Make(0, 77, 3, 120, 20, 50, true);
    display->Render(10, target);
    EXPECT_EQ(display->HitTest(120, 20), 0u);
    const std::uint8_t* g = target.Pixels() + (20 * 160 + 120) * 4;
    EXPECT_EQ(g[0] | g[1] | g[2], 0);

    // A pixel-exact hit on a transparent pixel falls through to the entity
    // below: the palette picture's key index 5 is transparent.
    auto below = Make(1, 30, 3, 100, 60, 1, true);
    auto button = Make(4, 31, 1, 100, 60, 1, true);
    button->geom.flags |= GEOM_PIXELHIT;
    display->UpdateEntity(4, button->handle, 1, 1, 1.0, button->geom);
    RESPICTURE* pal = resources->GetPicture(keys[1]);
    int solidX = -1, clearX = -1;
    // Row 5 is the centre row; columns 1 to 11 lie strictly inside.
    for (int x = 1; x < 12; ++x) {
        std::uint8_t v = pal->pPixels[5 * 13 + x];
        if (v == pal->nKey && clearX < 0) clearX = x;
        if (v != pal->nKey && solidX < 0) solidX = x;
    }
    ASSERT_GE(clearX, 1);
    ASSERT_GE(solidX, 1);
    EXPECT_EQ(display->HitTest(100 - 7 + clearX, 60), 30u);
    EXPECT_EQ(display->HitTest(100 - 7 + solidX, 60), 31u);
    // An index past the palette draws nothing, so it is not hit either.
    std::uint16_t count = pal->nPaletteCount;
    pal->nPaletteCount = pal->pPixels[5 * 13 + solidX];
    EXPECT_EQ(display->HitTest(100 - 7 + solidX, 60), 30u);
    pal->nPaletteCount = count;

    // A modal entry of layer 50 on plane 4 hides layers 49 and below there.
    auto modal = Make(4, 40, 3, 20, 100, 50, true);
    auto low = Make(4, 41, 3, 60, 100, 49, true);
    EXPECT_EQ(display->HitTest(60, 100), 41u);
    display->PushModal(modal->handle);
    EXPECT_EQ(display->GetModal(), 40u);
    EXPECT_EQ(display->HitTest(60, 100), 0u);
    EXPECT_EQ(display->HitTest(20, 100), 40u);
    display->RemoveEntity(4, modal->handle);
    EXPECT_EQ(display->GetModal(), 0u);
    EXPECT_EQ(display->HitTest(60, 100), 41u);
}

TEST_F(DisplayTest, ScrollingClampsAndLeavesTheFixedPlanes) {
    CDisplaySurface target(800, 600);
    display->InitDepth(target, 800, 600);
    display->SetSceneSize(2000, 1000);
    auto scene = Make(2, 1, 3, 500, 300, 1, true);
    auto fixed = Make(4, 2, 3, 500, 300, 1, true);
    VIEWINFO v;
    for (int x : {-50, 0, 399, 1000, 1601, 5000}) {
        display->ScrollTo(x, 700, false);
        display->GetViewRecord(v);
        EXPECT_EQ(v.scrollX, std::min(1600, std::max(400, x)));
        EXPECT_EQ(v.scrollY, 700);
    }
    display->ScrollTo(900, 500, false);
    // Scene point 500 shows at 500 - 900 + 400 = 0 on the scrolled plane; the
    // fixed plane stays where it was.
    EXPECT_EQ(display->Plane(2)->FindEntry(scene->handle)->live.sx, 0);
    EXPECT_EQ(display->Plane(4)->FindEntry(fixed->handle)->live.sx, 500);
    // After a scroll the presented picture is the whole new view: nothing of
    // where the scrolled entity used to be stays behind.
    display->Render(0, target);
    display->ScrollTo(1200, 500, false);
    display->Render(30, target);
    CDisplaySurface whole(800, 600);
    display->SetFullRedraw(true);
    display->Render(60, whole);
    display->SetFullRedraw(false);
    EXPECT_EQ(0, std::memcmp(target.Pixels(), whole.Pixels(), 800 * 600 * 4));
    display->ScrollBy(-10000, 0);
    display->GetViewRecord(v);
    EXPECT_EQ(v.scrollX, 400);
    // A scene smaller than the display keeps its left edge at the display's.
    display->SetSceneSize(300, 300);
    display->GetViewRecord(v);
    EXPECT_EQ(v.scrollX, 400);
}

TEST_F(DisplayTest, BackgroundCutAndPresentationDepths) {
    CDisplaySurface target(16, 8, 16);
    display->InitDepth(target, 16, 8);
    EXPECT_EQ(display->SetBackground(keys[3], 14, 0, 5, 5, 1), 0) << "a cut starting right of the picture";
    EXPECT_EQ(display->SetBackground(keys[3], 0, 0, 13, 9, 1), 999999);
    EXPECT_EQ(display->Render(0, target), 0);
    EXPECT_EQ(PackRgb565(0xFFFFFF), 0xFFFF);
    EXPECT_EQ(PackRgb565(0xFF0000), 0xF800);
    // The 16-bit target holds the stretched background's pixels packed.
    RESPICTURE* bg = resources->GetPicture(keys[3]);
    const std::uint8_t* s = bg->pPixels;
    std::uint32_t v = s[0] | (s[1] << 8) | (s[2] << 16);
    std::uint16_t got = std::uint16_t(target.Pixels()[0] | (target.Pixels()[1] << 8));
    EXPECT_EQ(got, PackRgb565(v));
    std::uint8_t out24[6], in[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ConvertPixels(in, out24, 2, 24);
    EXPECT_EQ(out24[3], 5);
    EXPECT_EQ(out24[5], 7);
}

ENTITYGEOM Box(int left, int top, int right, int bottom) {
    ENTITYGEOM g;
    g.width = right - left;
    g.height = bottom - top;
    g.sx = left + (g.width + 1) / 2;
    g.sy = top + (g.height + 1) / 2;
    return g;
}

TEST(DirtyRects, MergingAbsorbsAndJoins) {
    struct Case {
        const char* name;
        std::vector<ENTITYGEOM> pending;
        std::vector<RECT> want;
    };
    const std::vector<Case> cases = {
        {"a larger one replaces", {Box(10, 10, 20, 20), Box(0, 0, 30, 30)}, {{0, 0, 30, 30}}},
        {"a contained one is dropped", {Box(0, 0, 30, 30), Box(10, 10, 20, 20)}, {{0, 0, 30, 30}}},
        {"same left and right join", {Box(0, 0, 10, 10), Box(0, 40, 10, 50)}, {{0, 0, 10, 50}}},
        {"same top and bottom join", {Box(0, 0, 10, 10), Box(30, 0, 40, 10)}, {{0, 0, 40, 10}}},
        {"others stay apart", {Box(0, 0, 10, 10), Box(5, 5, 17, 17)}, {{0, 0, 10, 10}, {5, 5, 17, 17}}},
    };
    for (const Case& c : cases) {
        CDisplayPlane plane;
        for (const ENTITYGEOM& g : c.pending) plane.AddDirty(g);
        std::vector<RECT> list;
        plane.MergeDirtyRects(list);
        ASSERT_EQ(list.size(), c.want.size()) << c.name;
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].left, c.want[i].left) << c.name;
            EXPECT_EQ(list[i].top, c.want[i].top) << c.name;
            EXPECT_EQ(list[i].right, c.want[i].right) << c.name;
            EXPECT_EQ(list[i].bottom, c.want[i].bottom) << c.name;
        }
        EXPECT_FALSE(plane.HasPending());
    }
}

TEST_F(DisplayTest, CanvasFollowerAndInvalidation) {
    CDisplaySurface target(64, 48);
    display->InitDepth(target, 64, 48);
    display->Render(0, target);
    // A 2 x 2 canvas of 0xAARRGGBB pixels: opaque red, transparent, half green, opaque blue.
    std::uint32_t pixels[4] = {0xFFFF0000u, 0x00000000u, 0x8000FF00u, 0xFF0000FFu};
    CANVASPIXELS canvas;
    canvas.nWidth = 2;
    canvas.nHeight = 2;
    canvas.pPixels = pixels;
    canvas.nByteSize = sizeof pixels;
    KINDDATA kind;
    kind.nKind = ENTITY_CANVAS;
    kind.pBlock = &canvas;
    ENTITYGEOM g;
    g.x = 11;
    g.y = 11;
    g.width = 2;
    g.height = 2;
    g.layer = 1;  // above the floor of 0
    g.flags = GEOM_PIXELHIT;
    std::uint32_t h = display->AddEntity(3, 5, g, 1.0, 1, &kind);
    display->SetHitTestable(3, h, true);
    // A follower of the canvas elsewhere, and one whose followed entry is gone.
    FOLLOWDATA follow{h, 3}, lost{999, 3};
    KINDDATA fk, lk;
    fk.nKind = lk.nKind = ENTITY_FOLLOW;
    fk.pBlock = &follow;
    lk.pBlock = &lost;
    // A canvas entry whose block is another kind's: nothing is misread.
    KINDDATA wrong;
    wrong.nKind = ENTITY_CANVAS;
    wrong.pBlock = &follow;
    ENTITYGEOM fg = g, lg = g, wg = g;
    fg.x = 31;
    lg.x = 41;
    wg.x = 51;
    display->AddEntity(3, 6, fg, 1.0, 1, &fk);
    display->AddEntity(3, 7, lg, 1.0, 1, &lk);
    display->AddEntity(3, 8, wg, 1.0, 1, &wrong);
    ASSERT_EQ(display->Render(10, target), 0);
    auto at = [&](int x, int y) {
        const std::uint8_t* p = target.Pixels() + (y * 64 + x) * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // Top-left at (11 - 1, 11 - 1), blended onto the opaque black background.
    EXPECT_EQ(at(10, 10), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(at(11, 10), (std::array<int, 3>{0, 0, 0})) << "transparent: the background";
    EXPECT_EQ(at(10, 11), (std::array<int, 3>{0, 128, 0}));
    EXPECT_EQ(at(30, 10), (std::array<int, 3>{0, 0, 255})) << "the follower draws the canvas";
    EXPECT_EQ(at(40, 10), (std::array<int, 3>{0, 0, 0})) << "a lost follower draws nothing";
    EXPECT_EQ(at(50, 10), (std::array<int, 3>{0, 0, 0})) << "a block of another type draws nothing";
    // Hits are strict, so only (11, 11) lies inside; the pixel test reads the
    // canvas pixel there (opaque blue).
    EXPECT_EQ(display->HitTest(11, 11), 5u);
    EXPECT_EQ(display->HitTest(10, 11), 0u);
    pixels[3] = 0x000000FFu;
    EXPECT_EQ(display->HitTest(11, 11), 0u) << "a transparent canvas pixel is not hit";

    // An invalidated odd-sized rectangle is presented whole.
    target.ClearLog();
    display->InvalidateRect(3, 4, 8, 9);
    display->Render(20, target);
    ASSERT_FALSE(target.CopiedRects().empty());
    EXPECT_TRUE(RectContains(target.CopiedRects()[0], RECT{3, 4, 8, 9}));
}

TEST_F(DisplayTest, PartialRedrawsEqualFullRedrawsThroughARandomRun) {
    // Over the black background, a cached background picture and one drawn
    // afresh under every dirty rectangle; on a 32-bit screen (drawn in
    // place) and on 16- and 24-bit ones (drawn apart and converted).
    for (int bits : {32, 16, 24})
        for (int background = 0; background < 3; ++background) {
            SCOPED_TRACE(testing::Message() << bits << " bits, background " << background);
            display = std::make_unique<CEngineDisplay>(*resources);
            RandomRun(background, bits, 4242 + background);
        }
}

void DisplayTest::RandomRun(int background, int bits, unsigned seed) {
    constexpr int W = 200, H = 150;
    CDisplaySurface partial(W, H, bits), full(W, H, bits);
    display->InitDepth(partial, W, H);
    if (background > 0) {
        ASSERT_EQ(display->SetBackground(keys[3], 1, 1, 11, 7, background == 1 ? 1 : 0), 999999);
    }
    std::mt19937 rng(seed);
    std::vector<std::unique_ptr<Thing>> things;
    std::uniform_int_distribution<int> px(-20, W + 20), py(-20, H + 20), layer(0, 6), pic(0, 4);
    std::uniform_int_distribution<int> side(4, 30);
    std::uint32_t nextId = 1;
    int checks = 0;
    for (int step = 0; step < 1500; ++step) {
        int op = int(rng() % 10);
        if (things.size() < 8 || op == 0) {
            int plane = 1 + int(rng() % 4);
            things.push_back(Make(plane, nextId++, pic(rng), px(rng), py(rng), layer(rng)));
        } else {
            Thing& t = *things[rng() % things.size()];
            switch (op) {
                case 1:
                case 2: Move(t, px(rng), py(rng)); break;
                case 3: display->UpdateEntityState(t.plane, t.handle, rng() % 2, t.geom.layer, 1.0); break;
                case 4:
                    t.geom.angle = (rng() % 3 == 0) ? 0.0 : double(int(rng() % 720) - 360) + (rng() % 2) * 0.5;
                    display->UpdateEntity(t.plane, t.handle, 2, t.geom.layer, 1.0, t.geom);
                    break;
                case 5:
                    t.geom.width = side(rng);
                    t.geom.height = side(rng);
                    t.geom.radius = 0;
                    display->UpdateEntity(t.plane, t.handle, 2, t.geom.layer, 1.0, t.geom);
                    break;
                case 6: display->UpdateEntity(t.plane, t.handle, 2, layer(rng), 0.6, t.geom); break;
                case 7: {
                    display->RemoveEntity(t.plane, t.handle);
                    auto it = std::find_if(things.begin(), things.end(), [&](auto& p) { return p.get() == &t; });
                    things.erase(it);
                    break;
                }
                case 8: display->InvalidateRect(int(rng() % W), int(rng() % H), int(rng() % W), int(rng() % H)); break;
                case 9: {
                    // Inverting what lies under it (drawn twice, a pixel
                    // would come back), or cut to a clip about its centre.
                    const int x = t.geom.x, y = t.geom.y;
                    t.geom.flags = rng() % 2 ? GEOM_INVERT : GEOM_CLIP;
                    t.geom.clip = RECT{x - int(rng() % 12), y - int(rng() % 12), x + int(rng() % 12),
                                       y + int(rng() % 12)};
                    display->UpdateEntity(t.plane, t.handle, 2, t.geom.layer, 1.0, t.geom);
                    break;
                }
                default: break;
            }
        }
        if (step % 7 == 0) display->Render(std::uint32_t(step), partial);
        if (step % 97 == 96) {
            display->Render(std::uint32_t(step), partial);
            display->SetFullRedraw(true);
            display->Render(std::uint32_t(step), full);
            display->SetFullRedraw(false);
            ++checks;
            const int bytes = bits / 8;
            for (int i = 0; i < W * H; ++i)
                ASSERT_EQ(0, std::memcmp(partial.Pixels() + bytes * i, full.Pixels() + bytes * i, bytes))
                    << "step " << step << " pixel " << i % W << "," << i / W;
        }
    }
    EXPECT_GE(checks, 10);
}

}  // namespace
