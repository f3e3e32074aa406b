/*
 * Hosts a table game in a widget: timers drive it, mouse and keys are passed to it, and its frame
 * buffer is painted. AttachGame prepares the game, InitScreen gives it the pane's size and
 * position, and OnGameEntered starts the timers and sets m_bStarted. After that a frame tick lets
 * the game draw and requests a repaint of the changed area, which paintEvent draws from the game's
 * buffer. A run of idle ticks switches the frame timer to its idle period, and WakeIfBusy restores
 * the normal one once input or another timer gives the game work.
 */
#include "client/QVGameTableView.h"

#include <QChildEvent>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <utility>

#include "client/GameMessages.h"
#include "client/core/StartupStages.h"
#include "net/ZokLog.h"

using namespace platform::ui;

CQVGameTableView::CQVGameTableView(CGameApp* app, QWidget* parent, int templateId)
    : CGameTableView(app, templateId, parent) {
    // Qt then does not erase the background before a paint, so paintEvent has to fill the pane
    // itself while there is no frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends move events only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

CQVGameTableView::~CQVGameTableView() {
    if (m_pGame != nullptr) m_pGame->Shutdown();
    KillTimers();
}

// The game is set up in a fixed order: defaults, attach, then Init. A game that cannot start gives
// false before any of these, though the view still keeps the pointer.
bool CQVGameTableView::AttachGame(ITableGame* game) {
    m_pGame = game;
    if (game == nullptr || !game->CanStart()) return false;
    game->InitDefaults();
    game->OnAttach();
    game->Init();
    return true;
}

// With 1 the screen is set up in OnInitialUpdate, with 0 not until OnGameEntered. Once the game
// has started the choice is fixed and a call changes nothing.
void CQVGameTableView::SetStartHook(int value) {
    if (m_bStarted == 0) m_bEarlyScreen = value;
}

void CQVGameTableView::OnInitialUpdate() {
    CGameTableView::OnInitialUpdate();
    if (m_bEarlyScreen == 1) InitScreen();
}

QPoint CQVGameTableView::ScreenPos() const { return mapToGlobal(QPoint(0, 0)); }

void CQVGameTableView::InitScreen() {
    // The screen is set up before the start only; later size changes go through OnSize.
    if (m_bStarted != 0 || m_pGame == nullptr) return;
    m_pGame->InitScreen(GetLastWidth(), GetLastHeight());
    const QPoint at = ScreenPos();
    m_pGame->SetScreenPos(at.x(), at.y());
    m_pGame->OnScreenInit();
    m_pGame->OnScreenReady();
}

std::int64_t CQVGameTableView::OnGameEntered() {
    if (m_pGame == nullptr) return 0;
    if (m_bEarlyScreen == 0) InitScreen();
    SetFramePeriod(kFramePeriodMs);
    // The id comes from the game, and OnTimer compares against it to tell the hover tick from
    // timers that belong to the game.
    m_nHoverTimerId = m_pGame->NewTimerId();
    SetTimer(GetWindowId(), static_cast<std::uint32_t>(m_nHoverTimerId), kHoverPeriodMs);
    m_pGame->OnGameEnter();
    m_pGame->OnGameStart();
    // Set after the game's start calls, so an OnSize that arrives during them does not ask for a
    // relayout. A screen set up early gets its relayout here instead.
    m_bStarted = 1;
    return m_bEarlyScreen == 1 ? m_pGame->OnRelayout() : 0;
}

void CQVGameTableView::KillTimers() {
    KillTimer(GetWindowId(), kFrameTimerId);
    // Zero marks the frame timer as stopped. OnTimer and WakeIfBusy test it so that they do not
    // start the timer again after a shutdown.
    m_nFramePeriod = 0;
    if (m_nHoverTimerId != 0) KillTimer(GetWindowId(), static_cast<std::uint32_t>(m_nHoverTimerId));
}

void CQVGameTableView::SetFramePeriod(std::uint32_t ms) {
    // OnTimer calls this on every busy tick; an unchanged period leaves the running timer alone.
    if (ms == m_nFramePeriod) return;
    m_nFramePeriod = ms;
    SetTimer(GetWindowId(), kFrameTimerId, ms);
}

void CQVGameTableView::WakeIfBusy() {
    if (m_nFramePeriod == 0 || m_pGame == nullptr || m_pGame->IsIdle()) return;
    m_nIdleTicks = 0;
    SetFramePeriod(kFramePeriodMs);
}

void CQVGameTableView::OnTimer(std::uint32_t id) {
    if (m_pGame == nullptr) return;
    if (id == kFrameTimerId) {
        const std::uint32_t before = m_pGame->Milliseconds();
        const bool presented = m_pGame->FrameTick();
        const int spent = static_cast<int>(m_pGame->Milliseconds() - before);
        // The stored count is already wrapped, so it stays between 1 and kFrameRing. With a ring
        // of 8, a count of 8 writes slot 0 and leaves 1.
        const int at = m_nFrameCount % kFrameRing;
        m_frameTimes[static_cast<std::size_t>(at)] = spent;
        m_nFrameCount = at + 1;
        int sum = 0;
        for (int t : m_frameTimes) sum += t;
        m_nMeanFrameTime = sum / kFrameRing;
        m_pGame->SetMeanFrameTime(m_nMeanFrameTime);
        if (presented) {
            m_bPresented = true;
            const TableGameRect a = m_pGame->ChangedArea();
            // The right and bottom edges are exclusive: left 10 and right 30 make a width of 20.
            update(QRect(a.left, a.top, a.right - a.left, a.bottom - a.top).intersected(rect()));
        }
        if (m_nFramePeriod == 0) return;  // the game was shut down by the tick
        // The counter stops at the limit, so the idle period is set once per idle run. With a
        // limit of 3, the third idle tick in a row changes the period and later ones do nothing;
        // one busy tick starts the count again.
        if (!m_pGame->IsIdle()) {
            m_nIdleTicks = 0;
            SetFramePeriod(kFramePeriodMs);
        } else if (m_nIdleTicks < kIdleTicksBeforeBackOff && ++m_nIdleTicks == kIdleTicksBeforeBackOff) {
            SetFramePeriod(kIdleFramePeriodMs);
        }
        return;
    }
    if (m_nHoverTimerId != 0 && id == static_cast<std::uint32_t>(m_nHoverTimerId)) {
        // The cursor is polled rather than taken from mouse events, so leaving the pane is noticed
        // even when no event reaches the view. The game gets one enter and one leave per visit,
        // and a tick for each poll in between.
        const QPoint cursor = m_cursorSource ? m_cursorSource() : QCursor::pos();
        const bool inside = QRect(ScreenPos(), size()).contains(cursor);
        if (inside) {
            if (m_bHoverInside == 0) {
                m_bHoverInside = 1;
                m_pGame->OnMouseEnter();
            }
            m_pGame->OnMouseTick(m_nHoverTimerId);
        } else if (m_bHoverInside != 0) {
            m_bHoverInside = 0;
            m_pGame->OnMouseLeave();
        }
        WakeIfBusy();
        return;
    }
    // Ids that are neither the frame nor the hover timer belong to the game.
    m_pGame->OnTimer(static_cast<int>(id));
    WakeIfBusy();
}

std::int64_t CQVGameTableView::OnMessage(Message& m) {
    switch (m.message) {
        case WM_GAMEENTERED: return OnGameEntered();
        case WM_TIMER: OnTimer(static_cast<std::uint32_t>(m.wParam)); return 0;
        default: return CGameTableView::OnMessage(m);
    }
}

void CQVGameTableView::OnSize(int cx, int cy, bool changed) {
    CGameTableView::OnSize(cx, cy, changed);
    if (!InputReady()) return;
    // The game learns its new size and position before the relayout, which is asked for only once
    // it has started.
    m_pGame->Resize(cx, cy);
    const QPoint at = ScreenPos();
    m_pGame->SetScreenPos(at.x(), at.y());
    if (m_bStarted != 0) m_pGame->OnRelayout();
    WakeIfBusy();
}

void CQVGameTableView::SetFirstFrameHook(std::function<void()> hook) {
    m_firstFrameHook = std::move(hook);
    // The hook runs at most once, because exchange empties the member as it hands the function
    // over. The zero timer runs it from the event loop, outside any paint, and drops it if the
    // view is destroyed first.
    if (m_bPainted && m_firstFrameHook) QTimer::singleShot(0, this, std::exchange(m_firstFrameHook, {}));
}

void CQVGameTableView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const TableGameFrame f = m_pGame != nullptr ? m_pGame->GetFrame() : TableGameFrame{};
    if (f.bits == nullptr || f.width <= 0 || f.height <= 0) {
        // Nothing drawn yet: the pane's own colour rather than what was there.
        painter.fillRect(event->rect(), palette().window());
    } else {
        // The engine's buffer as it stands, without a copy, and of it only
        // what is to be repainted.
        const QRect r = event->rect().intersected(QRect(0, 0, f.width, f.height));
        // Source and target rectangles match, so the frame is drawn unscaled from the pane's top
        // left corner.
        painter.drawImage(r.topLeft(), QImage(f.bits, f.width, f.height, f.stride, QImage::Format_RGB32), r);
    }
    // The first paint of a frame the engine drew at the table.
    if (!m_bPainted && m_bPresented) {
        m_bPainted = true;
        ZokLog("table pane: first frame shown");
        startup::Finish("first frame");
        if (m_firstFrameHook) QTimer::singleShot(0, this, std::exchange(m_firstFrameHook, {}));
    }
}

