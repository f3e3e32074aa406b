/*
 * Draws pictures and point lists into a 32-bit pixel buffer. DrawPicture checks the picture's data
 * against its size, may swap an indexed picture for its expanded 32-bit form, works out clip and
 * position, and scales into a scratch buffer if the sizes differ. It then hands one BLITARGS to
 * the blitter that suits the picture's format, its alpha and the geometry's turn and flags. The
 * scaler copies whole pixels and does not mix them, so indices and key colours survive it.
 */
#include "engine/DrawPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "engine/Blitters.h"
#include "engine/EngineUtil.h"
#include "engine/ExpandedPixels.h"

namespace {

// Scales into `out` (reused between draws), dstW x dstH pixels a row apart:
// only the part `only` of the result, whose other pixels are left as they
// were.
void ScaleInto(const std::uint8_t* src, int srcPitch, RECT area, int dstW, int dstH, int bpp, std::uint8_t* out,
               RECT only) {
    only = IntersectRects(only, RECT{0, 0, dstW, dstH});
    if (RectEmpty(only)) return;
    int sw = area.right - area.left, sh = area.bottom - area.top;
    // Steps are in 1024ths of a source pixel, rounded down: 10 columns into 4 give a step of 2560,
    // so columns 0, 2, 5 and 7 are taken. The 64-bit products keep large sizes from overflowing.
    int stepX = int((std::int64_t(sw) * 1024) / dstW), stepY = int((std::int64_t(sh) * 1024) / dstH);
    thread_local std::vector<int> cols;
    cols.resize(static_cast<std::size_t>(dstW));
    for (int x = only.left; x < only.right; ++x) cols[x] = std::min(int((std::int64_t(x) * stepX) >> 10), sw - 1);
    for (int y = only.top; y < only.bottom; ++y) {
        int sy = std::min(int((std::int64_t(y) * stepY) >> 10), sh - 1);
        const std::uint8_t* row = src + (std::size_t(area.top + sy) * srcPitch + area.left) * bpp;
        std::uint8_t* d = out + std::size_t(y) * dstW * bpp;
        for (int x = only.left; x < only.right; ++x)
            std::memcpy(d + std::size_t(x) * bpp, row + std::size_t(cols[x]) * bpp, bpp);
    }
}

// Returns null for bad sizes, an empty area or a failed allocation, so callers have to check.
std::unique_ptr<std::uint8_t[]> Scale(const std::uint8_t* src, int srcPitch, RECT area, int dstW, int dstH, int bpp) {
    if (!src || dstW <= 0 || dstH <= 0 || RectEmpty(area)) return nullptr;
    auto out = std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[std::size_t(dstW) * dstH * bpp]);
    if (out) ScaleInto(src, srcPitch, area, dstW, dstH, bpp, out.get(), RECT{0, 0, dstW, dstH});
    return out;
}

// A one-byte indexed picture as the keyed 32-bit picture its looked-up
// colours make, for the members that give both the same pixels; the smooth
// and inverting ones read the indices. False when there is nothing to draw
// from in its place.
bool AsExpanded(const PICTUREVIEW& pic, const ENTITYGEOM& geom, PICTUREVIEW& out) {
    if (!pic.pExpanded || (geom.flags & (GEOM_SMOOTH | GEOM_INVERT))) return false;
    const std::uint8_t* pixels = pic.pExpanded->For(pic);
    if (!pixels) return false;
    out = PICTUREVIEW{};
    out.nWidth = pic.nWidth;
    out.nHeight = pic.nHeight;
    out.pPixels = pixels;
    // Spans the stacked frames, so the caller's srcY still picks the same frame and the size check
    // in DrawPicture holds.
    out.nPixelBytes = std::uint32_t(std::size_t(pic.nWidth) * StackedHeight(pic) * 4);
    out.nFrames = pic.nFrames;
    out.nFlags = PIC_KEY;
    return true;
}

}  // namespace

std::unique_ptr<std::uint8_t[]> ScalePicture(const std::uint8_t* src, int srcPitch, RECT area, int dstW, int dstH) {
    return Scale(src, srcPitch, area, dstW, dstH, 4);
}

