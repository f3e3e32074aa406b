// Stage flags and directions of the message codec.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::uint32_t ZOK_FLAG_ENCODE = 1;
inline constexpr std::uint32_t ZOK_FLAG_DECODE = 2;
inline constexpr std::uint32_t ZOK_CIPHER_AES = 0x100;
inline constexpr std::uint32_t ZOK_COMPRESS_ZLIB = 0x400;

// A stage: 16-byte header (flags, input length, two zero words), the data
// length word, the data.
inline constexpr std::size_t ZOK_STAGE_HEADER_SIZE = 16;
inline constexpr std::size_t ZOK_STAGE_PREFIX_SIZE = 20;

// The largest piece a frame carries, and the largest message the receiver
// accepts (joined, deciphered or inflated): far above any real message, so
// that no length from the peer can make it allocate without bound.
inline constexpr int ZOK_MAX_PIECE = 4000;
inline constexpr std::size_t ZOK_MAX_MESSAGE = 16u << 20;