namespace {

std::uint32_t MouseFlags(const QMouseEvent* e) {
    std::uint32_t f = 0;
    // Qt gives the buttons held after the event, so a left press carries MK_LBUTTON and the
    // release of that button does not.
    const Qt::MouseButtons b = e->buttons();
    if (b & Qt::LeftButton) f |= CQVGameTableView::MK_LBUTTON;
    if (b & Qt::RightButton) f |= CQVGameTableView::MK_RBUTTON;
    if (b & Qt::MiddleButton) f |= CQVGameTableView::MK_MBUTTON;
    if (e->modifiers() & Qt::ShiftModifier) f |= CQVGameTableView::MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) f |= CQVGameTableView::MK_CONTROL;
    return f;
}

}  // namespace

void CQVGameTableView::mousePressEvent(QMouseEvent* e) {
    // Accepted even when the game is not ready, so the press does not travel on to the parent
    // widget.
    e->accept();
    if (!InputReady()) return;
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton) m_pGame->OnLButtonDown(MouseFlags(e), p.x(), p.y());
    else if (e->button() == Qt::RightButton) m_pGame->OnRButtonDown(MouseFlags(e), p.x(), p.y());
    WakeIfBusy();
}

void CQVGameTableView::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (!InputReady()) return;
    const QPoint p = e->position().toPoint();
    // Qt keeps sending mouse events here while a button is held, even from outside the pane. Those
    // reach the game only if it holds the capture.
    if (!rect().contains(p) && !m_pGame->HasCapture()) return;
    if (e->button() == Qt::LeftButton) m_pGame->OnLButtonUp(MouseFlags(e), p.x(), p.y());
    else if (e->button() == Qt::RightButton) m_pGame->OnRButtonUp(MouseFlags(e), p.x(), p.y());
    WakeIfBusy();
}