std::unique_ptr<std::uint8_t[]> ScaleIndexedPicture(const std::uint8_t* src, int srcPitch, RECT area, int dstW,
                                                    int dstH, int bytesPerPixel) {
    return Scale(src, srcPitch, area, dstW, dstH, bytesPerPixel == 2 ? 2 : 1);
}

RECT GetDrawBounds(ENTITYGEOM& g) {
    if (g.angle != 0.0) {
        // Stores the radius in the geometry, so later calls need not work it out again.
        if (g.radius <= 0) g.radius = HalfDiagonal(g.width, g.height);
        return RECT{g.sx - g.radius, g.sy - g.radius, g.sx + g.radius, g.sy + g.radius};
    }
    int l = g.sx - (g.width + 1) / 2, t = g.sy - (g.height + 1) / 2;
    return RECT{l, t, l + g.width, t + g.height};
}

RECT GetClipRect(const PIXELBUF& target, const ENTITYGEOM& g) {
    // Shifts the clip by the distance from sx, sy to x, y: with x 120 and sx 100 it moves 20 to
    // the right. Equal pairs leave it in place.
    int dx = g.x - g.sx, dy = g.y - g.sy;
    RECT c{g.clip.left + dx, g.clip.top + dy, g.clip.right + dx, g.clip.bottom + dy};
    return IntersectRects(c, DrawableRect(target));
}

void DrawPicture(PIXELBUF& target, const ENTITYGEOM& geom, const PICTUREVIEW& view, int srcX, int srcY, int srcW,
                 int srcH, double alpha, std::uint32_t back) {
    if (!target.pPixels || !view.pPixels || srcX < 0 || srcY < 0) return;
    PICTUREVIEW expanded;
    const PICTUREVIEW& pic = AsExpanded(view, geom, expanded) ? expanded : view;
    bool indexed = IsIndexed(pic);
    if (indexed && !pic.pPalette) {
        WriteGameLog("256color pic without rgbquad!");
        return;
    }
    int rows = StackedHeight(pic);
    // The pixels must hold what the size and frame count promise.
    int bpp = PixelBytes(pic);
    if (std::uint64_t(pic.nWidth) * rows * bpp > pic.nPixelBytes) return;
    // A source that runs past the picture is cut, but the target size is not, so the remaining
    // part is stretched over the whole geometry.
    srcW = std::min(srcW, int(pic.nWidth) - srcX);
    srcH = std::min(srcH, rows - srcY);
    if (srcW <= 0 || srcH <= 0 || geom.width <= 0 || geom.height <= 0) return;

    BLITARGS a;
    a.frame = target;
    a.alpha = alpha;
    a.back = back;
    a.angle = geom.angle;
    a.src.pixels = pic.pPixels;
    a.src.pitch = pic.nWidth;
    a.src.rows = rows;
    a.src.x = srcX;
    a.src.y = srcY;
    a.src.width = srcW;
    a.src.height = srcH;
    a.src.palette = pic.pPalette;
    a.src.key = pic.nKey;
    a.src.paletteLimit = PaletteLimit(pic);

    a.clip = (geom.flags & GEOM_CLIP) ? GetClipRect(target, geom) : DrawableRect(target);
    if (RectEmpty(a.clip)) return;

    bool hasAlpha = pic.nFlags & PIC_ALPHA;
    // Pictures with alpha turn at any angle but zero; others ignore a fraction below one, so 0.6
    // draws upright and 1.2 turned.
    bool rotated = hasAlpha ? geom.angle != 0.0 : std::trunc(geom.angle) != 0.0;
    // Inverting needs a keyed picture; without PIC_KEY the draw goes on as a normal one.
    bool invert = (geom.flags & GEOM_INVERT) && (pic.nFlags & PIC_KEY);
    if (rotated || invert) {
        // The turning blitters, which inverting uses even at angle zero, start from the corner of
        // the square around the radius.
        const int r = geom.radius > 0 ? geom.radius : HalfDiagonal(geom.width, geom.height);
        a.left = geom.sx - r;
        a.top = geom.sy - r;
    } else {
        a.left = geom.sx - (geom.width + 1) / 2;
        a.top = geom.sy - (geom.height + 1) / 2;
    }

    // Scaled drawing goes through one scratch buffer, reused between draws.
    // An unturned draw reads only the scaled pixels under its clip, so only
    // those are made (a partial frame draws a picture once for each dirty
    // rectangle it meets).
    thread_local std::vector<std::uint8_t> scratch;
    if (geom.width != srcW || geom.height != srcH) {
        std::size_t need = std::size_t(geom.width) * geom.height * bpp;
        // Above one gibibyte nothing is drawn. The buffer grows but does not shrink, and each
        // thread has its own.
        if (need > (std::size_t(1) << 30)) return;
        if (scratch.size() < need) scratch.resize(need);
        RECT only{0, 0, geom.width, geom.height};
        if (!rotated && !invert) {
            // With left 100, width 50 and a clip from 120 to 300, columns 20 to 50 are made. The
            // 64-bit differences cannot overflow before the clamp.
            auto within = [](std::int64_t v, int size) { return int(std::clamp<std::int64_t>(v, 0, size)); };
            only = RECT{within(std::int64_t(a.clip.left) - a.left, geom.width),
                        within(std::int64_t(a.clip.top) - a.top, geom.height),
                        within(std::int64_t(a.clip.right) - a.left, geom.width),
                        within(std::int64_t(a.clip.bottom) - a.top, geom.height)};
        }
        if (RectEmpty(only)) return;
        ScaleInto(pic.pPixels, pic.nWidth, RECT{srcX, srcY, srcX + srcW, srcY + srcH}, geom.width, geom.height, bpp,
                  scratch.data(), only);
        // From here the scratch buffer is the source, so offset, pitch and size describe it and
        // not the picture; palette and key still apply.
        a.src.pixels = scratch.data();
        a.src.pitch = geom.width;
        a.src.rows = geom.height;
        a.src.x = 0;
        a.src.y = 0;
        a.src.width = geom.width;
        a.src.height = geom.height;
    }
    bool over = geom.flags & GEOM_OVEROPAQUE, smooth = geom.flags & GEOM_SMOOTH;

    if (invert) {
        if (indexed) InvertIndexedRotated(a, hasAlpha);
        else InvertRgbaRotated(a);
        return;
    }
    if (!indexed && hasAlpha) {
        if (!rotated) over ? BlitRgbaOver(a) : BlitRgba(a);
        else smooth ? BlitSmoothRotated(a) : BlitRgbaRotated(a);
    } else if (!indexed) {
        // The plain copy needs both no key and an alpha of at least 1; otherwise the keyed blitter
        // is used.
        if (!rotated) ((pic.nFlags & PIC_KEY) || alpha < 1) ? BlitRgbKeyed(a) : BlitRgbCopy(a);
        else smooth ? BlitSmoothRotated(a) : BlitRgbRotated(a);
    } else if (hasAlpha) {
        if (!rotated) over ? BlitIndexedAlphaOver(a) : BlitIndexedAlpha(a);
        else smooth ? BlitIndexedAlphaSmooth(a) : BlitIndexedAlphaRotated(a);
    } else {
        if (!rotated) BlitIndexed(a);
        else smooth ? BlitIndexedSmooth(a) : BlitIndexedRotated(a);
    }
}

