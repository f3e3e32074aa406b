/*
 * Checks a wait bar made of six colour bands that move right as it ticks. WaitBarBandColors
 * computes the starting pattern, darkest at band 3 and fading to both sides; SetColors installs
 * it, Tick rotates it and painting draws it across the width. The tests compare BandColor with the
 * formula and then with grabbed pixels. The last one checks that the status dialog passes on its
 * skin colours and starts and stops the bar as it is shown and hidden.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <array>

#include "client/CommStatusDlg.h"
#include "client/WaitBar.h"
#include "tests/client/QtTestApp.h"
#include "tests/support/TempDir.h"

namespace {

using Bands = std::array<ColorRef, 6>;

// A ColorRef holds red in its lowest byte and QRgb holds blue there, so the channels are taken
// apart and put together again.
QRgb Rgb(ColorRef c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// RGB32 pixels read back with full alpha, as qRgb builds them, so the two can be compared
// directly.
QImage Grab(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

TEST(WaitBarColors, FadeFromTheDarkBandTowardsTheBackground) {
    struct Case {
        ColorRef f, b;
        Bands want;
    };
    // Each channel's step is (f - b) / 3 in integers, and a band k places from band 3 is f minus k
    // steps. In the first case red is (46 - 115) / 3 = -23, giving 46, 69, 92 and 115. Blue is -40
    // / 3 = -13, so band 0 ends at 65, one short of 66.
    const Case cases[] = {
        // Steps -23, -26, -13: the left-most band is clamped at b's blue only.
        {MakeRgb(46, 70, 26),
         MakeRgb(115, 148, 66),
         {MakeRgb(115, 148, 65), MakeRgb(92, 122, 52), MakeRgb(69, 96, 39), MakeRgb(46, 70, 26), MakeRgb(69, 96, 39),
          MakeRgb(92, 122, 52)}},
        // Equal colours: six bands of that colour.
        {MakeRgb(10, 20, 30), MakeRgb(10, 20, 30), {}},
        // Steps of both signs and 0 (66, 0, -66), truncated toward zero.
        {MakeRgb(200, 50, 0),
         MakeRgb(0, 50, 200),
         {MakeRgb(2, 50, 198), MakeRgb(68, 50, 132), MakeRgb(134, 50, 66), MakeRgb(200, 50, 0), MakeRgb(134, 50, 66),
          MakeRgb(68, 50, 132)}},
    };
    for (const auto& c : cases) {
        Bands want = c.want;
        // The case with equal colours leaves its wanted bands empty in the table, so they are
        // filled in here.
        if (c.f == c.b) want.fill(c.f);
        EXPECT_EQ(WaitBarBandColors(c.f, c.b), want) << std::hex << c.f << " " << c.b;
    }
}

class WaitBarTest : public ::testing::Test {
protected:
    WaitBarTest() : app_(TestApp()) {}
    void SetUp() override {
        bar.resize(60, 8);
        bar.SetColors(MakeRgb(46, 70, 26), MakeRgb(115, 148, 66));
    }
    Bands Current() const {
        Bands b;
        for (int i = 0; i < 6; ++i) b[static_cast<std::size_t>(i)] = bar.BandColor(i);
        return b;
    }
    // Members are built in the order declared, so this must stay above bar: a QWidget needs the
    // QApplication to exist first.
    QApplication& app_;
    CWaitBar bar;
};

TEST_F(WaitBarTest, EveryTickMovesThePatternOneBandRightAndSixBringItBack) {
    const Bands start = Current();
    for (int tick = 1; tick <= 6; ++tick) {
        bar.Tick();
        // After a number of ticks, band i shows what started that many places to its left. Adding
        // 6 keeps the index from going negative: at tick 2, band 0 gives -2 + 6 = 4, the old band
        // 4.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(bar.BandColor(i), start[static_cast<std::size_t>((i - tick % 6 + 6) % 6)])
                << "tick " << tick << " band " << i;
    }
    EXPECT_EQ(Current(), start);
    // Two ticks put the pattern out of place, so the check below shows that SetColors also resets
    // the position.
    bar.Tick();
    bar.Tick();
    bar.SetColors(MakeRgb(46, 70, 26), MakeRgb(115, 148, 66));
    EXPECT_EQ(Current(), start);  // the dark band is back at band 3
}

TEST_F(WaitBarTest, PaintsSixBandsAndTheLastReachesTheEdge) {
    bar.resize(62, 8);  // w = 10, band 5 takes the 12 pixels left
    QImage img = Grab(bar);
    // Sampling the first and last pixel column of each band catches a boundary that is off by one.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(img.pixel(i * 10, 4), Rgb(bar.BandColor(i))) << i;
        EXPECT_EQ(img.pixel(i * 10 + 9, 0), Rgb(bar.BandColor(i))) << i;
    }
    EXPECT_EQ(img.pixel(61, 7), Rgb(bar.BandColor(5)));
    bar.Tick();
    img = Grab(bar);
    EXPECT_EQ(img.pixel(45, 4), Rgb(MakeRgb(46, 70, 26)));  // the dark band is now band 4
}

TEST_F(WaitBarTest, NarrowOrEmptyBarShowsOnlyBandFive) {
    // 5 / 6 is 0, so bands 0 to 4 have no width and band 5 starts at 0 and fills the bar.
    bar.resize(5, 3);
    const QImage img = Grab(bar);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(img.pixel(x, 1), Rgb(bar.BandColor(5))) << x;
    bar.resize(0, 0);
    bar.PaintBands();
    (void)bar.grab();
}

TEST_F(WaitBarTest, TimerTicksUntilStopped) {
    bar.Start(10);
    ASSERT_TRUE(bar.IsRunning());
    QTRY_VERIFY_WITH_TIMEOUT(bar.Ticks() >= 2, 2000);
    bar.Stop();
    EXPECT_FALSE(bar.IsRunning());
    const int ticks = bar.Ticks();
    // The wait runs the event loop for several 10 ms periods, so a timer still alive would raise
    // the count.
    QTest::qWait(50);
    EXPECT_EQ(bar.Ticks(), ticks);
}

TEST(CommStatusDlgWaitBar, TakesTheSkinColoursAndRunsWhileShown) {
    TestApp();
    TempDir dir;
    const auto ini = dir.Write("skin.ini", "[CommColors]\r\nWaitBarfg=0 0 0\r\nWaitBarbg=90 90 90\r\n");
    CCommStatusDlg dlg;
    dlg.LoadSkin(ini.string());
    CWaitBar* bar = dlg.WaitBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->BandColor(3), MakeRgb(0, 0, 0));
    EXPECT_EQ(bar->BandColor(0), MakeRgb(90, 90, 90));
    // The step is (0 - 90) / 3 = -30, so the band beside the dark one is 30.
    EXPECT_EQ(bar->BandColor(4), MakeRgb(30, 30, 30));
    dlg.ShowStatus("x", 0);
    EXPECT_TRUE(bar->IsRunning());
    const QImage img = dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // One pixel inside band 3, which is still the dark one as long as no tick has moved the
    // pattern.
    const QPoint dark = bar->geometry().topLeft() + QPoint(bar->width() / 6 * 3 + 1, 2);
    EXPECT_EQ(img.pixel(dark), qRgb(0, 0, 0));
    dlg.HideStatus();
    EXPECT_FALSE(bar->IsRunning());
}

}  // namespace
