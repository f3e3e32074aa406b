// One TCP connection to the game server. It connects (or takes over a
// descriptor a proxy connected), sends the greeting, runs one worker thread
// that reads frames, joins and decodes messages and hands them to the owner,
// and sends messages as frames from the caller's thread, optionally waiting
// for the matching reply.
//
// Ownership: the socket owns its descriptor from Connect or Attach on and is
// the only one that closes it, after its worker has ended. Messages and the
// events ZOK_EVENT_CLOSED (1) and ZOK_EVENT_ERROR (2) reach the owner on the
// worker thread, in order, as new records that the owner takes over.
//
// A connection has one awaited reply at a time: waited requests are made
// from one thread (the program's UI thread), as the protocol expects.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "net/ZokCodecFlags.h"
#include "net/ZokFrame.h"
#include "net/ZokMessage.h"

// Receives what the socket's worker thread produces. Called on the worker
// thread; the owner takes the records (it typically posts them to its own
// thread) and must not call Stop from inside this call.
class IZokSocketOwner {
public:
    virtual ~IZokSocketOwner() = default;
    virtual void PostNetMessage(std::unique_ptr<ZOKCONNINFO> info, std::unique_ptr<ZOKMSG> message) = 0;
};

struct ZOKPEER;
struct ZokLink;

class CZokSocket {
public:
    // The framework passes no key, CRC always on and pieces of 4000 bytes,
    // and sets the key later with SetCodec.
    CZokSocket(const std::uint8_t* key = nullptr, int keyBits = 0, std::uint32_t cipherFlags = 0,
               std::uint32_t compressFlags = 0, bool crcAlways = true, int maxPiece = ZOK_MAX_PIECE);
    // Stops the socket.
    virtual ~CZokSocket();
    CZokSocket(const CZokSocket&) = delete;
    CZokSocket& operator=(const CZokSocket&) = delete;

    // Connects to host:port within the time-out, sends the greeting and
    // starts the worker. 1 on success, 0 on failure (the socket is then
    // stopped).
    virtual int Connect(const char* host, int port, int connectTimeoutSec, IZokSocketOwner* owner,
                        bool waitGreeting = false, const void* greeting = ZOK_GREETING,
                        int greetingLength = ZOK_GREETING_LENGTH, int greetingWaitMs = 10000);
    // Takes over an already connected descriptor (it is closed on failure
    // too) and starts as Connect does from the greeting on.
    virtual int Attach(int fd, IZokSocketOwner* owner, bool waitGreeting = false, const void* greeting = ZOK_GREETING,
                       int greetingLength = ZOK_GREETING_LENGTH, int greetingWaitMs = 10000, const char* host = nullptr,
                       int port = 0, int connectTimeoutSec = 5);
    // Wakes a waiting request and a blocked send, ends the worker, closes
    // the descriptor. Prompt; safe when never started or called twice.
    virtual void Stop();

    // Sends one message. When info.bNeedReply is set, blocks until the
    // reply with this message's id arrives (copied into reply) or timeoutMs
    // passes or the socket stops (then *timedOut is 1 and 0 is returned).
    // Cipher and compression flags 0 mean the socket's own. 1 on success.
    virtual int SendRequest(const ZOKCONNINFO& info, const ZOKMSG& request, ZOKMSG* reply, int* timedOut, int timeoutMs,
                            std::uint32_t cipherFlags = 0, std::uint32_t compressFlags = 0, bool forceCrc = true,
                            const char* host = nullptr, int port = 0);

    virtual int GetSocket() const;
    virtual std::uint32_t GetId() const { return m_nConnId.load(); }
    virtual std::uint32_t SetId(std::uint32_t id);
    virtual bool IsConnected() const;
    // Replaces the codec settings; the key bytes are copied. Returns 1.
    virtual int SetCodec(const std::uint8_t* key, int keyBits, std::uint32_t cipherFlags, std::uint32_t compressFlags);

    // Sends [u32 length][data] with no frame; 1 when all of it went out.
    // Refused at once when the socket is not connected.
    int SendRaw(const void* data, int length);

private:
    int Start(int fd, IZokSocketOwner* owner, bool waitGreeting, const void* greeting, int greetingLength,
              int greetingWaitMs, const char* host, int port, int connectTimeoutSec, bool connected);
    std::shared_ptr<ZokLink> CurrentLink() const;
    // Connects the non-blocking descriptor within the time-out.
    static bool ConnectSocket(int fd, const sockaddr_in& address, int timeoutSec);
    void ThreadProc(std::shared_ptr<ZokLink> link);
    bool OnReceive(ZokLink& link, ZOKPEER& peer);
    // A whole frame, checked against this socket's largest piece.
    ZokFrameCheck VerifyFrame(std::span<const std::uint8_t> frame, ZOKFRAMEHEADER& header,
                              std::span<const std::uint8_t>& piece) const {
        return ZokVerifyFrame(frame, m_nMaxPiece, header, piece);
    }
    bool AssembleFrame(ZokLink& link, ZOKPEER& peer, const ZOKFRAMEHEADER& header, const std::uint8_t* piece,
                       std::size_t length);
    void OnMessage(ZokLink& link, const CZokBuffer& assembled);
    void OnReply(ZokLink& link, ZOKPEER& peer, const CZokBuffer& assembled);
    // A socket error or a protocol fault (code 2), and the peer's close
    // (code 1), as an empty message to the owner.
    void OnError(ZokLink& link) { PostEvent(link, ZOK_EVENT_ERROR); }
    void OnClose(ZokLink& link) { PostEvent(link, ZOK_EVENT_CLOSED); }
    void PostEvent(ZokLink& link, std::uint32_t code);
    bool SendBuffer(ZokLink& link, const std::uint8_t* data, std::size_t length);

    struct Codec {
        std::vector<std::uint8_t> key;
        int keyBits = 0;
        std::uint32_t cipherFlags = 0;
        std::uint32_t compressFlags = 0;
    };
    Codec GetCodec() const;

    mutable std::mutex m_codecLock;
    Codec m_codec;
    const bool m_bCrcAlways;
    const int m_nMaxPiece;

    std::atomic<std::uint32_t> m_nConnId{0};
    std::mutex m_lifeLock;  // serialises Start and Stop
    mutable std::mutex m_linkLock;
    std::shared_ptr<ZokLink> m_link;
    std::thread m_worker;
};

// The host as a dotted address, else its first IPv4 address by name; an
// empty host is any local address. False when it cannot be resolved.
bool ZokResolveAddress(const char* host, int port, sockaddr_in& address);

// "host:port" with at most 31 bytes of host; a null host gives ":port".
std::string ZokMakePeerKey(const char* host, int port);
