/*
 * Turns a ZOKMSG into length-prefixed pieces for sending and back again. Encoding serialises the
 * message, runs the codec over it and cuts the result. Decoding reads a 16-byte connection record,
 * which the codec does not cover, joins the pieces behind it, undoes the codec and parses header
 * and body. Both directions need matching codec settings, and no state is kept between calls.
 */
#include "net/ZokPieces.h"

#include "net/ZokCodecFlags.h"
#include "net/ZokLog.h"
#include "net/ZokPacketCodec.h"
#include "net/ZokWire.h"

int ZokSplitPieces(CZokBuffer& source, CZokBuffer& destination, int maxPiece) {
    destination.Reset();
    if (maxPiece <= 0 || maxPiece > ZOK_MAX_PIECE) return 0;
    std::size_t total = source.GetSize();
    std::size_t max = static_cast<std::size_t>(maxPiece);
    // Room for the data and one 4-byte prefix per piece. 9000 bytes at 4000 give 9000 + (2 + 1) *
    // 4 = 9012, cut as 4000, 4000 and 1000; an exact multiple such as 8000 reserves one prefix too
    // many.
    destination.Reserve(total + (total / max + 1) * 4);
    CZokWireWriter w(destination);
    int pieces = 0;
    for (std::size_t at = 0; at < total; at += max) {
        std::size_t n = total - at < max ? total - at : max;
        w.U32(static_cast<std::uint32_t>(n));
        destination.Append(source.GetData(at), n);
        ++pieces;
    }
    source.Reset();
    return pieces;
}

int ZokJoinPieces(std::span<const std::uint8_t> source, CZokBuffer& destination, int maxPiece) {
    destination.Reset();
    // The joined bytes are fewer than the source's: one allocation, not
    // one per piece.
    destination.Reserve(source.size() < ZOK_MAX_MESSAGE ? source.size() : ZOK_MAX_MESSAGE);
    CZokWireReader r(source);
    int pieces = 0;
    // Up to 4 trailing bytes are ignored, since a prefix with nothing behind it makes no piece. A
    // failure further down leaves the pieces joined so far in destination, so callers must go by
    // the returned count.
    while (r.Remaining() > 4) {
        std::int32_t n = 0;
        r.I32(n);
        if (n > maxPiece) {
            ZokLog("packet length error! len = %ld", static_cast<long>(n));
            return 0;
        }
        if (n < 0 || static_cast<std::size_t>(n) > r.Remaining()) {
            ZokLog("packet decompose error! len = %ld", static_cast<long>(n));
            return 0;
        }
        if (destination.GetSize() + static_cast<std::size_t>(n) > ZOK_MAX_MESSAGE) return 0;
        destination.Append(r.Bytes(static_cast<std::size_t>(n)));
        ++pieces;
    }
    return pieces;
}

void ZokSerializeMessage(const ZOKMSG& message, CZokBuffer& out) {
    out.Reset();
    out.Reserve(ZOK_MSG_HEAD_SIZE + message.body.size());
    CZokWireWriter w(out);
    for (std::uint32_t word : message.header) w.U32(word);
    w.U32(static_cast<std::uint32_t>(message.body.size()));
    w.Bytes(message.body);
}

int ZokDecodeMessage(std::span<const std::uint8_t> data, std::unique_ptr<ZOKCONNINFO>& info,
                     std::unique_ptr<ZOKMSG>& message, const std::uint8_t* key, int keyBits, std::uint32_t cipherFlags,
                     std::uint32_t compressFlags, int maxPiece) {
    info.reset();
    message.reset();
    CZokWireReader r(data);
    // Both records are built locally and moved out at the very end, so an early return leaves the
    // caller's pointers null.
    auto newInfo = std::make_unique<ZOKCONNINFO>();
    std::uint32_t socket = 0;
    if (!r.U32(socket) || !r.U32(newInfo->nMsgId) || !r.U32(newInfo->bNeedReply) || !r.U32(newInfo->nConnId)) return 0;
    newInfo->hSocket = static_cast<std::int32_t>(socket);

    CZokBuffer joined;
    if (ZokJoinPieces(r.Rest(), joined, maxPiece) <= 0) return 0;
    CZokPacketCodec codec(key, keyBits, cipherFlags, compressFlags);
    if (!codec.Process(joined, ZOK_FLAG_DECODE)) return 0;

    CZokWireReader m(joined.Bytes());
    auto newMessage = std::make_unique<ZOKMSG>();
    for (std::uint32_t& word : newMessage->header)
        if (!m.U32(word)) return 0;
    std::int32_t length = 0;
    // Bytes left over behind the body are not an error; a length beyond what remains is.
    if (!m.I32(length) || length < 0 || static_cast<std::size_t>(length) > m.Remaining()) return 0;
    auto body = m.Bytes(static_cast<std::size_t>(length));
    newMessage->body.assign(body.begin(), body.end());
    info = std::move(newInfo);
    message = std::move(newMessage);
    return 1;
}

int ZokEncodeMessage(const ZOKMSG& message, CZokBuffer& pieces, const std::uint8_t* key, int keyBits,
                     std::uint32_t cipherFlags, std::uint32_t compressFlags, int maxPiece) {
    CZokBuffer serial;
    ZokSerializeMessage(message, serial);
    CZokPacketCodec codec(key, keyBits, cipherFlags, compressFlags);
    if (!codec.Process(serial, ZOK_FLAG_ENCODE)) return 0;
    return ZokSplitPieces(serial, pieces, maxPiece);
}
