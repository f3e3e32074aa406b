#include "engine/Blitters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/ExpandedPixels.h"
#include "engine/RowKernels.h"

namespace {

// trunc(alpha * 255), kept within a byte.
int GlobalG(double alpha) {
    double g = alpha * 255.0;
    if (!(g > 0)) return 0;
    return g >= 255 ? 255 : int(g);
}
bool InUnit(double alpha) { return alpha >= 0 && alpha < 1; }

using engine::Mix;
using engine::Weight;

struct Back {
    bool none = true;
    int top = 0;  // the COLORREF's top byte
    std::uint8_t bgr[3] = {0, 0, 0};
    explicit Back(std::uint32_t k) : none(k == 0xff00ff), top(int(k >> 24)) {
        bgr[0] = std::uint8_t(k >> 16);
        bgr[1] = std::uint8_t(k >> 8);
        bgr[2] = std::uint8_t(k);
    }
};

// ---- source pixels ----------------------------------------------------------

struct SrcRgba {
    static constexpr int kBpp = 4;
    bool Get(const std::uint8_t* p, std::uint8_t* c) const {
        std::memcpy(c, p, 4);
        return true;
    }
    void Sample(const std::uint8_t* p, std::uint8_t* c) const { std::memcpy(c, p, 4); }
    bool Solid(const std::uint8_t* p) const { return p[3] != 0; }
};

// Per index: B, G, R and 0xFF in the top byte when the index draws; 0 for
// the key index and indices past the palette. Tiles share their palette, so
// the last table is kept and reused while the palette's colours, the key and
// the limit stay (a palette can be reloaded in place, and a freed one's
// memory can hold the next picture's).
struct IndexTable {
    bool built = false;
    std::uint8_t colors[kPaletteBytes];
    std::uint32_t key = 0;
    int limit = -1;
    std::uint32_t lut[256];
};

const std::uint32_t* LookupTable(const BLITSOURCE& s) {
    thread_local IndexTable t;
    if (!t.built || t.key != s.key || t.limit != s.paletteLimit ||
        std::memcmp(t.colors, s.palette, kPaletteBytes) != 0) {
        t.built = true;
        std::memcpy(t.colors, s.palette, kPaletteBytes);
        t.key = s.key;
        t.limit = s.paletteLimit;
        BuildIndexColors(s.palette, s.key, s.paletteLimit, t.lut);
    }
    return t.lut;
}

template <bool AlphaByte>
struct SrcIndex {
    static constexpr int kBpp = AlphaByte ? 2 : 1;
    const std::uint32_t* lut;
    const std::uint8_t* pal;
    std::uint32_t key;
    int limit;
    explicit SrcIndex(const BLITSOURCE& s) : lut(LookupTable(s)), pal(s.palette), key(s.key), limit(s.paletteLimit) {}
    // The palette colour; false for the key index and indices past the palette.
    bool Get(const std::uint8_t* p, std::uint8_t* c) const {
        std::uint32_t v = lut[p[0]];
        if (!v) return false;
        std::memcpy(c, &v, 4);
        if (AlphaByte) c[3] = p[1];
        return true;
    }
    // For the smooth members: the key index is its colour at alpha 0.
    void Sample(const std::uint8_t* p, std::uint8_t* c) const {
        int i = p[0];
        if (i >= limit) {
            std::memset(c, 0, 4);
            return;
        }
        c[0] = pal[i * 3 + 2];
        c[1] = pal[i * 3 + 1];
        c[2] = pal[i * 3];
        c[3] = std::uint32_t(i) == key ? 0 : (AlphaByte ? p[1] : 255);
    }
    bool Solid(const std::uint8_t* p) const { return lut[p[0]] && (!AlphaByte || p[1] != 0); }
};

// ---- pixel rules ------------------------------------------------------------

// The alpha-channel rule. Over: only opaque frame pixels, their alpha kept.
// With a back colour the unrotated members draw a pixel only when its alpha
// exceeds (index + alpha: reaches) the back colour's top byte; the rotated
// ones whenever it is not 0.
struct AlphaRule {
    bool over = false;
    bool unrotated = true;
    bool reachTop = false;
    bool unit = false;
    int g = 255;
    Back back{0xff00ff};

