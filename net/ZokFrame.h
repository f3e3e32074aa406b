// The frame that carries one piece: [u32 frame length = piece + 56]
// [52-byte header, thirteen words][u32 piece length][piece], with a CRC-32
// of the whole frame computed while the CRC flag and CRC words are zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "net/ZokBuffer.h"

inline constexpr std::uint32_t ZOK_FRAME_MESSAGE = 1;
inline constexpr std::uint32_t ZOK_FRAME_REPLY = 2;
inline constexpr std::size_t ZOK_FRAME_HEADER_SIZE = 52;
// Frame bytes around a piece: length word, header, piece length word.
inline constexpr std::size_t ZOK_FRAME_OVERHEAD = 60;
// The smallest frame length word: header, piece length and one byte.
inline constexpr std::int32_t ZOK_MIN_FRAME_LENGTH = 57;

// The greeting the client sends first: [u32 21]["Hello! Game Channel.\0"].
inline constexpr char ZOK_GREETING[] = "Hello! Game Channel.";
inline constexpr int ZOK_GREETING_LENGTH = sizeof ZOK_GREETING;  // with its NUL

struct ZOKFRAMEHEADER {
    std::uint32_t nType = 0;
    std::uint32_t nFrameCounter = 0;
    std::uint32_t bCrc = 0;
    std::uint32_t nCrc = 0;
    std::uint32_t nMsgId = 0;
    std::uint32_t nChunk = 0;
    std::uint32_t bLast = 0;
    std::uint32_t bNeedReply = 0;
};

// Appends one frame for the piece; with crc set the CRC word and flag are
// filled in.
void ZokBuildFrame(CZokBuffer& out, const ZOKFRAMEHEADER& header, std::span<const std::uint8_t> piece, bool crc);

enum class ZokFrameCheck { Ok, BadLength, BadPieceLength, BadCrc };

// Checks a whole frame (frame length word n plus n bytes) against the
// largest piece; fills header and piece on success.
ZokFrameCheck ZokVerifyFrame(std::span<const std::uint8_t> frame, int maxPiece, ZOKFRAMEHEADER& header,
                             std::span<const std::uint8_t>& piece);

// Whether a frame length word is one a receiver accepts.
inline bool ZokFrameLengthOk(std::int32_t n, int maxPiece) { return n >= ZOK_MIN_FRAME_LENGTH && n <= maxPiece + 56; }
