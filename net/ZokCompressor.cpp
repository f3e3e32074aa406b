/*
 * Packs and unpacks zlib data piece by piece through a fixed output area, gathering the result in
 * a vector. CZokCompressor::Transform only picks the function from the flags. Both functions clear
 * the output first and set up their own z_stream, so no stream state passes from one message to
 * the next, and both report an empty result as 0.
 */
#include "net/ZokCompressor.h"

#include <zlib.h>

#include "net/ZokCodecFlags.h"

int ZokCompress(const std::uint8_t* input, std::size_t inputLength, std::vector<std::uint8_t>& output) {
    output.clear();
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return 0;
    constexpr std::size_t kInPiece = 32768;
    constexpr std::size_t kOutPiece = 4096;
    std::uint8_t out[kOutPiece];
    for (std::size_t at = 0; at < inputLength; at += kInPiece) {
        std::size_t n = inputLength - at < kInPiece ? inputLength - at : kInPiece;
        z.next_in = const_cast<Bytef*>(input + at);
        z.avail_in = static_cast<uInt>(n);
        for (;;) {
            z.next_out = out;
            z.avail_out = kOutPiece;
            // The sync flush brings out all that was consumed so far, on a byte boundary. 70000
            // bytes go in as 32768, 32768 and 4464.
            int rc = deflate(&z, Z_SYNC_FLUSH);
            output.insert(output.end(), out, out + (kOutPiece - z.avail_out));
            // A full output area may mean that more is pending, so deflate runs again until it
            // leaves room.
            if (rc != Z_OK || z.avail_out != 0) break;
        }
    }
    // Without Z_FINISH this call can report Z_DATA_ERROR; success is judged by the output instead.
    deflateEnd(&z);
    return output.empty() ? 0 : 1;
}

int ZokUncompress(const std::uint8_t* input, std::size_t inputLength, std::vector<std::uint8_t>& output) {
    output.clear();
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return 0;
    constexpr std::size_t kInPiece = 4096;
    constexpr std::size_t kOutPiece = 32768;
    std::vector<std::uint8_t> out(kOutPiece);
    bool sound = true;
    bool ended = false;
    for (std::size_t at = 0; sound && !ended && at < inputLength; at += kInPiece) {
        std::size_t n = inputLength - at < kInPiece ? inputLength - at : kInPiece;
        z.next_in = const_cast<Bytef*>(input + at);
        z.avail_in = static_cast<uInt>(n);
        // Z_BUF_ERROR only means no progress, as when the call before filled the area exactly and
        // used up the input. It ends this loop, and the next piece follows.
        for (;;) {
            z.next_out = out.data();
            z.avail_out = kOutPiece;
            int rc = inflate(&z, Z_SYNC_FLUSH);
            if (rc == Z_OK || rc == Z_STREAM_END) {
                std::size_t produced = kOutPiece - z.avail_out;
                // Tested before the insert, so the output never passes the limit, however far a
                // small input expands.
                if (output.size() + produced > ZOK_MAX_MESSAGE) {
                    sound = false;
                    break;
                }
                output.insert(output.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(produced));
            } else if (rc != Z_BUF_ERROR) {
                sound = false;  // corrupt data, a dictionary or no memory
                break;
            }
            // Input after an end block is not read.
            if (rc == Z_STREAM_END) ended = true;
            if (rc != Z_OK || z.avail_out != 0) break;
        }
    }
    inflateEnd(&z);
    // Drops what came out before the failure, so the caller gets no partial message.
    if (!sound) output.clear();
    return output.empty() ? 0 : 1;
}

int CZokCompressor::Transform(const std::uint8_t* input, std::size_t inputLength, std::vector<std::uint8_t>& output,
                              std::uint32_t flags) const {
    if (!(flags & ZOK_COMPRESS_ZLIB)) return 0;
    if (flags & ZOK_FLAG_ENCODE) return ZokCompress(input, inputLength, output);
    if (flags & ZOK_FLAG_DECODE) return ZokUncompress(input, inputLength, output);
    return 0;
}
