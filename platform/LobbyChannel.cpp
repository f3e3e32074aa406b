/*
 * Carries window messages to and from the lobby program as single packets on a local socket.
 * Opening checks the folder and the peer, then starts one reader thread. Send, Post and Reply
 * encode a packet and put it through the shared outbox, which both the caller and the reader
 * empty. The reader matches replies to waiting Sends by sequence and hands sends and posts to the
 * incoming handler. One mutex guards the open flag, the pending replies and the outbox. The
 * handlers are read without it, so they must be installed before opening.
 */
#include "platform/LobbyChannel.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "platform/ByteFields.h"

namespace platform {

// The order and widths here must match the fixed offsets in DecodeLobbyPacket: four u32, two u64
// and two u32 make the 40 header bytes.
std::vector<std::uint8_t> EncodeLobbyPacket(const LobbyPacket& p) {
    std::vector<std::uint8_t> out;
    out.reserve(kLobbyHeaderSize + p.payload.size());
    AppendU32(out, p.kind);
    AppendU32(out, p.sequence);
    AppendU32(out, p.target);
    AppendU32(out, p.message);
    AppendU64(out, p.wParam);
    AppendU64(out, p.lParam);
    AppendU32(out, p.dwData);
    AppendU32(out, static_cast<std::uint32_t>(p.payload.size()));
    out.insert(out.end(), p.payload.begin(), p.payload.end());
    return out;
}

// Parses into a local packet, so a refused record leaves the caller's packet untouched.
bool DecodeLobbyPacket(std::span<const std::uint8_t> b, LobbyPacket& out) {
    if (b.size() < kLobbyHeaderSize) return false;
    LobbyPacket p;
    p.kind = LoadU32(b.data());
    p.sequence = LoadU32(b.data() + 4);
    p.target = LoadU32(b.data() + 8);
    p.message = LoadU32(b.data() + 12);
    p.wParam = LoadU64(b.data() + 16);
    p.lParam = LoadU64(b.data() + 24);
    p.dwData = LoadU32(b.data() + 32);
    std::uint64_t len = LoadU32(b.data() + 36);
    if (p.kind < kLobbySend || p.kind > kLobbyReply) return false;
    // The length must match the record exactly: a 48-byte record must state 8. The size check at
    // the top keeps this subtraction from wrapping below zero.
    if (len > kLobbyMaxPayload || len != b.size() - kLobbyHeaderSize) return false;
    p.payload.assign(b.begin() + kLobbyHeaderSize, b.end());
    out = std::move(p);
    return true;
}

std::optional<std::filesystem::path> LobbyChannelDir(std::string& error) {
    std::filesystem::path dir;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An empty variable counts as unset; otherwise the folder would become a relative path.
    if (runtime && *runtime) {
        dir = std::filesystem::path(runtime) / "varnel";
    } else {
        dir = std::filesystem::path("/tmp") / ("varnel-" + std::to_string(::getuid()));
    }
    // Only the last folder is made, so its parent must exist. One that is already there is
    // accepted here and judged by the checks below.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make the lobby channel folder " + dir.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    // lstat does not follow links, so a symbolic link in the folder's place is refused even when
    // it leads to a real folder.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "the lobby channel folder " + dir.string() + " is not a folder";
        return std::nullopt;
    }
    if (st.st_uid != ::getuid()) {
        error = "the lobby channel folder " + dir.string() + " belongs to another user";
        return std::nullopt;
    }
    // Any group or other bit refuses the folder: 0755 leaves 055, while 0700 leaves 0.
    if ((st.st_mode & 077) != 0) {
        error = "the lobby channel folder " + dir.string() + " is open to other users";
        return std::nullopt;
    }
    return dir;
}

std::filesystem::path LobbySocketName(const std::filesystem::path& dir, std::uint32_t lobbyWindow) {
    return dir / ("lobby-" + std::to_string(lobbyWindow) + ".sock");
}

