// A 32-bit frame buffer: B, G, R, A bytes per pixel, rows from the top, no
// padding. The A byte records coverage: 0 where nothing has been drawn.
#pragma once

#include <cstdint>

struct PIXELBUF {
    std::uint8_t* pPixels = nullptr;
    int nWidth = 0;
    int nHeight = 0;
};

// A point of a batch: scene position and colour.
struct PIXELPOINT {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t b = 0, g = 0, r = 0, a = 0;
};
