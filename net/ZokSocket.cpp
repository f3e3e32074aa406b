/*
 * Runs one TCP connection: callers send from their own threads while one worker thread reads, and
 * the two meet in a shared ZokLink. Start publishes the link, sends or awaits the greeting and
 * launches the worker; Stop takes the link away, wakes the waiters and joins the worker. Incoming
 * bytes pass from ThreadProc through OnReceive and AssembleFrame to OnMessage, which posts to the
 * owner, or to OnReply, which stores the reply and wakes SendRequest. Start and Stop exclude each
 * other through m_lifeLock, and sendLock keeps the frames of different senders apart.
 */
#include "net/ZokSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/ZokPeer.h"
#include "net/ZokPieces.h"
#include "net/ZokWire.h"

namespace {

constexpr std::size_t kReadSize = 4096;
// How long Stop waits for the requests under way to leave.
constexpr int kStopRequestWaitMs = 3000;

std::atomic<std::uint32_t> g_nextSocketId{0};

std::uint32_t ZokNextSocketId() {
    std::uint32_t id = ++g_nextSocketId;
    if (id == 0) id = ++g_nextSocketId;  // 0 means stopped
    return id;
}

bool SetNonBlocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// The order and width of these four words must match what ZokDecodeMessage reads first.
// AssembledId relies on them too: the message id sits at offset 4, behind the descriptor.
void WriteConnInfo(CZokBuffer& buffer, const ZokLink& link, const ZOKFRAMEHEADER& h) {
    CZokWireWriter w(buffer);
    w.U32(static_cast<std::uint32_t>(link.fd));
    w.U32(h.nMsgId);
    w.U32(h.bNeedReply);
    w.U32(link.connId.load());
}

// A message under reassembly larger than any message we accept is dropped.
constexpr std::size_t kMaxAssembled = ZOK_MAX_MESSAGE + ZOK_MAX_MESSAGE / 64 + ZOK_CONNINFO_SIZE;

// How the lines about dropped data name their connection.
std::string LinkName(const ZokLink& link) { return "connection " + std::to_string(link.connId.load()); }

// The message id that WriteConnInfo put in front of a reassembled message.
std::uint32_t AssembledId(const CZokBuffer& assembled) {
    return assembled.GetSize() >= ZOK_CONNINFO_SIZE ? ZokGetU32(assembled.GetData() + 4) : 0;
}

}  // namespace

// Runs when the last shared_ptr goes. A request still in SendRequest holds one, so the descriptor
// number cannot be closed and reused for something else while it is sending.
ZokLink::~ZokLink() {
    if (fd >= 0) ::close(fd);
    if (stopFd >= 0) ::close(stopFd);
}

void ZokLink::SignalStop() {
    // The flag goes first, so that a thread woken by the eventfd finds it set. Nobody reads the
    // eventfd, so it stays readable for the worker and for a sender blocked in SendBuffer alike.
    stopping = true;
    std::uint64_t one = 1;
    (void)!::write(stopFd, &one, sizeof one);
    { std::lock_guard guard(peer.storeLock); }
    // Taking and releasing storeLock first closes a gap: a waiter that tested its condition before
    // the flag was set is by now asleep and gets this notification instead of missing it.
    peer.replyEvent.notify_all();
}

