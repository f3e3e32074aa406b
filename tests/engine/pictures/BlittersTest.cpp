// The blitters on single pixels with hand-computed values, the member that
// DrawPicture picks, and a canary run: random geometry, angles and clips
// through every member never change a byte outside the clip. The tests of
// whole rows run once for every set of row kernels this processor can run.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "engine/Blitters.h"
#include "engine/DrawPicture.h"
#include "engine/RowKernels.h"

namespace {

using Px = std::array<std::uint8_t, 4>;  // B, G, R, A

struct OnePixel {
    std::string name;
    void (*member)(const BLITARGS&);
    Px source;  // B, G, R, A (indexed members: index, alpha, -, -)
    Px frame;
    double alpha;
    std::uint32_t back;
    Px want;
};

std::uint8_t g_palette[256 * 3];

Px BlitOne(const OnePixel& c) {
    for (int i = 0; i < 256; ++i) {
        g_palette[i * 3] = std::uint8_t(i);          // R
        g_palette[i * 3 + 1] = std::uint8_t(i + 1);  // G
        g_palette[i * 3 + 2] = std::uint8_t(i + 2);  // B
    }
    Px f = c.frame;
    Px s = c.source;
    BLITARGS a;
    a.frame = PIXELBUF{f.data(), 1, 1};
    a.clip = RECT{0, 0, 1, 1};
    a.src.pixels = s.data();
    a.src.pitch = 1;
    a.src.rows = 1;
    a.src.width = 1;
    a.src.height = 1;
    a.src.palette = g_palette;
    a.src.key = 5;
    a.alpha = c.alpha;
    a.back = c.back;
    c.member(a);
    return f;
}

constexpr std::uint32_t kNone = 0xff00ff;
const Px kEmpty{0, 0, 0, 0};

// A palette of 200 colours: indices 200 and above have no colour.
void BlitIndexedLimited(const BLITARGS& a) {
    BLITARGS b = a;
    b.src.paletteLimit = 200;
    BlitIndexed(b);
}
const Px kRed{0, 0, 255, 255};

// Goes back to the processor's best row kernels when it goes, whatever
// failed before.
struct BestRowKernelsAfter {
    ~BestRowKernelsAfter() { engine::ResetRowKernelLevel(); }
};

// Runs `body` with each set of row kernels the processor runs forced in
// turn, then goes back to the processor's best.
template <class Body>
void ForEachRowKernelSet(Body body) {
    const BestRowKernelsAfter reset;
    for (engine::RowKernelLevel level : engine::SupportedRowKernelLevels()) {
        ASSERT_TRUE(engine::ForceRowKernelLevel(level));
        SCOPED_TRACE(std::string("row kernels ") + engine::RowKernelLevelName(level));
        body();
    }
}

TEST(Blitters, SinglePixelTable) {
    const std::vector<OnePixel> cases = {
        // 32-bit with alpha: a = 128 copied onto an empty pixel, blended onto red.
        {"rgba onto empty", BlitRgba, {10, 20, 200, 128}, kEmpty, 1.0, kNone, {10, 20, 200, 128}},
        {"rgba onto red", BlitRgba, {10, 20, 200, 128}, kRed, 1.0, kNone, {5, 10, 227, 255}},
        {"rgba on black back", BlitRgba, {10, 20, 200, 128}, kRed, 1.0, 0x000000, {5, 10, 100, 255}},
        {"global alpha 0.5 scales a", BlitRgba, {10, 20, 200, 128}, kEmpty, 0.5, kNone, {10, 20, 200, 63}},
        {"alpha 0 draws nothing", BlitRgba, {10, 20, 200, 255}, kRed, 0.0, kNone, kRed},
        {"source alpha 0 skipped", BlitRgba, {10, 20, 200, 0}, kRed, 1.0, 0x000000, kRed},
        {"over: empty stays empty", BlitRgbaOver, {10, 20, 200, 128}, kEmpty, 1.0, kNone, kEmpty},
        {"over: opaque keeps alpha", BlitRgbaOver, {10, 20, 200, 128}, kRed, 1.0, kNone, {5, 10, 227, 255}},
        {"rotated member: alpha -1 uses a as is",
         BlitRgbaRotated,
         {10, 20, 200, 128},
         kEmpty,
         -1.0,
         kNone,
         {10, 20, 200, 128}},
        // 32-bit keyed.
        {"keyed copies", BlitRgbKeyed, {10, 20, 200, 255}, kRed, 1.0, kNone, {10, 20, 200, 255}},
        {"keyed pixel skipped", BlitRgbKeyed, {255, 0, 255, 0}, kRed, 1.0, kNone, kRed},
        {"keyed at 0.5", BlitRgbKeyed, {10, 20, 200, 255}, kRed, 0.5, kNone, {4, 9, 227, 255}},
        {"keyed at 0.5 on white back", BlitRgbKeyed, {10, 20, 200, 255}, kEmpty, 0.5, 0xFFFFFF, {133, 138, 227, 255}},
        {"row copy", BlitRgbCopy, {10, 20, 200, 255}, kRed, 1.0, kNone, {10, 20, 200, 255}},
        // Indexed: palette entry i is R = i, G = i + 1, B = i + 2; the key is 5.
        {"index colour", BlitIndexed, {3, 0, 0, 0}, kEmpty, 1.0, kNone, {5, 4, 3, 255}},
        {"key index shows the frame", BlitIndexed, {5, 0, 0, 0}, kRed, 1.0, kNone, kRed},
        {"index at 0.5", BlitIndexed, {3, 0, 0, 0}, kRed, 0.5, kNone, {2, 1, 129, 255}},
        {"index + alpha onto red", BlitIndexedAlpha, {3, 128, 0, 0}, kRed, 1.0, kNone, {2, 2, 128, 255}},
        {"index + alpha 0 takes the back colour", BlitIndexedAlpha, {3, 0, 0, 0}, kRed, 1.0, 0x000000, {0, 0, 0, 255}},
        {"rgba alpha 0 does not", BlitRgba, {3, 3, 3, 0}, kRed, 1.0, 0x000000, kRed},
        {"index + alpha over empty", BlitIndexedAlphaOver, {3, 200, 0, 0}, kEmpty, 1.0, kNone, kEmpty},
        {"index past a 200-colour palette", BlitIndexedLimited, {230, 0, 0, 0}, kRed, 1.0, kNone, kRed},
        {"index equal to the colour count", BlitIndexedLimited, {200, 0, 0, 0}, kRed, 1.0, kNone, kRed},
        {"last index of the palette", BlitIndexedLimited, {199, 0, 0, 0}, kRed, 1.0, kNone, {201, 200, 199, 255}},
        // Alpha 128 weighs 129 out of 256, and blends truncate:
        // (10 * 129 + 255 * 127) >> 8 = 131 and (200 * 129 + 255 * 127) >> 8 = 227.
        {"rgba onto white", BlitRgba, {10, 20, 200, 128}, {255, 255, 255, 255}, 1.0, kNone, {131, 136, 227, 255}},
        {"rgba over white", BlitRgbaOver, {10, 20, 200, 128}, {255, 255, 255, 255}, 1.0, kNone, {131, 136, 227, 255}},
        {"rotated rgba onto white",
         BlitRgbaRotated,
         {10, 20, 200, 128},
         {255, 255, 255, 255},
         -1.0,
         kNone,
         {131, 136, 227, 255}},
    };
    for (const OnePixel& c : cases) EXPECT_EQ(BlitOne(c), c.want) << c.name;
    Px white{255, 255, 255, 255};
    const Px sample{10, 20, 200, 128};
    BlendPixel(white.data(), sample.data(), 128);
    EXPECT_EQ(white, (Px{131, 136, 227, 255})) << "BlendPixel truncates like the blitters";
}

TEST(Blitters, FullAlphaGivesTheSourceAndZeroTheBackgroundExactly) {
    // 0x203040 as a back colour is B 0x20, G 0x30, R 0x40; an alpha of 0.002
    // is a global weight of 0.
    const Px grey{50, 60, 70, 255}, back{0x20, 0x30, 0x40, 255}, white{255, 255, 255, 255};
    const std::vector<OnePixel> cases = {
        {"opaque over opaque", BlitRgba, white, grey, 1.0, kNone, white},
        {"opaque on a back colour", BlitRgba, white, grey, 1.0, 0x203040, white},
        {"weight 0 on a back colour", BlitRgba, white, grey, 0.002, 0x203040, back},
        {"over: opaque over opaque", BlitRgbaOver, white, grey, 1.0, kNone, white},
        {"rotated: opaque over opaque", BlitRgbaRotated, white, grey, 1.0, kNone, white},
        {"keyed at weight 0", BlitRgbKeyed, white, kRed, 0.002, kNone, kRed},
        {"index + full alpha", BlitIndexedAlpha, {3, 255, 0, 0}, white, 1.0, kNone, {5, 4, 3, 255}},
        {"index + alpha 0 on a back colour", BlitIndexedAlpha, {3, 0, 0, 0}, kRed, 1.0, 0x203040, back},
    };
    for (const OnePixel& c : cases) EXPECT_EQ(BlitOne(c), c.want) << c.name;

    Px f = grey;
    BlendPixel(f.data(), white.data(), 255);
    EXPECT_EQ(f, white) << "BlendPixel at 255";
    f = grey;
    BlendPixel(f.data(), white.data(), 0);
    EXPECT_EQ(f, grey) << "BlendPixel at 0";

    // Whole rows go through the wide kernels: 19 pixels take sixteen, eight,
    // four and one at a time. Opaque white over every grey level stays
    // white, and a transparent source leaves the frame.
    ForEachRowKernelSet([] {
        constexpr int W = 19;
        std::vector<std::uint8_t> src(W * 4, 255), frame(W * 4);
        for (int i = 0; i < W * 4; ++i) frame[i] = std::uint8_t(i % 4 == 3 ? 255 : i * 13);
        BLITARGS a;
        a.frame = PIXELBUF{frame.data(), W, 1};
        a.clip = RECT{0, 0, W, 1};
        a.src.pixels = src.data();
        a.src.pitch = W;
        a.src.rows = 1;
        a.src.width = W;
        a.src.height = 1;
        BlitRgba(a);
        EXPECT_EQ(frame, src);
    });

    // Point lists: an opaque point over a frame pixel, one of alpha 0 beside it.
    std::vector<std::uint8_t> p(2 * 4);
    std::memcpy(&p[0], grey.data(), 4);
    std::memcpy(&p[4], grey.data(), 4);
    PIXELBUF t{p.data(), 2, 1};
    const std::vector<PIXELPOINT> pts = {{0, 0, 255, 255, 255, 255}, {1, 0, 1, 2, 3, 0}};
    DrawPixelList(t, 0, 0, RECT{0, 0, 2, 1}, pts, 1.0);
    EXPECT_EQ(Px({p[0], p[1], p[2], p[3]}), white);
    EXPECT_EQ(Px({p[4], p[5], p[6], p[7]}), grey);
}

// A w x h picture whose pixel (u, v) has blue u + 3 v + 1, alpha 255.
std::vector<std::uint8_t> Numbered(int w, int h) {
    std::vector<std::uint8_t> p(std::size_t(w) * h * 4);
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u) {
            std::uint8_t* q = &p[(std::size_t(v) * w + u) * 4];
            q[0] = std::uint8_t(u + 3 * v + 1);
            q[1] = 7;
            q[2] = 9;
            q[3] = 255;
        }
    return p;
}

