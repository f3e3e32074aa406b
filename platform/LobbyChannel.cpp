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
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "platform/ByteFields.h"

namespace platform {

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
    if (len > kLobbyMaxPayload || len != b.size() - kLobbyHeaderSize) return false;
    p.payload.assign(b.begin() + kLobbyHeaderSize, b.end());
    out = std::move(p);
    return true;
}

std::optional<std::filesystem::path> LobbyChannelDir(std::string& error) {
    std::filesystem::path dir;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        dir = std::filesystem::path(runtime) / "varnel";
    } else {
        dir = std::filesystem::path("/tmp") / ("varnel-" + std::to_string(::getuid()));
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make the lobby channel folder " + dir.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat st{};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "the lobby channel folder " + dir.string() + " is not a folder";
        return std::nullopt;
    }
    if (st.st_uid != ::getuid()) {
        error = "the lobby channel folder " + dir.string() + " belongs to another user";
        return std::nullopt;
    }
    if ((st.st_mode & 077) != 0) {
        error = "the lobby channel folder " + dir.string() + " is open to other users";
        return std::nullopt;
    }
    return dir;
}

std::filesystem::path LobbySocketName(const std::filesystem::path& dir, std::uint32_t lobbyWindow) {
    return dir / ("lobby-" + std::to_string(lobbyWindow) + ".sock");
}

class LobbyChannel::Impl {
public:
    std::mutex mutex;
    std::condition_variable cv;
    int fd = -1;
    int stopFd = -1;
    bool open = false;
    std::uint32_t nextSeq = 1;
    std::map<std::uint32_t, std::optional<std::uint64_t>> pending;
    IncomingFn incoming;
    std::function<void()> closed;
    WaitFn waiter;
    std::thread reader;
    std::mutex sendMutex;

    bool Write(const LobbyPacket& p) {
        auto bytes = EncodeLobbyPacket(p);
        std::lock_guard lock(sendMutex);
        int f;
        {
            std::lock_guard l(mutex);
            if (!open) return false;
            f = fd;
        }
        ssize_t n = ::send(f, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        return n == static_cast<ssize_t>(bytes.size());
    }

    void Read() {
        std::vector<std::uint8_t> buf(kLobbyHeaderSize + kLobbyMaxPayload);
        for (;;) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
            int r = ::poll(fds, 2, -1);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0 || (fds[1].revents & POLLIN)) break;
            if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = ::recv(fd, buf.data(), buf.size(), MSG_TRUNC | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) break;  // the lobby is gone
            if (static_cast<std::size_t>(n) > buf.size()) continue;  // oversized: dropped
            LobbyPacket p;
            if (!DecodeLobbyPacket(std::span(buf.data(), static_cast<std::size_t>(n)), p)) continue;
            if (p.kind == kLobbyReply) {
                std::lock_guard lock(mutex);
                auto it = pending.find(p.sequence);
                if (it != pending.end() && p.payload.size() == 8) {
                    it->second = LoadU64(p.payload.data());
                    cv.notify_all();
                }
                continue;
            }
            if (incoming) incoming(std::move(p));
        }
        bool wasOpen;
        {
            std::lock_guard lock(mutex);
            wasOpen = open;
            open = false;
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

bool LobbyChannel::Open(std::uint32_t lobbyWindow, std::string& error) {
    auto dir = LobbyChannelDir(error);
    if (!dir) return false;
    return OpenPath(LobbySocketName(*dir, lobbyWindow), error);
}

bool LobbyChannel::OpenPath(const std::filesystem::path& socketPath, std::string& error) {
    if (impl_->fd >= 0) {
        error = "the lobby channel is already open";
        return false;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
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
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
        error = "the lobby channel's peer runs under another user";
        ::close(fd);
        return false;
    }
    impl_->fd = fd;
    impl_->stopFd = ::eventfd(0, EFD_CLOEXEC);
    impl_->open = true;
    impl_->reader = std::thread([this] { impl_->Read(); });
    return true;
}

bool LobbyChannel::IsOpen() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->open;
}

std::optional<std::uint64_t> LobbyChannel::Send(std::uint32_t target, std::uint32_t message,
                                                std::uint64_t wParam, std::uint64_t lParam,
                                                std::uint32_t dwData, std::span<const std::uint8_t> payload,
                                                std::uint32_t timeoutMs) {
    Impl& d = *impl_;
    LobbyPacket p{kLobbySend, 0, target, message, wParam, lParam, dwData,
                  std::vector<std::uint8_t>(payload.begin(), payload.end())};
    {
        std::lock_guard lock(d.mutex);
        if (!d.open) return std::nullopt;
        p.sequence = d.nextSeq++;
        d.pending[p.sequence] = std::nullopt;
    }
    std::optional<std::uint64_t> result;
    if (d.Write(p)) {
        auto done = [&] {
            std::lock_guard lock(d.mutex);
            return d.pending[p.sequence].has_value() || !d.open;
        };
        if (d.waiter) {
            d.waiter(done, timeoutMs);
        } else {
            std::unique_lock lock(d.mutex);
            d.cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [&] { return d.pending[p.sequence].has_value() || !d.open; });
        }
    }
    std::lock_guard lock(d.mutex);
    result = d.pending[p.sequence];
    d.pending.erase(p.sequence);
    return result;
}

bool LobbyChannel::Post(std::uint32_t target, std::uint32_t message, std::uint64_t wParam, std::uint64_t lParam,
                        std::uint32_t dwData, std::span<const std::uint8_t> payload) {
    LobbyPacket p{kLobbyPost, 0, target, message, wParam, lParam, dwData,
                  std::vector<std::uint8_t>(payload.begin(), payload.end())};
    return impl_->Write(p);
}

bool LobbyChannel::Reply(std::uint32_t sequence, std::uint64_t result) {
    LobbyPacket p{kLobbyReply, sequence, 0, 0, 0, 0, 0, {}};
    for (int i = 0; i < 8; ++i) p.payload.push_back(static_cast<std::uint8_t>(result >> (8 * i)));
    return impl_->Write(p);
}

void LobbyChannel::Close() {
    Impl& d = *impl_;
    if (d.fd < 0) return;
    {
        std::lock_guard lock(d.mutex);
        d.open = false;
        d.cv.notify_all();
    }
    // From the reader's own callbacks the channel only stops taking messages;
    // the owner's next Close (or the destructor) joins the reader.
    if (d.reader.joinable() && d.reader.get_id() == std::this_thread::get_id()) return;
    std::uint64_t one = 1;
    (void)!::write(d.stopFd, &one, sizeof one);
    if (d.reader.joinable()) d.reader.join();
    std::lock_guard lock(d.sendMutex);
    ::close(d.fd);
    ::close(d.stopFd);
    d.fd = -1;
    d.stopFd = -1;
}

}  // namespace platform
