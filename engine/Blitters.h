// The blitters: one member per source format, rotation and geometry flag,
// each with its own arithmetic, all clipped to the clip rectangle (left and
// top inclusive, right and bottom exclusive) and never writing outside it.
// DrawPicture (DrawPicture.h) picks the member; particles call them
// directly.
#pragma once

#include <cstdint>

#include "engine/Geometry.h"
#include "engine/PixelBuf.h"

struct BLITSOURCE {
    const std::uint8_t* pixels = nullptr;
    int pitch = 0;              // source row length in pixels
    int rows = 0;               // rows the source holds (all frames)
    int x = 0, y = 0;           // origin of the drawn area
    int width = 0, height = 0;  // size of the drawn area
    // Indexed sources.
    const std::uint8_t* palette = nullptr;  // 256 R, G, B triples
    std::uint32_t key = 0x100;              // skipped index (>= 256: none)
    int paletteLimit = 256;                 // indices at or above draw nothing
};

struct BLITARGS {
    PIXELBUF frame;
    int left = 0, top = 0;  // destination of the source origin, or of the 2R square
    RECT clip;              // already within the frame
    BLITSOURCE src;
    double angle = 0.0;  // degrees, rotated members
    double alpha = 1.0;
    std::uint32_t back = 0xff00ff;  // COLORREF; 0xff00ff = blend onto the frame
};

// 32-bit sources with an alpha channel.
void BlitRgba(const BLITARGS& a);
void BlitRgbaOver(const BLITARGS& a);
void BlitRgbaRotated(const BLITARGS& a);
void BlitSmoothRotated(const BLITARGS& a);
// 32-bit sources whose A byte is 0 for keyed pixels and 255 otherwise.
void BlitRgbKeyed(const BLITARGS& a);
void BlitRgbCopy(const BLITARGS& a);
void BlitRgbRotated(const BLITARGS& a);
// Index sources (1 byte per pixel) and index + alpha sources (2 bytes).
void BlitIndexed(const BLITARGS& a);
void BlitIndexedRotated(const BLITARGS& a);
void BlitIndexedSmooth(const BLITARGS& a);
void BlitIndexedAlpha(const BLITARGS& a);
void BlitIndexedAlphaOver(const BLITARGS& a);
void BlitIndexedAlphaRotated(const BLITARGS& a);
void BlitIndexedAlphaSmooth(const BLITARGS& a);
// Inversion under the solid pixels, always through the rotation loop.
void InvertRgbaRotated(const BLITARGS& a);
void InvertIndexedRotated(const BLITARGS& a, bool alphaByte);

namespace engine {
// An alpha of 0..255 as a weight out of 256: 255 weighs 256 and 0 weighs 0,
// so a blend at full alpha gives the source exactly and one at alpha 0 the
// frame exactly. Between the two a blend differs by at most one step from
// the plain (s * a + f * (255 - a)) >> 8.
constexpr int Weight(int a) { return a + (a >> 7); }
// One channel: s over f with a weight from Weight.
constexpr std::uint8_t Mix(int s, int f, int weight) { return std::uint8_t((s * weight + f * (256 - weight)) >> 8); }
}  // namespace engine

// The blend of the smooth members: sample B, G, R, A with alpha a.
void BlendPixel(std::uint8_t* frame, const std::uint8_t* sample, int a);
