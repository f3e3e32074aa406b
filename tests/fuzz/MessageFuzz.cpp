// libFuzzer target for the transport's decoders: a joined message record
// (connection words, pieces, cipher and compression stages, message head),
// each frame of a frame stream, and the inflater on its own. The first byte
// picks the codec flags the receiver expects.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "net/ZokCodecFlags.h"
#include "net/ZokCompressor.h"
#include "net/ZokFrame.h"
#include "net/ZokPieces.h"
#include "net/ZokWire.h"
#include "tests/fuzz/FuzzKey.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t mode = data[0];
    std::span<const std::uint8_t> rest(data + 1, size - 1);
    const std::uint32_t cipher = (mode & 1) ? ZOK_CIPHER_AES : 0;
    const std::uint32_t compress = (mode & 2) ? ZOK_COMPRESS_ZLIB : 0;

    std::unique_ptr<ZOKCONNINFO> info;
    std::unique_ptr<ZOKMSG> message;
    ZokDecodeMessage(rest, info, message, kFuzzKey, 128, cipher, compress, ZOK_MAX_PIECE);

    // The same bytes as a stream of frames, as the receiver cuts them.
    for (std::size_t at = 0; at + 4 <= rest.size();) {
        const auto n = static_cast<std::int32_t>(ZokGetU32(rest.data() + at));
        if (!ZokFrameLengthOk(n, ZOK_MAX_PIECE) || rest.size() - at < static_cast<std::size_t>(n) + 4) break;
        ZOKFRAMEHEADER h;
        std::span<const std::uint8_t> piece;
        ZokVerifyFrame(rest.subspan(at, static_cast<std::size_t>(n) + 4), ZOK_MAX_PIECE, h, piece);
        at += static_cast<std::size_t>(n) + 4;
    }

    if (mode & 4) {
        std::vector<std::uint8_t> plain;
        ZokUncompress(rest.data(), rest.size(), plain);
    }
    return 0;
}
