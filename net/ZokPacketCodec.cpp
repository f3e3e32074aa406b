/*
 * Wraps a message in two nested stages, each a 20-byte prefix followed by its data, and unwraps
 * them in the opposite order. When encoding, CipherStage works on the whole output of
 * CompressStage, so the compression prefix is enciphered as well. Each stage takes the buffer's
 * full contents and replaces them. The flags word of a prefix tells the decoder what was done,
 * with 0 for a clear stage.
 */
#include "net/ZokPacketCodec.h"

#include <span>

#include "net/ZokCodecFlags.h"
#include "net/ZokWire.h"

namespace {

// Replaces the buffer's bytes with [flags][input length][0][0][data length][data].
void WriteStage(CZokBuffer& buffer, std::uint32_t flags, std::size_t inputLength, std::span<const std::uint8_t> data) {
    // Built apart, then moved over the old contents. inputLength is the size before the transform,
    // by which the decoding CipherStage cuts off the padding.
    CZokBuffer out;
    out.Reserve(ZOK_STAGE_PREFIX_SIZE + data.size());
    CZokWireWriter w(out);
    w.U32(flags);
    w.U32(static_cast<std::uint32_t>(inputLength));
    w.U32(0);
    w.U32(0);
    w.U32(static_cast<std::uint32_t>(data.size()));
    w.Bytes(data);
    buffer = std::move(out);
}

// Puts the stage header and length word in front of the held bytes.
void WrapClear(CZokBuffer& buffer) {
    // The flags word stays 0, which marks the stage as clear, and both lengths are the held size:
    // 100 bytes become 120.
    std::uint8_t head[ZOK_STAGE_PREFIX_SIZE] = {};
    std::uint32_t n = static_cast<std::uint32_t>(buffer.GetSize());
    ZokPutU32(head + 4, n);
    ZokPutU32(head + 16, n);
    buffer.Prepend(head, sizeof head);
}

struct StageHead {
    std::uint32_t flags = 0;
    std::uint32_t inputLength = 0;
    std::uint32_t dataLength = 0;
};

// Consumes nothing; the caller discards the prefix afterwards.
bool ReadHead(const CZokBuffer& buffer, StageHead& head) {
    CZokWireReader r(buffer.Bytes());
    std::uint32_t reserved = 0;
    return r.U32(head.flags) && r.U32(head.inputLength) && r.U32(reserved) && r.U32(reserved) && r.U32(head.dataLength);
}

}  // namespace

// Keeps the pointer, not a copy of the key, so the key bytes must stay valid as long as the codec
// uses them.
CZokPacketCodec::CZokPacketCodec(const std::uint8_t* key, int keyBits, std::uint32_t cipherFlags,
                                 std::uint32_t compressFlags)
    : m_pKey(key), m_nKeyBits(keyBits), m_nCipherFlags(cipherFlags), m_nCompressFlags(compressFlags) {}

int CZokPacketCodec::SetParams(const std::uint8_t* key, int keyBits, std::uint32_t cipherFlags,
                               std::uint32_t compressFlags) {
    // Nothing is checked here; an unusable key shows only when CipherStage returns 0.
    m_pKey = key;
    m_nKeyBits = keyBits;
    m_nCipherFlags = cipherFlags;
    m_nCompressFlags = compressFlags;
    return 1;
}

int CZokPacketCodec::Process(CZokBuffer& buffer, int direction) {
    // A failing first stage skips the second. After a 0 the buffer may be half processed, for
    // instance with a prefix already removed, so its contents are no longer a usable message.
    if (direction == ZOK_FLAG_ENCODE) return CompressStage(buffer, direction) && CipherStage(buffer, direction);
    if (direction == ZOK_FLAG_DECODE) return CipherStage(buffer, direction) && CompressStage(buffer, direction);
    return 0;
}

