/*
 * Checks the wire path of a message from the inside out: AES and CRC against known answers and
 * reference libraries, then padding and compression, then the codec that puts a 20-byte header
 * before each stage, and last the pieces and frames that carry the result. On the way out a record
 * is serialized, compressed, enciphered and split; decoding joins the pieces and undoes the stages
 * in reverse. The codec, compressor and piece calls return 0 for a failure. Stages rewrite their
 * buffer in place, so a test saves or copies what it still needs before the next call.
 */
#include "net/ZokAes.h"
#include "net/ZokCodecFlags.h"
#include "net/ZokCompressor.h"
#include "net/ZokCrc32.h"
#include "net/ZokFrame.h"
#include "net/ZokPacketCodec.h"
#include "net/ZokPieces.h"
#include "net/ZokLog.h"
#include "net/ZokWire.h"
#include "platform/Clock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> Hex(std::string_view hex) {
    std::vector<std::uint8_t> out;
    // Two digits make a byte, and an odd last digit is dropped: "abc" gives the single byte 0xab.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// The generator comes by reference, so successive calls continue one sequence. With the fixed
// seeds used by the tests, a failing input comes back on every run.
std::vector<std::uint8_t> RandomBytes(std::mt19937& rng, std::size_t n) {
    std::vector<std::uint8_t> out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng());
    return out;
}

const std::uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

}  // namespace

TEST(ZokAes, KnownAnswerVectors) {
    struct Case {
        const char *key, *plain, *cipher;
    } cases[] = {
        // FIPS-197 appendix C
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
         "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
         "8ea2b7ca516745bfeafc49904b496089"},
        // SP 800-38A F.1.1, F.1.3, F.1.5 (first and last blocks)
        {"2b7e151628aed2a6abf7158809cf4f3c", "6bc1bee22e409f96e93d7e117393172a", "3ad77bb40d7a3660a89ecaf32466ef97"},
        {"2b7e151628aed2a6abf7158809cf4f3c", "f69f2445df4f9b17ad2b417be66c3710", "7b0c785e27e8ad3f8223207104725dd4"},
        {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b", "6bc1bee22e409f96e93d7e117393172a",
         "bd334f1d6e45f25ff712a214571fa5cc"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", "6bc1bee22e409f96e93d7e117393172a",
         "f3eed1bdb5d2a03c064b5a7e3db181f8"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", "f69f2445df4f9b17ad2b417be66c3710",
         "23304b7a39f9f3ff067d8d8f9e24ecc7"},
    };
    for (const Case& c : cases) {
        auto key = Hex(c.key), plain = Hex(c.plain), cipher = Hex(c.cipher);
        CZokAes aes;
        // The key size is given in bits, so the 16, 24 and 32 byte keys of the table become 128,
        // 192 and 256.
        ASSERT_TRUE(aes.SetKey(key.data(), static_cast<int>(key.size() * 8)));
        std::uint8_t out[16], back[16];
        aes.EncryptBlock(plain.data(), out);
        EXPECT_EQ(std::vector<std::uint8_t>(out, out + 16), cipher) << c.key;
        // One SetKey serves both directions: the block just enciphered is deciphered with the same
        // object.
        aes.DecryptBlock(out, back);
        EXPECT_EQ(std::vector<std::uint8_t>(back, back + 16), plain) << c.key;
    }
    CZokAes bad;
    // 64 is no AES key size, and a null key is refused even with a valid size.
    EXPECT_FALSE(bad.SetKey(kKey, 64));
    EXPECT_FALSE(bad.SetKey(nullptr, 128));
}

