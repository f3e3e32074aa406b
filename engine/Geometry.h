// Rectangles, the entity geometry the display copies as an entity's draw
// state, and the small geometry helpers drawing and hit tests share.
#pragma once

#include <cstdint>

struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

inline bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline RECT IntersectRects(const RECT& a, const RECT& b) {
    RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
           a.bottom < b.bottom ? a.bottom : b.bottom};
    return r;
}
inline bool RectsMeet(const RECT& a, const RECT& b) { return !RectEmpty(IntersectRects(a, b)); }
inline bool RectContains(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// Geometry flags.
inline constexpr std::uint32_t GEOM_CLIP = 0x2;           // clip rectangle in force
inline constexpr std::uint32_t GEOM_PIXELHIT = 0x4;       // pixel-exact hit test
inline constexpr std::uint32_t GEOM_OVEROPAQUE = 0x8;     // draw only over opaque frame pixels
inline constexpr std::uint32_t GEOM_INVIEW = 0x10000010;  // both in-view bits, kept by the plane
inline constexpr std::uint32_t GEOM_SMOOTH = 0x20;        // bilinear rotation
inline constexpr std::uint32_t GEOM_INVERT = 0x800;       // invert the frame under the picture

struct ENTITYGEOM {
    double angle = 0.0;  // degrees
    // The display's words: the entity centre on the screen, and one spare.
    std::int32_t sx = 0;
    std::int32_t sy = 0;
    std::int32_t spare = 0;
    std::int32_t x = 0;  // scene centre
    std::int32_t y = 0;
    std::int32_t layer = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t radius = 0;
    std::uint32_t flags = 0;
    RECT clip;  // screen coordinates
};

// trunc(sqrt(((w + 1) / 2)^2 + ((h + 1) / 2)^2) + 0.5) with integer halves,
// 0 when either side is 0 or less.
int HalfDiagonal(int width, int height);

// Degrees to radians with the engine's pi.
inline double EngineRadians(double degrees) { return degrees * 3.14159 / 180.0; }

// Rounds halves away from zero.
int RoundAway(double v);

// Turns (x, y) about (cx, cy): direction 1 is the entity's own turn,
// direction 0 the inverse (used by hit tests). Angle 0 leaves the point.
void RotatePoint(double& x, double& y, double cx, double cy, double degrees, int direction);

// Whether (x, y) lies inside the entity's rectangle turned by its angle:
// the point is turned back about the centre (halves rounded away from
// zero), then tested strictly against the (w + 1) / 2 and (h + 1) / 2
// halves. The mouse-over test of controls and games.
bool PointInTurnedBox(const ENTITYGEOM& geom, int x, int y);

// 1 when the segments cross properly (point written when asked), 2 when an
// end point lies on the other segment, else 0.
int SegmentIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                     double* outX, double* outY);