// Qt's default turns a double click into a second press; the game gets the
// press, the release and the second release only.
void CQVGameTableView::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }

void CQVGameTableView::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    if (!InputReady()) return;
    const QPoint p = e->position().toPoint();
    if (!rect().contains(p) && !m_pGame->HasCapture()) return;
    m_pGame->ApplyCursor();
    m_pGame->OnMouseMove(MouseFlags(e), p.x(), p.y());
    WakeIfBusy();
}

// Accepting keeps the wheel from scrolling a parent; the game is not told.
void CQVGameTableView::wheelEvent(QWheelEvent* e) { e->accept(); }

void CQVGameTableView::ForwardKey(QKeyEvent* e, bool down) {
    if (!InputReady()) return;
    const std::uint32_t vk = VirtualKey(e->key());
    if (vk == 0) return;
    // The key-message flags: repeat count 1, the previous-state bit on a
    // repeat or a release, the transition bit on a release.
    std::uint32_t flags = 0;
    // A first press gives 0, a repeat while held 0x4000, and a release 0xC000.
    if (e->isAutoRepeat() || !down) flags |= 0x4000;
    if (!down) flags |= 0x8000;
    if (down) m_pGame->OnKeyDown(vk, 1, flags);
    else m_pGame->OnKeyUp(vk, 1, flags);
    WakeIfBusy();
}

