#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "client/core/DpiScale.h"
#include "client/WindowUtil.h"
#include "tests/client/QtTestApp.h"

namespace {

int FloorMod(int v, int m) { return ((v % m) + m) % m; }

// A 3 × 2 pattern with a different colour in every pixel.
QImage Pattern() {
    QImage img(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) img.setPixelColor(x, y, QColor(40 * x + 20, 100 * y + 50, 7));
    }
    return img;
}

}  // namespace

TEST(WindowUtil, TileFillRectAnchorsThePatternAtThePainterOrigin) {
    TestApp();
    const QImage pattern = Pattern();
    const QPixmap bitmap = QPixmap::fromImage(pattern);
    const QColor sentinel(1, 2, 3);
    // Rectangles off the tile grid, in plain and in shifted coordinates
    // (where part of the rectangle lies at negative logical positions).
    struct Case {
        QPoint origin;
        QRect rect;
    } cases[] = {
        {{0, 0}, QRect(5, 3, 7, 6)},
        {{10, 9}, QRect(-7, -5, 8, 9)},
    };
    for (const Case& c : cases) {
        QImage target(24, 20, QImage::Format_RGB32);
        target.fill(sentinel);
        {
            QPainter dc(&target);
            dc.translate(c.origin);
            TileFillRect(dc, c.rect, &bitmap, MakeRgb(9, 9, 9));
        }
        const QRect device = c.rect.translated(c.origin);
        for (int y = 0; y < target.height(); ++y) {
            for (int x = 0; x < target.width(); ++x) {
                const int lx = x - c.origin.x(), ly = y - c.origin.y();
                QColor want = device.contains(x, y) ? pattern.pixelColor(FloorMod(lx, 3), FloorMod(ly, 2)) : sentinel;
                ASSERT_EQ(target.pixelColor(x, y), want) << "device pixel " << x << "," << y;
            }
        }
    }

    // No bitmap: the colour, red first as a COLORREF holds it.
    QImage target(8, 8, QImage::Format_RGB32);
    target.fill(sentinel);
    {
        QPainter dc(&target);
        TileFillRect(dc, QRect(2, 2, 3, 3), nullptr, MakeRgb(10, 20, 30));
        const QPixmap empty;
        TileFillRect(dc, QRect(6, 6, 2, 2), &empty, MakeRgb(200, 0, 0));
    }
    EXPECT_EQ(target.pixelColor(2, 2), QColor(10, 20, 30));
    EXPECT_EQ(target.pixelColor(4, 4), QColor(10, 20, 30));
    EXPECT_EQ(target.pixelColor(5, 5), sentinel);
    EXPECT_EQ(target.pixelColor(7, 7), QColor(200, 0, 0));
}

TEST(WindowUtil, GetTextSizeMeasuresGbkTextInTheGivenFontAndKeepsThePaintersFont) {
    TestApp();
    QImage target(100, 100, QImage::Format_RGB32);
    QPainter dc(&target);
    const QFont before("DejaVu Sans", 9);
    dc.setFont(before);
    QFont big("DejaVu Sans", 30);

    const QSize size = GetTextSize(dc, big, "中文 ab");
    const QFontMetrics metrics(big, &target);
    EXPECT_EQ(size.width(), metrics.horizontalAdvance(QStringLiteral("中文 ab")));
    EXPECT_EQ(size.height(), metrics.ascent() + metrics.descent());
    EXPECT_GT(size.height(), GetTextSize(dc, before, "中文 ab").height());
    EXPECT_EQ(dc.font(), before);
    EXPECT_EQ(GetTextSize(dc, big, "").width(), 0);
}

TEST(WindowUtil, MoveWindowDpiScalesByTheResolutionOfTheMoment) {
    TestApp();
    ScreenDpi dpi{120, 144};
    SetScreenDpiSource([&] { return dpi; });

    QWidget parent;
    parent.resize(800, 600);
    QWidget* child = new QWidget(&parent);
    // x and width by 120/96, y and height by 144/96, each truncated toward zero.
    MoveWindowDpi(child, 10, 20, 200, 3, true);
    EXPECT_EQ(child->geometry(), QRect(12, 30, 250, 4));
    MoveWindowDpi(child, -10, -3, 3, 1, false);
    EXPECT_EQ(child->geometry(), QRect(-12, -4, 3, 1));

    // ScaleDpiX keeps its first factor; MoveWindowDpi reads the new one.
    EXPECT_EQ(ScaleDpiX(200), 250);
    dpi = {192, 96};
    EXPECT_EQ(ScaleDpiX(200), 250);
    MoveWindowDpi(child, 10, 20, 200, 3, false);
    EXPECT_EQ(child->geometry(), QRect(20, 20, 400, 3));

    // A top-level window gets the scaled position and size.
    QWidget window;
    dpi = {120, 120};
    MoveWindowDpi(&window, 40, 80, 320, 240, false);
    EXPECT_EQ(window.pos(), QPoint(50, 100));
    EXPECT_EQ(window.size(), QSize(400, 300));
    MoveWindowDpi(nullptr, 1, 2, 3, 4, true);  // nothing to move

    SetScreenDpiSource({});
}