// Every write goes through one outbox and never blocks: what the socket
// does not take at once waits there and the reader thread sends it as the
// lobby reads. So a lobby that stops reading cannot stop the reader (which
// answers sends inline) nor the user interface, and closing never waits on
// the peer. A send's time bounds its whole exchange, the wait in the outbox
// included.
class LobbyChannel::Impl {
public:
    // Bounds of the outbox: a lobby that reads nothing for this long loses
    // further messages (each logged) rather than growing the client.
    static constexpr std::size_t kMaxQueued = 4096;
    // This is 8388608 bytes. A full packet is 1048616 bytes with its header, so seven fit and an
    // eighth goes over.
    static constexpr std::size_t kMaxQueuedBytes = 8u << 20;

    struct Outgoing {
        std::vector<std::uint8_t> bytes;
        std::uint32_t kind = 0;
        std::uint32_t sequence = 0;
    };

    std::mutex mutex;
    std::condition_variable cv;
    int fd = -1;
    // Close writes to this once and nothing reads it, so it stays readable until the reader sees
    // it.
    int stopFd = -1;
    int wakeFd = -1;  // tells the reader that the outbox waits for the socket
    bool open = false;
    std::uint32_t nextSeq = 1;
    // An entry exists only while its Send is under way, and holds null until the reply comes.
    std::map<std::uint32_t, std::optional<std::uint64_t>> pending;
    std::deque<Outgoing> outbox;
    // The sum of the sizes in outbox; every change to the queue must adjust it under the same
    // lock.
    std::size_t outboxBytes = 0;
    IncomingFn incoming;
    std::function<void()> closed;
    WaitFn waiter;
    LogFn log;
    std::thread reader;

    void Log(const std::string& line) {
        if (log) log(line);
    }

    // Sends from the outbox what the socket takes without waiting. Under mutex.
    void FlushLocked() {
        while (!outbox.empty()) {
            const Outgoing& o = outbox.front();
            // A SOCK_SEQPACKET record goes whole or not at all, so no offset into a packet is
            // kept. MSG_NOSIGNAL turns a broken peer into an error instead of a SIGPIPE that would
            // end the process.
            ssize_t n = ::send(fd, o.bytes.data(), o.bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            // Sent, or the channel broke (the reader then sees the hang-up).
            outboxBytes -= o.bytes.size();
            outbox.pop_front();
        }
    }

    // True means the packet was accepted into the outbox, not that the lobby has received it.
    bool Write(const LobbyPacket& p) {
        Outgoing o{EncodeLobbyPacket(p), p.kind, p.sequence};
        std::lock_guard lock(mutex);
        if (!open) return false;
        // A send always has room: only one waits at a time on each thread,
        // and its time bounds its stay.
        if (p.kind != kLobbySend && (outbox.size() >= kMaxQueued || outboxBytes + o.bytes.size() > kMaxQueuedBytes)) {
            // The log handler runs with the mutex held here, so it must not call back into the
            // channel.
            Log("lobby channel: the lobby reads nothing; message 0x" + Hex(p.message) + " dropped");
            return false;
        }
        const bool wasEmpty = outbox.empty();
        outboxBytes += o.bytes.size();
        // Even with a free socket the packet joins the back of the queue, which keeps packets in
        // the order they were accepted.
        outbox.push_back(std::move(o));
        FlushLocked();
        // The reader may be asleep in a poll that does not watch for writing. Waking it makes it
        // look at the outbox again. If packets were already waiting, it has been woken or is
        // watching.
        if (wasEmpty && !outbox.empty()) {
            std::uint64_t one = 1;
            (void)!::write(wakeFd, &one, sizeof one);
        }
        return true;
    }

    // A send given up before it left: it is not sent late.
    void Withdraw(std::uint32_t sequence) {
        for (auto it = outbox.begin(); it != outbox.end(); ++it) {
            if (it->kind == kLobbySend && it->sequence == sequence) {
                outboxBytes -= it->bytes.size();
                outbox.erase(it);
                return;
            }
        }
    }

    static std::string Hex(std::uint32_t v) {
        char b[16];
        std::snprintf(b, sizeof b, "%X", v);
        return b;
    }

    void Read() {
        std::vector<std::uint8_t> buf(kLobbyHeaderSize + kLobbyMaxPayload);
        for (;;) {
            bool flushing;
            {
                std::lock_guard lock(mutex);
                // Writability is asked for only while something waits; an idle socket is nearly
                // always writable, and the poll would return at once in a busy loop.
                flushing = !outbox.empty();
            }
            pollfd fds[3] = {{fd, static_cast<short>(POLLIN | (flushing ? POLLOUT : 0)), 0},
                             {stopFd, POLLIN, 0},
                             {wakeFd, POLLIN, 0}};
            int r = ::poll(fds, 3, -1);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0 || (fds[1].revents & POLLIN)) break;
            // Reading resets the counter; otherwise the poll would keep reporting it.
            if (fds[2].revents & POLLIN) {
                std::uint64_t count;
                (void)!::read(wakeFd, &count, sizeof count);
            }
            if (fds[0].revents & POLLOUT) {
                std::lock_guard lock(mutex);
                FlushLocked();
            }
            const short revents = fds[0].revents;
            if (!(revents & (POLLIN | POLLHUP | POLLERR))) continue;
            // MSG_TRUNC returns the record's real length even when it exceeds the buffer, which is
            // how the oversized check below can work.
            ssize_t n = ::recv(fd, buf.data(), buf.size(), MSG_TRUNC | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n < 0) break;
            if (n == 0) {
                // A hang-up reads as 0 bytes, and so does an empty record:
                // only the poll result tells them apart.
                if (revents & (POLLHUP | POLLERR)) break;  // the lobby is gone
                Log("lobby channel: an empty record ignored");
                continue;
            }
            if (static_cast<std::size_t>(n) > buf.size()) continue;  // oversized: dropped
            LobbyPacket p;
            if (!DecodeLobbyPacket(std::span(buf.data(), static_cast<std::size_t>(n)), p)) continue;
            if (p.kind == kLobbyReply) {
                std::lock_guard lock(mutex);
                // A reply that comes after its Send gave up finds no entry and is dropped; find,
                // unlike operator[], does not create one.
                auto it = pending.find(p.sequence);
                if (it != pending.end() && p.payload.size() == 8) {
                    it->second = LoadU64(p.payload.data());
                    cv.notify_all();
                }
                continue;
            }
            // Runs without the mutex, so the handler may call Reply or Post. It must not call
            // Send: the reply could only be read by this same thread, so the wait would run out.
            if (incoming) incoming(std::move(p));
        }
        bool wasOpen;
        {
            std::lock_guard lock(mutex);
            // Close clears the flag first, so the closed handler runs only when the channel ended
            // from the other side or by an error.
            wasOpen = open;
            open = false;
            outbox.clear();
            outboxBytes = 0;
            cv.notify_all();
        }
        if (wasOpen && closed) closed();
    }
};