bool ZokResolveAddress(const char* host, int port, sockaddr_in& address) {
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    std::string name = host ? std::string(host).substr(0, 127) : std::string();
    if (name.empty()) {
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        return true;
    }
    if (::inet_pton(AF_INET, name.c_str(), &address.sin_addr) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    address.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}

std::string ZokMakePeerKey(const char* host, int port) {
    std::string key = host ? std::string(host).substr(0, 31) : std::string();
    return key + ":" + std::to_string(port);
}

CZokSocket::CZokSocket(const std::uint8_t* key, int keyBits, std::uint32_t cipherFlags, std::uint32_t compressFlags,
                       bool crcAlways, int maxPiece)
    : m_bCrcAlways(crcAlways), m_nMaxPiece(maxPiece > 0 && maxPiece <= ZOK_MAX_PIECE ? maxPiece : ZOK_MAX_PIECE) {
    SetCodec(key, keyBits, cipherFlags, compressFlags);
}

CZokSocket::~CZokSocket() { Stop(); }

int CZokSocket::SetCodec(const std::uint8_t* key, int keyBits, std::uint32_t cipherFlags, std::uint32_t compressFlags) {
    std::lock_guard guard(m_codecLock);
    // A key needs a non-null pointer and 8 to 256 bits; 128 bits copy 16 bytes. Anything else
    // stores an empty key with keyBits 0, and the codec is then handed a null key.
    std::size_t bytes = key && keyBits > 0 && keyBits <= 256 ? static_cast<std::size_t>(keyBits) / 8 : 0;
    m_codec.key.assign(key, key + bytes);
    m_codec.keyBits = bytes ? keyBits : 0;
    m_codec.cipherFlags = cipherFlags;
    m_codec.compressFlags = compressFlags;
    return 1;
}

CZokSocket::Codec CZokSocket::GetCodec() const {
    std::lock_guard guard(m_codecLock);
    return m_codec;
}

std::uint32_t CZokSocket::SetId(std::uint32_t id) {
    // What the worker writes into the records it hands over follows too.
    std::lock_guard guard(m_linkLock);
    if (m_link) m_link->connId = id;
    return m_nConnId.exchange(id);
}

std::shared_ptr<ZokLink> CZokSocket::CurrentLink() const {
    std::lock_guard guard(m_linkLock);
    return m_link;
}

int CZokSocket::GetSocket() const {
    auto link = CurrentLink();
    return link ? link->fd : -1;
}

bool CZokSocket::IsConnected() const {
    auto link = CurrentLink();
    if (!link || link->fd < 0 || link->stopping) return false;
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    return ::getpeername(link->fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0;
}

int CZokSocket::Connect(const char* host, int port, int connectTimeoutSec, IZokSocketOwner* owner, bool waitGreeting,
                        const void* greeting, int greetingLength, int greetingWaitMs) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    return Start(fd, owner, waitGreeting, greeting, greetingLength, greetingWaitMs, host, port, connectTimeoutSec,
                 false);
}

int CZokSocket::Attach(int fd, IZokSocketOwner* owner, bool waitGreeting, const void* greeting, int greetingLength,
                       int greetingWaitMs, const char* host, int port, int connectTimeoutSec) {
    if (fd < 0) return 0;
    return Start(fd, owner, waitGreeting, greeting, greetingLength, greetingWaitMs, host, port, connectTimeoutSec,
                 true);
}

// The descriptor is non-blocking, so connect normally gives EINPROGRESS and poll waits for the
// outcome. Writability alone does not mean success, as a refused connection reports it too, so
// SO_ERROR decides. A time-out of 0 or less polls once without waiting, and a signal starts the
// full wait again.
bool CZokSocket::ConnectSocket(int fd, const sockaddr_in& address, int timeoutSec) {
    int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (rc == 0) return true;
    if (errno != EINPROGRESS) return false;
    pollfd p{fd, POLLOUT, 0};
    int timeoutMs = timeoutSec > 0 ? timeoutSec * 1000 : 0;
    do rc = ::poll(&p, 1, timeoutMs);
    while (rc < 0 && errno == EINTR);
    if (rc <= 0) return false;
    int error = 0;
    socklen_t len = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
}

int CZokSocket::Start(int fd, IZokSocketOwner* owner, bool waitGreeting, const void* greeting, int greetingLength,
                      int greetingWaitMs, const char* host, int port, int connectTimeoutSec, bool connected) {
    std::unique_lock life(m_lifeLock);
    // A running connection is stopped first. Stop locks m_lifeLock itself and the mutex is not
    // recursive, so it has to be released around the call.
    if (CurrentLink()) {
        life.unlock();
        Stop();
        life.lock();
    }
    int stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd < 0) {
        ::close(fd);
        return 0;
    }
    auto link = std::make_shared<ZokLink>(fd, stopFd);  // closes both from here on
    link->owner = owner;
    link->connId = ZokNextSocketId();
    link->peerKey = ZokMakePeerKey(host, port);
    link->peer.bGreetingPending = waitGreeting;

    // Must come before ConnectSocket, whose time-out works only on a non-blocking descriptor.
    // Until m_link is set, a return drops the sole reference to the link, which closes both
    // descriptors.
    if (!SetNonBlocking(fd)) return 0;
    if (!connected) {
        sockaddr_in address{};
        if (!ZokResolveAddress(host, port, address) || !ConnectSocket(fd, address, connectTimeoutSec)) return 0;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    {
        // The link is published before the greeting goes out because SendRaw finds it through
        // m_link. From here on a setup failure goes through `fail`, which frees m_lifeLock so that
        // Stop can take the link back.
        std::lock_guard guard(m_linkLock);
        m_link = link;
    }
    m_nConnId = link->connId.load();
    auto fail = [&] {
        life.unlock();
        Stop();
        return 0;
    };
    // The greeting leaves before the worker exists. With waitGreeting set nothing is sent here,
    // whatever greeting the caller passed.
    if (!waitGreeting && greeting && greetingLength > 0 && !SendRaw(greeting, greetingLength)) return fail();
    try {
        m_worker = std::thread(&CZokSocket::ThreadProc, this, link);
    } catch (const std::system_error&) {
        return fail();
    }
    if (waitGreeting) {
        // The peer speaks first; its greeting is read and thrown away. A
        // peer that stays silent fails this call but leaves the socket up.
        std::unique_lock lock(link->peer.storeLock);
        bool seen = link->peer.replyEvent.wait_for(lock, std::chrono::milliseconds(greetingWaitMs),
                                                   [&] { return link->peer.bGreetingSeen || link->stopping.load(); });
        return seen && link->peer.bGreetingSeen ? 1 : 0;
    }
    return 1;
}

void CZokSocket::Stop() {
    std::lock_guard life(m_lifeLock);
    std::shared_ptr<ZokLink> link;
    {
        std::lock_guard guard(m_linkLock);
        // Moving the link out makes a second Stop find nothing, and new calls see no connection
        // while the old one winds down.
        link = std::move(m_link);
    }
    if (link) {
        link->peer.nClosing++;
        link->SignalStop();
    }
    if (m_worker.joinable()) {
        if (m_worker.get_id() == std::this_thread::get_id()) m_worker.detach();
        else m_worker.join();
    }
    m_nConnId = 0;
    if (!link) return;
    // Requests under way were woken and hold their own reference to the
    // link; wait until they have left, at most kStopRequestWaitMs.
    std::unique_lock lock(link->busyLock);
    link->idle.wait_for(lock, std::chrono::milliseconds(kStopRequestWaitMs), [&] { return link->busy.load() == 0; });
}

int CZokSocket::SendRaw(const void* data, int length) {
    auto link = CurrentLink();
    // Descriptor 0 is a valid socket here, so only a missing one is refused
    // before asking whether it is connected.
    if (!link || length < 0 || link->stopping || !IsConnected()) return 0;
    // Prefix and data are sent as one buffer: 5 bytes of data give 9 on the wire, and length 0
    // sends the prefix alone.
    std::vector<std::uint8_t> out(4 + static_cast<std::size_t>(length));
    ZokPutU32(out.data(), static_cast<std::uint32_t>(length));
    if (length) std::memcpy(out.data() + 4, data, static_cast<std::size_t>(length));
    std::lock_guard guard(link->sendLock);
    return SendBuffer(*link, out.data(), out.size()) ? 1 : 0;
}

// send may take only part of the data, so the loop advances by what was accepted. Callers hold
// sendLock throughout, or another sender's bytes could land between two parts. MSG_NOSIGNAL turns
// a broken connection into an error return instead of SIGPIPE, which would end the process by
// default.
bool CZokSocket::SendBuffer(ZokLink& link, const std::uint8_t* data, std::size_t length) {
    while (length > 0) {
        if (link.stopping) return false;
        ssize_t n = ::send(link.fd, data, length, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            length -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Wait up to a second for room, or for the stop.
            pollfd p[2] = {{link.fd, POLLOUT, 0}, {link.stopFd, POLLIN, 0}};
            int rc = ::poll(p, 2, 1000);
            if (rc < 0 && errno == EINTR) continue;
            // The second is per wait, not for the whole buffer: a slow peer that keeps draining
            // keeps the send going. A ready eventfd wins even if there is room as well.
            if (rc <= 0 || p[1].revents || !(p[0].revents & POLLOUT)) return false;
            continue;
        }
        return false;
    }
    return true;
}

int CZokSocket::SendRequest(const ZOKCONNINFO& info, const ZOKMSG& request, ZOKMSG* reply, int* timedOut, int timeoutMs,
                            std::uint32_t cipherFlags, std::uint32_t compressFlags, bool forceCrc, const char* /*host*/,
                            int /*port*/) {
    // The connection has one peer; host and port pick it or fall back to it.
    if (timedOut) *timedOut = 0;
    auto link = CurrentLink();
    if (!link) return 0;
    // Counting comes before the closing test: either this call sees nClosing and leaves, or Stop
    // sees busy and waits for it.
    link->busy++;
    struct BusyGuard {
        ZokLink& link;
        // The count drops under busyLock so that Stop cannot test it and then sleep through the
        // notification. The guard is declared after `link` and so destroyed before it, while the
        // link still exists.
        ~BusyGuard() {
            std::lock_guard guard(link.busyLock);
            if (--link.busy == 0) link.idle.notify_all();
        }
    } busyGuard{*link};
    ZOKPEER& peer = link->peer;
    if (peer.nClosing > 0 || link->stopping) return 0;

    // Encoding works on a copy of the settings and outside sendLock, so SetCodec may run meanwhile
    // and a large message does not hold up other senders. A failure here uses up no message id.
    Codec codec = GetCodec();
    CZokBuffer pieces;
    int count = ZokEncodeMessage(request, pieces, codec.key.empty() ? nullptr : codec.key.data(), codec.keyBits,
                                 cipherFlags ? cipherFlags : codec.cipherFlags,
                                 compressFlags ? compressFlags : codec.compressFlags, m_nMaxPiece);
    if (count <= 0) return 0;

    const bool needReply = info.bNeedReply != 0;
    const bool crc = m_bCrcAlways || forceCrc;
    std::uint32_t id = 0;
    {
        std::lock_guard sending(link->sendLock);
        id = ++peer.nMsgCounter;
        if (needReply) {
            // The awaited id is set before anything can answer, so a late
            // reply to an earlier request is never taken as this one's.
            {
                std::lock_guard guard(peer.replyLock);
                peer.nAwaitedId = id;
                peer.replyBuffer.Reset();
                peer.nLastReplyChunk = 0;
            }
            std::lock_guard guard(peer.storeLock);
            peer.bHasReply = false;
        }
        CZokWireReader r(pieces.Bytes());
        CZokBuffer frame;
        // The pieces already carry their lengths, so each is read back and becomes one frame. An
        // encoded message of 9000 bytes with 4000 per piece gives chunks 1, 2 and 3, with bLast
        // set on 3 alone. Chunks start at 1 because AssembleFrame refuses 0.
        for (int chunk = 1; chunk <= count; ++chunk) {
            std::uint32_t length = 0;
            r.U32(length);
            auto piece = r.Bytes(length);
            ZOKFRAMEHEADER h;
            h.nType = ZOK_FRAME_MESSAGE;
            h.nFrameCounter = ++peer.nFrameCounter;
            h.nMsgId = id;
            h.nChunk = static_cast<std::uint32_t>(chunk);
            h.bLast = chunk == count ? 1 : 0;
            h.bNeedReply = needReply ? 1 : 0;
            frame.Reset();
            ZokBuildFrame(frame, h, piece, crc);
            if (!SendBuffer(*link, frame.GetData(), frame.GetSize())) return 0;
        }
    }
    if (!needReply) return 1;

    std::unique_lock lock(peer.storeLock);
    // The predicate runs under storeLock, as OnReply's writes do, so a reply that came in before
    // this line is found at once. A time-out of 0 or less checks without waiting.
    bool got = peer.replyEvent.wait_for(lock, std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0), [&] {
        return (peer.bHasReply && peer.nReplyId == id) || link->stopping.load();
    });
    if (got && peer.bHasReply && peer.nReplyId == id) {
        if (reply) ZokCopyMessage(*reply, peer.reply);
        ZokFreeMessage(peer.reply);
        peer.bHasReply = false;
        return 1;
    }
    if (timedOut) *timedOut = 1;
    return 0;
}

