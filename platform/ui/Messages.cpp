/*
 * Delivers window messages, thread messages, queued calls and timer ticks on the thread that owns
 * their target. Posting finds the target's Dispatcher in a shared registry, appends an Item and
 * posts a Qt wake event, which drains the queue on the owning thread. Sent messages have a queue
 * of their own that goes first. BlockingWait raises a depth that stops the draining, runs Qt
 * events by hand and wakes the queue again when it ends. A Dispatcher is made on its thread's
 * first use and sits in a thread-local slot that unregisters it.
 */
#include "platform/ui/Messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QTimerEvent>

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/Clock.h"

namespace platform::ui {
namespace {

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// One queue entry. When `call` is set it alone runs and `msg` is ignored; otherwise `msg` goes to
// a handler and `done`, if set, gets the handler's result. An entry that is dropped runs neither.
struct Item {
    Message msg;
    bool timerTick = false;
    bool sent = false;
    std::function<void(std::int64_t)> done;  // sent messages
    std::function<void()> call;              // PostCall
};

class Dispatcher;

// Held by shared_ptr so that a handler which destroys its own window stays alive until it returns.
// The raw owner pointer holds because a thread's windows leave the registry before its Dispatcher
// is freed.
struct WindowRec {
    Handler handler;
    Dispatcher* owner = nullptr;
};

struct TimerRec {
    int qtId = 0;
    // True from the moment a tick is made until Deliver takes it; this is what limits a timer to
    // one waiting tick.
    bool pending = false;
};

// Registry of windows and thread queues, shared by all threads.
struct Registry {
    // Lock order: this mutex first, then a Dispatcher's own. Taking this one while holding the
    // other could deadlock against EnqueueTo.
    std::mutex mutex;
    std::unordered_map<WindowId, std::shared_ptr<WindowRec>> windows;
    std::unordered_map<ThreadId, Dispatcher*> threads;
    WindowId nextWindow = 0x10000;
    ThreadId nextThread = 1;
};

Registry& Reg() {
    static Registry r;
    return r;
}

class Dispatcher : public QObject {
public:
    explicit Dispatcher(ThreadId id) : id_(id) {}

    ThreadId Id() const { return id_; }

    // Callable from any thread. wakePosted_ merges wake-ups: three messages queued before the
    // thread gets to run cost one Qt event, and a single Drain delivers all three.
    void Enqueue(Item item) {
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            if (item.sent) {
                sent_.push_back(std::move(item));
            } else {
                queue_.push_back(std::move(item));
            }
            wake = !wakePosted_;
            wakePosted_ = true;
        }
        cv_.notify_all();
        if (wake) QCoreApplication::postEvent(this, new QEvent(kWakeEvent));
    }

    // Delivers what is waiting; sent messages first, as Windows does.
    void Drain() {
        {
            std::lock_guard lock(mutex_);
            // Cleared before the first item is taken, so that anything queued from here on posts a
            // fresh wake-up. Cleared after the loop, it could leave a late message lying without
            // one.
            wakePosted_ = false;
        }
        // During a wait the wake-up is used up with nothing delivered; Rewake makes up for it when
        // the wait ends.
        if (waitDepth_ > 0) return;
        for (;;) {
            Item item;
            // The sent queue is looked at again before each queued item: with P1 and P2 queued and
            // S sent while P1's handler runs, the order is P1, S, P2.
            if (!PopSent(item) && !PopQueued(item)) return;
            Deliver(item);
            if (waitDepth_ > 0) return;
        }
    }

    bool DeliverOneSent() {
        Item item;
        if (!PopSent(item)) return false;
        Deliver(item);
        return true;
    }