LobbyChannel::LobbyChannel() : impl_(std::make_unique<Impl>()) {}

LobbyChannel::~LobbyChannel() { Close(); }

void LobbyChannel::SetIncoming(IncomingFn fn) { impl_->incoming = std::move(fn); }
void LobbyChannel::SetClosed(std::function<void()> fn) { impl_->closed = std::move(fn); }
void LobbyChannel::SetWaiter(WaitFn fn) { impl_->waiter = std::move(fn); }
void LobbyChannel::SetLog(LogFn fn) { impl_->log = std::move(fn); }

bool LobbyChannel::Open(std::uint32_t lobbyWindow, std::string& error) {
    auto dir = LobbyChannelDir(error);
    if (!dir) return false;
    return OpenPath(LobbySocketName(*dir, lobbyWindow), error);
}

bool LobbyChannel::OpenPath(const std::filesystem::path& socketPath, std::string& error) {
    // The descriptor stays set after the lobby hangs up, so Close must be called before the
    // channel can be opened again.
    if (impl_->fd >= 0) {
        error = "the lobby channel is already open";
        return false;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Equal length is refused too, since the copy needs room for the ending zero byte.
    if (socketPath.string().size() >= sizeof(addr.sun_path)) {
        error = "the lobby channel's name is too long";
        return false;
    }
    std::strcpy(addr.sun_path, socketPath.c_str());
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("cannot make a socket: ") + std::strerror(errno);
        return false;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        error = "cannot reach the lobby at " + socketPath.string() + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    ucred cred{};
    socklen_t len = sizeof cred;
    // The kernel supplies these credentials, so the peer cannot state a uid of its own choosing.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
        error = "the lobby channel's peer runs under another user";
        ::close(fd);
        return false;
    }
    impl_->fd = fd;
    impl_->stopFd = ::eventfd(0, EFD_CLOEXEC);
    impl_->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Set before the reader starts: a reader that ended at once clears the flag, and setting it
    // afterwards would mark a dead channel as open.
    impl_->open = true;
    impl_->reader = std::thread([this] { impl_->Read(); });
    return true;
}