std::vector<std::uint8_t> Rotate3x3(double angle) {
    std::vector<std::uint8_t> src = Numbered(3, 3), frame(6 * 6 * 4, 0);
    BLITARGS a;
    a.frame = PIXELBUF{frame.data(), 6, 6};
    a.clip = RECT{0, 0, 6, 6};
    a.src.pixels = src.data();
    a.src.pitch = 3;
    a.src.rows = 3;
    a.src.width = 3;
    a.src.height = 3;
    a.angle = angle;
    BlitRgbaRotated(a);
    return frame;
}

int BlueAt(const std::vector<std::uint8_t>& f, int i, int j) { return f[(std::size_t(j) * 6 + i) * 4]; }

TEST(Blitters, WholeRowsMatchPixelByPixel) {
    // The members take whole rows several pixels at a time; a clip of one
    // pixel with the plain C++ kernels takes them one by one. Every set of
    // kernels must give that frame, over empty, opaque and half-covered frame
    // pixels and sources with alpha 0, on rows of 37 pixels (two of sixteen
    // and five over, four of eight and five, nine of four and one).
    std::mt19937 rng(11);
    auto byte = [&] {
        std::uint32_t r = rng() % 8;
        return std::uint8_t(r == 0 ? 0 : r == 1 ? 255 : rng());
    };
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) g_palette[i * 3 + k] = std::uint8_t(rng());
    constexpr int W = 37, H = 5;
    for (auto member : {BlitRgba, BlitRgbKeyed, BlitIndexed, BlitIndexedLimited}) {
        const bool indexed = member == BlitIndexed || member == BlitIndexedLimited;
        SCOPED_TRACE(indexed ? "indexed" : member == BlitRgba ? "rgba" : "keyed");
        std::vector<std::uint8_t> src(std::size_t(W) * H * (indexed ? 1 : 4)), frame(std::size_t(W + 6) * H * 4);
        for (auto& b : src) b = indexed ? std::uint8_t(rng() % 16 == 0 ? 5 : rng()) : byte();
        for (auto& b : frame) b = byte();
        BLITARGS a;
        a.left = 3;
        a.src.pixels = src.data();
        a.src.pitch = W;
        a.src.rows = H;
        a.src.width = W;
        a.src.height = H;
        a.src.palette = g_palette;
        a.src.key = 5;
        std::vector<std::uint8_t> single = frame;
        const BestRowKernelsAfter reset;
        ASSERT_TRUE(engine::ForceRowKernelLevel(engine::RowKernelLevel::Portable));
        a.frame = PIXELBUF{single.data(), W + 6, H};
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W + 6; ++x) {
                a.clip = RECT{x, y, x + 1, y + 1};
                member(a);
            }
        ASSERT_NE(single, frame);
        ForEachRowKernelSet([&] {
            std::vector<std::uint8_t> whole = frame;
            a.frame = PIXELBUF{whole.data(), W + 6, H};
            a.clip = RECT{0, 0, W + 6, H};
            member(a);
            EXPECT_EQ(whole, single);
        });
    }
}