    // Sleeps until a sent message is there or the time is up. A posted message notifies too, but
    // the predicate ignores it, since it is held back anyway.
    void WaitForWork(std::uint32_t ms) {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return !sent_.empty(); });
    }

    // Called after a wait, whose event processing may have eaten the wake event. If wakePosted_ is
    // still set, that event is still on its way and a second is not needed.
    void Rewake() {
        bool wake;
        {
            std::lock_guard lock(mutex_);
            wake = (!queue_.empty() || !sent_.empty()) && !wakePosted_;
            if (wake) wakePosted_ = true;
        }
        if (wake) QCoreApplication::postEvent(this, new QEvent(kWakeEvent));
    }

    // Relies on declaration order: `dropped` comes before the lock and so is destroyed after it. A
    // payload whose destructor posts to this thread would otherwise block on mutex_.
    void DropWindow(WindowId w) {
        std::deque<Item> dropped;  // freed outside the lock
        std::lock_guard lock(mutex_);
        for (auto* q : {&queue_, &sent_}) {
            for (auto it = q->begin(); it != q->end();) {
                if (it->msg.window == w) {
                    dropped.push_back(std::move(*it));
                    it = q->erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    void DropTick(WindowId w, std::uint32_t id) {
        std::lock_guard lock(mutex_);
        for (auto it = queue_.begin(); it != queue_.end(); ++it) {
            if (it->timerTick && it->msg.window == w && it->msg.wParam == id) {
                // At most one tick per timer can be queued, so the search ends at the first match.
                queue_.erase(it);
                return;
            }
        }
    }

    void DropAll() {
        std::deque<Item> a, b;
        std::lock_guard lock(mutex_);
        a.swap(queue_);
        b.swap(sent_);
    }

    bool SetTimer(WindowId w, std::uint32_t id, std::uint32_t ms) {
        // Also removes a waiting tick of the old timer, so that it is not taken for one of the
        // new. If startTimer then fails, the old timer is gone as well.
        KillTimer(w, id);
        // A period of 3 becomes 10; one of 40 stays 40.
        int q = startTimer(static_cast<int>(std::max(ms, kMinTimerPeriod)));
        if (q == 0) return false;
        timers_[{w, id}] = TimerRec{q, false};
        byQt_[q] = {w, id};
        return true;
    }

    bool KillTimer(WindowId w, std::uint32_t id) {
        auto it = timers_.find({w, id});
        if (it == timers_.end()) return false;
        killTimer(it->second.qtId);
        byQt_.erase(it->second.qtId);
        if (it->second.pending) DropTick(w, id);
        timers_.erase(it);
        return true;
    }

    // Leaves ticks already queued where they are; DestroyWindowId sweeps them out with DropWindow
    // right after.
    void KillWindowTimers(WindowId w) {
        for (auto it = timers_.begin(); it != timers_.end();) {
            if (it->first.first == w) {
                killTimer(it->second.qtId);
                byQt_.erase(it->second.qtId);
                it = timers_.erase(it);
            } else {
                ++it;
            }
        }
    }

    Handler threadHandler;
    // Above 0 while the queue is held back; a ServiceSent wait lowers it for
    // the sent messages it delivers.
    int waitDepth_ = 0;
    // True for the whole of a wait, so that a second one is refused.
    bool waiting_ = false;

protected:
    bool event(QEvent* e) override {
        if (e->type() == kWakeEvent) {
            Drain();
            return true;
        }
        return QObject::event(e);
    }

    void timerEvent(QTimerEvent* e) override {
        auto it = byQt_.find(e->timerId());
        if (it == byQt_.end()) return;
        auto& rec = timers_[it->second];
        if (rec.pending) return;  // one tick waiting at most
        // Set for the direct path below too, where Deliver clears it again. Neither `rec` nor `it`
        // may be used after Deliver, because the handler can kill or replace this very timer.
        rec.pending = true;
        Item item;
        item.msg.window = it->second.first;
        item.msg.message = WM_TIMER;
        item.msg.wParam = it->second.second;
        item.timerTick = true;
        // A tick with nothing queued before it is handled at once: a queued
        // one would cost the loop a second wake-up for the same work, a
        // hundred times a second for the table's frame timer.
        if (waitDepth_ == 0 && Idle()) {
            Deliver(item);
            return;
        }
        Enqueue(std::move(item));
    }

private:
    bool Idle() {
        std::lock_guard lock(mutex_);
        return queue_.empty() && sent_.empty();
    }
    bool PopSent(Item& out) {
        std::lock_guard lock(mutex_);
        if (sent_.empty()) return false;
        out = std::move(sent_.front());
        sent_.pop_front();
        return true;
    }
    bool PopQueued(Item& out) {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return false;
        out = std::move(queue_.front());
        queue_.pop_front();
        return true;
    }

    // Runs on the owning thread with no lock held, so a handler is free to post, send, or create
    // and destroy windows.
    void Deliver(Item& item) {
        if (item.call) {
            item.call();
            return;
        }
        if (item.timerTick) {
            auto it = timers_.find({item.msg.window, static_cast<std::uint32_t>(item.msg.wParam)});
            // The timer was killed after its tick had been taken from the queue: the tick is
            // dropped.
            if (it == timers_.end()) return;
            it->second.pending = false;
        }
        std::int64_t result = 0;
        if (item.msg.window == 0) {
            // A copy, so that the handler survives replacing itself through SetThreadHandler while
            // it runs.
            Handler h = threadHandler;
            if (h) result = h(item.msg);
        } else {
            std::shared_ptr<WindowRec> rec;
            {
                std::lock_guard lock(Reg().mutex);
                auto it = Reg().windows.find(item.msg.window);
                if (it != Reg().windows.end()) rec = it->second;
            }
            // The window ended after the item was taken; `done` is not called.
            if (!rec) return;
            result = rec->handler(item.msg);
        }
        if (item.done) item.done(result);
    }

    ThreadId id_;
    // Guards both queues and wakePosted_, which other threads touch.
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Item> queue_;
    std::deque<Item> sent_;
    bool wakePosted_ = false;
    // Timers by window and id, and below the way back from Qt's timer id. The two change together,
    // and only on the owning thread, hence without a lock.
    std::map<std::pair<WindowId, std::uint32_t>, TimerRec> timers_;
    std::map<int, std::pair<WindowId, std::uint32_t>> byQt_;
};

// The objects whose timers run during a wait (GUI thread only).
std::set<QObject*>& WaitTimerOwners() {
    static std::set<QObject*> owners;
    return owners;
}

// Swallows the timer events of every object that is not a registered owner
// or one of its children. A Qt timer stays active when its event is
// swallowed, so it fires again at its next period after the wait. A timer
// event with id 0 belongs to no timer: it is a one-off wake-up posted by
// hand (the web engine schedules all its work that way, and posts the next
// only once that one arrived), so swallowing it would lose it for good.
class WaitTimerFilter : public QObject {
protected:
    bool eventFilter(QObject* receiver, QEvent* e) override {
        if (e->type() != QEvent::Timer || static_cast<QTimerEvent*>(e)->timerId() == 0) return false;
        // Going up the parents makes one registered object cover its children. The GUI thread's
        // Dispatcher has no parent and is not registered, so window timers are swallowed as well.
        for (QObject* o = receiver; o; o = o->parent())
            if (WaitTimerOwners().count(o)) return false;
        return true;
    }
};

// The calling thread's dispatcher; it lives as long as the thread, or until
// the thread releases its queue.
struct ThreadSlot {
    std::unique_ptr<Dispatcher> d;
    ~ThreadSlot() { Release(); }
    // Order matters: the thread and its windows leave the registry first, under its lock, so that
    // no other thread can reach the Dispatcher through it any more. Only then are the items
    // dropped and the object freed.
    void Release() {
        if (!d) return;
        {
            std::lock_guard lock(Reg().mutex);
            Reg().threads.erase(d->Id());
            for (auto it = Reg().windows.begin(); it != Reg().windows.end();) {
                it = it->second->owner == d.get() ? Reg().windows.erase(it) : std::next(it);
            }
        }
        d->DropAll();
        d.reset();
    }
};

// Destroyed at thread exit, which unregisters a thread that did not release its queue itself.
thread_local ThreadSlot tSlot;

// The Dispatcher is built on the calling thread and so gets its Qt events and timers there. Thread
// ids start at 1, which leaves 0 for "no thread".
Dispatcher& Current() {
    if (!tSlot.d) {
        ThreadId id;
        {
            std::lock_guard lock(Reg().mutex);
            id = Reg().nextThread++;
        }
        tSlot.d = std::make_unique<Dispatcher>(id);
        std::lock_guard lock(Reg().mutex);
        Reg().threads[id] = tSlot.d.get();
    }
    return *tSlot.d;
}

Dispatcher* OwnerOf(WindowId w) {
    std::lock_guard lock(Reg().mutex);
    auto it = Reg().windows.find(w);
    return it == Reg().windows.end() ? nullptr : it->second->owner;
}

// The registry stays locked across Enqueue: a Release on the owning thread has to wait, so the
// owner pointer cannot go stale in between.
bool EnqueueTo(WindowId w, Item item) {
    std::lock_guard lock(Reg().mutex);
    auto it = Reg().windows.find(w);
    if (it == Reg().windows.end()) return false;
    it->second->owner->Enqueue(std::move(item));
    return true;
}

}  // namespace

void Payload::ReportMismatch(std::uint32_t message, const std::type_info& wanted) const {
    std::fprintf(stderr, "message 0x%X: its payload is a %s, read as a %s\n", message, type_->name(), wanted.name());
}

ThreadId CurrentThreadId() { return Current().Id(); }

WindowId CreateWindowId(Handler handler) {
    Dispatcher& d = Current();
    auto rec = std::make_shared<WindowRec>();
    rec->handler = std::move(handler);
    rec->owner = &d;
    std::lock_guard lock(Reg().mutex);
    WindowId id = Reg().nextWindow++;
    Reg().windows[id] = std::move(rec);
    return id;
}

void DestroyWindowId(WindowId window) {
    Dispatcher* d = OwnerOf(window);
    if (!d) return;
    {
        std::lock_guard lock(Reg().mutex);
        // Unregistered before the sweep below, so that no new message can slip in behind it.
        Reg().windows.erase(window);
    }
    if (d == tSlot.d.get()) d->KillWindowTimers(window);
    d->DropWindow(window);
}

bool IsWindow(WindowId window) { return window != 0 && OwnerOf(window) != nullptr; }

ThreadId WindowThread(WindowId window) {
    Dispatcher* d = OwnerOf(window);
    return d ? d->Id() : 0;
}

bool PostMessage(WindowId window, std::uint32_t message, std::uint64_t wParam, std::uint64_t lParam, Payload payload) {
    Item item;
    item.msg = Message{window, message, wParam, lParam, std::move(payload)};
    return EnqueueTo(window, std::move(item));
}

std::int64_t SendMessage(WindowId window, std::uint32_t message, std::uint64_t wParam, std::uint64_t lParam,
                         Payload payload) {
    Dispatcher* d = OwnerOf(window);
    if (!d) return 0;
    // On the owning thread the handler is called directly, ahead of everything queued and even
    // during a BlockingWait.
    if (d == tSlot.d.get()) {
        std::shared_ptr<WindowRec> rec;
        {
            std::lock_guard lock(Reg().mutex);
            auto it = Reg().windows.find(window);
            if (it == Reg().windows.end()) return 0;
            rec = it->second;
        }
        Message m{window, message, wParam, lParam, std::move(payload)};
        return rec->handler(m);
    }
    // std::function needs a copyable callable and a promise can only be moved, hence the
    // shared_ptr.
    auto promise = std::make_shared<std::promise<std::int64_t>>();
    auto future = promise->get_future();
    if (!SendMessageCallback(window, message, wParam, lParam, std::move(payload),
                             [promise](std::int64_t r) { promise->set_value(r); })) {
        return 0;
    }
    // The window may end before it handles the message; its item is then
    // dropped and the promise broken.
    try {
        // The calling thread delivers nothing from its own queue while it blocks here.
        return future.get();
    } catch (const std::future_error&) {
        return 0;
    }
}

// Queues even when the caller owns the window, so `done` does not run inside this call.
bool SendMessageCallback(WindowId window, std::uint32_t message, std::uint64_t wParam, std::uint64_t lParam,
                         Payload payload, std::function<void(std::int64_t)> done) {
    Item item;
    item.msg = Message{window, message, wParam, lParam, std::move(payload)};
    item.sent = true;
    item.done = std::move(done);
    return EnqueueTo(window, std::move(item));
}

void SetThreadHandler(Handler handler) { Current().threadHandler = std::move(handler); }

void ReleaseThreadQueue() { tSlot.Release(); }

bool PostThreadMessage(ThreadId thread, std::uint32_t message, std::uint64_t wParam, std::uint64_t lParam,
                       Payload payload) {
    Item item;
    // Window 0 is what makes Deliver choose the thread handler.
    item.msg = Message{0, message, wParam, lParam, std::move(payload)};
    std::lock_guard lock(Reg().mutex);
    auto it = Reg().threads.find(thread);
    if (it == Reg().threads.end()) return false;
    it->second->Enqueue(std::move(item));
    return true;
}

// The call shares the queue with posted messages and keeps its place among them. If the thread's
// queue ends first, it is destroyed without having run.
bool PostCall(ThreadId thread, std::function<void()> call) {
    Item item;
    item.call = std::move(call);
    std::lock_guard lock(Reg().mutex);
    auto it = Reg().threads.find(thread);
    if (it == Reg().threads.end()) return false;
    it->second->Enqueue(std::move(item));
    return true;
}

bool SetTimer(WindowId window, std::uint32_t id, std::uint32_t periodMs) {
    // An unknown window has a null owner, which would equal the empty slot of a thread without a
    // queue; the second test catches that.
    if (OwnerOf(window) != tSlot.d.get() || !tSlot.d) return false;
    return tSlot.d->SetTimer(window, id, periodMs);
}

// Looks only among the calling thread's timers, so a window of another thread gives false.
bool KillTimer(WindowId window, std::uint32_t id) {
    if (!tSlot.d) return false;
    return tSlot.d->KillTimer(window, id);
}

bool BlockingWait(const std::function<bool()>& done, std::uint32_t timeoutMs, WaitMode mode) {
    Dispatcher& d = Current();
    if (d.waiting_) {
        std::fprintf(stderr, "BlockingWait: refused, the thread already waits\n");
        return false;
    }
    d.waiting_ = true;
    const auto start = std::chrono::steady_clock::now();
    const auto limit = std::chrono::milliseconds(timeoutMs);
    ++d.waitDepth_;
    // On the GUI thread the timers of every object but the registered ones
    // are held back for the wait's length.
    std::unique_ptr<WaitTimerFilter> filter;
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        filter = std::make_unique<WaitTimerFilter>();
        app->installEventFilter(filter.get());
    }
    bool met = false;
    for (;;) {
        // Tested before the time limit: with a timeout of 0 `done` is still asked once, and a
        // condition met late still counts.
        if (done()) {
            met = true;
            break;
        }
        if (std::chrono::steady_clock::now() - start >= limit) break;
        if (app) {
            // Qt keeps the excluded input and socket events for after the wait. Wake events do
            // arrive here, and Drain returns from them at once.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
        }
        if (mode == WaitMode::ServiceSent) {
            // At depth 0 an event loop run by a sent handler drains the queue as usual. waiting_
            // stays true, so a BlockingWait inside that handler is refused.
            --d.waitDepth_;
            while (d.DeliverOneSent()) {}
            ++d.waitDepth_;
            // A sent handler may just have met the condition; asking now saves a sleep.
            if (done()) {
                met = true;
                break;
            }
        }
        d.WaitForWork(10);
    }
    // Destroying the filter also uninstalls it from the application.
    filter.reset();
    d.waiting_ = false;
    --d.waitDepth_;
    if (d.waitDepth_ == 0) d.Rewake();
    return met;
}

bool IsInBlockingWait() { return tSlot.d && tSlot.d->waiting_; }

void AllowTimersDuringWait(QObject* owner) {
    if (owner) WaitTimerOwners().insert(owner);
}

void DisallowTimersDuringWait(QObject* owner) { WaitTimerOwners().erase(owner); }

}  // namespace platform::ui