TEST(ZokAes, AgreesWithOpenSslOnRandomData) {
    std::mt19937 rng(7);
    const EVP_CIPHER* ciphers[] = {EVP_aes_128_ecb(), EVP_aes_192_ecb(), EVP_aes_256_ecb()};
    for (int k = 0; k < 3; ++k) {
        for (int round = 0; round < 20; ++round) {
            // Key lengths of 16, 24 and 32 bytes for k = 0, 1 and 2, in the order of the ciphers
            // array.
            auto key = RandomBytes(rng, 16 + 8 * static_cast<std::size_t>(k));
            auto plain = RandomBytes(rng, 16 * (1 + rng() % 8));
            // The spare block is there because an EVP update may need room for up to one block
            // more than its input.
            std::vector<std::uint8_t> want(plain.size() + 16);
            EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
            int len = 0;
            ASSERT_EQ(EVP_EncryptInit_ex(ctx, ciphers[k], nullptr, key.data(), nullptr), 1);
            EVP_CIPHER_CTX_set_padding(ctx, 0);
            // The plain text is whole blocks, so the update alone puts out all of the cipher text
            // and no final call is needed.
            ASSERT_EQ(EVP_EncryptUpdate(ctx, want.data(), &len, plain.data(), static_cast<int>(plain.size())), 1);
            EVP_CIPHER_CTX_free(ctx);
            want.resize(static_cast<std::size_t>(len));
            CZokAes aes;
            ASSERT_TRUE(aes.SetKey(key.data(), static_cast<int>(key.size() * 8)));
            std::vector<std::uint8_t> got(plain.size());
            // ECB enciphers each block by itself, which is why a loop over single blocks can be
            // compared with the library's output for the whole text.
            for (std::size_t i = 0; i < plain.size(); i += 16) aes.EncryptBlock(plain.data() + i, got.data() + i);
            ASSERT_EQ(got, want);
        }
    }
}