// The offset is taken off each point to get its place in the target, and the clip is in target
// coordinates.
void DrawPixelList(PIXELBUF& target, int offsetX, int offsetY, RECT clip, std::span<const PIXELPOINT> points,
                   double alpha) {
    if (!target.pPixels) return;
    clip = IntersectRects(clip, DrawableRect(target));
    double gd = alpha * 255.0;
    // Written as a negation so that NaN ends at 0 with the negatives; 0.5 gives 127.
    int g = !(gd > 0) ? 0 : gd >= 255 ? 255 : int(gd);
    for (const PIXELPOINT& p : points) {
        int x = p.x - offsetX, y = p.y - offsetY;
        if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) continue;
        std::uint8_t* f = target.pPixels + (std::size_t(y) * target.nWidth + x) * 4;
        const std::uint8_t c[3] = {p.b, p.g, p.r};
        int a = g == 255 ? p.a : (p.a * engine::Weight(g)) >> 8;
        // Fully opaque points are copied without mixing, which keeps their colour exact.
        if (g == 255 && p.a == 255) {
            std::memcpy(f, c, 3);
        } else {
            for (int k = 0; k < 3; ++k) f[k] = engine::Mix(c[k], f[k], engine::Weight(a));
        }
        // The target pixel is left opaque, whatever the point's own alpha.
        f[3] = 255;
    }
}