TEST(Blitters, QuarterAndHalfTurnsInTenBitFixedPoint) {
    // 3 x 3, R = 3, hw = hh = 2. At 90 degrees c = 0 and s = 1023:
    // u = ((3 - j) * 1023 >> 10) + 2, v = 2 - ((3 - i) * 1023 >> 10).
    auto q = Rotate3x3(90);
    EXPECT_EQ(BlueAt(q, 0, 5), 1);  // u 0, v 0
    EXPECT_EQ(BlueAt(q, 0, 2), 3);  // u 2, v 0
    EXPECT_EQ(BlueAt(q, 1, 4), 5);  // u 1, v 1
    EXPECT_EQ(BlueAt(q, 3, 3), 9);  // u 2, v 2
    EXPECT_EQ(BlueAt(q, 4, 3), 0);  // v 3: outside the picture
    EXPECT_EQ(BlueAt(q, 0, 1), 0);  // u 3: outside
    // At 180 degrees c = -1023 and s = 0.
    auto h = Rotate3x3(180);
    EXPECT_EQ(BlueAt(h, 5, 5), 4);  // u 0, v 1
    EXPECT_EQ(BlueAt(h, 2, 3), 9);  // u 2, v 2
    EXPECT_EQ(BlueAt(h, 4, 4), 8);  // u 1, v 2
    EXPECT_EQ(BlueAt(h, 1, 4), 0);  // u 3
}