TEST(ZokCrc32, EqualsZlibOnRandomData) {
    CZokCrc32 crc;
    EXPECT_EQ(crc.Compute("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(crc.Compute("", 0), 0u);
    std::mt19937 rng(3);
    for (int i = 0; i < 50; ++i) {
        auto data = RandomBytes(rng, rng() % 5000);
        // The same CZokCrc32 object computes all the sums, so a result must not depend on the
        // calls before it.
        EXPECT_EQ(crc.Compute(data.data(), data.size()), ::crc32(0, data.data(), static_cast<uInt>(data.size())));
    }
}

TEST(ZokCrypt, PadsWithOneToSixteenZeroBytes) {
    CZokCrypt crypt;
    std::size_t n = 0;
    // With null input and output only the size is worked out: n - n % 16 + 16. An input of whole
    // blocks still gains a full block, so 16 gives 32 and 48 gives 64.
    for (auto [in, out] : {std::pair{0, 16}, {15, 16}, {16, 32}, {17, 32}, {48, 64}}) {
        // Bit 1 of the flags asks for enciphering and bit 2 for deciphering, next to the flag that
        // names the cipher.
        ASSERT_EQ(crypt.Transform(kKey, 128, nullptr, static_cast<std::size_t>(in), nullptr, n, ZOK_CIPHER_AES | 1), 1);
        EXPECT_EQ(n, static_cast<std::size_t>(out)) << in;
    }
    EXPECT_EQ(crypt.Transform(kKey, 128, nullptr, 5, nullptr, n, ZOK_CIPHER_AES), 0);  // no direction
    EXPECT_EQ(crypt.Transform(kKey, 128, nullptr, 5, nullptr, n, 1), 0);               // no cipher flag
    // The padding of 17 bytes is 15 enciphered zero bytes.
    std::uint8_t in[17] = {};
    for (int i = 0; i < 17; ++i) in[i] = static_cast<std::uint8_t>(i);
    std::uint8_t out[32], plain[48];  // deciphering 32 bytes reports 48
    ASSERT_EQ(crypt.Transform(kKey, 128, in, 17, out, n, ZOK_CIPHER_AES | 1), 1);
    ASSERT_EQ(crypt.Transform(kKey, 128, out, 32, plain, n, ZOK_CIPHER_AES | 2), 1);
    // Deciphering leaves the padding in place: bytes 17 to 31 come back as zeros. The padding
    // doesn't record its own length, so the caller has to know that the text was 17 bytes.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(plain[i], i < 17 ? i : 0);
    // With the output's size given, a short output is refused, and the
    // transform can work in place.
    std::vector<std::uint8_t> record(out, out + 32);
    // The room needed is the reported size, not the size of the text: 32 bytes in ask for 48 out,
    // and the record has only 32.
    EXPECT_EQ(crypt.Transform(kKey, 128, record, std::span<std::uint8_t>(record), n, ZOK_CIPHER_AES | 2), 0);
    // The resize has to come before the spans are taken, because it may move the vector's storage.
    record.resize(48);
    ASSERT_EQ(
        crypt.Transform(kKey, 128, std::span<const std::uint8_t>(record.data(), 32), record, n, ZOK_CIPHER_AES | 2), 1);
    for (int i = 0; i < 17; ++i) EXPECT_EQ(record[i], i);
}

TEST(ZokCompressor, SyncFlushedStreamWithoutTrailerRoundTrips) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "mahjong " + std::to_string(i % 17);
    std::vector<std::uint8_t> packed, plain;
    auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    ASSERT_EQ(ZokCompress(bytes, text.size(), packed), 1);
    // A sync flush ends in an empty stored block: 00 00 ff ff, and no trailer.
    ASSERT_GE(packed.size(), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(packed.end() - 4, packed.end()), (std::vector<std::uint8_t>{0, 0, 0xFF, 0xFF}));
    // The stream has no final block and no checksum at its end, so inflating must accept input
    // that just runs out after the flush.
    ASSERT_EQ(ZokUncompress(packed.data(), packed.size(), plain), 1);
    EXPECT_EQ(std::string(plain.begin(), plain.end()), text);
    EXPECT_EQ(ZokCompress(bytes, 0, packed), 0);  // nothing in, nothing out: a failure
    std::vector<std::uint8_t> junk = {0x78, 0x9c, 0xFF, 0xFF, 0xFF, 0xFF, 0x12};
    EXPECT_EQ(ZokUncompress(junk.data(), junk.size(), plain), 0);
}

TEST(ZokCompressor, InflateBeyondTheCapFails) {
    // 20 MiB of zeros deflate to about 20 KiB; the receiver must refuse.
    std::vector<std::uint8_t> zeros(20u << 20, 0), packed, plain;
    // Compressing has no such limit at this size; only the inflating side refuses.
    ASSERT_EQ(ZokCompress(zeros.data(), zeros.size(), packed), 1);
    EXPECT_LT(packed.size(), 100000u);
    EXPECT_EQ(ZokUncompress(packed.data(), packed.size(), plain), 0);
    // A refused inflate leaves the output empty rather than holding the part already inflated.
    EXPECT_TRUE(plain.empty());
}

TEST(ZokPacketCodec, EncodedSizesAndPieces) {
    struct Case {
        std::size_t body;
        std::size_t encoded;
        int pieces;
    } cases[] = {
        // 20 + (48 + b) - (48 + b) % 16 + 16 bytes
        {0, 84, 1},   {1, 84, 1},      {15, 84, 1},     {16, 100, 1},
        {17, 100, 1}, {3919, 3988, 1}, {3920, 4004, 2}, {10000, 10084, 3},
    };
    // The record is 28 + b bytes and the compression stage adds its 20-byte header even when
    // compression is off, hence 48 + b. For b = 3919 that is 3967, padded to 3968, plus the cipher
    // header 3988: one piece. For b = 3920 it is 3968, already whole blocks, so padding gives 3984
    // and the total of 4004 needs two pieces.
    for (const Case& c : cases) {
        ZOKMSG m;
        m.SetCode(201001);
        m.body.assign(c.body, 0x5A);
        CZokBuffer serial;
        ZokSerializeMessage(m, serial);
        ASSERT_EQ(serial.GetSize(), 28 + c.body);
        CZokPacketCodec codec(kKey, 128, ZOK_CIPHER_AES, 0);
        ASSERT_EQ(codec.Process(serial, ZOK_FLAG_ENCODE), 1);
        EXPECT_EQ(serial.GetSize(), c.encoded) << c.body;
        CZokBuffer pieces;
        EXPECT_EQ(ZokSplitPieces(serial, pieces, 4000), c.pieces) << c.body;
        // Every piece is preceded by its own 4-byte length word.
        EXPECT_EQ(pieces.GetSize(), c.encoded + 4 * static_cast<std::size_t>(c.pieces));
    }
    EXPECT_EQ(cases[0].encoded, 84u);  // one frame of 84 + 60 = 144 bytes
}

TEST(ZokPacketCodec, StageLayoutAndRoundTripWithEveryKeySize) {
    std::mt19937 rng(11);
    for (int bits : {128, 192, 256}) {
        for (std::uint32_t compress : {0u, ZOK_COMPRESS_ZLIB}) {
            auto key = RandomBytes(rng, static_cast<std::size_t>(bits / 8));
            ZOKMSG m;
            m.SetCode(221050);
            m.body = RandomBytes(rng, 5000);
            for (std::size_t i = 0; i < 2000; ++i) m.body[i] = 'a';  // something to compress
            CZokBuffer pieces;
            ASSERT_GT(ZokEncodeMessage(m, pieces, key.data(), bits, ZOK_CIPHER_AES, compress, 4000), 0);
            CZokBuffer assembled;
            // Decoding expects 16 bytes of connection info before the pieces; the word at offset 4
            // is the message id, read back below as 9.
            std::uint8_t info[16] = {};
            ZokPutU32(info + 4, 9);
            assembled.Append(info, 16);
            assembled.Append(pieces.Bytes());
            std::unique_ptr<ZOKCONNINFO> ci;
            std::unique_ptr<ZOKMSG> back;
            // Zeros stand where the encoder was given its cipher and compression flags. The
            // message still decodes, because the flags in the received stage headers decide which
            // steps are undone.
            ASSERT_EQ(ZokDecodeMessage(assembled.Bytes(), ci, back, key.data(), bits, 0, 0, 4000), 1);
            EXPECT_EQ(ci->nMsgId, 9u);
            EXPECT_EQ(back->GetCode(), 221050u);
            EXPECT_EQ(back->body, m.body);
        }
    }
    // Layout of the cipher stage around the compression stage.
    ZOKMSG m;
    m.SetCode(7);
    m.body = {1, 2, 3};
    CZokBuffer serial;
    ZokSerializeMessage(m, serial);
    CZokPacketCodec codec(kKey, 128, ZOK_CIPHER_AES, ZOK_COMPRESS_ZLIB);
    ASSERT_EQ(codec.CompressStage(serial, 1), 1);
    EXPECT_EQ(ZokGetU32(serial.GetData()), ZOK_COMPRESS_ZLIB);
    // The word at offset 4 is the length before the stage, here 28 + 3 = 31, and the word at
    // offset 16 is the length of what follows the 20-byte header.
    EXPECT_EQ(ZokGetU32(serial.GetData(4)), 31u);
    EXPECT_EQ(ZokGetU32(serial.GetData(16)), serial.GetSize() - 20);
    // The cipher stage replaces the buffer's contents, so the size of its input has to be noted
    // first.
    std::size_t l1 = serial.GetSize();
    ASSERT_EQ(codec.CipherStage(serial, 1), 1);
    EXPECT_EQ(ZokGetU32(serial.GetData()), ZOK_CIPHER_AES);
    EXPECT_EQ(ZokGetU32(serial.GetData(4)), l1);
    EXPECT_EQ(ZokGetU32(serial.GetData(16)), l1 - l1 % 16 + 16);
}

TEST(ZokPacketCodec, PlainLengthPastTheCipherTextFailsTheStage) {
    CZokBuffer plain;
    // 19 bytes are padded to 19 - 3 + 16 = 32, which leaves 13 bytes of padding between the true
    // length and the end of the cipher text.
    plain.Append("0123456789abcdefXYZ", 19);
    CZokPacketCodec codec(kKey, 128, ZOK_CIPHER_AES, 0);
    ASSERT_EQ(codec.CipherStage(plain, 1), 1);
    const std::uint32_t cipherLength = ZokGetU32(plain.GetData(16));
    ASSERT_EQ(cipherLength, 32u);
    struct Case {
        // A declared length may reach into the padding, up to 32, but not beyond it. The values
        // with the top bit set would turn negative in a signed comparison and seem small enough.
        std::uint32_t declared;
        int ok;
    } cases[] = {{19, 1}, {cipherLength, 1}, {cipherLength + 1, 0}, {0xFFFFFFFFu, 0}, {0x80000000u, 0}};
    for (const Case& c : cases) {
        CZokBuffer stage;
        // Deciphering rewrites its buffer, so each case works on a fresh copy of the enciphered
        // stage.
        stage.Append(plain.Bytes());
        ZokPutU32(stage.GetData(4), c.declared);
        EXPECT_EQ(codec.CipherStage(stage, 2), c.ok) << c.declared;
        if (c.ok) {
            // The output is cut to the declared length; this is the step that drops the padding
            // when the header says 19.
            EXPECT_EQ(stage.GetSize(), c.declared);
        }
    }
}

TEST(ZokPacketCodec, EmptyInputWritesCompressionAsOffAndCipherNeedsAKey) {
    CZokBuffer empty;
    CZokPacketCodec codec(kKey, 128, 0, ZOK_COMPRESS_ZLIB);
    // ZokCompress counts empty input as a failure, but the stage must still succeed: it writes a
    // bare 20-byte header whose flag says that nothing was compressed.
    ASSERT_EQ(codec.CompressStage(empty, 1), 1);
    ASSERT_EQ(empty.GetSize(), 20u);
    EXPECT_EQ(ZokGetU32(empty.GetData()), 0u);
    // A cipher stage with no usable key fails rather than sending in clear.
    CZokBuffer b;
    b.Append("abc", 3);
    CZokPacketCodec keyless(nullptr, 0, ZOK_CIPHER_AES, 0);
    EXPECT_EQ(keyless.Process(b, 1), 0);
    // 3 sets both direction bits, and the missing key fails that call as well.
    EXPECT_EQ(keyless.Process(b, 3), 0);
}

TEST(ZokPieces, SplitAtTheMaximumAndJoinChecksEveryLength) {
    // For size 0 both calls return 0, the value the joiner also gives for bad input.
    for (auto [size, pieces] : {std::pair{4000, 1}, {4001, 2}, {1, 1}, {8000, 2}, {0, 0}}) {
        CZokBuffer src, dst;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size), 3);
        src.Append(bytes.data(), bytes.size());
        ASSERT_EQ(ZokSplitPieces(src, dst, 4000), pieces) << size;
        // Splitting uses up its source.
        EXPECT_EQ(src.GetSize(), 0u);
        if (size == 4001) {
            // The second piece's length word follows the first word and its 4000 bytes, at offset
            // 4004, and counts the one byte left over.
            EXPECT_EQ(ZokGetU32(dst.GetData(4004)), 1u);
        }
        CZokBuffer joined;
        EXPECT_EQ(ZokJoinPieces(dst.Bytes(), joined, 4000), pieces);
        EXPECT_EQ(joined.GetSize(), static_cast<std::size_t>(size));
    }
    // Builds a stream from the given length words followed by extra filler bytes, and returns what
    // the joiner makes of it.
    auto join = [](std::vector<std::uint32_t> words, std::size_t extra) {
        CZokBuffer src, dst;
        CZokWireWriter w(src);
        for (auto x : words) w.U32(x);
        std::vector<std::uint8_t> pad(extra, 1);
        src.Append(pad.data(), pad.size());
        return ZokJoinPieces(src.Bytes(), dst, 4000);
    };
    // All 4001 bytes are present, so only the maximum can refuse this piece.
    EXPECT_EQ(join({4001}, 4001), 0);       // longer than the maximum
    EXPECT_EQ(join({10}, 9), 0);            // past the bytes that remain
    EXPECT_EQ(join({0xFFFFFFFFu}, 10), 0);  // negative
    EXPECT_EQ(join({2}, 2 + 3), 1);         // 3 trailing bytes end the join

    // Pieces that join to more than 16 MiB are refused, however sound each.
    CZokBuffer many, joined;
    std::vector<std::uint8_t> piece(4004, 0x77);
    ZokPutU32(piece.data(), 4000);
    const std::size_t cap = 16u << 20;
    many.Reserve(cap + 2 * piece.size());
    // Totals from 0 to 16776000 pass the loop's test, which appends 4195 pieces, or 16780000 bytes
    // once joined: just over the cap of 16777216.
    for (std::size_t total = 0; total <= cap; total += 4000) many.Append(piece.data(), piece.size());
    EXPECT_EQ(ZokJoinPieces(many.Bytes(), joined, 4000), 0);
    // Two whole pieces go from the front, so the stream still starts at a length word. The 4193
    // left join to 16772000 bytes, which fits.
    many.Discard(2 * piece.size());
    EXPECT_GT(ZokJoinPieces(many.Bytes(), joined, 4000), 0);  // just under the cap
}

