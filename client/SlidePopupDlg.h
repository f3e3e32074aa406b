// A small note that slides up from the bottom of the screen's work area,
// stays a while and slides away, without taking the focus. The owner
// creates it with new, configures it and calls Popup; from then on it
// manages itself and is deleted when its window is gone. Each note shown
// while others are open is placed 10 pixels further left per open note.
//
// Timer 10 (every 20 ms) moves the window 5 pixels; timer 100 ends the
// stay. The note rests one step short of its full height: the step that
// would reach it stops the slide instead of moving the window.
// UI thread only.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QRect>

#include <cstdint>

#include "client/core/ClientUtil.h"
#include "client/GradientPainter.h"
#include "platform/ui/Messages.h"

class CSlidePopupDlg : public QDialog {
public:
    static constexpr std::uint32_t kSlideTimer = 10;
    static constexpr std::uint32_t kStayTimer = 100;
    static constexpr std::uint32_t kSlidePeriodMs = 20;
    static constexpr int kSlideStep = 5;

    explicit CSlidePopupDlg(QWidget* parent = nullptr);
    ~CSlidePopupDlg() override;

    void SetSize(int width, int height);
    void SetStayTime(int seconds);
    void SetStartColor(ColorRef color) { m_startColor = color; }
    void SetEndColor(ColorRef color) { m_endColor = color; }
    void SetLeft(int left) { m_left = left; }
    // Raises the resting bottom by that many pixels.
    void MoveUp(int pixels) { m_restBottom -= pixels; }

    // Shows the note: builds its content for the template id (OnInitDialog)
    // and starts sliding up. `front`, when given, stays the active window.
    void Popup(int templateId, QWidget* front);
    // Starts sliding down at once.
    void SlideAway();

    // The timer handler; tests drive it tick by tick.
    void OnTimer(std::uint32_t id);

    // Open notes in this process.
    static int OpenCount() { return s_openCount; }

    int Left() const { return m_left; }
    int RestingBottom() const { return m_restBottom; }
    int StayTimeMs() const { return m_stayMs; }
    bool IsSlidingUp() const { return m_slidingUp; }
    const QRect& WorkArea() const { return m_workArea; }
    const CGradientPainter& Painter() const { return m_painter; }

protected:
    // Builds the note's own controls for the template; true.
    virtual bool OnInitDialog(int templateId);
    void paintEvent(QPaintEvent* event) override;

private:
    void MoveToTop();
    void Destroy();

    static int s_openCount;

    ColorRef m_endColor = MakeRgb(255, 255, 255);
    ColorRef m_startColor = 0;
    QRect m_workArea;
    int m_restBottom = 0;
    int m_left = 0;
    int m_width = 240;
    int m_height = 120;
    int m_top = 0;  // current top edge
    int m_stayMs = 3000;
    bool m_slidingUp = true;
    bool m_resting = false;  // up and staying
    bool m_counted = false;
    bool m_destroying = false;
    CGradientPainter m_painter;
    platform::ui::WindowId m_timerWindow = 0;
};
