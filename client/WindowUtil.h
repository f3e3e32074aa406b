// Window helpers of the client utilities on Qt: the tiled background
// painter, text measuring and moving a window by layout sizes scaled to the
// screen's resolution. User-interface thread only.
#pragma once

#include <QSize>

#include <string_view>

#include "client/core/ClientUtil.h"

class QFont;
class QPainter;
class QPixmap;
class QRect;
class QWidget;

// Fills the rectangle with the bitmap repeated, the pattern anchored at the
// painter's origin: the pixel at (x, y) shows the bitmap pixel
// (x mod width, y mod height), negative coordinates included. With no
// bitmap (null or empty) the rectangle is filled with the colour.
void TileFillRect(QPainter& dc, const QRect& rect, const QPixmap* bitmap, ColorRef colour);

// The extent of the GBK text in that font on the painter's device: the sum
// of the characters' advances by the font's height (ascent + descent). The
// painter's own font is left as it was.
QSize GetTextSize(QPainter& dc, const QFont& font, std::string_view text);

// Moves and sizes the window with x and width scaled by the screen's
// horizontal factor (dpi / 96) and y and height by the vertical one, each
// truncated toward zero; the factors are read afresh on every call. A child
// is placed in its parent's coordinates; for a top-level window the sizes
// include its frame, as they do on the screen. With `repaint` the window is
// repainted at once.
void MoveWindowDpi(QWidget* window, int x, int y, int width, int height, bool repaint);