void CZokSocket::PostEvent(ZokLink& link, std::uint32_t code) {
    if (!link.owner) return;
    auto info = std::make_unique<ZOKCONNINFO>();
    info->hSocket = link.fd;
    info->nConnId = link.connId.load();
    auto message = std::make_unique<ZOKMSG>();
    message->SetCode(code);
    link.owner->PostNetMessage(std::move(info), std::move(message));
}

void CZokSocket::ThreadProc(std::shared_ptr<ZokLink> link) {
    bool reading = true;
    std::uint8_t chunk[kReadSize];
    while (!link->stopping) {
        // poll skips a negative descriptor. After a close or an error the socket would keep
        // reporting ready and the loop would spin, so from then on only the stop signal is waited
        // for.
        pollfd p[2] = {{reading ? link->fd : -1, POLLIN, 0}, {link->stopFd, POLLIN, 0}};
        int rc = ::poll(p, 2, -1);
        if (rc < 0) {
            if (errno == EINTR) continue;
            OnError(*link);
            break;
        }
        if (p[1].revents || link->stopping) break;
        if (!p[0].revents) continue;

        // Read what is there (at most 64 KiB a pass, so a peer that floods
        // cannot grow the buffer), then work through it.
        bool closed = false, failed = false;
        for (int reads = 0; reads < 16;) {
            ssize_t n = ::recv(link->fd, chunk, sizeof chunk, 0);
            if (n > 0) {
                link->peer.recvBuffer.Append(chunk, static_cast<std::size_t>(n));
                if (static_cast<std::size_t>(n) < sizeof chunk) break;
                ++reads;
                continue;
            }
            if (n == 0) closed = true;
            else if (errno == EINTR) continue;
            else if (errno != EAGAIN && errno != EWOULDBLOCK) failed = true;
            break;
        }
        // Each failed pass has dropped the offending frame (or everything
        // buffered), so this ends; every fault is reported.
        while (!OnReceive(*link, link->peer)) OnError(*link);
        // Handled after OnReceive, so that messages received ahead of the close or error reach the
        // owner before the event does.
        if (failed) {
            OnError(*link);
            reading = false;
        } else if (closed) {
            OnClose(*link);
            reading = false;
        }
    }
    link->dropLog.Flush(LinkName(*link));
}

