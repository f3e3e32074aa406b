#pragma once
// The server's notifications as the socket's worker thread hands them over,
// for a test's own thread to take in order or by code.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "net/ZokSocket.h"

struct Inbox : IZokSocketOwner {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::unique_ptr<ZOKMSG>> messages;
    void PostNetMessage(std::unique_ptr<ZOKCONNINFO>, std::unique_ptr<ZOKMSG> msg) override {
        if (!msg) return;
        std::lock_guard lock(m);
        messages.push_back(std::move(msg));
        cv.notify_all();
    }
    // The oldest notification, or none within `limit`.
    std::unique_ptr<ZOKMSG> Next(std::chrono::milliseconds limit) {
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, limit, [&] { return !messages.empty(); })) return nullptr;
        auto msg = std::move(messages.front());
        messages.pop_front();
        return msg;
    }
    // The oldest notification with `code`, or none within `limit`; the
    // others stay.
    std::unique_ptr<ZOKMSG> NextOf(std::uint32_t code, std::chrono::milliseconds limit) {
        std::unique_lock lock(m);
        std::unique_ptr<ZOKMSG> found;
        cv.wait_for(lock, limit, [&] {
            for (auto it = messages.begin(); it != messages.end(); ++it)
                if ((*it)->GetCode() == code) {
                    found = std::move(*it);
                    messages.erase(it);
                    return true;
                }
            return false;
        });
        return found;
    }
};
