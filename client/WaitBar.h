// CWaitBar: the animated bar of the connection status window. Six bands side
// by side; the dark foreground band fades to the background colour on both
// sides, and every timer tick moves the pattern one band to the right.
#pragma once

#include <QBasicTimer>
#include <QWidget>

#include <array>

#include "client/core/ClientUtil.h"

class QPainter;

// The six band colours for foreground f and background b: the dark band at
// index 3, each neighbour one per-channel step (f - b) / 3 further towards b,
// never passing b.
std::array<ColorRef, 6> WaitBarBandColors(ColorRef f, ColorRef b);

class CWaitBar : public QWidget {
public:
    explicit CWaitBar(QWidget* parent = nullptr);

    // Stores both colours and puts the dark band back at band 3; no repaint.
    void SetColors(ColorRef foreground, ColorRef background);
    // (Re)starts the tick timer with the interval in milliseconds.
    void Start(int intervalMs);
    void Stop();
    bool IsRunning() const { return m_timer.isActive(); }
    // Repaints the bar now.
    void PaintBands();
    // Paints background and bands into `rect` of a painter.
    void PaintBands(QPainter& p, const QRect& rect) const;

    ColorRef BandColor(int i) const { return m_bands[static_cast<std::size_t>(i)]; }
    // Number of ticks since the colours were last set.
    int Ticks() const { return m_ticks; }

    // One tick: the band colours move one place to the right.
    void Tick();

protected:
    void paintEvent(QPaintEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    std::array<ColorRef, 6> m_bands{};
    ColorRef m_foreground = 0;
    ColorRef m_background = MakeRgb(255, 255, 255);
    QBasicTimer m_timer;
    int m_ticks = 0;
};