TEST(Blitters, SmoothHalfTurnMixesFourNeighbours) {
    // 4 x 4, R = 3, hw = hh = 2. At 180 degrees C = -65535 and S = 0, so the
    // destination (2, 2) samples U = V = 0x2FFFF: pixel (2, 2) with fx = fy =
    // 255. Weights: w11 = 255 * 255 / 256 = 254, w10 = w01 = 1, w00 = 0.
    std::vector<std::uint8_t> src(4 * 4 * 4, 0);
    auto put = [&](int u, int v, std::uint8_t b) {
        std::uint8_t* q = &src[(std::size_t(v) * 4 + u) * 4];
        q[0] = b;
        q[3] = 255;
    };
    for (int v = 0; v < 4; ++v)
        for (int u = 0; u < 4; ++u) put(u, v, 1);
    put(2, 2, 77);
    put(3, 2, 10);
    put(2, 3, 20);
    put(3, 3, 200);
    std::vector<std::uint8_t> frame(6 * 6 * 4, 0);
    BLITARGS a;
    a.frame = PIXELBUF{frame.data(), 6, 6};
    a.clip = RECT{0, 0, 6, 6};
    a.src.pixels = src.data();
    a.src.pitch = 4;
    a.src.rows = 4;
    a.src.width = 4;
    a.src.height = 4;
    a.angle = 180;
    BlitSmoothRotated(a);
    const std::uint8_t* d = &frame[(2 * 6 + 2) * 4];
    EXPECT_EQ(d[0], (10 + 20 + 200 * 254) >> 8);
    EXPECT_EQ(d[3], 255) << "alpha 255 at full global alpha stays 255";
}