TEST(ZokPieces, DecodeRefusesBadBodyLengthAndTruncatedInput) {
    // Puts a serialized record through the real encoder and prepends 16 zero bytes of connection
    // info, so that a bad record reaches the decoder inside sound stages and pieces.
    auto assemble = [](CZokBuffer& serial) {
        CZokPacketCodec codec(kKey, 128, ZOK_CIPHER_AES, 0);
        EXPECT_EQ(codec.Process(serial, 1), 1);
        CZokBuffer pieces, out;
        ZokSplitPieces(serial, pieces, 4000);
        std::uint8_t info[16] = {};
        out.Append(info, 16);
        out.Append(pieces.Bytes());
        return out;
    };
    std::unique_ptr<ZOKCONNINFO> ci;
    std::unique_ptr<ZOKMSG> m;
    // 11 is one more than the bytes present. 0xFFFFFFF0 tests for wrapping: added to the 28-byte
    // record header in 32 bits it gives 12, which would seem to fit.
    for (std::uint32_t length : {11u, 0xFFFFFFF0u}) {
        CZokBuffer serial;
        CZokWireWriter w(serial);
        // Six zero words and the body length make up the 28-byte record header.
        for (int i = 0; i < 6; ++i) w.U32(0);
        w.U32(length);  // but only 10 bytes follow
        std::uint8_t body[10] = {};
        serial.Append(body, 10);
        CZokBuffer data = assemble(serial);
        EXPECT_EQ(ZokDecodeMessage(data.Bytes(), ci, m, kKey, 128, 0, 0, 4000), 0);
        // After a failure neither output holds an object, so a caller can't pick up a half-decoded
        // message.
        EXPECT_FALSE(ci);
        EXPECT_FALSE(m);
    }
    // A wrong key gives garbage that fails somewhere, never a crash.
    CZokBuffer serial;
    ZOKMSG msg;
    msg.body.assign(100, 1);
    ZokSerializeMessage(msg, serial);
    CZokBuffer data = assemble(serial);
    const std::uint8_t other[16] = {9};
    EXPECT_EQ(ZokDecodeMessage(data.Bytes(), ci, m, other, 128, 0, 0, 4000), 0);
    // 30 bytes are the connection info, a length word and only 10 bytes of the piece, so the join
    // fails. With 10 bytes even the connection info is cut short.
    EXPECT_EQ(ZokDecodeMessage(data.Bytes().first(30), ci, m, kKey, 128, 0, 0, 4000), 0);
    EXPECT_EQ(ZokDecodeMessage(data.Bytes().first(10), ci, m, kKey, 128, 0, 0, 4000), 0);
}

