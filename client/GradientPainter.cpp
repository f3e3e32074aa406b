/*
 * Turns a list of colour stops into solid bands along one axis and fills a rectangle with them.
 * GradientBands cuts the length into stretches, AddStretch steps each from one stop towards the
 * next, and Paint maps the offsets onto the rectangle. Neighbouring bands share their boundary, so
 * the length is covered without gaps.
 */
#include "client/GradientPainter.h"

#include <QColor>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

int Red(ColorRef c) { return static_cast<int>(c & 0xFF); }
int Green(ColorRef c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(ColorRef c) { return static_cast<int>((c >> 16) & 0xFF); }

QColor ToQColor(ColorRef c) { return QColor(Red(c), Green(c), Blue(c)); }

void AddStretch(std::vector<GradientBand>& bands, int start, int length, ColorRef a, ColorRef b, int stepLimit) {
    const int dr = Red(b) - Red(a);
    const int dg = Green(b) - Green(a);
    const int db = Blue(b) - Blue(a);
    int m = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
    if (stepLimit > 0) m = std::min(m, stepLimit);
    // Equal colours give 0 steps; raising m to 1 yields one band and avoids dividing by zero.
    m = std::max(std::min(m, length), 1);
    for (int u = 0; u < m; ++u) {
        // Multiplying before dividing spreads the remainder: 10 pixels in 3 steps give 0-3, 3-6
        // and 6-10. The long long keeps the product from overflowing.
        const int from = static_cast<int>(static_cast<long long>(u) * length / m);
        const int to = u + 1 == m ? length : static_cast<int>(static_cast<long long>(u + 1) * length / m);
        if (to <= from) continue;
        // Each band takes the colour of its start, so b itself is not reached in this stretch:
        // from red 0 to 255 over 5 pixels the values are 0, 51, 102, 153 and 204.
        const ColorRef color = MakeRgb(static_cast<std::uint8_t>(Red(a) + u * dr / m),
                                       static_cast<std::uint8_t>(Green(a) + u * dg / m),
                                       static_cast<std::uint8_t>(Blue(a) + u * db / m));
        bands.push_back({start + from, start + to, color});
    }
}

}  // namespace

std::vector<GradientBand> GradientBands(std::span<const ColorRef> stops, std::span<const double> weights, int length,
                                        int stepLimit) {
    std::vector<GradientBand> bands;
    if (stops.empty() || length <= 0) return bands;
    const int stretches = static_cast<int>(stops.size()) - 1;
    if (stretches == 0) {
        bands.push_back({0, length, stops[0]});
        return bands;
    }
    const int limit = stepLimit > 0 ? std::max(stepLimit / stretches, 1) : 0;
    double sum = 0;
    int begin = 0;
    for (int i = 0; i < stretches; ++i) {
        sum += i < static_cast<int>(weights.size()) ? weights[i] : 0;
        int end = i + 1 == stretches ? length : static_cast<int>(sum * length * 0.01);
        // Equal weights over 100 pixels in 3 stretches end at 33, 66 and 100. The clamp keeps the
        // ends in order whatever the weights.
        end = std::clamp(end, begin, length);
        AddStretch(bands, begin, end - begin, stops[i], stops[i + 1], limit);
        begin = end;
    }
    return bands;
}

void CGradientPainter::SetColors(std::span<const ColorRef> colors) {
    m_colors.assign(colors.begin(), colors.end());
    m_weights.clear();
    // A single colour has no stretch, and the test avoids a division by zero.
    if (m_colors.size() > 1) m_weights.assign(m_colors.size() - 1, 100.0 / static_cast<double>(m_colors.size() - 1));
}

void CGradientPainter::Paint(QPainter& painter, const QRect& rect) const {
    if (m_colors.empty() || rect.isEmpty()) return;
    const QPaintDevice* device = painter.device();
    if (device && device->depth() < 8) {
        painter.fillRect(rect, ToQColor(m_colors.front()));
        return;
    }
    const bool vertical = m_direction == Direction::TopToBottom;
    const int length = vertical ? rect.height() : rect.width();
    for (const GradientBand& band : GradientBands(m_colors, m_weights, length, 0)) {
        const QRect part = vertical ? QRect(rect.left(), rect.top() + band.begin, rect.width(), band.end - band.begin)
                                    : QRect(rect.left() + band.begin, rect.top(), band.end - band.begin, rect.height());
        painter.fillRect(part, ToQColor(band.color));
    }
}