bool CZokSocket::OnReceive(ZokLink& link, ZOKPEER& peer) {
    CZokBuffer& in = peer.recvBuffer;
    if (peer.bGreetingPending) {
        // The first bytes of a peer that greets are its greeting.
        in.Reset();
        peer.bGreetingPending = false;
        {
            std::lock_guard guard(peer.storeLock);
            peer.bGreetingSeen = true;
        }
        peer.replyEvent.notify_all();
        return true;
    }
    bool ok = true;
    while (in.GetSize() > 4) {
        std::int32_t n = static_cast<std::int32_t>(ZokGetU32(in.GetData()));
        if (!ZokFrameLengthOk(n, m_nMaxPiece)) {
            // The stream cannot be cut into frames any more: drop what is
            // buffered so a bad length never makes us wait or grow.
            in.Reset();
            return false;
        }
        // The prefix does not count itself: a length of 100 makes a frame of 104 bytes. An
        // incomplete frame stays buffered until a later pass brings the rest.
        std::size_t frameSize = static_cast<std::size_t>(n) + 4;
        if (in.GetSize() < frameSize) break;
        ZOKFRAMEHEADER h;
        std::span<const std::uint8_t> piece;
        ZokFrameCheck check = VerifyFrame({in.GetData(), frameSize}, h, piece);
        if (check == ZokFrameCheck::Ok) ok = AssembleFrame(link, peer, h, piece.data(), piece.size());
        else ok = false;
        // `piece` is a view into this buffer, so the frame can be discarded only after
        // AssembleFrame has copied it. It goes before the false return too, or the caller's retry
        // would meet the same bad frame again.
        in.Discard(frameSize);
        if (!ok) return false;
    }
    return true;
}