TEST(ZokPieces, JoinFailuresAreLogged) {
    TempDir dir;
    ScopedEnv state("VARNEL_STATE_DIR", dir.path().string());
    platform::ManualClock clock;
    // The fixed time determines both the name of the log file and the stamp on each line.
    clock.SetNow({2013, 1, 24, 8, 5, 9, 0});
    platform::SetClock(&clock);
    ZokLogInit("Game", 0xA001D);
    // 4001 is over the maximum piece size, while 100 is allowed but has only 50 bytes behind it;
    // each failure has its own log text.
    for (std::uint32_t length : {4001u, 100u}) {
        CZokBuffer src, dst;
        CZokWireWriter w(src);
        w.U32(length);
        std::vector<std::uint8_t> pad(50, 0);
        src.Append(pad.data(), pad.size());
        EXPECT_EQ(ZokJoinPieces(src.Bytes(), dst, 4000), 0);
    }
    ZokLogTerm();
    // The clock was registered by address and is a local object, so it must be taken out before
    // the test returns.
    platform::SetClock(nullptr);
    std::ifstream in(dir.path() / "Game20130124.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "2013/01/24  08:05:09  packet length error! len = 4001\r\n"
              "2013/01/24  08:05:09  packet decompose error! len = 100\r\n");
}

