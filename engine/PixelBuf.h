// A 32-bit frame buffer: B, G, R, A bytes per pixel, rows from the top, no
// padding. The A byte records coverage: 0 where nothing has been drawn.
#pragma once

#include <climits>
#include <cstdint>

#include "engine/Geometry.h"

struct PIXELBUF {
    std::uint8_t* pPixels = nullptr;
    int nWidth = 0;
    int nHeight = 0;
    // The part that drawing may change: while the display composes a frame
    // in place, one dirty rectangle at a time. Everything by default.
    RECT limit{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
};

// The rectangle of a buffer that drawing may change.
inline RECT DrawableRect(const PIXELBUF& b) { return IntersectRects(RECT{0, 0, b.nWidth, b.nHeight}, b.limit); }

// A point of a batch: scene position and colour.
struct PIXELPOINT {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t b = 0, g = 0, r = 0, a = 0;
};
