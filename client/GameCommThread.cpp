/*
 * Runs a communication thread that passes network events on to the main frame and keeps a
 * connection status on show. PostNetMessage wraps an event and posts it to the thread, where
 * OnThreadMessage forwards it to the window last named by WM_COMM_SETWND or logs it as dropped.
 * Status changes are stored under a lock for readers and mirrored to a dialog by calls queued to
 * the dialog's thread. Start creates the dialog and then the thread; Stop first clears the thread
 * id, so that new events are turned away, and then ends the thread.
 */
#include "client/GameCommThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "client/CommStatusDlg.h"
#include "client/GameMessages.h"

using namespace platform::ui;

CGameCommThread::CGameCommThread(std::function<void(const std::vector<std::uint8_t>&)> onSignAnswer)
    : m_onSignAnswer(std::move(onSignAnswer)) {}

CGameCommThread::~CGameCommThread() {
    // The thread is stopped first because its handlers use m_dialog.
    Stop();
    if (m_dialog) {
        // The widget belongs to the GUI thread.
        if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) {
            // Released from the unique_ptr, which would otherwise delete the widget on this
            // thread. Status calls still queued for the dialog are discarded by Qt when it is
            // deleted.
            CCommStatusDlg* d = m_dialog.release();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [d] { delete d; }, Qt::QueuedConnection);
        }
    }
}

bool CGameCommThread::Start() {
    if (m_thread.IsRunning()) return false;
    // Made before the thread starts, so ShowStatus finds the pointer settled. Qt allows widgets
    // only on the GUI thread, so the first Start belongs there. The dialog is kept for later
    // starts; without an application object there is none, and only the stored text and flag
    // change.
    if (!m_dialog && QCoreApplication::instance()) m_dialog = std::make_unique<CCommStatusDlg>();
    if (!m_thread.Start([this] { m_statusWnd = CreateWindowId([this](Message& m) { return OnStatusWindow(m); }); },
                        [this](Message& m) { return OnThreadMessage(m); },
                        [this] {
                            DestroyWindowId(m_statusWnd.exchange(0));
                            ShowStatus(nullptr, 0);
                        })) {
        return false;
    }
    m_threadId = m_thread.Id();
    return true;
}

void CGameCommThread::Stop() {
    // From now on socket events are freed where they arise.
    const platform::ui::ThreadId id = m_threadId.exchange(0);
    if (!m_thread.IsRunning()) {
        m_thread.Quit();
        return;
    }
    PostThreadMessage(id, WM_COMM_QUIT);
    // The thread ends at the quit message; it is joined, never terminated
    // (a handler running long only delays the join).
    m_thread.Quit();
}

bool CGameCommThread::IsRunning() const { return m_thread.IsRunning(); }

void CGameCommThread::PostNetMessage(std::unique_ptr<ZOKCONNINFO> info, std::unique_ptr<ZOKMSG> message) {
    auto payload = std::make_shared<NetEventPayload>();
    payload->info = std::move(info);
    payload->message = std::move(message);
    // The payload is passed as a copy of the shared pointer, not moved, so that after a failed
    // post its records are still there to be logged. They are freed on return.
    if (!PostThreadMessage(m_threadId.load(), WM_ZOK_NETMSG, 0, 0, payload))
        LogDropped(payload->info.get(), payload->message.get(), "the communication thread has stopped");
}

void CGameCommThread::LogDropped(const ZOKCONNINFO* info, const ZOKMSG* message, const char* why) {
    // Drops are logged both by callers of PostNetMessage and by the message handler, so the log is
    // guarded. A missing record is logged as 0.
    std::lock_guard guard(m_dropLock);
    m_dropLog.Log("communication thread", "network event %u of connection %u dropped: %s",
                  message ? message->GetCode() : 0u, info ? info->nConnId : 0u, why);
}

std::int64_t CGameCommThread::OnThreadMessage(Message& m) {
    switch (m.message) {
        case WM_COMM_SETWND: m_target = static_cast<WindowId>(m.wParam); return 0;
        case WM_COMM_QUIT: m_thread.ExitFromInside(); return 0;
        case WM_COMM_STATUS: {
            auto* s = PayloadAs<StatusPayload>(m);
            ShowStatus(s ? &s->text : nullptr, static_cast<int>(m.lParam));
            return 0;
        }
        case WM_ZOK_NETMSG:
            // On to the main frame while it exists; otherwise the records are
            // freed with the message.
            if (WindowId target = m_target.load(); IsWindow(target)) {
                PostMessage(target, WM_ZOK_NETMSG, 0, 0, std::move(m.payload));
            } else if (auto* e = PayloadAs<NetEventPayload>(m)) {
                LogDropped(e->info.get(), e->message.get(), target ? "the main frame is gone" : "no main frame yet");
            }
            return 0;
        default: return 0;
    }
}

std::int64_t CGameCommThread::OnStatusWindow(Message& m) {
    if (m.message == WM_COPYDATA) {
        auto* cd = PayloadAs<CopyDataPayload>(m);
        if (cd && cd->dwData == COPYDATA_SIGN_ANSWER && m_onSignAnswer) m_onSignAnswer(cd->data);
    }
    return 0;
}

// A null text hides the dialog and clears the stored text.
void CGameCommThread::ShowStatus(const std::string* text, int seconds) {
    {
        std::lock_guard lock(m_statusLock);
        m_statusShown = text != nullptr;
        m_statusText = text ? *text : std::string();
    }
    CCommStatusDlg* d = m_dialog.get();
    if (!d) return;
    if (text) {
        // The queued call may run after the caller's string has gone, so the lambda takes its own
        // copy.
        std::string t = *text;
        QMetaObject::invokeMethod(
            d, [d, t, seconds] { d->ShowStatus(t, seconds); }, Qt::QueuedConnection);
    } else {
        QMetaObject::invokeMethod(
            d, [d] { d->HideStatus(); }, Qt::QueuedConnection);
    }
}

std::string CGameCommThread::StatusText() const {
    // The result is copied while the lock is held, so a later status change cannot touch it.
    std::lock_guard lock(m_statusLock);
    return m_statusText;
}

bool CGameCommThread::StatusShown() const {
    std::lock_guard lock(m_statusLock);
    return m_statusShown;
}