TEST(ZokFrame, VerifyChecksLengthsPieceLengthAndCrc) {
    // A frame for a piece of the given size, then one change to its bytes.
    auto check = [](std::size_t piece, bool crc, auto&& edit) {
        ZOKFRAMEHEADER h;
        h.nType = ZOK_FRAME_MESSAGE;
        h.nMsgId = 3;
        h.nChunk = 1;
        h.bLast = 1;
        CZokBuffer frame;
        ZokBuildFrame(frame, h, std::vector<std::uint8_t>(piece, 0xA5), crc);
        // The edit comes after the frame is built, so the CRC in the frame still belongs to the
        // unedited bytes.
        edit(frame.GetData());
        ZOKFRAMEHEADER got;
        std::span<const std::uint8_t> bytes;
        ZokFrameCheck rc = ZokVerifyFrame(frame.Bytes(), 4000, got, bytes);
        if (rc == ZokFrameCheck::Ok) {
            EXPECT_EQ(got.nMsgId, 3u);
            EXPECT_EQ(bytes.size(), piece);
        }
        return rc;
    };
    auto same = [](std::uint8_t*) {};
    using C = ZokFrameCheck;
    // The length word counts everything after itself: 56 more header bytes plus the piece. A
    // one-byte piece gives 57, the least accepted, and the maximum of 4000 gives 4056.
    EXPECT_EQ(check(1, true, same), C::Ok);            // length word 57
    EXPECT_EQ(check(4000, true, same), C::Ok);         // 4056
    EXPECT_EQ(check(4001, true, same), C::BadLength);  // 4057
    EXPECT_EQ(check(10, true, [](std::uint8_t* f) { ZokPutU32(f, 56); }), C::BadLength);
    // Offset 56 holds the piece length, which must agree with the frame length: 66 - 56 = 10, not
    // 9. The edit also spoils the CRC, so this result shows that the lengths are checked first.
    EXPECT_EQ(check(10, true, [](std::uint8_t* f) { ZokPutU32(f + 56, 9); }), C::BadPieceLength);
    // The piece starts at offset 60, so byte 65 lies inside it.
    EXPECT_EQ(check(10, true, [](std::uint8_t* f) { f[65] ^= 1; }), C::BadCrc);
    EXPECT_EQ(check(10, true, [](std::uint8_t* f) { f[28] ^= 1; }), C::BadCrc);  // the header is covered too
    EXPECT_EQ(check(10, false, [](std::uint8_t* f) { f[65] ^= 1; }), C::Ok);     // no CRC flag, no check
}