struct Picture {
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> palette = std::vector<std::uint8_t>(768, 0);
    PICTUREVIEW pic;
};

Picture MakePicture(int w, int h, std::uint32_t flags, std::mt19937& rng) {
    Picture p;
    int bpp = (flags & PIC_INDEXED) ? ((flags & PIC_ALPHA) ? 2 : 1) : 4;
    p.pixels.resize(std::size_t(w) * h * bpp);
    for (auto& b : p.pixels) b = std::uint8_t(rng());
    for (auto& b : p.palette) b = std::uint8_t(rng());
    p.pic.nWidth = std::uint16_t(w);
    p.pic.nHeight = std::uint16_t(h);
    p.pic.nFrames = 1;
    p.pic.nFlags = flags;
    p.pic.pPixels = p.pixels.data();
    p.pic.nPixelBytes = std::uint32_t(p.pixels.size());
    if (flags & PIC_INDEXED) {
        p.pic.pPalette = p.palette.data();
        p.pic.nPaletteCount = 200;  // indices 200..255 must draw nothing
        p.pic.nKey = 5;
    }
    return p;
}

TEST(Blitters, DrawPictureScalesAndPicksTheMember) {
    std::mt19937 rng(7);
    // A 10 x 10 picture drawn into 20 x 20 doubles every pixel.
    Picture p = MakePicture(10, 10, 0, rng);
    for (std::size_t i = 3; i < p.pixels.size(); i += 4) p.pixels[i] = 255;
    std::vector<std::uint8_t> frame(40 * 40 * 4, 0);
    PIXELBUF t{frame.data(), 40, 40};
    ENTITYGEOM g;
    g.sx = 20;
    g.sy = 20;
    g.width = 20;
    g.height = 20;
    DrawPicture(t, g, p.pic, 0, 0, 10, 10, 1.0, kNone);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(0, std::memcmp(&frame[((10 + y) * 40 + 10 + x) * 4], &p.pixels[((y / 2) * 10 + x / 2) * 4], 4))
                << x << "," << y;

    // Angle 0.5: unrotated without an alpha channel, rotated with one.
    auto draw = [&](std::uint32_t flags, double angle) {
        std::vector<std::uint8_t> f(40 * 40 * 4, 0);
        PIXELBUF tb{f.data(), 40, 40};
        ENTITYGEOM gg = g;
        gg.width = 10;
        gg.height = 10;
        gg.angle = angle;
        PICTUREVIEW pic = p.pic;
        pic.nFlags = flags;
        DrawPicture(tb, gg, pic, 0, 0, 10, 10, 1.0, kNone);
        return f;
    };
    EXPECT_EQ(draw(0, 0.5), draw(0, 0.0));
    EXPECT_NE(draw(PIC_ALPHA, 0.5), draw(PIC_ALPHA, 0.0));

    // Inverting twice restores the colours; the alpha becomes 255.
    std::vector<std::uint8_t> f(40 * 40 * 4);
    for (auto& b : f) b = std::uint8_t(rng() | 1);
    std::vector<std::uint8_t> before = f;
    PIXELBUF tb{f.data(), 40, 40};
    ENTITYGEOM gi = g;
    gi.width = 10;
    gi.height = 10;
    gi.flags = GEOM_INVERT;
    PICTUREVIEW pic = p.pic;
    pic.nFlags = PIC_KEY;
    DrawPicture(tb, gi, pic, 0, 0, 10, 10, 1.0, kNone);
    EXPECT_NE(f, before);
    DrawPicture(tb, gi, pic, 0, 0, 10, 10, 1.0, kNone);
    for (std::size_t i = 0; i < f.size(); i += 4) ASSERT_EQ(0, std::memcmp(&f[i], &before[i], 3));

    // An indexed picture without a palette draws nothing.
    Picture ip = MakePicture(4, 4, PIC_INDEXED, rng);
    ip.pic.pPalette = nullptr;
    std::vector<std::uint8_t> e(40 * 40 * 4, 0), e0 = e;
    PIXELBUF te{e.data(), 40, 40};
    DrawPicture(te, g, ip.pic, 0, 0, 4, 4, 1.0, kNone);
    EXPECT_EQ(e, e0);
}

