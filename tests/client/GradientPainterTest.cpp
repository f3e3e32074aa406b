/*
 * Checks how a row of colour stops is cut into bands of solid colour, and how the painter lays
 * such bands from top to bottom in a rectangle. The band test works on plain numbers; the painting
 * tests need the Qt application, draw into images in memory and read single pixels back.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "client/GradientPainter.h"
#include "tests/client/QtTestApp.h"

namespace {

const ColorRef kBlack = MakeRgb(0, 0, 0);
const ColorRef kRed = MakeRgb(255, 0, 0);

// A stretch between two stops takes one weight, so two stops need a single entry. A limit of 0
// means the number of steps is not capped.
std::vector<GradientBand> TwoStops(ColorRef a, ColorRef b, int length, int limit = 0) {
    const ColorRef stops[] = {a, b};
    const double weights[] = {100};
    return GradientBands(stops, weights, length, limit);
}

// The bands must tile [0, length) in order.
void ExpectTiled(const std::vector<GradientBand>& bands, int length) {
    int at = 0;
    for (const GradientBand& b : bands) {
        // A failed ASSERT in a helper returns from the helper only, and the calling test goes on.
        ASSERT_EQ(b.begin, at);
        ASSERT_GT(b.end, b.begin);
        at = b.end;
    }
    EXPECT_EQ(at, length);
}

}  // namespace

TEST(GradientPainter, StepsFollowTheLargestComponentDifference) {
    auto short100 = TwoStops(kBlack, kRed, 100);
    ASSERT_EQ(short100.size(), 100u);  // 255 cut to the length
    ExpectTiled(short100, 100);
    EXPECT_EQ(short100[0].color, kBlack);
    EXPECT_EQ(short100[50].color, MakeRgb(127, 0, 0));  // 50 * 255 / 100 truncated
    EXPECT_EQ(short100[99].color, MakeRgb(252, 0, 0));

    auto long300 = TwoStops(kBlack, kRed, 300);
    // The red difference of 255 is below the length, so it sets the step count, and some bands are
    // two pixels wide. The last band is one step short of the end colour.
    ASSERT_EQ(long300.size(), 255u);
    ExpectTiled(long300, 300);
    EXPECT_EQ(long300.back().begin, 298);  // 254 * 300 / 255
    EXPECT_EQ(long300.back().color, MakeRgb(254, 0, 0));

    // Falling components truncate towards zero: 200 -> 100 over 3 steps.
    auto down = TwoStops(MakeRgb(0, 200, 0), MakeRgb(0, 100, 0), 3);
    ASSERT_EQ(down.size(), 3u);
    EXPECT_EQ(down[1].color, MakeRgb(0, 167, 0));  // 200 + (-100 / 3)

    // Equal colours: one band; a palette cap shared between stretches.
    auto flat = TwoStops(kRed, kRed, 40);
    // Equal colours differ by 0, yet one band must still cover the whole length.
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0].end, 40);
    EXPECT_EQ(TwoStops(kBlack, kRed, 1000, kPaletteGradientSteps).size(), 236u);
    const ColorRef three[] = {kBlack, kRed, kBlack};
    const double halves[] = {50, 50};
    auto capped = GradientBands(three, halves, 1000, kPaletteGradientSteps);
    // Each half could use 255 steps over its 500 pixels, but the cap applies to the sum of both
    // stretches.
    EXPECT_EQ(capped.size(), 236u);
    ExpectTiled(capped, 1000);

    EXPECT_TRUE(TwoStops(kBlack, kRed, 0).empty());
    EXPECT_TRUE(GradientBands({}, {}, 10, 0).empty());
}

TEST(GradientPainter, PopupStopsPaintAFlatUpperHalf) {
    TestApp();
    const ColorRef start = MakeRgb(0, 64, 200);
    const ColorRef end = MakeRgb(255, 255, 255);
    CGradientPainter gradient;
    // The doubled first stop makes the first stretch flat. No weights are given, so both stretches
    // get equal shares: 60 rows each of 120.
    const ColorRef stops[] = {start, start, end};
    gradient.SetColors(stops);

    QImage image(240, 120, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    {
        // The inner scope ends the painter before pixels are read from the image.
        QPainter painter(&image);
        gradient.Paint(painter, image.rect());
    }
    for (int x : {0, 120, 239}) {
        EXPECT_EQ(image.pixelColor(x, 0), QColor(0, 64, 200));
        EXPECT_EQ(image.pixelColor(x, 59), QColor(0, 64, 200));
        EXPECT_EQ(image.pixelColor(x, 60), QColor(0, 64, 200));  // first band of the lower half
    }
    // 60 pixels, 60 steps: the last row is 59/60 of the way to white.
    EXPECT_EQ(image.pixelColor(5, 119), QColor(0 + 59 * 255 / 60, 64 + 59 * 191 / 60, 200 + 59 * 55 / 60));
    EXPECT_EQ(image.pixelColor(5, 90), QColor(30 * 255 / 60, 64 + 30 * 191 / 60, 200 + 30 * 55 / 60));

    // A rectangle inside the image is painted and nothing else.
    image.fill(Qt::magenta);
    {
        QPainter painter(&image);
        // This covers columns 10 to 39 and rows 20 to 59. The lower stretch has 20 rows, so row 59
        // is its last step and has clearly left the start colour.
        gradient.Paint(painter, QRect(10, 20, 30, 40));
    }
    EXPECT_EQ(image.pixelColor(9, 20), QColor(Qt::magenta));
    EXPECT_EQ(image.pixelColor(10, 19), QColor(Qt::magenta));
    EXPECT_EQ(image.pixelColor(10, 20), QColor(0, 64, 200));
    EXPECT_EQ(image.pixelColor(40, 59), QColor(Qt::magenta));
    EXPECT_EQ(image.pixelColor(39, 60), QColor(Qt::magenta));
    EXPECT_NE(image.pixelColor(39, 59), QColor(0, 64, 200));
}

TEST(GradientPainter, LowDepthDeviceGetsTheFirstColour) {
    TestApp();
    CGradientPainter gradient;
    const ColorRef stops[] = {MakeRgb(255, 255, 255), MakeRgb(0, 0, 0)};
    gradient.SetColors(stops);
    QImage mono(16, 16, QImage::Format_Mono);
    mono.fill(0);
    {
        QPainter painter(&mono);
        gradient.Paint(painter, mono.rect());
    }
    // A gradient would be black near the bottom; white in all three rows shows that the first stop
    // filled the whole area.
    for (int y : {0, 8, 15}) EXPECT_EQ(mono.pixelColor(3, y), QColor(Qt::white)) << y;
}
