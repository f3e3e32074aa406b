/*
 * Writes and checks frames, with the same thirteen header words in the same order on both sides.
 * ZokBuildFrame appends the frame to whatever the buffer holds, then goes back to fill in the CRC.
 * ZokVerifyFrame settles the lengths first, then reads the fields, then compares the CRC. The
 * piece it returns is a span, so the frame's bytes must stay in place while it is used.
 */
#include "net/ZokFrame.h"

#include <cstring>

#include "net/ZokCrc32.h"
#include "net/ZokWire.h"

namespace {

const CZokCrc32& Crc() {
    static const CZokCrc32 crc;
    return crc;
}

// Offsets from the frame's length word: flag at 12, CRC at 16.
constexpr std::size_t kCrcFlagAt = 4 + 2 * 4;
constexpr std::size_t kCrcAt = 4 + 3 * 4;

}  // namespace

void ZokBuildFrame(CZokBuffer& out, const ZOKFRAMEHEADER& h, std::span<const std::uint8_t> piece, bool crc) {
    std::size_t start = out.GetSize();
    // Reserve takes a total, so the bytes already held count too.
    out.Reserve(start + piece.size() + ZOK_FRAME_OVERHEAD);
    CZokWireWriter w(out);
    const std::uint32_t words[13] = {h.nType, h.nFrameCounter, 0, 0, 0, 0, h.nMsgId, h.nChunk, h.bLast,
                                     0,       h.bNeedReply,    0, 0};
    // A 100-byte piece gives 156 (52 + 4 + 100); this word does not count itself, so the frame has
    // 160 bytes.
    w.U32(static_cast<std::uint32_t>(piece.size() + 56));
    for (std::uint32_t word : words) w.U32(word);
    w.U32(static_cast<std::uint32_t>(piece.size()));
    w.Bytes(piece);
    if (crc) {
        // Fetched after the writes, since a growth moves the block. The flag must be set after the
        // sum, which covers both words as zero.
        std::uint8_t* frame = out.GetData(start);
        ZokPutU32(frame + kCrcAt, Crc().Compute(frame, piece.size() + ZOK_FRAME_OVERHEAD));
        ZokPutU32(frame + kCrcFlagAt, 1);
    }
}

ZokFrameCheck ZokVerifyFrame(std::span<const std::uint8_t> frame, int maxPiece, ZOKFRAMEHEADER& h,
                             std::span<const std::uint8_t>& piece) {
    CZokWireReader r(frame);
    std::int32_t n = 0;
    // The range test comes before the cast, which would turn a negative n into a huge size. With n
    // at least 57, the 60 bytes ahead of the piece are present for the reads below.
    if (!r.I32(n) || !ZokFrameLengthOk(n, maxPiece) || frame.size() != static_cast<std::size_t>(n) + 4)
        return ZokFrameCheck::BadLength;
    std::uint32_t words[13];
    for (std::uint32_t& word : words) r.U32(word);
    std::uint32_t pieceLength = 0;
    r.U32(pieceLength);
    if (pieceLength != static_cast<std::uint32_t>(n - 56)) return ZokFrameCheck::BadPieceLength;
    // Filled before the CRC is compared, so after BadCrc h holds unverified words.
    h.nType = words[0];
    h.nFrameCounter = words[1];
    h.bCrc = words[2];
    h.nCrc = words[3];
    h.nMsgId = words[6];
    h.nChunk = words[7];
    h.bLast = words[8];
    h.bNeedReply = words[10];
    if (h.bCrc == 1) {
        // The CRC is of the frame with its CRC flag and CRC words zero.
        std::uint8_t head[kCrcAt + 4];
        std::memcpy(head, frame.data(), sizeof head);
        std::memset(head + kCrcFlagAt, 0, 8);
        const CZokCrc32& crc = Crc();
        std::uint32_t sum = crc.Update(crc.Compute(head, sizeof head), frame.data() + sizeof head,
                                       frame.size() - sizeof head);
        if (sum != h.nCrc) return ZokFrameCheck::BadCrc;
    }
    piece = r.Bytes(pieceLength);
    return ZokFrameCheck::Ok;
}