// False means a protocol fault, which ThreadProc reports as an error event; true covers a frame
// that was used and one that was only logged and dropped. Messages and replies have separate
// buffers and chunk counts, so their frames may interleave. Ids and chunks above 2147483647 turn
// negative in the cast and are refused.
bool CZokSocket::AssembleFrame(ZokLink& link, ZOKPEER& peer, const ZOKFRAMEHEADER& h, const std::uint8_t* piece,
                               std::size_t length) {
    if ((h.nType != ZOK_FRAME_MESSAGE && h.nType != ZOK_FRAME_REPLY) || static_cast<std::int32_t>(h.nMsgId) <= 0 ||
        static_cast<std::int32_t>(h.nChunk) <= 0)
        return false;
    auto appendPiece = [&](CZokBuffer& buffer) {
        if (h.nChunk == 1) {
            buffer.Reset();
            WriteConnInfo(buffer, link, h);
        }
        // Grow by doubling: a buffer that grew by each piece alone would
        // copy a large message once per piece.
        std::size_t need = buffer.GetSize() + 4 + length;
        if (need > buffer.GetCapacity())
            buffer.Reserve(std::max(need, std::min(2 * buffer.GetCapacity(), kMaxAssembled)));
        // Each piece gets its length put back in front, since the finished buffer must have the
        // form ZokDecodeMessage takes: connection record, then prefixed pieces.
        CZokWireWriter w(buffer);
        w.U32(static_cast<std::uint32_t>(length));
        buffer.Append(piece, length);
    };

    if (h.nType == ZOK_FRAME_MESSAGE) {
        auto drop = [&] {
            peer.nExpectedId = 0;
            peer.nLastChunk = 0;
            peer.msgBuffer.Reset();
        };
        // 0 stands for no message under assembly and cannot clash with a real id, as ids that are
        // not positive are refused above. Only piece 1 opens a message.
        if (peer.nExpectedId == 0) {
            if (h.nChunk != 1) {
                link.dropLog.Log(LinkName(link), "piece %u of message %u dropped: no message under assembly", h.nChunk,
                                 h.nMsgId);
                return true;
            }
            peer.nExpectedId = h.nMsgId;
        } else if (h.nMsgId != peer.nExpectedId || h.nChunk != peer.nLastChunk + 1) {
            link.dropLog.Log(LinkName(link), "message %u dropped after piece %u: piece %u of message %u came next",
                             peer.nExpectedId, peer.nLastChunk, h.nChunk, h.nMsgId);
            drop();
            return true;
        }
        peer.nLastChunk = h.nChunk;
        appendPiece(peer.msgBuffer);
        if (peer.msgBuffer.GetSize() > kMaxAssembled) {
            link.dropLog.Log(LinkName(link), "message %u dropped: larger than %zu bytes", h.nMsgId, kMaxAssembled);
            drop();
            return true;
        }
        if (h.bLast) {
            OnMessage(link, peer.msgBuffer);
            drop();
        }
        return true;
    }

    CZokBuffer finished;
    {
        std::lock_guard guard(peer.replyLock);
        if (peer.nAwaitedId == 0) return false;
        // With reply 7 awaited, 6 is late and dropped with a log line, while 8 counts as a fault
        // and ends the wait for 7's pieces; the request itself then runs into its time-out.
        if (h.nMsgId < peer.nAwaitedId) {
            link.dropLog.Log(LinkName(link), "piece %u of reply %u dropped: reply %u is awaited", h.nChunk, h.nMsgId,
                             peer.nAwaitedId);
            return true;  // late reply to an older request
        }
        if (h.nMsgId > peer.nAwaitedId) {
            peer.nAwaitedId = 0;
            return false;
        }
        // After piece 2, another 2 is a repeat and ignored, 3 is taken, and 4 is a gap that gives
        // the reply up.
        if (h.nChunk < peer.nLastReplyChunk + 1) {
            link.dropLog.Log(LinkName(link), "piece %u of reply %u dropped: a repeat", h.nChunk, h.nMsgId);
            return true;
        }
        if (h.nChunk > peer.nLastReplyChunk + 1) {
            peer.nAwaitedId = 0;
            return false;
        }
        peer.nLastReplyChunk++;
        appendPiece(peer.replyBuffer);
        if (peer.replyBuffer.GetSize() > kMaxAssembled) {
            link.dropLog.Log(LinkName(link), "reply %u dropped: larger than %zu bytes", h.nMsgId, kMaxAssembled);
            peer.replyBuffer.Reset();
            peer.nLastReplyChunk = 0;
            return true;  // dropped; the request runs into its time-out
        }
        if (!h.bLast) return true;
        // Moved out so that decoding runs without replyLock. OnReply takes that lock itself and
        // would deadlock if called inside this block.
        finished = std::move(peer.replyBuffer);
        peer.nLastReplyChunk = 0;
    }
    OnReply(link, peer, finished);
    return true;
}

