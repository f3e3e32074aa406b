// What the socket tests share: the test server started on loopback, a key
// made for the run, and an owner that queues what the socket hands it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/ZokSocket.h"
#include "net/ZokUtil.h"
#include "tests/support/ChildProcess.h"

struct NetEvent {
    ZOKCONNINFO info;
    ZOKMSG message;
};

class QueueOwner : public IZokSocketOwner {
public:
    void PostNetMessage(std::unique_ptr<ZOKCONNINFO> info, std::unique_ptr<ZOKMSG> message) override {
        {
            std::lock_guard guard(lock_);
            events_.push_back({*info, std::move(*message)});
        }
        cv_.notify_all();
    }
    std::optional<NetEvent> Next(std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
        std::unique_lock lock(lock_);
        if (!cv_.wait_for(lock, limit, [&] { return !events_.empty(); })) return std::nullopt;
        NetEvent e = std::move(events_.front());
        events_.pop_front();
        return e;
    }
    void Clear() {
        std::lock_guard guard(lock_);
        events_.clear();
    }
    std::size_t Size() {
        std::lock_guard guard(lock_);
        return events_.size();
    }

private:
    std::mutex lock_;
    std::condition_variable cv_;
    std::deque<NetEvent> events_;
};

// A 16-byte key for this run.
inline std::vector<std::uint8_t> MakeTestKey() {
    std::vector<std::uint8_t> key(16);
    if (!ZokRandomBytes(key.data(), key.size())) key.assign({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    return key;
}

inline std::string KeyHex(const std::vector<std::uint8_t>& key) {
    std::string hex;
    ZokBytesToHex(key.data(), key.size(), hex);
    return hex;
}

// The Python test game server on 127.0.0.1, stopped with the object. Its
// lifetime only ends a server whose test died without stopping it: a test
// on a loaded machine can take many times its usual few seconds, and a
// server that left mid-test would close the connection under it.
class TestServer {
public:
    explicit TestServer(const std::vector<std::uint8_t>& key, std::vector<std::string> extra = {},
                        double lifetime = 300) {
        std::vector<std::string> argv = {"/usr/bin/python3", VARNEL_TESTSERVER, "--key",
                                         KeyHex(key),        "--lifetime",      std::to_string(lifetime)};
        argv.insert(argv.end(), extra.begin(), extra.end());
        if (!process_.Start(argv)) return;
        auto line = process_.ReadLine(std::chrono::milliseconds(10000));
        if (line && line->rfind("PORT ", 0) == 0) port_ = std::stoi(line->substr(5));
    }
    int port() const { return port_; }

private:
    ChildProcess process_;
    int port_ = 0;
};

inline ZOKMSG MakeMessage(std::uint32_t code, std::vector<std::uint8_t> body = {}) {
    ZOKMSG m;
    m.SetCode(code);
    m.body = std::move(body);
    return m;
}

inline std::vector<std::uint8_t> U32Body(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    return out;
}
