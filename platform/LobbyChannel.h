// The local channel to the lobby program: an AF_UNIX SOCK_SEQPACKET socket at
// $XDG_RUNTIME_DIR/varnel/lobby-<id>.sock (or /tmp/varnel-<uid>/...), where
// <id> is the lobby's window id from the command line. The folder must be the
// user's own with mode 0700; the peer must run under the same uid.
//
// One packet is one window message, integers little-endian:
//   u32 kind (1 send, 2 post, 3 reply to a send), u32 sequence, u32 target
//   window, u32 message, u64 wParam, u64 lParam, u32 dwData, u32 payload
//   length, payload (for a reply: the u64 result).
// "The lobby window exists" means the channel is open.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

inline constexpr std::uint32_t kLobbySend = 1;
inline constexpr std::uint32_t kLobbyPost = 2;
inline constexpr std::uint32_t kLobbyReply = 3;
inline constexpr std::size_t kLobbyHeaderSize = 40;
inline constexpr std::size_t kLobbyMaxPayload = 1 << 20;

struct LobbyPacket {
    std::uint32_t kind = 0;
    std::uint32_t sequence = 0;
    std::uint32_t target = 0;
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::uint64_t lParam = 0;
    std::uint32_t dwData = 0;
    std::vector<std::uint8_t> payload;
};

std::vector<std::uint8_t> EncodeLobbyPacket(const LobbyPacket& packet);
// False unless the bytes are one whole packet with a known kind.
[[nodiscard]] bool DecodeLobbyPacket(std::span<const std::uint8_t> bytes, LobbyPacket& out);

// The channel's folder, made (mode 0700) when missing; null with a reason
// when it belongs to another user or others may enter it.
std::optional<std::filesystem::path> LobbyChannelDir(std::string& error);
std::filesystem::path LobbySocketName(const std::filesystem::path& dir, std::uint32_t lobbyWindow);

class LobbyChannel {
public:
    // Incoming sends and posts, on the channel's reader thread. A send must
    // be answered with Reply (its sequence), from any thread.
    using IncomingFn = std::function<void(LobbyPacket)>;
    // How a sender waits: the default blocks the thread; the user interface
    // installs one that keeps serving the messages sent to its windows.
    using WaitFn = std::function<bool(const std::function<bool()>& done, std::uint32_t timeoutMs)>;

    LobbyChannel();
    ~LobbyChannel();  // Close
    LobbyChannel(const LobbyChannel&) = delete;
    LobbyChannel& operator=(const LobbyChannel&) = delete;

    void SetIncoming(IncomingFn fn);
    void SetClosed(std::function<void()> fn);  // on the reader thread, once
    void SetWaiter(WaitFn fn);
    // Where the channel's own log lines go (an empty record, a dropped
    // message); from any thread.
    using LogFn = std::function<void(const std::string&)>;
    void SetLog(LogFn fn);

    // Connects and starts reading; false with a reason (UTF-8).
    [[nodiscard]] bool Open(std::uint32_t lobbyWindow, std::string& error);
    [[nodiscard]] bool OpenPath(const std::filesystem::path& socket, std::string& error);
    bool IsOpen() const;

    // A send: the lobby's result, or null when the channel is closed, the
    // send fails or no reply comes within the time. No write ever blocks:
    // what the socket cannot take at once waits in the channel's outbox,
    // and the time bounds the whole exchange.
    std::optional<std::uint64_t> Send(std::uint32_t target, std::uint32_t message, std::uint64_t wParam,
                                      std::uint64_t lParam, std::uint32_t dwData, std::span<const std::uint8_t> payload,
                                      std::uint32_t timeoutMs);
    bool Post(std::uint32_t target, std::uint32_t message, std::uint64_t wParam, std::uint64_t lParam,
              std::uint32_t dwData = 0, std::span<const std::uint8_t> payload = {});
    bool Reply(std::uint32_t sequence, std::uint64_t result);

    void Close();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
