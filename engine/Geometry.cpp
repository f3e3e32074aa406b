/*
 * Computes rounded distances, turned points and segment crossings for drawing and hit tests,
 * keeping no state between calls. PointInTurnedBox turns its point back through RotatePoint, which
 * rounds through RoundAway, so for a turned box it compares whole-pixel offsets. SegmentIntersect
 * stands apart and decides by the signs of cross products, where Sign takes anything under 1e-7 as
 * zero.
 */
#include "engine/Geometry.h"

#include <cmath>

int HalfDiagonal(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    // The sum is 64-bit so a side of INT_MAX cannot overflow. The halves are integers: 5 by 8
    // gives 3 and 4, hence 5.
    double hw = double((std::int64_t(width) + 1) / 2), hh = double((std::int64_t(height) + 1) / 2);
    return int(std::sqrt(hw * hw + hh * hh) + 0.5);
}

// Negating first makes -2.5 go to -3; floor(v + 0.5) alone would give -2.
int RoundAway(double v) { return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

void RotatePoint(double& x, double& y, double cx, double cy, double degrees, int direction) {
    if (degrees == 0.0) return;
    double r = EngineRadians(degrees), c = std::cos(r), s = std::sin(r);
    double dx = x - cx, dy = y - cy;
    if (direction == 1) {
        x = cx + RoundAway(dx * c + dy * s);
        y = cy + RoundAway(dy * c - dx * s);
    } else {
        x = cx + RoundAway(dx * c - dy * s);
        y = cy + RoundAway(dx * s + dy * c);
    }
}

bool PointInTurnedBox(const ENTITYGEOM& g, int x, int y) {
    double px = x, py = y;
    RotatePoint(px, py, g.x, g.y, g.angle, 0);
    const int hw = (g.width + 1) / 2, hh = (g.height + 1) / 2;
    return g.x - hw < px && px < g.x + hw && g.y - hh < py && py < g.y + hh;
}

namespace {
double Cross(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}
int Sign(double v) { return std::fabs(v) < 1e-7 ? 0 : (v > 0 ? 1 : -1); }
bool NotPositive(double v) { return v <= 0 || std::fabs(v) < 1e-7; }
}  // namespace

int SegmentIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                     double* outX, double* outY) {
    double v = Cross(x1, y1, x2, y2, x3, y3), jv = Cross(x1, y1, x2, y2, x4, y4);
    int b = Sign(v), j = Sign(jv);
    int p = Sign(Cross(x3, y3, x4, y4, x1, y1)), u = Sign(Cross(x3, y3, x4, y4, x2, y2));
    if (b * j == -1 && p * u == -1) {
        // The two products have opposite signs here, so the divisor is never zero. For (0,0)-(4,0)
        // and (1,-1)-(1,3), v is -4 and jv 12, giving (1, 0).
        if (outX) *outX = (x3 * jv - v * x4) / (jv - v);
        if (outY) *outY = (y3 * jv - v * y4) / (jv - v);
        return 1;
    }
    // An end point on the other's line counts only when it lies between that segment's ends, where
    // this dot product is zero or negative.
    if (b == 0 && NotPositive((x1 - x3) * (x2 - x3) + (y1 - y3) * (y2 - y3))) return 2;
    if (j == 0 && NotPositive((x1 - x4) * (x2 - x4) + (y1 - y4) * (y2 - y4))) return 2;
    if (p == 0 && NotPositive((x3 - x1) * (x4 - x1) + (y3 - y1) * (y4 - y1))) return 2;
    if (u == 0 && NotPositive((x3 - x2) * (x4 - x2) + (y3 - y2) * (y4 - y2))) return 2;
    return 0;
}
