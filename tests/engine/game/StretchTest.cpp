// Scaling a scene surface to the view: the box filter's means.
#include <gtest/gtest.h>

#include <cstring>
#include "engine/Stretch.h"

namespace {

// Builds a one-row surface, setting every byte of a pixel to its grey, so the fourth byte at 32
// bits is averaged like the colours.
CDisplaySurface Row(std::initializer_list<std::uint8_t> greys, int bits = 32) {
    CDisplaySurface s(int(greys.size()), 1, bits);
    int x = 0;
    for (std::uint8_t g : greys) {
        std::memset(s.Pixels() + x * s.BytesPerPixel(), g, std::size_t(s.BytesPerPixel()));
        ++x;
    }
    return s;
}

// Reads only the first byte of each pixel, row by row through the stride; this stands for the
// whole pixel only while its bytes are equal.
std::vector<int> Greys(const CDisplaySurface& s) {
    std::vector<int> out;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) out.push_back(s.Pixels()[y * s.Stride() + x * s.BytesPerPixel()]);
    return out;
}

TEST(Stretch, EveryTargetPixelIsTheMeanOfTheAreaItCovers) {
    struct Case {
        std::initializer_list<std::uint8_t> source;
        int width;
        std::vector<int> expected;
    };
    // Halves round up: (0 + 255) / 2 = 127.5 gives 128. With 1.5 source pixels per target, (0 + 90
    // * 0.5) / 1.5 = 30 and (90 * 0.5 + 180) / 1.5 = 150.
    const Case cases[] = {
        {{0, 255, 0, 255}, 2, {128, 128}},  // halving averages pairs
        {{0, 255}, 4, {0, 0, 255, 255}},    // doubling repeats
        {{0, 255}, 3, {0, 128, 255}},       // the middle straddles both
        {{0, 90, 180}, 2, {30, 150}},       // 1.5 pixels each
        {{200}, 5, {200, 200, 200, 200, 200}},
    };
    for (const Case& c : cases) {
        for (int bits : {32, 24}) {
            CDisplaySurface from = Row(c.source, bits);
            CDisplaySurface to(c.width, 1, bits);
            StretchSurface(from, to);
            EXPECT_EQ(Greys(to), c.expected) << c.width << " at " << bits << " bits";
        }
    }
}

TEST(Stretch, BothAxesAndSixteenBitsAndMismatchedDepths) {
    CDisplaySurface from(2, 2);
    const std::uint8_t greys[4] = {0, 255, 255, 0};
    // Steps four bytes per pixel across both rows, which needs 32 bits and rows without padding.
    for (int i = 0; i < 4; ++i) std::memset(from.Pixels() + i * 4, greys[i], 4);
    CDisplaySurface one(1, 1);
    StretchSurface(from, one);
    EXPECT_EQ(one.Pixels()[0], 128);

    // At 16 bits a pixel's channels share bytes, so the test keeps to 0 and 255, and doubling
    // mixes no neighbours.
    CDisplaySurface packed = Row({0, 255}, 16);
    CDisplaySurface wide(4, 1, 16);
    StretchSurface(packed, wide);
    EXPECT_EQ(Greys(wide), (std::vector<int>{0, 0, 255, 255}));

    // The zeros expected below are the new surface's initial contents.
    CDisplaySurface other(4, 1, 32);
    StretchSurface(packed, other);  // different depths: untouched
    EXPECT_EQ(Greys(other), (std::vector<int>{0, 0, 0, 0}));
}

}  // namespace
