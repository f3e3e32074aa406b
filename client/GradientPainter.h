// Paints a rectangle as a colour gradient through a list of stops, one
// equal stretch between each pair of neighbours. Colours are 0x00BBGGRR.
// The bands are worked out by GradientBands, a pure function, so that the
// arithmetic can be checked without painting.
#pragma once

#include <QRect>

#include <span>
#include <vector>

#include "client/core/ClientUtil.h"

class QPainter;

// One band of the gradient: offsets [begin, end) along its length.
struct GradientBand {
    int begin = 0;
    int end = 0;
    ColorRef color = 0;
};

// The colour steps used in all on a palette-based display.
inline constexpr int kPaletteGradientSteps = 236;

// The bands over `length` pixels. weights holds one percentage per stretch
// (stops.size() − 1 entries); stepLimit > 0 caps the steps of all stretches
// together (shared equally), 0 means no cap. Stretch i ends at the integer
// part of (weights up to i) × length / 100, the last one at length. Each
// stretch has as many steps as the largest component difference, cut to
// the cap and to its length, at least 1. Empty bands are left out. Fewer
// than two stops give one band of the first stop (none without stops).
std::vector<GradientBand> GradientBands(std::span<const ColorRef> stops, std::span<const double> weights, int length,
                                        int stepLimit);

class CGradientPainter {
public:
    enum class Direction { TopToBottom, LeftToRight };

    // The stops in order, with equal weights (100 / number of stretches).
    void SetColors(std::span<const ColorRef> colors);
    void SetDirection(Direction direction) { m_direction = direction; }
    const std::vector<ColorRef>& Colors() const { return m_colors; }

    // Paints the gradient over the rectangle. On a device of fewer than
    // 8 bits per pixel the rectangle is filled with the first stop. Qt
    // paints on no palette-based device, so no step cap applies here.
    void Paint(QPainter& painter, const QRect& rect) const;

private:
    std::vector<ColorRef> m_colors;
    std::vector<double> m_weights;
    Direction m_direction = Direction::TopToBottom;
};
