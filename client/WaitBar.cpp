/*
 * Paints a six-band bar and animates it by rotating the stored colours. SetColors computes the
 * bands, Start runs the timer, and each timer event goes through Tick, which rotates m_bands and
 * repaints if the bar is visible. Before the first SetColors the bands are all zero, which paints
 * black.
 */
#include "client/WaitBar.h"

#include <QPainter>
#include <QTimerEvent>

#include <algorithm>

namespace {

// Serves as the dark band's index and as the divisor of the fade, since band 0 lies three steps
// away.
constexpr int kForegroundBand = 3;

int Channel(ColorRef c, int i) { return static_cast<int>((c >> (8 * i)) & 0xFF); }

QColor ToQColor(ColorRef c) { return QColor(Channel(c, 0), Channel(c, 1), Channel(c, 2)); }

// One band from its neighbour: a step further towards the background,
// clamped at the background's channel.
ColorRef FadeFrom(ColorRef neighbour, ColorRef background, const int step[3]) {
    ColorRef out = 0;
    for (int i = 0; i < 3; ++i) {
        int v = Channel(neighbour, i) - step[i];
        const int b = Channel(background, i);
        if (step[i] >= 0 && v < b) v = b;
        if (step[i] < 0 && v > b) v = b;
        out |= static_cast<ColorRef>(std::clamp(v, 0, 255)) << (8 * i);
    }
    return out;
}

}  // namespace

std::array<ColorRef, 6> WaitBarBandColors(ColorRef f, ColorRef b) {
    int step[3];
    // Foreground 0 on background 255 gives step -85 and bands 255, 170, 85, 0, 85, 170. Division
    // truncates: a difference of 100 steps by 33, so band 0 ends 1 short of the background.
    for (int i = 0; i < 3; ++i) step[i] = (Channel(f, i) - Channel(b, i)) / kForegroundBand;
    std::array<ColorRef, 6> bands{};
    bands[kForegroundBand] = f & 0xFFFFFF;
    // Both loops work outwards from the dark band, because each band is derived from the one
    // finished before it.
    for (int i = kForegroundBand - 1; i >= 0; --i) bands[i] = FadeFrom(bands[i + 1], b, step);
    for (int i = kForegroundBand + 1; i < 6; ++i) bands[i] = FadeFrom(bands[i - 1], b, step);
    return bands;
}

CWaitBar::CWaitBar(QWidget* parent) : QWidget(parent) {}

void CWaitBar::SetColors(ColorRef foreground, ColorRef background) {
    m_foreground = foreground;
    m_background = background;
    m_bands = WaitBarBandColors(foreground, background);
    m_ticks = 0;
}

void CWaitBar::Start(int intervalMs) {
    m_timer.stop();
    m_timer.start(std::max(intervalMs, 0), this);
}

void CWaitBar::Stop() { m_timer.stop(); }

void CWaitBar::PaintBands() { repaint(); }

void CWaitBar::PaintBands(QPainter& p, const QRect& rect) const {
    if (rect.isEmpty()) return;
    p.fillRect(rect, ToQColor(m_background));
    const int w = rect.width() / 6;
    for (int i = 0; i < 6; ++i) {
        const int left = rect.left() + i * w;
        // The last band takes the remainder: at width 100 the bands are 16 wide and the last one
        // 20. Below width 6 it alone fills the bar.
        const int right = i == 5 ? rect.left() + rect.width() : left + w;
        if (right > left) p.fillRect(QRect(left, rect.top(), right - left, rect.height()), ToQColor(m_bands[i]));
    }
}

void CWaitBar::Tick() {
    // Reverse iterators make this a right rotation: bands 0 1 2 3 4 5 become 5 0 1 2 3 4, and six
    // ticks restore the pattern.
    std::rotate(m_bands.rbegin(), m_bands.rbegin() + 1, m_bands.rend());
    ++m_ticks;
    if (isVisible()) PaintBands();
}

void CWaitBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintBands(p, rect());
}

void CWaitBar::timerEvent(QTimerEvent* e) {
    if (e->timerId() == m_timer.timerId()) {
        Tick();
        return;
    }
    QWidget::timerEvent(e);
}
