// The window-message layer: window ids, posted and sent messages, thread
// messages, timers with caller-chosen ids and the one blocking wait.
//
// Every thread that owns windows runs a Qt event loop (the GUI thread, or a
// MessageThread). Each such thread has one queue: posted messages, thread
// messages and timer ticks are delivered from it in FIFO order, one at a time,
// to the handler of their window (or of the thread). A payload is owned by
// the message and freed when the message is delivered or dropped (its window
// gone, its thread ended).
//
// Timers: ids are chosen by the caller, 0 included; setting an id again
// replaces the timer; a timer has at most one tick waiting in the queue;
// periods below 10 ms are raised to 10 ms.
//
// BlockingWait keeps only painting alive, and the timers of the objects
// registered with AllowTimersDuringWait (the connection status window):
// while it runs on a thread, that thread's queue (posted and thread
// messages, timer ticks, calls queued with PostCall) is held back, no user
// input is processed, and no other object's Qt timer fires (a repeating
// timer misses its ticks, a single shot fires once the wait is over).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>

class QObject;

namespace platform::ui {

using WindowId = std::uint32_t;
using ThreadId = std::uint32_t;

// A message's payload: one object of any type, shared by the copies of the
// message and freed with the last of them. It remembers the type it was
// made with and is read only as that type (PayloadAs).
class Payload {
public:
    Payload() = default;
    Payload(std::nullptr_t) {}
    template <class T>
    Payload(std::shared_ptr<T> object) : type_(object ? &typeid(T) : nullptr), object_(std::move(object)) {}

    explicit operator bool() const { return object_ != nullptr; }
    // The object when it was made as a T; null when there is none, and null
    // with a logged error when it is of another type.
    template <class T>
    T* As(std::uint32_t message) const {
        if (!object_) return nullptr;
        if (*type_ != typeid(T)) {
            ReportMismatch(message, typeid(T));
            return nullptr;
        }
        return static_cast<T*>(object_.get());
    }

private:
    void ReportMismatch(std::uint32_t message, const std::type_info& wanted) const;

    const std::type_info* type_ = nullptr;
    std::shared_ptr<void> object_;
};

inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_COPYDATA = 0x004A;
inline constexpr std::uint32_t WM_TIMER = 0x0113;
inline constexpr std::uint32_t WM_USER = 0x0400;
inline constexpr std::uint32_t WM_APP = 0x8000;
inline constexpr std::uint32_t kMinTimerPeriod = 10;

struct Message {
    WindowId window = 0;  // 0 for a thread message
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::uint64_t lParam = 0;
    Payload payload;
};

template <class T>
T* PayloadAs(const Message& m) {
    return m.payload.template As<T>(m.message);
}

using Handler = std::function<std::int64_t(Message&)>;

// The calling thread's id, creating its queue on first use. The thread must
// run a Qt event loop for its messages to be delivered.
ThreadId CurrentThreadId();

// A new window id owned by the calling thread; messages to it reach `handler`.
WindowId CreateWindowId(Handler handler);
// Ends the window: its timers stop and its waiting messages are dropped.
// Only on the owning thread.
void DestroyWindowId(WindowId window);
bool IsWindow(WindowId window);
ThreadId WindowThread(WindowId window);  // 0 when there is no such window

// Queues a message to a window; false when the window does not exist (the
// payload is then freed). Any thread.
bool PostMessage(WindowId window, std::uint32_t message, std::uint64_t wParam = 0, std::uint64_t lParam = 0,
                 Payload payload = {});

// Calls the window's handler at once on its own thread; 0 when there is no
// such window. From another thread the message is delivered as a sent message
// (see BlockingWait) and the caller blocks until it has been handled.
std::int64_t SendMessage(WindowId window, std::uint32_t message, std::uint64_t wParam = 0, std::uint64_t lParam = 0,
                         Payload payload = {});

// Queues a sent message and returns at once; `done` runs on the window's
// thread with the handler's result once it has been handled. False when the
// window does not exist (`done` is not called).
bool SendMessageCallback(WindowId window, std::uint32_t message, std::uint64_t wParam, std::uint64_t lParam,
                         Payload payload, std::function<void(std::int64_t)> done);

// The handler for the calling thread's thread messages (empty: dropped).
void SetThreadHandler(Handler handler);
bool PostThreadMessage(ThreadId thread, std::uint32_t message, std::uint64_t wParam = 0, std::uint64_t lParam = 0,
                       Payload payload = {});
// Ends the calling thread's queue and its windows before the thread itself
// ends: from then on nothing can be posted to it. A thread's queue is also
// ended when the thread exits.
void ReleaseThreadQueue();

// Queues a call to run on the thread, in order with its messages, and so
// held back while that thread waits; false when there is no such thread.
bool PostCall(ThreadId thread, std::function<void()> call);

// Timers of a window, on its own thread.
bool SetTimer(WindowId window, std::uint32_t id, std::uint32_t periodMs);
bool KillTimer(WindowId window, std::uint32_t id);

enum class WaitMode {
    PaintOnly,    // as a thread blocked on an event: nothing of ours runs
    ServiceSent,  // as a thread blocked in a send: messages sent from other threads run
};

// Waits until `done` returns true or `timeoutMs` have passed, checking about
// every 10 ms; true when `done` was met. See the header comment. A wait
// asked for while the thread already waits is refused: it is logged and
// answers false at once.
bool BlockingWait(const std::function<bool()>& done, std::uint32_t timeoutMs, WaitMode mode = WaitMode::PaintOnly);

// True while the calling thread is inside BlockingWait.
bool IsInBlockingWait();

// The object and its children keep their Qt timers during a wait on the GUI
// thread; the object must be unregistered before it is destroyed.
void AllowTimersDuringWait(QObject* owner);
void DisallowTimersDuringWait(QObject* owner);

}  // namespace platform::ui