void CZokSocket::OnMessage(ZokLink& link, const CZokBuffer& assembled) {
    // Settings are read anew for each message, so a SetCodec takes effect from the next one
    // decoded. Flags that SendRequest was given for one call play no part here.
    Codec codec = GetCodec();
    std::unique_ptr<ZOKCONNINFO> info;
    std::unique_ptr<ZOKMSG> message;
    if (!ZokDecodeMessage(assembled.Bytes(), info, message, codec.key.empty() ? nullptr : codec.key.data(),
                          codec.keyBits, codec.cipherFlags, codec.compressFlags, m_nMaxPiece)) {
        link.dropLog.Log(LinkName(link), "message %u dropped: it does not decode", AssembledId(assembled));
        return;
    }
    if (link.owner) link.owner->PostNetMessage(std::move(info), std::move(message));
}

void CZokSocket::OnReply(ZokLink& link, ZOKPEER& peer, const CZokBuffer& assembled) {
    Codec codec = GetCodec();
    std::unique_ptr<ZOKCONNINFO> info;
    std::unique_ptr<ZOKMSG> message;
    if (!ZokDecodeMessage(assembled.Bytes(), info, message, codec.key.empty() ? nullptr : codec.key.data(),
                          codec.keyBits, codec.cipherFlags, codec.compressFlags, m_nMaxPiece)) {
        // The request waiting for it runs into its time-out.
        link.dropLog.Log(LinkName(link), "reply %u dropped: it does not decode", AssembledId(assembled));
        return;
    }
    {
        // storeLock and replyLock are taken one after the other, never nested, here and in
        // SendRequest, so the two threads cannot block each other by taking them in opposite
        // order.
        std::lock_guard guard(peer.storeLock);
        peer.reply = std::move(*message);
        peer.nReplyId = info->nMsgId;
        peer.bHasReply = true;
    }
    {
        // Clear the awaited id only if no newer request has set its own.
        std::lock_guard guard(peer.replyLock);
        if (peer.nAwaitedId == info->nMsgId) {
            peer.nAwaitedId = 0;
            peer.replyBuffer.Reset();
            peer.nLastReplyChunk = 0;
        }
    }
    // Requests and the greeting wait share this condition variable, so all waiters are woken and
    // each tests its own predicate.
    peer.replyEvent.notify_all();
}
