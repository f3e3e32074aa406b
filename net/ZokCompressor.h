// The compression stage's transform: a zlib stream with sync flushes that
// is never finished (no end block, no trailer), as the peer expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Deflates at the default level; 1 when at least one byte came out.
int ZokCompress(const std::uint8_t* input, std::size_t inputLength, std::vector<std::uint8_t>& output);
// Inflates a sync-flushed stream; 1 when at least one byte came out and the
// stream was sound. An output that would pass ZOK_MAX_MESSAGE fails.
int ZokUncompress(const std::uint8_t* input, std::size_t inputLength, std::vector<std::uint8_t>& output);

class CZokCompressor {
public:
    virtual ~CZokCompressor() = default;
    // Does nothing and returns 0 unless flags hold ZOK_COMPRESS_ZLIB; bit 1
    // compresses, bit 2 decompresses into output. 1 on success.
    int Transform(const std::uint8_t* input, std::size_t inputLength, std::vector<std::uint8_t>& output,
                  std::uint32_t flags) const;
};
