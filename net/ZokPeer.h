// The state of one connection of a CZokSocket, shared by the socket, its
// worker thread and the requests under way, so that none of them can
// outlive what it uses: the descriptor and the stop signal (closed when
// the last holder lets go), and the peer's counters and reassembly state.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "net/ZokBuffer.h"
#include "net/ZokLogLimiter.h"
#include "net/ZokMessage.h"

class IZokSocketOwner;

struct ZOKPEER {
    std::atomic<int> nClosing{0};

    // Worker thread only: bytes not yet cut into frames, and the message
    // under reassembly.
    CZokBuffer recvBuffer;
    CZokBuffer msgBuffer;
    std::uint32_t nExpectedId = 0;
    std::uint32_t nLastChunk = 0;
    bool bGreetingPending = false;

    // Set by the requester, read and advanced by the worker.
    std::mutex replyLock;
    CZokBuffer replyBuffer;
    std::uint32_t nAwaitedId = 0;
    std::uint32_t nLastReplyChunk = 0;

    // The stored reply, with the id it answers; the requester takes it only
    // for its own id, so a late reply is never taken by a later request.
    std::mutex storeLock;
    std::condition_variable replyEvent;
    bool bHasReply = false;
    std::uint32_t nReplyId = 0;
    ZOKMSG reply;
    bool bGreetingSeen = false;

    std::atomic<std::uint32_t> nMsgCounter{0};
    std::atomic<std::uint32_t> nFrameCounter{0};
};

struct ZokLink {
    ZokLink(int fd, int stopFd) : fd(fd), stopFd(stopFd) {}
    ~ZokLink();
    ZokLink(const ZokLink&) = delete;
    ZokLink& operator=(const ZokLink&) = delete;

    // Wakes everything that waits on this link.
    void SignalStop();

    const int fd;
    const int stopFd;  // an eventfd, readable once stopping
    std::atomic<bool> stopping{false};
    // Requests under way; Stop waits on `idle` for it to reach 0.
    std::atomic<int> busy{0};
    std::mutex busyLock;
    std::condition_variable idle;
    std::atomic<std::uint32_t> connId{0};  // follows CZokSocket::SetId
    IZokSocketOwner* owner = nullptr;
    std::string peerKey;
    ZOKPEER peer;
    std::mutex sendLock;  // the frames of one message go out back to back
    // Frames and messages the worker drops, one line each within its
    // budget, so a flooding peer cannot fill the log. Worker thread only.
    CZokLogLimiter dropLog;
};