    void operator()(std::uint8_t* f, const std::uint8_t* c) const {
        int s = c[3];
        if (!back.none && unrotated) {
            if (reachTop ? s < back.top : s <= back.top) return;
        } else if (s == 0) {
            return;
        }
        int a = unit ? (s * Weight(g)) >> 8 : s;
        if (over && f[3] != 255) return;
        if (!back.none) {
            for (int k = 0; k < 3; ++k) f[k] = Mix(c[k], back.bgr[k], Weight(a));
            if (!over) f[3] = 255;
            return;
        }
        if (!over && f[3] == 0) {
            std::memcpy(f, c, 3);
            f[3] = std::uint8_t(a);
            return;
        }
        for (int k = 0; k < 3; ++k) f[k] = Mix(c[k], f[k], Weight(a));
        if (!over && a > f[3]) f[3] = std::uint8_t(a);
    }
};

// The keyed rule: keyed pixels skipped; alpha 1 or more copies the pixel,
// below 1 blends with g onto the frame or the back colour.
struct KeyRule {
    bool copy = true;
    int g = 255;
    Back back{0xff00ff};

    void operator()(std::uint8_t* f, const std::uint8_t* c) const {
        if (c[3] == 0) return;
        if (copy) {
            std::memcpy(f, c, 4);
            return;
        }
        const std::uint8_t* base = back.none ? f : back.bgr;
        for (int k = 0; k < 3; ++k) f[k] = Mix(c[k], base[k], Weight(g));
        f[3] = 255;
    }
};

struct InvertRule {
    void operator()(std::uint8_t* f) const {
        f[0] = std::uint8_t(255 - f[0]);
        f[1] = std::uint8_t(255 - f[1]);
        f[2] = std::uint8_t(255 - f[2]);
        f[3] = 255;
    }
};

// ---- loops ------------------------------------------------------------------

// The clip rectangle, kept within the frame whoever the caller is.
RECT ClipOf(const BLITARGS& a) { return IntersectRects(a.clip, DrawableRect(a.frame)); }

// The source area, cut to what the source holds.
bool SourceArea(const BLITSOURCE& s, int& w, int& h) {
    if (!s.pixels || s.x < 0 || s.y < 0) return false;
    w = std::min(s.width, s.pitch - s.x);
    h = std::min(s.height, s.rows - s.y);
    return w > 0 && h > 0;
}

template <class Src, class Rule>
void Unrotated(const BLITARGS& a, const Src& src, const Rule& rule) {
    int w, h;
    if (!SourceArea(a.src, w, h) || !a.frame.pPixels) return;
    const RECT cl = ClipOf(a);
    int x0 = std::max(a.left, cl.left), y0 = std::max(a.top, cl.top);
    int x1 = std::min(a.left + w, cl.right), y1 = std::min(a.top + h, cl.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    std::uint8_t c[4];
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* sp = a.src.pixels +
                                 (std::size_t(a.src.y + y - a.top) * a.src.pitch + a.src.x + (x0 - a.left)) * Src::kBpp;
        std::uint8_t* fp = a.frame.pPixels + (std::size_t(y) * a.frame.nWidth + x0) * 4;
        for (int x = x0; x < x1; ++x, sp += Src::kBpp, fp += 4)
            if (src.Get(sp, c)) rule(fp, c);
    }
}

// The clipped rows of an unrotated draw: row(frame, source, pixel count).
template <int Bpp, class Row>
void UnrotatedRows(const BLITARGS& a, Row row) {
    int w, h;
    if (!SourceArea(a.src, w, h) || !a.frame.pPixels) return;
    const RECT cl = ClipOf(a);
    int x0 = std::max(a.left, cl.left), y0 = std::max(a.top, cl.top);
    int x1 = std::min(a.left + w, cl.right), y1 = std::min(a.top + h, cl.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    for (int y = y0; y < y1; ++y)
        row(a.frame.pPixels + (std::size_t(y) * a.frame.nWidth + x0) * 4,
            a.src.pixels + (std::size_t(a.src.y + y - a.top) * a.src.pitch + a.src.x + (x0 - a.left)) * Bpp, x1 - x0);
}

// Walks the 2R square, clipped, with 10-bit fixed-point turning; calls
// visit(frame pixel, source pixel) for every destination whose source lies
// in the picture.
// floor(a / b) and ceil(a / b) for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// Narrows [lo, hi) to the i for which k0 + k * i lies in [L, H).
void Narrow(std::int64_t k0, std::int64_t k, std::int64_t L, std::int64_t H, std::int64_t& lo, std::int64_t& hi) {
    if (k == 0) {
        if (k0 < L || k0 >= H) hi = lo;
        return;
    }
    if (k > 0) {
        lo = std::max(lo, CeilDiv(L - k0, k));
        hi = std::min(hi, FloorDiv(H - 1 - k0, k) + 1);
    } else {
        lo = std::max(lo, CeilDiv(k0 - H + 1, -k));
        hi = std::min(hi, FloorDiv(k0 - L, -k) + 1);
    }
}

// The source pixels along one destination row of a turned draw: column k
// of the row's span reads source (u, v) with u = ((U + k c) >> 10) + hw and
// v = hh - ((V - k s) >> 10).
struct TurnedRow {
    const std::uint8_t* origin;  // source pixel (src.x, src.y)
    int pitch, bpp, w, h;
    int U, V, c, s, hw, hh;
    // Null where the source lies outside the picture, which the span
    // narrowing never gives; kept as the guard.
    const std::uint8_t* At(int k) const {
        const int u = ((U + k * c) >> 10) + hw, v = hh - ((V - k * s) >> 10);
        if (u < 0 || v < 0 || u >= w || v >= h) return nullptr;
        return origin + (std::size_t(v) * pitch + u) * bpp;
    }
};

// Walks the 2R square, clipped, with 10-bit fixed-point turning; calls
// span(first frame pixel, count, TurnedRow) for each destination row with
// the columns whose source lies in the picture (u and v are linear in the
// column before the shift, so each row's span is found without a walk).
template <int Bpp, class Span>
void RotatedSpans(const BLITARGS& a, Span span) {
    int w, h;
    if (!SourceArea(a.src, w, h) || !a.frame.pPixels) return;
    const RECT cl = ClipOf(a);
    int R = HalfDiagonal(w, h);
    if (R <= 0) return;
    double th = EngineRadians(a.angle);
    int c = int(std::cos(th) * 1024), s = int(std::sin(th) * 1024);
    int hw = (w + 1) / 2, hh = (h + 1) / 2;
    int i0 = std::max(0, cl.left - a.left), i1 = std::min(2 * R, cl.right - a.left);
    int j0 = std::max(0, cl.top - a.top), j1 = std::min(2 * R, cl.bottom - a.top);
    for (int j = j0; j < j1; ++j) {
        std::uint8_t* row = a.frame.pPixels + std::size_t(a.top + j) * a.frame.nWidth * 4;
        int us = (R - j) * s, vc = (R - j) * c;
        // u = ((us + (i - R) c) >> 10) + hw in [0, w); v = hh - ((vc - (i - R) s) >> 10) in [0, h).
        std::int64_t lo = i0, hi = i1;
        Narrow(std::int64_t(us) - std::int64_t(R) * c, c, -std::int64_t(hw) * 1024, std::int64_t(w - hw) * 1024, lo,
               hi);
        Narrow(std::int64_t(vc) + std::int64_t(R) * s, -s, std::int64_t(hh - h + 1) * 1024, std::int64_t(hh + 1) * 1024,
               lo, hi);
        if (lo >= hi) continue;
        const int first = int(lo);
        const TurnedRow turned{a.src.pixels + (std::size_t(a.src.y) * a.src.pitch + a.src.x) * Bpp,
                               a.src.pitch,
                               Bpp,
                               w,
                               h,
                               us + (first - R) * c,
                               vc - (first - R) * s,
                               c,
                               s,
                               hw,
                               hh};
        span(row + std::size_t(a.left + first) * 4, int(hi) - first, turned);
    }
}

// visit(frame pixel, source pixel) for every destination of a turned draw
// whose source lies in the picture.
template <int Bpp, class Visit>
void RotatedWalk(const BLITARGS& a, Visit visit) {
    RotatedSpans<Bpp>(a, [&](std::uint8_t* f, int n, const TurnedRow& turned) {
        for (int k = 0; k < n; ++k)
            if (const std::uint8_t* sp = turned.At(k)) visit(f + std::size_t(k) * 4, sp);
    });
}

// A turned 32-bit draw through a row kernel: each row's source pixels are
// gathered first (a pixel of A 0 where the guard finds none, which every
// kernel skips), then drawn as one unrotated row.
template <class Row>
void RotatedRows(const BLITARGS& a, Row row) {
    thread_local std::vector<std::uint32_t> gathered;
    RotatedSpans<4>(a, [&](std::uint8_t* f, int n, const TurnedRow& turned) {
        if (gathered.size() < std::size_t(n)) gathered.resize(std::size_t(n));
        for (int k = 0; k < n; ++k) {
            const std::uint8_t* sp = turned.At(k);
            std::uint32_t v = 0;
            if (sp) std::memcpy(&v, sp, 4);
            gathered[std::size_t(k)] = v;
        }
        row(f, reinterpret_cast<const std::uint8_t*>(gathered.data()), n);
    });
}

template <class Src, class Rule>
void Rotated(const BLITARGS& a, const Src& src, const Rule& rule) {
    std::uint8_t c[4];
    RotatedWalk<Src::kBpp>(a, [&](std::uint8_t* f, const std::uint8_t* sp) {
        if (src.Get(sp, c)) rule(f, c);
    });
}

template <class Src>
void Smooth(const BLITARGS& a, const Src& src) {
    int w, h;
    if (!SourceArea(a.src, w, h) || !a.frame.pPixels) return;
    const RECT cl = ClipOf(a);
    int g = GlobalG(a.alpha);
    if (g <= 0) return;
    int R = HalfDiagonal(w, h);
    if (R <= 0) return;
    double th = EngineRadians(a.angle);
    std::int64_t C = std::int64_t(std::cos(th) * 65536), S = std::int64_t(std::sin(th) * 65536);
    std::int64_t hw = (w + 1) / 2, hh = (h + 1) / 2;
    int i0 = std::max(0, cl.left - a.left), i1 = std::min(2 * R, cl.right - a.left);
    int j0 = std::max(0, cl.top - a.top), j1 = std::min(2 * R, cl.bottom - a.top);
    auto at = [&](int u, int v) {
        return a.src.pixels + (std::size_t(a.src.y + v) * a.src.pitch + a.src.x + u) * Src::kBpp;
    };
    for (int j = j0; j < j1; ++j) {
        std::uint8_t* row = a.frame.pPixels + std::size_t(a.top + j) * a.frame.nWidth * 4;
        for (int i = i0; i < i1; ++i) {
            std::int64_t U = (R - j) * S + (i - R) * C + (hw << 16);
            std::int64_t V = (hh << 16) - ((R - j) * C - (i - R) * S);
            int u = int(U >> 16), v = int(V >> 16);
            if (u < 0 || v < 0 || u >= w || v >= h) continue;
            std::uint8_t sample[4];
            if (u >= w - 1 || v >= h - 1 || u < 1 || v < 1) {
                src.Sample(at(u, v), sample);
            } else {
                int fx = int((U >> 8) & 0xFF), fy = int((V >> 8) & 0xFF);
                int w11 = fx * fy / 256, w10 = fx - w11, w01 = fy - w11, w00 = 256 - w10 - w01 - w11;
                std::uint8_t p00[4], p10[4], p01[4], p11[4];
                src.Sample(at(u, v), p00);
                src.Sample(at(u + 1, v), p10);
                src.Sample(at(u, v + 1), p01);
                src.Sample(at(u + 1, v + 1), p11);
                for (int k = 0; k < 4; ++k)
                    sample[k] = std::uint8_t((p00[k] * w00 + p10[k] * w10 + p01[k] * w01 + p11[k] * w11) >> 8);
            }
            if (sample[3] == 0) continue;
            BlendPixel(row + std::size_t(a.left + i) * 4, sample, (sample[3] * Weight(g)) >> 8);
        }
    }
}

AlphaRule MakeAlphaRule(const BLITARGS& a, bool over, bool unrotated, bool reachTop) {
    AlphaRule r;
    r.over = over;
    r.unrotated = unrotated;
    r.reachTop = reachTop;
    r.unit = InUnit(a.alpha);
    r.g = GlobalG(a.alpha);
    r.back = Back(a.back);
    return r;
}

KeyRule MakeKeyRule(const BLITARGS& a) {
    KeyRule r;
    r.copy = a.alpha >= 1;
    r.g = GlobalG(a.alpha);
    r.back = Back(a.back);
    return r;
}

}  // namespace

void BlendPixel(std::uint8_t* f, const std::uint8_t* s, int a) {
    if (f[3] == 0) {
        std::memcpy(f, s, 3);
        f[3] = std::uint8_t(a);
        return;
    }
    for (int k = 0; k < 3; ++k) f[k] = Mix(s[k], f[k], Weight(a));
    if (a > f[3]) f[3] = std::uint8_t(a);
}

void BlitRgba(const BLITARGS& a) {
    if (!(a.alpha > 0)) return;
    if (a.alpha < 1 || a.back != 0xff00ff) {
        Unrotated(a, SrcRgba{}, MakeAlphaRule(a, false, true, false));
        return;
    }
    // The common case: full alpha, no back colour, through the row kernel
    // chosen for the processor (RowKernels.h).
    UnrotatedRows<4>(a, engine::RowKernels().blend);
}

void BlitRgbaOver(const BLITARGS& a) {
    if (!(a.alpha > 0)) return;
    Unrotated(a, SrcRgba{}, MakeAlphaRule(a, true, true, false));
}

void BlitRgbaRotated(const BLITARGS& a) {
    // At full alpha without a back colour the turned rule is the common
    // case's blend.
    if (!InUnit(a.alpha) && a.back == 0xff00ff) {
        RotatedRows(a, engine::RowKernels().blend);
        return;
    }
    Rotated(a, SrcRgba{}, MakeAlphaRule(a, false, false, false));
}

void BlitSmoothRotated(const BLITARGS& a) { Smooth(a, SrcRgba{}); }

void BlitRgbKeyed(const BLITARGS& a) {
    if (!(a.alpha > 0)) return;
    if (a.alpha < 1) {
        Unrotated(a, SrcRgba{}, MakeKeyRule(a));
        return;
    }
    UnrotatedRows<4>(a, engine::RowKernels().copyKeyed);
}

void BlitRgbCopy(const BLITARGS& a) {
    if (!(a.alpha > 0)) return;
    UnrotatedRows<4>(a, [](std::uint8_t* f, const std::uint8_t* sp, int n) { std::memcpy(f, sp, std::size_t(n) * 4); });
}

void BlitRgbRotated(const BLITARGS& a) {
    if (!(a.alpha > 0)) return;
    if (a.alpha >= 1) {
        RotatedRows(a, engine::RowKernels().copyKeyed);
        return;
    }
    Rotated(a, SrcRgba{}, MakeKeyRule(a));
}

void BlitIndexed(const BLITARGS& a) {
    if (!(a.alpha > 0) || !a.src.palette) return;
    SrcIndex<false> src(a.src);
    if (a.alpha < 1) {
        Unrotated(a, src, MakeKeyRule(a));
        return;
    }
    // The common case: opaque copies of the palette colours.
    const auto copy = engine::RowKernels().copyIndexed;
    UnrotatedRows<1>(a, [&](std::uint8_t* f, const std::uint8_t* sp, int n) { copy(f, sp, n, src.lut); });
}

void BlitIndexedRotated(const BLITARGS& a) {
    if (!(a.alpha > 0) || !a.src.palette) return;
    Rotated(a, SrcIndex<false>(a.src), MakeKeyRule(a));
}

void BlitIndexedSmooth(const BLITARGS& a) {
    if (!a.src.palette) return;
    Smooth(a, SrcIndex<false>(a.src));
}

void BlitIndexedAlpha(const BLITARGS& a) {
    if (!(a.alpha > 0) || !a.src.palette) return;
    Unrotated(a, SrcIndex<true>(a.src), MakeAlphaRule(a, false, true, true));
}

void BlitIndexedAlphaOver(const BLITARGS& a) {
    if (!(a.alpha > 0) || !a.src.palette) return;
    Unrotated(a, SrcIndex<true>(a.src), MakeAlphaRule(a, true, true, true));
}

void BlitIndexedAlphaRotated(const BLITARGS& a) {
    if (!a.src.palette) return;
    Rotated(a, SrcIndex<true>(a.src), MakeAlphaRule(a, false, false, true));
}

void BlitIndexedAlphaSmooth(const BLITARGS& a) {
    if (!a.src.palette) return;
    Smooth(a, SrcIndex<true>(a.src));
}

void InvertRgbaRotated(const BLITARGS& a) {
    if (!(a.alpha > 0)) return;
    RotatedWalk<4>(a, [](std::uint8_t* f, const std::uint8_t* sp) {
        if (sp[3] != 0) InvertRule{}(f);
    });
}

void InvertIndexedRotated(const BLITARGS& a, bool alphaByte) {
    if (!(a.alpha > 0) || !a.src.palette) return;
    if (alphaByte) {
        SrcIndex<true> src(a.src);
        RotatedWalk<2>(a, [&](std::uint8_t* f, const std::uint8_t* sp) {
            if (src.Solid(sp)) InvertRule{}(f);
        });
    } else {
        SrcIndex<false> src(a.src);
        RotatedWalk<1>(a, [&](std::uint8_t* f, const std::uint8_t* sp) {
            if (src.Solid(sp)) InvertRule{}(f);
        });
    }
}
