#include "client/WindowUtil.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "client/core/DpiScale.h"
#include "platform/ui/QtText.h"

namespace {

int FloorMod(int v, int m) {
    int r = v % m;
    return r < 0 ? r + m : r;
}

// value × dpi / 96, truncated toward zero; a resolution of 0 or less counts
// as 96, as for ScaleDpiX.
int Scale(int value, int dpi) {
    if (dpi <= 0) return value;
    std::int64_t scaled = static_cast<std::int64_t>(value) * dpi / 96;
    return static_cast<int>(
        std::clamp<std::int64_t>(scaled, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

void TileFillRect(QPainter& dc, const QRect& rect, const QPixmap* bitmap, ColorRef colour) {
    if (rect.isEmpty()) return;
    if (!bitmap || bitmap->width() <= 0 || bitmap->height() <= 0) {
        dc.fillRect(rect, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
        return;
    }
    // The pixel at the rectangle's top left shows the bitmap pixel at its
    // position modulo the bitmap's size; the tiles follow from there.
    const QSize size = bitmap->deviceIndependentSize().toSize();
    dc.drawTiledPixmap(rect, *bitmap, QPoint(FloorMod(rect.left(), size.width()), FloorMod(rect.top(), size.height())));
}

QSize GetTextSize(QPainter& dc, const QFont& font, std::string_view text) {
    const QFont previous = dc.font();
    dc.setFont(font);
    const QFontMetrics metrics = dc.fontMetrics();
    const QSize size(metrics.horizontalAdvance(platform::ui::FromGbk(text)), metrics.height());
    dc.setFont(previous);
    return size;
}

void MoveWindowDpi(QWidget* window, int x, int y, int width, int height, bool repaint) {
    if (!window) return;
    const ScreenDpi dpi = CurrentScreenDpi();
    const int sx = Scale(x, dpi.x), sw = Scale(width, dpi.x);
    const int sy = Scale(y, dpi.y), sh = Scale(height, dpi.y);
    if (window->isWindow()) {
        // The frame's size is known once the window is shown; before that
        // there is none to take off.
        const QSize frame = window->frameGeometry().size() - window->geometry().size();
        window->move(sx, sy);
        window->resize(std::max(0, sw - frame.width()), std::max(0, sh - frame.height()));
    } else {
        window->setGeometry(sx, sy, std::max(0, sw), std::max(0, sh));
    }
    if (repaint) window->repaint();
}