// Keys typed on the view itself. A key a focused child does not take comes
// here too, by propagation: it was forwarded by the filter already.
void CQVGameTableView::keyPressEvent(QKeyEvent* e) {
    if (hasFocus()) ForwardKey(e, true);
    CGameTableView::keyPressEvent(e);
}

void CQVGameTableView::keyReleaseEvent(QKeyEvent* e) {
    if (hasFocus()) ForwardKey(e, false);
    CGameTableView::keyReleaseEvent(e);
}

// Keys typed in a child of the pane reach the game as well, once, and then
// go on to the child.
bool CQVGameTableView::eventFilter(QObject* watched, QEvent* e) {
    // The view's own keys are left to keyPressEvent and keyReleaseEvent, otherwise the game would
    // get them twice.
    if (watched != this && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
        ForwardKey(static_cast<QKeyEvent*>(e), e->type() == QEvent::KeyPress);
    }
    return CGameTableView::eventFilter(watched, e);
}

void CQVGameTableView::WatchChildren(QObject* object) {
    // Qt keeps a given filter only once per object, so visiting a child again does not forward its
    // keys twice.
    object->installEventFilter(this);
    for (QObject* child : object->children()) WatchChildren(child);
}

void CQVGameTableView::childEvent(QChildEvent* e) {
    CGameTableView::childEvent(e);
    // Waits for the polished event because at ChildAdded the child may not be fully constructed,
    // and its own children may not exist yet.
    if (e->type() == QEvent::ChildPolished && e->child()->isWidgetType()) WatchChildren(e->child());
}

// Maps a Qt key to a Windows virtual-key code: Key_C gives 0x43 and Key_F5 gives 0x74. Zero means
// there is no code, and ForwardKey then drops the key.
std::uint32_t CQVGameTableView::VirtualKey(int k) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<std::uint32_t>('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<std::uint32_t>('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<std::uint32_t>(0x70 + (k - Qt::Key_F1));
    switch (k) {
        case Qt::Key_Backspace: return 0x08;
        case Qt::Key_Tab: return 0x09;
        case Qt::Key_Return:
        case Qt::Key_Enter: return 0x0D;
        case Qt::Key_Shift: return 0x10;
        case Qt::Key_Control: return 0x11;
        case Qt::Key_Alt: return 0x12;
        case Qt::Key_Pause: return 0x13;
        case Qt::Key_Escape: return 0x1B;
        case Qt::Key_Space: return 0x20;
        case Qt::Key_PageUp: return 0x21;
        case Qt::Key_PageDown: return 0x22;
        case Qt::Key_End: return 0x23;
        case Qt::Key_Home: return 0x24;
        case Qt::Key_Left: return 0x25;
        case Qt::Key_Up: return 0x26;
        case Qt::Key_Right: return 0x27;
        case Qt::Key_Down: return 0x28;
        case Qt::Key_Insert: return 0x2D;
        case Qt::Key_Delete: return 0x2E;
        default: return 0;
    }
}
