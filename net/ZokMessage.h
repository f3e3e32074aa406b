// The records that carry one network message between the transport and the
// application: ZOKMSG (a 24-byte header whose word 1 is the code, and the
// body) and ZOKCONNINFO (which connection and message it came from).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Message codes the transport itself uses for its events to the owner.
inline constexpr std::uint32_t ZOK_EVENT_CLOSED = 1;
inline constexpr std::uint32_t ZOK_EVENT_ERROR = 2;

// The window message number by which the owner's queue carries them.
inline constexpr unsigned WM_ZOK_NETMSG = 2025;

struct ZOKMSG {
    // Six words; the client writes and reads only word 1, the code.
    std::array<std::uint32_t, 6> header{};
    // The body; its size is the body length on the wire.
    std::vector<std::uint8_t> body;

    std::uint32_t GetCode() const { return header[1]; }
    void SetCode(std::uint32_t code) { header[1] = code; }
    std::int32_t GetBodyLength() const { return static_cast<std::int32_t>(body.size()); }
};

struct ZOKCONNINFO {
    std::int32_t hSocket = -1;     // descriptor of the connection
    std::uint32_t nMsgId = 0;      // id of the message (0 for transport events)
    std::uint32_t bNeedReply = 0;  // 1 when the sender waits for a reply
    std::uint32_t nConnId = 0;     // connection id of the socket object
};

// Bytes of a serialised message before its body: header and length word.
inline constexpr std::size_t ZOK_MSG_HEAD_SIZE = 28;
// Bytes of a ZOKCONNINFO kept in front of a message under reassembly.
inline constexpr std::size_t ZOK_CONNINFO_SIZE = 16;

// Deep copy: header and a new copy of the body.
void ZokCopyMessage(ZOKMSG& destination, const ZOKMSG& source);
// Frees the body only.
void ZokFreeMessage(ZOKMSG& message);
