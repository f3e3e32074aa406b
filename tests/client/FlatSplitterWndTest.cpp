/*
 * Checks the splitter from its arithmetic up to its mouse handling. The first test runs the
 * one-dimensional layout function alone, on plain numbers. The fixture tests then size a real 2 by
 * 2 splitter, call RecalcLayout and read back pane rectangles, bar rectangles or grabbed pixels.
 * Sizes set through SetColumnInfo and SetRowInfo are wishes, and they turn into widths and heights
 * at the next layout.
 */
#include <gtest/gtest.h>

#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <climits>
#include <vector>

#include "client/FlatSplitterWnd.h"
#include "tests/client/QtTestApp.h"

namespace {

struct In {
    int min, ideal;
};

// Runs the layout on fresh entries and returns the resulting sizes. The gap of 5 is the bar width
// that the widget tests below also show.
std::vector<int> Layout(std::vector<In> in, int available, int gap = 5) {
    std::vector<SplitterEntry> e;
    for (auto [min, ideal] : in) e.push_back({min, ideal, 0});
    LayoutSplitterDimension(e, available, gap);
    std::vector<int> out;
    for (const auto& x : e) out.push_back(x.currentSize);
    return out;
}

TEST(SplitterLayout, OneDimension) {
    struct Case {
        const char* what;
        std::vector<In> in;
        int available;
        std::vector<int> want;
    };
    // In the first case 300 - 100 - 5 leaves 195 for the last entry. In the second, 150 - 100 - 5
    // leaves 45, under the minimum of 100, so the last entry drops to 0 and the first grows to
    // 147, 3 short of the space. The cut to 117 out of 120 keeps the same 3. Three rows give 100 -
    // 30 - 40 - 2 * 5 = 20. A single entry takes the whole space even below its minimum.
    const Case cases[] = {
        {"last takes the rest", {{0, 100}, {0, 0}}, 300, {100, 195}},
        {"too little for the second's minimum", {{0, 100}, {100, 0}}, 150, {147, 0}},
        {"ideal below its minimum becomes 0", {{50, 40}, {0, 0}}, 200, {0, 195}},
        {"first cut to the space, less its bar", {{0, 300}, {0, 0}}, 120, {117, 0}},
        {"space ends inside the gap", {{0, 100}, {0, 0}}, 103, {100, 0}},
        {"negative space", {{0, 100}, {0, 0}}, -20, {0, 0}},
        {"three rows", {{0, 30}, {0, 40}, {0, 0}}, 100, {30, 40, 20}},
        {"single entry", {{500, 0}}, 80, {80}},
    };
    for (const auto& c : cases) EXPECT_EQ(Layout(c.in, c.available), c.want) << c.what;
    EXPECT_NO_FATAL_FAILURE(LayoutSplitterDimension({}, 100, 5));
}

// A 4x3 bar bitmap whose pixel (x, y) is the colour (10x, 10y, 7).
QPixmap Tile(int blue) {
    // The blue value marks the tile's source: 7 for the vertical bitmap and 99 for the horizontal
    // one in the tests below.
    QImage img(4, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) img.setPixel(x, y, qRgb(x * 10, y * 10, blue));
    return QPixmap::fromImage(img);
}

class FlatSplitterTest : public ::testing::Test {
protected:
    // app_ is declared before splitter, so the QApplication exists by the time the first widget is
    // built.
    FlatSplitterTest() : app_(TestApp()), splitter(2, 2) {}
    QImage Grab() { return splitter.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    QApplication& app_;
    CFlatSplitterWnd splitter;
};

TEST_F(FlatSplitterTest, PlacesPanesWithBarsAndBorder) {
    auto* a = new QWidget;
    auto* b = new QFrame;
    b->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* c = new CFlatSplitterWnd(1, 1);
    auto* d = new QWidget;
    splitter.SetPane(0, 0, a);
    splitter.SetPane(0, 1, b);
    splitter.SetPane(1, 0, c);
    splitter.SetPane(1, 1, d);
    // Row 2 lies outside a 2 by 2 grid. The refused widget already has the splitter as parent,
    // which deletes it.
    EXPECT_FALSE(splitter.SetPane(2, 0, new QWidget(&splitter)));
    splitter.SetColumnInfo(0, 100, 10);
    splitter.SetRowInfo(0, 50, 10);
    splitter.resize(302, 202);  // inside 300 x 200
    splitter.RecalcLayout();
    EXPECT_EQ(splitter.ColumnWidth(0), 100);
    EXPECT_EQ(splitter.ColumnWidth(1), 195);
    EXPECT_EQ(splitter.RowHeight(1), 145);
    EXPECT_EQ(a->geometry(), QRect(1, 1, 100, 50));
    // The cell itself is (106, 1, 195, 50). One pixel more on each side gives (105, 0, 197, 52),
    // so the pane's own edge covers the border and the bar's rim.
    EXPECT_EQ(b->geometry(), QRect(105, 0, 197, 52));  // sunken edge: one pixel larger
    EXPECT_EQ(c->geometry(), QRect(0, 55, 102, 147));  // nested splitter, likewise
    EXPECT_EQ(d->geometry(), QRect(106, 56, 195, 145));
    const std::vector<QRect> bars{QRect(101, 1, 5, 200), QRect(1, 51, 300, 5)};
    EXPECT_EQ(splitter.BarRects(), bars);
}

TEST_F(FlatSplitterTest, StyleTwoTilesBarsAnchoredAtTheOrigin) {
    const QPixmap vertical = Tile(7), horizontal = Tile(99);
    splitter.SetColumnInfo(0, 20, 0);
    splitter.SetRowInfo(0, 10, 0);
    splitter.resize(52, 32);
    splitter.SetDrawStyle(2);
    splitter.SetBarBitmaps(&vertical, &horizontal);
    splitter.RecalcLayout();
    const QImage img = Grab();
    // The vertical bar spans x 21..25; the horizontal one y 11..15.
    for (int y : {1, 2, 9, 20, 30}) {
        for (int x = 21; x <= 25; ++x) {
            // Both bars cover the crossing, so it is left out of the checks.
            if (y >= 11 && y <= 15) continue;
            // Tiles count from the widget's corner, not the bar's: at x 21 the tile column is 21 %
            // 4 = 1, red 10.
            EXPECT_EQ(img.pixel(x, y), qRgb((x % 4) * 10, (y % 3) * 10, 7)) << x << "," << y;
        }
    }
    for (int x : {1, 2, 3, 40, 50})
        for (int y = 11; y <= 15; ++y)
            EXPECT_EQ(img.pixel(x, y), qRgb((x % 4) * 10, (y % 3) * 10, 99)) << x << "," << y;
}

// Records what it is asked to draw.
class ProbeSplitter : public CFlatSplitterWnd {
public:
    ProbeSplitter() : CFlatSplitterWnd(1, 2) {}
    // Opens the protected drawing hook to rectangles that no layout would produce.
    void Draw(QPainter* p, int type, const QRect& r) { OnDrawSplitter(p, type, r); }
};

TEST_F(FlatSplitterTest, SquareBarTakesTheVerticalBitmapAndMissingBitmapsDrawNoTile) {
    ProbeSplitter probe;
    probe.SetDrawStyle(2);
    probe.SetBarColor(MakeRgb(1, 2, 3));
    const QPixmap vertical = Tile(7), horizontal = Tile(99);
    probe.SetBarBitmaps(&vertical, &horizontal);
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read or filled again.
        QPainter p(&img);
        probe.Draw(&p, CFlatSplitterWnd::kSplitBar, QRect(0, 0, 6, 6));
        probe.Draw(&p, CFlatSplitterWnd::kSplitBorder, QRect(10, 10, 8, 8));  // style 2: no border
    }
    // A 6 by 6 bar is not wider than tall, so it counts as vertical: 5 % 4 = 1 gives red 10, 5 % 3
    // = 2 gives green 20, and blue 7 names the bitmap.
    EXPECT_EQ(img.pixel(5, 5), qRgb(10, 20, 7));
    EXPECT_EQ(img.pixel(10, 10), qRgb(255, 255, 255));