bool LobbyChannel::IsOpen() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->open;
}

std::optional<std::uint64_t> LobbyChannel::Send(std::uint32_t target, std::uint32_t message, std::uint64_t wParam,
                                                std::uint64_t lParam, std::uint32_t dwData,
                                                std::span<const std::uint8_t> payload, std::uint32_t timeoutMs) {
    Impl& d = *impl_;
    LobbyPacket p{kLobbySend, 0,      target, message,
                  wParam,     lParam, dwData, std::vector<std::uint8_t>(payload.begin(), payload.end())};
    {
        std::lock_guard lock(d.mutex);
        if (!d.open) return std::nullopt;
        p.sequence = d.nextSeq++;
        // Registered before the packet is written, so even an immediate reply finds its entry.
        d.pending[p.sequence] = std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (d.Write(p)) {
        // Takes the lock itself because the waiter calls it without one. The predicate of
        // wait_until below already runs under the mutex, so using this there would deadlock.
        auto done = [&] {
            std::lock_guard lock(d.mutex);
            return d.pending[p.sequence].has_value() || !d.open;
        };
        if (d.waiter) {
            d.waiter(done, timeoutMs);
        } else {
            std::unique_lock lock(d.mutex);
            d.cv.wait_until(lock, deadline, [&] { return d.pending[p.sequence].has_value() || !d.open; });
        }
    }
    std::lock_guard lock(d.mutex);
    // The entry decides the outcome, not how the wait ended, so a reply that slips in just after
    // the time ran out still counts.
    std::optional<std::uint64_t> result = d.pending[p.sequence];
    d.pending.erase(p.sequence);
    if (!result) d.Withdraw(p.sequence);
    return result;
}

bool LobbyChannel::Post(std::uint32_t target, std::uint32_t message, std::uint64_t wParam, std::uint64_t lParam,
                        std::uint32_t dwData, std::span<const std::uint8_t> payload) {
    LobbyPacket p{kLobbyPost, 0,      target, message,
                  wParam,     lParam, dwData, std::vector<std::uint8_t>(payload.begin(), payload.end())};
    return impl_->Write(p);
}

bool LobbyChannel::Reply(std::uint32_t sequence, std::uint64_t result) {
    LobbyPacket p{kLobbyReply, sequence, 0, 0, 0, 0, 0, {}};
    // Low byte first: 0x0102 becomes 02 01 and six zeros. The receiving side takes a reply only
    // with exactly 8 bytes.
    for (int i = 0; i < 8; ++i) p.payload.push_back(static_cast<std::uint8_t>(result >> (8 * i)));
    return impl_->Write(p);
}

void LobbyChannel::Close() {
    Impl& d = *impl_;
    if (d.fd < 0) return;
    {
        // Clearing the flag first refuses new packets and releases the Sends that wait.
        std::lock_guard lock(d.mutex);
        d.open = false;
        d.cv.notify_all();
    }
    // From the reader's own callbacks the channel only stops taking messages;
    // the owner's next Close (or the destructor) joins the reader.
    if (d.reader.joinable() && d.reader.get_id() == std::this_thread::get_id()) return;
    std::uint64_t one = 1;
    (void)!::write(d.stopFd, &one, sizeof one);
    // Joined without the mutex, which the reader needs to finish. The descriptors are closed only
    // afterwards, so the reader never polls a closed one.
    if (d.reader.joinable()) d.reader.join();
    std::lock_guard lock(d.mutex);
    ::close(d.fd);
    ::close(d.stopFd);
    ::close(d.wakeFd);
    d.fd = -1;
    d.stopFd = -1;
    d.wakeFd = -1;
    d.outbox.clear();
    d.outboxBytes = 0;
}

}  // namespace platform