int CZokPacketCodec::CompressStage(CZokBuffer& buffer, int direction) {
    if (direction == ZOK_FLAG_ENCODE) {
        if (m_nCompressFlags) {
            std::vector<std::uint8_t> packed;
            // An empty message deflates to nothing and so goes out as a clear stage. That matters,
            // because decoding treats an empty inflated result as a failure.
            if (m_compressor.Transform(buffer.GetData(), buffer.GetSize(), packed,
                                       m_nCompressFlags | ZOK_FLAG_ENCODE)) {
                // The flags are written without the direction bit, which the decoder adds itself.
                WriteStage(buffer, m_nCompressFlags, buffer.GetSize(), packed);
                return 1;
            }
        }
        WrapClear(buffer);  // off, or nothing came out: written as off
        return 1;
    }
    if (direction != ZOK_FLAG_DECODE) return 0;
    StageHead head;
    if (!ReadHead(buffer, head)) return 0;
    buffer.Discard(ZOK_STAGE_PREFIX_SIZE);
    if (head.flags == 0) return 1;
    if (buffer.GetSize() != head.dataLength) return 0;
    // Needs its own storage, as the buffer is the input until Transform returns.
    std::vector<std::uint8_t> plain;
    if (!m_compressor.Transform(buffer.GetData(), buffer.GetSize(), plain, head.flags | ZOK_FLAG_DECODE)) return 0;
    buffer.Reset();
    buffer.Append(plain);
    return 1;
}

int CZokPacketCodec::CipherStage(CZokBuffer& buffer, int direction) {
    if (direction == ZOK_FLAG_ENCODE) {
        if (!m_nCipherFlags) {
            WrapClear(buffer);
            return 1;
        }
        std::size_t n = buffer.GetSize();
        std::size_t outLength = 0;
        // Gives only the length, without testing the key: a 120-byte compression stage needs 128
        // bytes. The second call is the one that fails on a bad key.
        if (!m_crypt.Transform(m_pKey, m_nKeyBits, buffer.GetData(), n, nullptr, outLength,
                               m_nCipherFlags | ZOK_FLAG_ENCODE))
            return 0;
        std::vector<std::uint8_t> out(outLength);
        if (!m_crypt.Transform(m_pKey, m_nKeyBits, buffer.GetData(), n, out.data(), outLength,
                               m_nCipherFlags | ZOK_FLAG_ENCODE))
            return 0;  // no usable key: never send in the clear instead
        WriteStage(buffer, m_nCipherFlags, n, out);
        return 1;
    }
    if (direction != ZOK_FLAG_DECODE) return 0;
    StageHead head;
    if (!ReadHead(buffer, head)) return 0;
    buffer.Discard(ZOK_STAGE_PREFIX_SIZE);
    if (head.flags == 0) return 1;  // a clear stage is accepted, as peers send it
    std::size_t rest = buffer.GetSize();
    // Checked before anything is allocated; the extra 16 leave room for the padding of the largest
    // message. As inputLength cannot exceed rest, the Append below stays within out.
    if (rest != head.dataLength || rest < head.inputLength || rest > ZOK_MAX_MESSAGE + 16) return 0;
    std::size_t outLength = 0;
    if (!m_crypt.Transform(m_pKey, m_nKeyBits, buffer.GetData(), rest, nullptr, outLength,
                           head.flags | ZOK_FLAG_DECODE) ||
        outLength == 0)
        return 0;
    // Transform adds a block when deciphering too: 128 bytes in give 144 out.
    std::vector<std::uint8_t> out(outLength);
    if (!m_crypt.Transform(m_pKey, m_nKeyBits, buffer.GetData(), rest, out.data(), outLength,
                           head.flags | ZOK_FLAG_DECODE))
        return 0;
    buffer.Reset();
    // Keeps only the true length, say 120 of those 144 bytes, which drops the padding and the
    // added block.
    buffer.Append(out.data(), head.inputLength);
    return 1;
}