TEST(Blitters, NothingOutsideTheClipEverChanges) {
    std::mt19937 rng(20261218);
    using Member = std::function<void(const BLITARGS&)>;
    struct Kind {
        std::uint32_t flags;
        std::vector<Member> members;
    };
    const std::vector<Kind> kinds = {
        {PIC_ALPHA, {BlitRgba, BlitRgbaOver, BlitRgbaRotated, BlitSmoothRotated, InvertRgbaRotated}},
        {PIC_KEY, {BlitRgbKeyed, BlitRgbCopy, BlitRgbRotated, BlitSmoothRotated}},
        {PIC_INDEXED,
         {BlitIndexed, BlitIndexedRotated, BlitIndexedSmooth,
          [](const BLITARGS& a) { InvertIndexedRotated(a, false); }}},
        {PIC_INDEXED | PIC_ALPHA,
         {BlitIndexedAlpha, BlitIndexedAlphaOver, BlitIndexedAlphaRotated, BlitIndexedAlphaSmooth,
          [](const BLITARGS& a) { InvertIndexedRotated(a, true); }}},
    };
    constexpr int FW = 61, FH = 47, kGuard = 64;
    constexpr std::uint8_t kCanary = 0xC5;
    std::uniform_int_distribution<int> pos(-40, 100), size(0, 45);
    std::uniform_real_distribution<double> angle(-400, 400), alpha(-0.2, 1.3);
    int drawn = 0;
    for (int round = 0; round < 60; ++round) {
        for (const Kind& k : kinds) {
            Picture p = MakePicture(1 + size(rng), 1 + size(rng), k.flags, rng);
            for (std::size_t mi = 0; mi <= k.members.size(); ++mi) {
                std::vector<std::uint8_t> mem(FW * FH * 4 + 2 * kGuard, kCanary);
                std::uint8_t* frame = mem.data() + kGuard;
                for (int i = 0; i < FW * FH * 4; i += 3) frame[i] = std::uint8_t(rng());
                std::vector<std::uint8_t> before = mem;
                int l = std::uniform_int_distribution<int>(0, FW)(rng),
                    t = std::uniform_int_distribution<int>(0, FH)(rng);
                RECT clip{l, t, std::uniform_int_distribution<int>(l, FW)(rng),
                          std::uniform_int_distribution<int>(t, FH)(rng)};
                PIXELBUF target{frame, FW, FH};
                if (mi < k.members.size()) {
                    BLITARGS a;
                    a.frame = target;
                    a.clip = clip;
                    a.left = pos(rng);
                    a.top = pos(rng);
                    a.src.pixels = p.pic.pPixels;
                    a.src.pitch = p.pic.nWidth;
                    a.src.rows = p.pic.nHeight;
                    a.src.x = std::uniform_int_distribution<int>(0, p.pic.nWidth)(rng);
                    a.src.y = std::uniform_int_distribution<int>(0, p.pic.nHeight)(rng);
                    a.src.width = size(rng) + 5;
                    a.src.height = size(rng) + 5;
                    a.src.palette = p.pic.pPalette;
                    a.src.key = 5;
                    a.src.paletteLimit = 200;
                    a.angle = angle(rng);
                    a.alpha = alpha(rng);
                    a.back = (rng() & 1) ? 0xff00ff : std::uint32_t(rng() & 0xFFFFFF);
                    k.members[mi](a);
                } else {
                    // Through DrawPicture, with scaling, geometry flags and a clip rectangle.
                    ENTITYGEOM g;
                    g.sx = pos(rng);
                    g.sy = pos(rng);
                    g.x = g.sx + (int(rng() % 7) - 3);
                    g.y = g.sy;
                    g.width = size(rng) * 2;
                    g.height = size(rng) * 2;
                    g.angle = (rng() & 1) ? angle(rng) : 0.0;
                    g.flags = GEOM_CLIP | std::uint32_t(rng() & (GEOM_OVEROPAQUE | GEOM_SMOOTH | GEOM_INVERT));
                    g.clip = clip;
                    g.clip.left -= g.x - g.sx;
                    g.clip.right -= g.x - g.sx;
                    PICTUREVIEW pic = p.pic;
                    pic.nFlags |= rng() & PIC_KEY;
                    DrawPicture(target, g, pic, int(rng() % 5), int(rng() % 5), size(rng), size(rng), alpha(rng),
                                0xff00ff);
                }
                for (std::size_t i = 0; i < mem.size(); ++i) {
                    bool inside = false;
                    if (i >= kGuard && i < kGuard + FW * FH * 4) {
                        int px = int((i - kGuard) / 4);
                        int x = px % FW, y = px / FW;
                        inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                    }
                    if (!inside) ASSERT_EQ(mem[i], before[i]) << "member " << mi << " round " << round;
                    else drawn += mem[i] != before[i];
                }
            }
        }
    }
    EXPECT_GT(drawn, 1000) << "the run must actually draw";
}