    const QPixmap empty;
    // A null pixmap and a null pointer are the two ways for a bitmap to be missing.
    probe.SetBarBitmaps(&empty, nullptr);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        probe.Draw(&p, CFlatSplitterWnd::kSplitBar, QRect(0, 0, 5, 10));
        probe.Draw(&p, CFlatSplitterWnd::kSplitBar, QRect(0, 12, 10, 5));
    }
    // Only the plain bar colour underneath.
    EXPECT_EQ(img.pixel(2, 2), qRgb(1, 2, 3));
    EXPECT_EQ(img.pixel(8, 14), qRgb(1, 2, 3));
    probe.Draw(nullptr, CFlatSplitterWnd::kSplitBar, QRect(0, 0, 5, 10));  // a repaint request
}

TEST_F(FlatSplitterTest, ZeroSizeAndTinySplittersSurvive) {
    splitter.SetPane(0, 0, new QWidget);
    splitter.SetColumnInfo(0, 100, 0);
    // With the one-pixel border taken off both sides, the first two sizes leave less than nothing
    // to share out, and widths must still not go negative.
    for (QSize s : {QSize(0, 0), QSize(1, 1), QSize(3, 7), QSize(12, 12)}) {
        splitter.resize(s);
        splitter.RecalcLayout();
        (void)splitter.grab();
        EXPECT_GE(splitter.ColumnWidth(0), 0);
        EXPECT_GE(splitter.ColumnWidth(1), 0);
    }
}

TEST_F(FlatSplitterTest, DraggingABarSetsTheIdealSize) {
    splitter.SetColumnInfo(0, 100, 0);
    splitter.resize(302, 202);
    splitter.show();
    splitter.RecalcLayout();
    QTest::mousePress(&splitter, Qt::LeftButton, {}, QPoint(103, 100));
    QTest::mouseRelease(&splitter, Qt::LeftButton, {}, QPoint(61, 100));
    // The new width is the release point less the border, 61 - 1 = 60. The distance dragged, 42
    // pixels, would have given 58. The other column gets 300 - 60 - 5 = 235.
    EXPECT_EQ(splitter.ColumnWidth(0), 60);
    EXPECT_EQ(splitter.ColumnWidth(1), 235);
}

}  // namespace
