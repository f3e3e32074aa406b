// A thread with its own Qt event loop and message queue, the stand-in for a
// second user-interface thread: thread messages posted to it reach its thread
// handler in order, and windows it creates are served by it.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Messages.h"

namespace platform::ui {

class MessageThread {
public:
    MessageThread();
    ~MessageThread();  // Quit
    MessageThread(const MessageThread&) = delete;
    MessageThread& operator=(const MessageThread&) = delete;

    // Starts the thread: `init` runs on it first, then `threadHandler` takes
    // its thread messages until Quit. Returns once the queue exists.
    [[nodiscard]] bool Start(std::function<void()> init, Handler threadHandler, std::function<void()> cleanup = {});
    ThreadId Id() const { return id_; }
    bool IsRunning() const;
    // Asks the loop to end (from any thread but its own), runs the cleanup on
    // the thread, and waits until it has ended. Waiting messages are dropped.
    void Quit();
    // Ends the loop from inside the thread (its handler); the owner joins later.
    void ExitFromInside();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
    ThreadId id_ = 0;
};

}  // namespace platform::ui
