/*
 * Runs a QThread whose body creates its message queue, calls the init function, hands the queue's
 * id back through a promise and then runs the Qt event loop until asked to stop. Start blocks on
 * that promise, and Quit ends the loop, joins the thread and clears the id.
 */
#include "platform/ui/MessageThread.h"

#include <QThread>

#include <future>

namespace platform::ui {

class MessageThread::Impl : public QThread {
public:
    std::function<void()> init;
    std::function<void()> cleanup;
    Handler handler;
    std::promise<ThreadId> ready;

protected:
    void run() override {
        ThreadId id = CurrentThreadId();
        SetThreadHandler(handler);
        if (init) init();
        // Set only after init has returned, so init must not wait for the thread that called
        // Start.
        ready.set_value(id);
        exec();
        if (cleanup) cleanup();
        SetThreadHandler({});
        // Before Quit's wait returns, so that the old id takes no more messages.
        ReleaseThreadQueue();
    }
};

MessageThread::MessageThread() = default;

MessageThread::~MessageThread() { Quit(); }

bool MessageThread::Start(std::function<void()> init, Handler threadHandler, std::function<void()> cleanup) {
    // Still set after ExitFromInside: a new Start needs Quit first.
    if (impl_) return false;
    impl_ = std::make_unique<Impl>();
    impl_->init = std::move(init);
    impl_->cleanup = std::move(cleanup);
    impl_->handler = std::move(threadHandler);
    auto f = impl_->ready.get_future();
    impl_->start();
    id_ = f.get();
    return true;
}

bool MessageThread::IsRunning() const { return impl_ && impl_->isRunning(); }

void MessageThread::Quit() {
    if (!impl_) return;
    impl_->quit();
    impl_->wait();
    impl_.reset();
    id_ = 0;
}

void MessageThread::ExitFromInside() {
    if (QThread* t = QThread::currentThread()) t->quit();
}

}  // namespace platform::ui