TEST(Blitters, TurnedFullAlphaRowsMatchTheIndexedRule) {
    // At full alpha without a back colour a turned 32-bit picture is drawn a
    // gathered row at a time; the index + alpha member still goes pixel by
    // pixel with the same rule. Over a palette of random colours, the same
    // colours and alphas must give the same frame at any angle and clip.
    std::mt19937 rng(5);
    std::uint8_t palette[256 * 3];
    for (auto& b : palette) b = std::uint8_t(rng());
    constexpr int W = 23, H = 17, F = 40;
    std::vector<std::uint8_t> indexed(W * H * 2), rgba(W * H * 4);
    for (int i = 0; i < W * H; ++i) {
        const int index = int(rng() % 256), r = int(rng() % 4);
        const std::uint8_t alpha = std::uint8_t(r == 0 ? 0 : r == 1 ? 255 : rng());
        indexed[i * 2] = std::uint8_t(index);
        indexed[i * 2 + 1] = alpha;
        rgba[i * 4] = palette[index * 3 + 2];
        rgba[i * 4 + 1] = palette[index * 3 + 1];
        rgba[i * 4 + 2] = palette[index * 3];
        rgba[i * 4 + 3] = alpha;
    }
    std::vector<std::uint8_t> frame(F * F * 4);
    ForEachRowKernelSet([&] {
        for (int round = 0; round < 40; ++round) {
            for (auto& b : frame) b = std::uint8_t(rng() % 3 == 0 ? 0 : rng());
            std::vector<std::uint8_t> viaRows = frame, viaPixels = frame;
            BLITARGS a;
            a.left = int(rng() % 12) - 6;
            a.top = int(rng() % 12) - 6;
            a.clip = RECT{int(rng() % 10), int(rng() % 10), 30 + int(rng() % 11), 30 + int(rng() % 11)};
            a.angle = std::uniform_real_distribution<double>(-360, 360)(rng);
            a.alpha = round % 5 == 0 ? 1.25 : 1.0;
            a.src.pitch = W;
            a.src.rows = H;
            a.src.x = int(rng() % 3);
            a.src.width = W;
            a.src.height = H;
            a.src.palette = palette;
            a.frame = PIXELBUF{viaRows.data(), F, F};
            a.src.pixels = rgba.data();
            BlitRgbaRotated(a);
            a.frame.pPixels = viaPixels.data();
            a.src.pixels = indexed.data();
            BlitIndexedAlphaRotated(a);
            ASSERT_EQ(viaRows, viaPixels) << "angle " << a.angle;
            ASSERT_NE(viaRows, frame);
        }
    });
}

// An indexed picture owned the way the resource manager owns one.
RESPICTURE OwnedIndexed(int w, int h, int frames, std::mt19937& rng) {
    RESPICTURE p;
    p.nWidth = std::uint16_t(w);
    p.nHeight = std::uint16_t(h);
    p.nFrames = std::uint16_t(frames);
    p.nFlags = PIC_INDEXED | PIC_KEY;
    p.nPixelBytes = std::uint32_t(w * h * frames);
    p.pPixels = NewPixelBytes(p.nPixelBytes);
    for (std::uint32_t i = 0; i < p.nPixelBytes; ++i) p.pPixels[i] = std::uint8_t(rng() % 8 == 0 ? 5 : rng());
    p.pPalette = NewPalette();
    for (int i = 0; i < kPaletteBytes; ++i) p.pPalette[i] = std::uint8_t(rng());
    p.nPaletteCount = 200;
    p.nKey = 5;
    return p;
}

