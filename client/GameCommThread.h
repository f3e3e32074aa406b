// CGameCommThread: the second thread of the client. It is the owner that the
// game-server socket posts its events to, and relays them in order to the
// main frame (or frees them while there is none); it keeps the connection
// status dialog's state and takes the lobby's signature answer (code 14)
// itself, so the answer arrives while the user-interface thread waits.
//
// The status dialog is a widget, so it lives on the GUI thread; the thread
// tells it what to show. The thread is owned and joined, never killed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "net/ZokLogLimiter.h"
#include "net/ZokSocket.h"
#include "platform/ui/MessageThread.h"

class CCommStatusDlg;

class CGameCommThread : public IZokSocketOwner {
public:
    // `onSignAnswer` takes a COPYDATA_SIGN_ANSWER payload (still enciphered), on this thread.
    explicit CGameCommThread(std::function<void(const std::vector<std::uint8_t>&)> onSignAnswer = {});
    ~CGameCommThread() override;

    [[nodiscard]] bool Start();
    // WM_COMM_QUIT, then a wait until the thread has ended. It is joined,
    // never left running, since its handlers use this object.
    void Stop();
    bool IsRunning() const;

    // 0 once the thread has stopped.
    platform::ui::ThreadId ThreadId() const { return m_threadId.load(); }
    // The hidden window that stands for the status dialog: the lobby's code
    // 14 is addressed to it.
    platform::ui::WindowId StatusWindow() const { return m_statusWnd.load(); }
    platform::ui::WindowId TargetWindow() const { return m_target.load(); }

    // Socket events (any thread).
    void PostNetMessage(std::unique_ptr<ZOKCONNINFO> info, std::unique_ptr<ZOKMSG> message) override;

    // What the status dialog shows (for tests and the log).
    std::string StatusText() const;
    bool StatusShown() const;
    CCommStatusDlg* StatusDialog() const { return m_dialog.get(); }

private:
    std::int64_t OnThreadMessage(platform::ui::Message& m);
    std::int64_t OnStatusWindow(platform::ui::Message& m);
    void ShowStatus(const std::string* text, int seconds);
    // One line in the library's log for a network event that reaches no
    // frame (within the limiter's budget: the peer decides how many come).
    void LogDropped(const ZOKCONNINFO* info, const ZOKMSG* message, const char* why);

    platform::ui::MessageThread m_thread;
    std::atomic<platform::ui::ThreadId> m_threadId{0};  // read by the socket's worker
    std::atomic<platform::ui::WindowId> m_statusWnd{0};
    std::atomic<platform::ui::WindowId> m_target{0};
    std::function<void(const std::vector<std::uint8_t>&)> m_onSignAnswer;
    std::unique_ptr<CCommStatusDlg> m_dialog;  // on the GUI thread
    mutable std::mutex m_statusLock;
    std::string m_statusText;
    bool m_statusShown = false;
    std::mutex m_dropLock;  // the socket's worker and this thread both drop
    CZokLogLimiter m_dropLog;
};
