// Whatever a peer sends, the socket neither crashes nor stops working:
// frames with random headers and pieces, valid and broken, through a
// socket pair attached to the socket.
#include "net/ZokSocket.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <random>

#include "net/ZokPieces.h"
#include "net/ZokWire.h"
#include "tests/net/NetTestSupport.h"

namespace {

// A stream socket may take only part of a buffer, so the rest is written in further rounds; an
// error or a write of nothing ends it with false.
bool WriteAll(int fd, const CZokBuffer& b) {
    const std::uint8_t* p = b.GetData();
    std::size_t n = b.GetSize();
    while (n) {
        ssize_t w = ::write(fd, p, n);
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

TEST(ZokSocketFuzz, RandomFramesNeverBreakTheReceiver) {
    auto key = MakeTestKey();
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Declared before the socket, so it is destroyed after the socket that was given its address.
    QueueOwner owner;
    CZokSocket socket(key.data(), 128, ZOK_CIPHER_AES, 0);
    // No greeting is sent or awaited, so the stream carries frames from its first byte.
    ASSERT_EQ(socket.Attach(pair[0], &owner, false, nullptr, 0), 1);

    // Pieces of real encoded messages, to get past the frame checks.
    std::mt19937 rng(2024);
    ZOKMSG real = MakeMessage(555, std::vector<std::uint8_t>(9000, 0x11));
    CZokBuffer realPieces;
    ZokEncodeMessage(real, realPieces, key.data(), 128, ZOK_CIPHER_AES, 0, ZOK_MAX_PIECE);
    std::vector<std::vector<std::uint8_t>> pieces;
    // Walks the length words and keeps each piece without its word, since the frame header carries
    // the length itself.
    for (std::size_t at = 0; at + 4 < realPieces.GetSize();) {
        std::uint32_t n = ZokGetU32(realPieces.GetData(at));
        pieces.emplace_back(realPieces.GetData(at + 4), realPieces.GetData(at + 4 + n));
        at += 4 + n;
    }
    for (int i = 0; i < 1500; ++i) {
        ZOKFRAMEHEADER h;
        // The ranges are small on purpose: with ids 0 to 3 and chunks 0 to 4, random frames often
        // continue, repeat or contradict one another, which wide ranges would hardly ever do.
        h.nType = 1 + rng() % 3;
        h.nMsgId = rng() % 4;
        h.nChunk = rng() % 5;
        h.bLast = rng() % 2;
        h.bNeedReply = rng() % 2;
        std::vector<std::uint8_t> piece;
        if (rng() % 2) {
            piece = pieces[rng() % pieces.size()];
        } else {
            piece.resize(1 + rng() % 4000);
            for (auto& b : piece) b = static_cast<std::uint8_t>(rng());
        }
        CZokBuffer frame;
        // About one frame in eight goes out without a CRC, so damaged contents can get past that
        // check.
        ZokBuildFrame(frame, h, piece, rng() % 8 != 0);
        // Offsets 20 to 59 spare the frame length in the first word. With that damaged the
        // receiver would lose the frame boundaries, and the sound message below could never
        // arrive.
        if (rng() % 16 == 0) frame.GetData(20 + rng() % 40)[0] ^= 0x5A;  // break a header byte
        ASSERT_TRUE(WriteAll(pair[1], frame));
        // Takes whatever events are ready without waiting, so they don't pile up over 1500 frames.
        while (owner.Next(std::chrono::milliseconds(0))) {}
    }
    // A sound message afterwards still arrives (sent a few times, since
    // the first ones may only clear a message left half-made).
    for (std::uint32_t id = 100; id < 104; ++id) {
        for (int chunk = 1; chunk <= static_cast<int>(pieces.size()); ++chunk) {
            ZOKFRAMEHEADER h;
            h.nType = 1;
            h.nMsgId = id;
            h.nChunk = static_cast<std::uint32_t>(chunk);
            h.bLast = chunk == static_cast<int>(pieces.size());
            CZokBuffer frame;
            ZokBuildFrame(frame, h, pieces[static_cast<std::size_t>(chunk - 1)], true);
            ASSERT_TRUE(WriteAll(pair[1], frame));
        }
    }
    bool delivered = false;
    for (int i = 0; i < 2000 && !delivered; ++i) {
        // Events caused by the random frames may still be queued ahead of the sound message, so
        // they are skipped until it turns up or nothing comes for two seconds.
        auto e = owner.Next(std::chrono::milliseconds(2000));
        if (!e) break;
        delivered = e->message.GetCode() == 555 && e->message.body == real.body;
    }
    EXPECT_TRUE(delivered);
    socket.Stop();
    ::close(pair[1]);
}

TEST(ZokSocketFuzz, ChunksOutOfSequenceAreRefusedAndTheConnectionGoesOn) {
    auto key = MakeTestKey();
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    QueueOwner owner;
    CZokSocket socket(key.data(), 128, ZOK_CIPHER_AES, 0);
    ASSERT_EQ(socket.Attach(pair[0], &owner, false, nullptr, 0), 1);

    // A whole message in the clear as the first piece: whatever pieces a
    // joiner appended after it, the message would still decode.
    auto piece = [&](std::uint32_t code) {
        CZokBuffer pieces;
        ZokEncodeMessage(MakeMessage(code, {1, 2, 3}), pieces, nullptr, 0, 0, 0, ZOK_MAX_PIECE);
        return std::vector<std::uint8_t>(pieces.GetData(4), pieces.GetData(pieces.GetSize()));
    };
    const std::vector<std::uint8_t> junk(40, 0x5A);
    // The lambda returns nothing because ASSERT_TRUE needs a void function; a failure ends only
    // this call, not the test.
    auto send = [&](std::uint32_t id, std::uint32_t chunk, bool last, const std::vector<std::uint8_t>& p) {
        ZOKFRAMEHEADER h;
        h.nType = 1;
        h.nMsgId = id;
        h.nChunk = chunk;
        h.bLast = last;
        CZokBuffer frame;
        ZokBuildFrame(frame, h, p, true);
        ASSERT_TRUE(WriteAll(pair[1], frame));
    };
    const std::vector<std::uint8_t> bad = piece(666);
    // Each broken sequence starts with a complete message 666, so a joiner that overlooked the
    // wrong chunk numbers would deliver it ahead of 777.
    send(10, 1, false, bad);  // 1, 2, 4
    send(10, 2, false, junk);
    send(10, 4, true, junk);
    send(11, 1, false, bad);  // 1, 2, 2
    send(11, 2, false, junk);
    send(11, 2, true, junk);
    send(12, 1, false, bad);  // 1, 1
    send(12, 1, true, junk);
    send(13, 1, true, piece(777));
    auto e = owner.Next(std::chrono::milliseconds(5000));
    ASSERT_TRUE(e);
    // The first event is already 777, so the three refused messages produced neither a message nor
    // an error event.
    EXPECT_EQ(e->message.GetCode(), 777u);
    EXPECT_FALSE(owner.Next(std::chrono::milliseconds(100)));
    socket.Stop();
    ::close(pair[1]);
}