TEST(Blitters, IndexedColoursLookedUpAheadDrawLikeTheIndices) {
    // A picture's own view carries its colours looked up ahead; a bare view
    // of the same pixels reads the palette per pixel. Both must draw the
    // same, whatever the geometry, and the looked-up colours must follow a
    // palette changed in place and a key set after loading.
    std::mt19937 rng(3);
    RESPICTURE owned = OwnedIndexed(21, 13, 2, rng);
    constexpr int F = 48;
    auto draw = [&](const PICTUREVIEW& pic, const ENTITYGEOM& g, int srcY, double alpha, std::uint32_t back,
                    const std::vector<std::uint8_t>& start) {
        std::vector<std::uint8_t> f = start;
        PIXELBUF t{f.data(), F, F};
        DrawPicture(t, g, pic, 1, srcY, 19, 13, alpha, back);
        return f;
    };
    std::vector<std::uint8_t> start(F * F * 4);
    for (int round = 0; round < 60; ++round) {
        if (round == 20) {
            for (int i = 0; i < 30; ++i) owned.pPalette[i] = std::uint8_t(rng());
        }
        if (round == 40) owned.nKey = std::uint32_t(owned.pPixels[0]);
        for (auto& b : start) b = std::uint8_t(rng());
        PICTUREVIEW expanded = owned.View(), bare = owned.View();
        ASSERT_NE(expanded.pExpanded, nullptr);
        bare.pExpanded = nullptr;
        ENTITYGEOM g;
        g.sx = g.x = 10 + int(rng() % 30);
        g.sy = g.y = 10 + int(rng() % 30);
        g.width = round % 3 == 0 ? 30 : 19;
        g.height = round % 3 == 0 ? 9 : 13;
        g.angle = round % 4 == 0 ? std::uniform_real_distribution<double>(-200, 200)(rng) : 0.0;
        g.flags = round % 7 == 0 ? GEOM_OVEROPAQUE : 0;
        const double alpha = round % 5 == 0 ? 0.6 : 1.0;
        const std::uint32_t back = round % 6 == 0 ? 0x102030 : kNone;
        const int srcY = round % 2 == 0 ? 0 : 13;  // either frame
        const auto want = draw(bare, g, srcY, alpha, back, start);
        ASSERT_EQ(draw(expanded, g, srcY, alpha, back, start), want) << "round " << round;
        ASSERT_NE(want, start);
    }
}

TEST(Blitters, PaletteChangedInPlaceDrawsItsNewColours) {
    // Pictures sharing a palette reuse one colour table between draws; a
    // palette reloaded under the same address must not draw the old colours.
    std::mt19937 rng(9);
    Picture p = MakePicture(6, 4, PIC_INDEXED, rng);
    for (auto& b : p.pixels) b = 7;
    std::vector<std::uint8_t> f(6 * 4 * 4, 0);
    PIXELBUF t{f.data(), 6, 4};
    ENTITYGEOM g;
    g.sx = 3;
    g.sy = 2;
    g.width = 6;
    g.height = 4;
    for (std::uint8_t red : {10, 99}) {
        p.palette[7 * 3] = red;
        DrawPicture(t, g, p.pic, 0, 0, 6, 4, 1.0, kNone);
        EXPECT_EQ(f[2], red);
        EXPECT_EQ(f[f.size() - 2], red);
    }
}

TEST(Blitters, HalfDiagonalUsesIntegerHalves) {
    struct {
        int w, h, r;
    } cases[] = {
        {0, 5, 0},
        {5, -1, 0},                   // nothing to turn
        {3, 3, 3},                    // halves 2 and 2: sqrt(8) + 0.5
        {13, 9, 9},                   // halves 7 and 5: sqrt(74) + 0.5
        {2147483647, 1, 1073741824},  // the largest width, without overflow
    };
    for (const auto& c : cases) EXPECT_EQ(HalfDiagonal(c.w, c.h), c.r) << c.w << " x " << c.h;
}

TEST(Blitters, PixelListWritesOnlyInsideTheClip) {
    std::vector<std::uint8_t> f(8 * 8 * 4, 0);
    PIXELBUF t{f.data(), 8, 8};
    std::vector<PIXELPOINT> pts = {
        {12, 12, 1, 2, 3, 255}, {10, 10, 9, 9, 9, 255}, {30, 30, 1, 1, 1, 255}, {13, 12, 100, 100, 100, 128}};
    // Offset (10, 10): scene (12, 12) lands on (2, 2); (10, 10) on (0, 0),
    // outside the clip (1, 1)-(8, 8); (30, 30) on (20, 20), outside the frame.
    DrawPixelList(t, 10, 10, RECT{1, 1, 8, 8}, pts, 1.0);
    EXPECT_EQ(Px({f[(2 * 8 + 2) * 4], f[(2 * 8 + 2) * 4 + 1], f[(2 * 8 + 2) * 4 + 2], f[(2 * 8 + 2) * 4 + 3]}),
              Px({1, 2, 3, 255}));
    EXPECT_EQ(f[3], 0);
    EXPECT_EQ(f[(2 * 8 + 3) * 4], 50);  // 100 * 128 >> 8 over 0
}

}  // namespace
