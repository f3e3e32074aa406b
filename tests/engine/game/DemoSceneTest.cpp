// The demonstration scene rendered headless on a fake clock, from the
// program folder's real pictures: what it draws where, its button under a
// real mouse manager, and the same frames for the same seed.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/DemoScene.h"
#include "engine/MouseManager.h"
#include "engine/ResourceManager.h"
#include "tests/engine/core/FakeEngineHost.h"

namespace enginetest {
namespace {

// The view is the table cloth's own size, so the background maps 1:1.
constexpr int kW = 744, kH = 710;

struct Pixel {
    std::uint8_t b = 0, g = 0, r = 0;
    bool operator==(const Pixel&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "rgb(" << int(p.r) << "," << int(p.g) << "," << int(p.b) << ")";
}

Pixel At(const CDisplaySurface& s, int x, int y) {
    const std::uint8_t* p = s.Pixels() + std::size_t(y) * s.Stride() + std::size_t(x) * 4;
    return {p[0], p[1], p[2]};
}

// A pixel of a decoded 32-bit picture (frame 0).
Pixel PicturePixel(const RESPICTURE& pic, int x, int y) {
    const std::uint8_t* p = pic.pPixels + (std::size_t(y) * pic.nWidth + std::size_t(x)) * 4;
    return {p[0], p[1], p[2]};
}

// The frame as an RGB PNG file.
bool WritePng(const CDisplaySurface& s, const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, std::uint32_t(s.Width()), std::uint32_t(s.Height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<std::uint8_t> row(std::size_t(s.Width()) * 3);
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            const Pixel p = At(s, x, y);
            row[std::size_t(x) * 3] = p.r;
            row[std::size_t(x) * 3 + 1] = p.g;
            row[std::size_t(x) * 3 + 2] = p.b;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

// One scene, started and entered as the table pane does it.
struct SceneRun {
    FakeEngineHost host;
    ResourceManager resources;
    CDemoScene scene;

    explicit SceneRun(CDemoScene::Options options) : scene(host, resources, options) {
        StateDir();
        scene.InitDefaults();
        scene.OnAttach();
        scene.Init();
        CDisplaySurface window(kW, kH);
        scene.InitScreen(&window, kW, kH);
        scene.OnScreenInit();
        scene.OnScreenReady();
        scene.OnGameEnter();
        scene.OnGameStart();
    }
    ~SceneRun() { scene.Shutdown(); }

    // Runs the 1 ms frame timer until `n` more frames were due.
    void Frames(int n) {
        for (int due = 0, ticks = 0; due < n && ticks < n * 40; ++ticks) {
            ++host.now;
            if (scene.OnFrameTimer()) ++due;
        }
    }
    const CDisplaySurface& Shown() const { return *scene.GetShownSurface(); }
    RESPICTURE& Picture(const char* name) {
        RESPICTURE* pic = resources.GetPicture(resources.FindPictureKey(name));
        EXPECT_NE(pic, nullptr) << name;
        return *pic;
    }
};

std::vector<std::uint8_t> Copy(const CDisplaySurface& s) {
    return std::vector<std::uint8_t>(s.Pixels(), s.Pixels() + s.Stride() * std::size_t(s.Height()));
}

}  // namespace

TEST(DemoScene, DrawsItsPicturesWhereItPlacesThem) {
    SceneRun run({.animate = false});
    ASSERT_TRUE(run.scene.IsBuilt());
    run.Frames(1);
    ASSERT_NE(run.scene.GetShownSurface(), nullptr);
    const CDisplaySurface& frame = run.Shown();
    EXPECT_TRUE(WritePng(frame, std::filesystem::path(VARNEL_BINARY_DIR) / "artefacts/demo-scene.png"));

    // The cloth wherever nothing stands on it.
    const RESPICTURE& cloth = run.Picture("demo_cloth");
    for (auto [x, y] : {std::pair{5, 5}, {kW - 6, kH / 2}, {10, kH - 10}}) {
        EXPECT_EQ(At(frame, x, y), PicturePixel(cloth, x, y)) << x << "," << y;
    }
    // The gliding picture at its start on the left, the board in the middle.
    const RESPICTURE& win = run.Picture("demo_win");
    EXPECT_EQ(At(frame, 80, kH / 2 + 110), PicturePixel(win, 55, 55));
    EXPECT_EQ(At(frame, 80 - 30, kH / 2 + 110 + 20), PicturePixel(win, 25, 75));
    const RESPICTURE& board = run.Picture("demo_board");
    EXPECT_EQ(At(frame, kW / 2 - 60, kH / 2 - 20 + 30), PicturePixel(board, 40, 90));
    // The hand the scene's script puts at (40, 40): an opaque pixel of it.
    const RESPICTURE& hand = run.Picture("demo_hand");
    int hx = -1;
    for (int x = 0; x < hand.nWidth && hx < 0; ++x)
        if (hand.pPixels[(std::size_t(24) * hand.nWidth + std::size_t(x)) * 4 + 3] == 255) hx = x;
    ASSERT_GE(hx, 0);
    // Pictures with an alpha channel are blended, which may round by one.
    const Pixel got = At(frame, 40 - hand.nWidth / 2 + hx, 40 - hand.nHeight / 2 + 24),
                want = PicturePixel(hand, hx, 24);
    EXPECT_LE(std::abs(got.r - want.r) + std::abs(got.g - want.g) + std::abs(got.b - want.b), 3) << got << " " << want;
    // The greeting: gold writing in its box at the top.
    int gold = 0;
    for (int y = 20; y < 20 + 40; ++y)
        for (int x = kW / 2 - 220; x < kW / 2 + 220; ++x) {
            const Pixel p = At(frame, x, y);
            gold += p.r > 200 && p.g > 160 && p.b < 130;
        }
    EXPECT_GT(gold, 100);
    // The button is drawn over the cloth.
    const int bx = run.scene.ButtonX(), by = run.scene.ButtonY();
    int changed = 0;
    for (int dx = -40; dx <= 40; dx += 4) changed += !(At(frame, bx + dx, by) == PicturePixel(cloth, bx + dx, by));
    EXPECT_GT(changed, 10);
}

TEST(DemoScene, TheButtonLightsUpUnderTheMouseAndAClickSendsItsMessage) {
    SceneRun run({});
    run.Frames(2);
    const int bx = run.scene.ButtonX(), by = run.scene.ButtonY();
    auto button = [&] {
        std::vector<Pixel> v;
        for (int dx = -44; dx <= 44; dx += 2) v.push_back(At(run.Shown(), bx + dx, by + 10));
        return v;
    };
    const auto normal = button();
    run.scene.OnMouseMove(0, bx, by);
    run.Frames(2);
    const auto hot = button();
    EXPECT_NE(hot, normal) << "the button did not light up";

    run.scene.OnLButtonDown(0, bx, by);
    run.Frames(2);
    const auto pressed = button();
    EXPECT_NE(pressed, hot);
    EXPECT_EQ(run.scene.GetClicks(), 0);
    run.scene.OnLButtonUp(0, bx, by);
    run.Frames(2);
    EXPECT_EQ(run.scene.GetClicks(), 1);

    // A press that ends off the button is no click; leaving puts it out.
    run.scene.OnLButtonDown(0, bx, by);
    run.scene.OnMouseMove(0, 20, 20);
    run.scene.OnLButtonUp(0, 20, 20);
    run.Frames(2);
    EXPECT_EQ(run.scene.GetClicks(), 1);
    EXPECT_EQ(button(), normal);
}

TEST(DemoScene, TheSameSeedGivesTheSameFramesAndTheSceneMoves) {
    auto film = [](std::uint32_t seed) {
        SceneRun run({.seed = seed});
        std::vector<std::vector<std::uint8_t>> frames;
        for (int i = 0; i < 6; ++i) {
            run.Frames(10);
            frames.push_back(Copy(run.Shown()));
        }
        return frames;
    };
    const auto first = film(7), again = film(7), other = film(8);
    ASSERT_EQ(first.size(), 6u);
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_TRUE(first[i] == again[i]) << "frame " << i;
    EXPECT_FALSE(first[0] == first[5]) << "nothing moved";
    EXPECT_FALSE(first == other) << "the seed changed nothing";
}

}  // namespace enginetest

namespace enginetest {

// A program folder without the pictures gives an empty table, not the
// fatal box of a picture that cannot be loaded.
TEST(DemoScene, AProgramFolderWithoutItsPicturesShowsAnEmptyTable) {
    TempDir empty;
    ScopedEnv program("VARNEL_PROGRAM_DIR", empty.path().string());
    SceneRun run({});
    EXPECT_FALSE(run.scene.IsBuilt());
    EXPECT_TRUE(run.host.Logged("demo scene: no skins/Classic/TableCloth0.bmp"));
    run.Frames(3);
    EXPECT_NE(run.scene.GetShownSurface(), nullptr);
}

}  // namespace enginetest
