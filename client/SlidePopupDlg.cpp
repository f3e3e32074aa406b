/*
 * Runs a note through slide up, stay and slide down with two timers on one window id. Popup starts
 * the slide timer, OnTimer moves m_top until the height is reached and hands over to the stay
 * timer, and SlideAway turns the slide round until Destroy. The bottom edge stays at m_restBottom
 * throughout, so the window grows and shrinks instead of travelling. Colours are read in Popup, so
 * they must be set before it.
 */
#include "client/SlidePopupDlg.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

int CSlidePopupDlg::s_openCount = 0;

CSlidePopupDlg::CSlidePopupDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setAttribute(Qt::WA_DeleteOnClose, true);
    setModal(false);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) m_workArea = screen->availableGeometry();
    // Bottom edge as one past the last row, as the work area's rectangle has it.
    m_restBottom = m_workArea.y() + m_workArea.height();
    // With a work area from 0 to 1920 and two open notes, left is 1920 - 20 - 250 = 1650. The
    // count is read here but raised in Popup, so notes constructed before either is popped up get
    // the same left.
    m_left = m_workArea.x() + m_workArea.width() - 10 * s_openCount - 250;
    m_timerWindow = platform::ui::CreateWindowId([this](platform::ui::Message& m) -> std::int64_t {
        if (m.message == platform::ui::WM_TIMER) OnTimer(static_cast<std::uint32_t>(m.wParam));
        return 0;
    });
}

CSlidePopupDlg::~CSlidePopupDlg() {
    platform::ui::DestroyWindowId(m_timerWindow);
    if (m_counted) --s_openCount;
}

void CSlidePopupDlg::SetSize(int width, int height) {
    m_width = width > 0 ? width : 0;
    m_height = height > 0 ? height : 0;
}

void CSlidePopupDlg::SetStayTime(int seconds) {
    // Bounded before multiplying, so the int cannot overflow: 100000 seconds becomes 86400000 ms.
    m_stayMs = seconds > 0 ? (seconds > 86400 ? 86400000 : seconds * 1000) : 0;
}

void CSlidePopupDlg::Popup(int templateId, QWidget* front) {
    if (m_counted) return;  // already up
    m_top = m_restBottom;
    const ColorRef stops[] = {m_startColor, m_startColor, m_endColor};
    m_painter.SetDirection(CGradientPainter::Direction::TopToBottom);
    m_painter.SetColors(stops);
    OnInitDialog(templateId);
    if (front) front->activateWindow();
    platform::ui::SetTimer(m_timerWindow, kSlideTimer, kSlidePeriodMs);
    m_slidingUp = true;
    // Until this is set, OnTimer and SlideAway return at once, so a SlideAway called from
    // OnInitDialog has no effect.
    m_counted = true;
    ++s_openCount;
}

void CSlidePopupDlg::SlideAway() {
    if (!m_counted || m_destroying) return;
    // The stay timer would otherwise keep firing during the way down.
    platform::ui::KillTimer(m_timerWindow, kStayTimer);
    platform::ui::SetTimer(m_timerWindow, kSlideTimer, kSlidePeriodMs);
    m_slidingUp = false;
    m_resting = false;
}

void CSlidePopupDlg::OnTimer(std::uint32_t id) {
    if (!m_counted || m_destroying) return;
    if (id == kStayTimer) {
        SlideAway();
        return;
    }
    if (id != kSlideTimer || m_resting) return;  // a tick left over from before the stay
    if (m_slidingUp) {
        m_top -= kSlideStep;
        // With height 120, the 24th tick gets here and returns before MoveToTop, leaving the
        // window 115 pixels high.
        if (m_top <= m_restBottom - m_height) {
            platform::ui::KillTimer(m_timerWindow, kSlideTimer);
            m_resting = true;
            platform::ui::SetTimer(m_timerWindow, kStayTimer, static_cast<std::uint32_t>(m_stayMs));
            return;
        }
    } else {
        m_top += kSlideStep;
        if (m_top >= m_restBottom) {
            platform::ui::KillTimer(m_timerWindow, kSlideTimer);
            Destroy();
            return;
        }
    }
    MoveToTop();
}

void CSlidePopupDlg::MoveToTop() {
    setGeometry(m_left, m_top, m_width, m_restBottom - m_top);
    if (!isVisible()) show();
}

void CSlidePopupDlg::Destroy() {
    // deleteLater frees the note only once control is back in the event loop; until then this flag
    // makes OnTimer ignore further ticks.
    m_destroying = true;
    hide();
    deleteLater();
}

bool CSlidePopupDlg::OnInitDialog(int) { return true; }

void CSlidePopupDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_painter.Paint(painter, rect());
}
