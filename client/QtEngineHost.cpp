/*
 * Answers the engine's requests with Qt and platform calls. The view is held in a QPointer, which
 * turns null when the widget is destroyed, so the calls that need the pane test it first and do
 * nothing, or report the window as not visible, before SetView and after the pane is gone. The
 * cursor position goes through QCursor in screen coordinates and needs no pane.
 */
#include "client/QtEngineHost.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMetaObject>
#include <QWidget>

#include "client/GameApp.h"
#include "client/QVGameTableView.h"
#include "engine/EngineUtil.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

void CQtEngineHost::SetView(CQVGameTableView* view) { m_pView = view; }

std::uint32_t CQtEngineHost::Milliseconds() { return platform::GetTickCount(); }

void CQtEngineHost::WriteLog(std::string_view line) {
    // A string_view need not end in a NUL, so its length goes along as the precision of the
    // format.
    WriteGameLog("%.*s", static_cast<int>(line.size()), line.data());
}

std::string CQtEngineHost::ProgramFolder() { return GetExeDir(); }

int CQtEngineHost::ShowModalBox(std::string_view text, std::string_view caption, unsigned type) {
    // The low four bits choose the buttons; every value but kMbOkCancel gives a lone OK.
    const auto buttons = (type & 0xF) == kMbOkCancel ? platform::MessageBoxType::OkCancel
                                                     : platform::MessageBoxType::Ok;
    // Bits 4 to 7 pass unshifted as the icon value: a type of 0x31 gives icon 0x30 and button bits
    // 0x1.
    const auto icon = static_cast<platform::MessageBoxIcon>(type & 0xF0);
    const auto answer = platform::ShowMessageBox(text, caption, buttons, icon);
    return answer == platform::MessageBoxResult::Cancel ? kIdCancel : kIdOk;
}

void CQtEngineHost::RequestQuit() {
    // Later, from the event loop: the engine may be inside a frame.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

bool CQtEngineHost::IsMainWindowVisible() {
    if (m_pView.isNull()) return false;
    const QWidget* top = m_pView->window();
    return top->isVisible() && !top->isMinimized();
}

void CQtEngineHost::SetCursor(const EngineCursor& cursor) {
    if (m_pView.isNull()) return;
    // A system id without a case below keeps this arrow.
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (cursor.kind == EngineCursor::Kind::System) {
        switch (cursor.systemId) {
            case kCursorIBeam: shape = Qt::IBeamCursor; break;
            case kCursorWait: shape = Qt::WaitCursor; break;
            case kCursorCross: shape = Qt::CrossCursor; break;
            case kCursorHand: shape = Qt::PointingHandCursor; break;
            default: break;
        }
    }
    // Named cursors of the resource table have no picture here: the arrow.
    if (m_pView->cursor().shape() != shape) m_pView->setCursor(shape);
}

bool CQtEngineHost::GetCursorPos(int& x, int& y) {
    const QPoint p = QCursor::pos();
    x = p.x();
    y = p.y();
    return true;
}

void CQtEngineHost::SetCursorPos(int x, int y) { QCursor::setPos(x, y); }

void CQtEngineHost::KillHostTimers() {
    if (!m_pView.isNull()) m_pView->KillTimers();
}

void CQtEngineHost::AddChatLine(std::string_view line) {
    if (m_pApp != nullptr) m_pApp->AddChatLine(std::string(line));
}
