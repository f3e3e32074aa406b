// Drawing a picture at an entity's geometry: the source area is cut to the
// picture, scaled to the entity's size by nearest neighbour, placed about
// the entity's screen centre and handed to the blitter that fits the
// picture's format, the rotation and the geometry flags.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/Geometry.h"
#include "engine/PixelBuf.h"
#include "engine/ResPicture.h"

void DrawPicture(PIXELBUF& target, const ENTITYGEOM& geom, const PICTUREVIEW& pic, int srcX, int srcY, int srcW,
                 int srcH, double alpha, std::uint32_t back);

// The area a drawing covers: the 2R square when rotated (the geometry's
// radius is computed and stored when it is 0 or less), else the box.
RECT GetDrawBounds(ENTITYGEOM& geom);

// The geometry's clip rectangle moved by (x - sx, y - sy), cut to the part
// of the target that drawing may change (DrawableRect).
RECT GetClipRect(const PIXELBUF& target, const ENTITYGEOM& geom);

// Nearest-neighbour scaling of a source area (origin x, y, size w, h, in a
// buffer of `srcPitch` pixels per row) to dstW x dstH. Null for a zero
// destination size or when memory runs out. ScaleIndexedPicture copies 1 or
// 2 bytes per pixel.
std::unique_ptr<std::uint8_t[]> ScalePicture(const std::uint8_t* src, int srcPitch, RECT area, int dstW, int dstH);
std::unique_ptr<std::uint8_t[]> ScaleIndexedPicture(const std::uint8_t* src, int srcPitch, RECT area, int dstW,
                                                    int dstH, int bytesPerPixel);

// Plots points at (x - offsetX, y - offsetY); only positions inside the
// clip rectangle and the target's DrawableRect are written.
void DrawPixelList(PIXELBUF& target, int offsetX, int offsetY, RECT clip, std::span<const PIXELPOINT> points,
                   double alpha);
