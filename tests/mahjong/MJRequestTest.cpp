// The mahjong requests without a socket: what each sender makes of a reply,
// and the bodies the game's builders hand to the connection. The bytes on
// the wire are checked against the test server's own decoder in
// tests/mahjong/ui.
#include "mahjong/protocol/MJRequest.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "mahjong/table/MJGame2.h"
#include "platform/ByteFields.h"
#include "tests/mahjong/FakeMJHost.h"
#include "tests/mahjong/RecordingConnection.h"
#include "tests/mahjong/TileIds.h"

namespace {

// The words are the tile at 4, the wall place at 8 and the options at 12. The table below asks for
// sizes down to 0, so this relies on WriteI32 turning down a write past the end; its result is
// dropped on purpose.
std::vector<std::uint8_t> DrawReply(int tile, int place, int options, std::size_t size = 32) {
    std::vector<std::uint8_t> b(size, 0);
    (void)platform::WriteI32(b, 4, tile);
    (void)platform::WriteI32(b, 8, place);
    (void)platform::WriteI32(b, 12, options);
    if (size >= 32) (void)platform::WriteI32(b, 28, 77);
    return b;
}

// One row per reply the connection can see: the request went out (ok), the
// code it stored, and the reply body's size.
struct ReplyRow {
    const char* what;
    bool ok;
    int code;
    std::size_t size;
};
// The sizes 8, 15 and 16 look for the edge of a usable draw reply: the options word ends at byte
// 16, so 16 bytes are enough and 15 are not. The codes with a size of 0 show what is decided by
// the code alone.
const ReplyRow kReplies[] = {
    {"done", true, 10, 32},
    {"pending", true, 210050, 0},
    {"no tile", true, 229101, 0},
    {"refused", true, 229450, 0},
    {"timed out", false, 1030, 0},
    {"not connected", false, 1031, 0},
    {"done, reply cut", true, 10, 8},
    {"unsent", false, 0, 0},
    {"done, no options word", true, 10, 15},
    {"done, the words read", true, 10, 16},
};

TEST(MJReplies, EachSenderTellsTheCodesApart) {
    struct Expect {
        // drawTile is the tile held after the call. It stays at the preset 9 when the reply says
        // nothing about a tile, and becomes -1 for "no tile" and for a finished reply that is too
        // short to read.
        int draw, drawTile, gangExec, gangClaim, done, win, discard;
    };
    // In the order of kReplies.
    const Expect expected[] = {
        {1, 55, 1, 1, 1, 10, 10},        {0, 9, 0, 0, 0, 210050, 210050}, {0, -1, 0, 0, 0, 229101, 229101},
        {0, 9, 0, 0, 0, 229450, 229450}, {0, 9, 0, 0, 0, 0, 10100},       {0, 9, 0, 0, 0, 0, 10100},
        {0, -1, 0, 1, 1, 10, 10},        {0, 9, 0, 0, 0, 0, 10100},       {0, -1, 0, 1, 1, 10, 10},
        {1, 55, 1, 1, 1, 10, 10},
    };
    for (std::size_t i = 0; i < std::size(kReplies); ++i) {
        const auto& r = kReplies[i];
        const auto& e = expected[i];
        SCOPED_TRACE(r.what);
        const auto body = DrawReply(55, 17, 8, r.size);
        const std::span<const std::uint8_t> reply(body.data(), r.size);
        MJDRAWREPLY draw;
        // The preset 9 appears in no reply, so it tells an untouched result from one that was
        // written.
        draw.SetTile(9);
        EXPECT_EQ(MJDrawOutcome(r.ok, r.code, reply, draw), e.draw);
        EXPECT_EQ(draw.GetTile(), e.drawTile);
        if (e.draw) {
            EXPECT_TRUE(draw.MayWin());
        }
        MJDRAWREPLY gang;
        gang.SetTile(9);
        EXPECT_EQ(MJGangExecOutcome(r.ok, r.code, reply, gang), e.gangExec);
        std::array<std::uint8_t, 48> claim{};
        // A finished kong claim counts as done even when its reply is cut, unlike the draw and the
        // kong execution, which need the tile from it.
        EXPECT_EQ(MJGangClaimOutcome(r.ok, r.code, reply, claim), e.gangClaim);
        EXPECT_EQ(MJDoneOutcome(r.ok, r.code), e.done);
        EXPECT_EQ(MJCodeOutcome(r.ok, r.code, 0), e.win);
        // The same function as the line above with another fallback. When the request did not go
        // out, the stored code, 1030 for instance, is not passed on: the win gives 0 and the
        // discard MJ_REPLY_NOT_SENT.
        EXPECT_EQ(MJCodeOutcome(r.ok, r.code, MJ_REPLY_NOT_SENT), e.discard);
    }
    // A full reply is copied word for word.
    MJDRAWREPLY draw;
    ASSERT_EQ(MJDrawOutcome(true, 10, DrawReply(55, 17, 8), draw), 1);
    EXPECT_EQ(draw.GetWallPlace(), 17);
    EXPECT_TRUE(draw.MayWin());
    // Word 7 is byte 28, where DrawReply puts 77. It lies beyond the words that a draw must have,
    // so this shows that the rest of the reply is copied too.
    EXPECT_EQ(draw.words[7], 77);
    // A longer kong-claim reply gives only its first 48 bytes.
    std::vector<std::uint8_t> longReply(60, 0xab);
    std::array<std::uint8_t, 48> claim{};
    EXPECT_EQ(MJGangClaimOutcome(true, 10, longReply, claim), 1);
    EXPECT_EQ(claim[47], 0xab);
}

TEST(MJReplies, ADiscardIsDrawnOnlyWhenTheServerTookIt) {
    // The pending code 210050 counts as taken for a discard, whereas MJDrawOutcome gives 0 for it:
    // a discard needs nothing back from the server, while a draw needs its tile.
    for (int code : {10, 1, 229000, 210050}) EXPECT_TRUE(MJDiscardAccepted(code)) << code;
    for (int code : {0, 229450, 10100, 1030, 1031}) EXPECT_FALSE(MJDiscardAccepted(code)) << code;
}

struct Builders : ::testing::Test {
    FakeMJHost host;
    CMJGame2 game{host, host.engine, host.resources};
    RecordingConnection conn;
    // Every claim option is filled with different tiles, so a builder that read the wrong option
    // would show in the body. The chow holds two pairs in a row, 3 with 4 and 4 with 6, both
    // completing the 5.
    Builders() {
        host.connection = &conn;
        auto& peng = game.m_mjClaim[kMJOptionPeng];
        peng.nChair = 1, peng.nTile = Suit(1, 4, 2), peng.nIds[0] = Suit(1, 4), peng.nIds[1] = Suit(1, 4, 1);
        auto& chi = game.m_mjClaim[kMJOptionChi];
        chi.nChair = 1, chi.nTile = Suit(2, 5);
        chi.nIds = {};
        chi.nIds[0] = Suit(2, 3), chi.nIds[1] = Suit(2, 4), chi.nIds[2] = Suit(2, 4), chi.nIds[3] = Suit(2, 6);
        auto& gang = game.m_mjClaim[kMJOptionGang];
        gang.nChair = 1, gang.nTile = Honour(3, 3), gang.nIds[0] = Honour(3), gang.nIds[1] = Honour(3, 1),
        gang.nIds[2] = Honour(3, 2);
        auto& hu = game.m_mjClaim[kMJOptionHu];
        hu.nChair = 0, hu.nTile = Suit(0, 9);
        auto& pass = game.m_mjClaim[kMJOptionPass];
        pass.nChair = 1, pass.nTile = Suit(2, 5);
    }
    static int Word(const std::vector<std::uint8_t>& body, std::size_t offset) {
        // The fallback -99999 is expected nowhere, so a body too short for the offset fails the
        // comparison instead of passing as zero.
        return platform::ReadI32(body, offset, -99999);
    }
};

TEST_F(Builders, ClaimAndExecutionBodiesAgree) {
    MJMeldBody sentPeng{};
    game.SendPengClaim();
    EXPECT_EQ(game.SendPengExec(sentPeng), 10);
    ASSERT_EQ(conn.sent.size(), 2u);
    EXPECT_EQ(conn.sent[0].body, conn.sent[1].body);
    EXPECT_EQ(conn.sent[1].body, std::vector<std::uint8_t>(sentPeng.begin(), sentPeng.end()));
    // A peng has three tiles, so the fourth tile word is -1.
    EXPECT_EQ(Word(conn.sent[0].body, 32), -1);

    const std::array<int, 2> pair = {Suit(2, 4), Suit(2, 6)};
    MJMeldBody sentChi{};
    game.SendChiClaim();
    EXPECT_EQ(game.SendChiExec2(pair, sentChi), 10);
    const auto& claim = conn.sent[2].body;
    const auto& exec = conn.sent[3].body;
    ASSERT_EQ(claim.size(), 64u);
    std::vector<std::size_t> differ;
    for (std::size_t i = 0; i < 64; ++i) {
        // i / 4 * 4 rounds a byte position down to its word, so byte 25 counts as word 24. The
        // offsets are collected in ascending order, which puts duplicates next to each other, as
        // std::unique needs.
        if (claim[i] != exec[i]) differ.push_back(i / 4 * 4);
    }
    differ.erase(std::unique(differ.begin(), differ.end()), differ.end());
    EXPECT_EQ(differ, (std::vector<std::size_t>{24, 28}));
    // The claim carries the first pair of the option, 3 and 4, because the player's choice is not
    // part of it. The execution carries the chosen 4 and 6, so both tile words differ and nothing
    // else may.
    EXPECT_EQ(Word(claim, 24), Suit(2, 3));
    EXPECT_EQ(Word(exec, 28), Suit(2, 6));
}

TEST_F(Builders, KongBodiesAndKinds) {
    IMJConnection::GangClaimReply reply{};
    EXPECT_EQ(game.SendGangClaim(reply), 1);
    // Word 36 is the kong's kind in a claim, 1 here and 2 for the added kong below; an execution
    // has 0 there.
    EXPECT_EQ(Word(conn.sent[0].body, 36), 1);
    EXPECT_EQ(Word(conn.sent[0].body, 16), 1);
    MJMeldBody body{};
    MJDRAWREPLY draw;
    EXPECT_EQ(game.SendExposedGang2(body, draw), 10);
    EXPECT_EQ(conn.sent[1].code, MJ_REQ_GANG_EXEC);
    // The execution is the claim with +36 at 0.
    auto claim = conn.sent[0].body;
    (void)platform::WriteI32(claim, 36, 0);
    EXPECT_EQ(conn.sent[1].body, claim);

    // Added kong: the own chair, the fourth tile and the other copies of its
    // face, in the claim and in the execution.
    std::array<int, 3> others{};
    // Copy 3 is the tile added, so the other copies are 0, 1 and 2; they fill words 24 to 32 in
    // that order.
    CMJGame::GetOtherCopies(Suit(1, 4, 3), others);
    EXPECT_EQ(game.SendAddedGangClaim(Suit(1, 4, 3), others, reply), 1);
    EXPECT_EQ(game.SendAddedGang2(Suit(1, 4, 3), others, body, draw), 10);
    EXPECT_EQ(Word(conn.sent[2].body, 16), 2);
    EXPECT_EQ(Word(conn.sent[2].body, 36), 2);
    EXPECT_EQ(Word(conn.sent[2].body, 24), Suit(1, 4));
    EXPECT_EQ(Word(conn.sent[2].body, 32), Suit(1, 4, 2));
    EXPECT_EQ(conn.sent[3].code, MJ_REQ_ADDED_GANG_EXEC);
    EXPECT_EQ(Word(conn.sent[3].body, 36), 0);

    // Concealed: the tile and its other three copies.
    EXPECT_EQ(game.SendConcealedGang(Honour(6, 2), body, draw), 1);
    EXPECT_EQ(conn.sent[4].code, MJ_REQ_CONCEALED_GANG_EXEC);
    // The requested copy 2 comes first, and the remaining copies 0, 1 and 3 follow in ascending
    // order.
    EXPECT_EQ(Word(conn.sent[4].body, 20), Honour(6, 2));
    EXPECT_EQ(Word(conn.sent[4].body, 24), Honour(6));
    EXPECT_EQ(Word(conn.sent[4].body, 28), Honour(6, 1));
    EXPECT_EQ(Word(conn.sent[4].body, 32), Honour(6, 3));
}

TEST_F(Builders, WinKindsAndOnBehalfHeads) {
    conn.replyCode = 210050;
    EXPECT_EQ(game.SendWinOnDraw(), 210050);
    EXPECT_EQ(Word(conn.sent[0].body, 16), 2);  // own chair
    EXPECT_EQ(Word(conn.sent[0].body, 24), 2);  // kind: own draw
    EXPECT_EQ(game.SendWinOnDiscard(), 210050);
    EXPECT_EQ(Word(conn.sent[1].body, 24), 1);
    EXPECT_EQ(Word(conn.sent[1].body, 28), 0);
    // A non-zero kong kind in the win option changes the win's kind from 1 to 4, and the kong kind
    // itself goes into word 28.
    game.m_mjClaim[kMJOptionHu].nGangKind = 3;
    game.SendWinOnDiscard();
    EXPECT_EQ(Word(conn.sent[2].body, 24), 4);  // robbing a kong
    EXPECT_EQ(Word(conn.sent[2].body, 28), 3);

    // On behalf of chair 3, the one after the own chair 2.
    game.SendDrawOnBehalf();
    game.SendDiscardOnBehalf();
    // Both requests name the chair acted for at 12 and the own chair 2 at 24. The discard is 104
    // bytes long, four fewer than an ordinary discard, which has its tile at 104.
    for (std::size_t i : {3u, 4u}) {
        const auto& b = conn.sent[i].body;
        EXPECT_EQ(Word(b, 0), 1004);
        EXPECT_EQ(Word(b, 12), 3);
        EXPECT_EQ(Word(b, 24), 2);
        EXPECT_EQ(Word(b, 28), 1001);
    }
    EXPECT_EQ(conn.sent[4].body.size(), 104u);
    EXPECT_EQ(conn.sent[3].sender, "SendDrawNoCheck");
    EXPECT_EQ(conn.sent[4].sender, "SendDiscardNoCheck");
    conn.replyCode = 229450;
    EXPECT_EQ(game.SendDiscard2(Suit(0, 2)), 229450);
    EXPECT_EQ(conn.sent[5].body.size(), 108u);
    EXPECT_EQ(Word(conn.sent[5].body, 104), Suit(0, 2));
}

TEST_F(Builders, DrawAndFlowerHandBackTheReply) {
    // The connection hands this reply back, so finding its tile in the caller's object shows that
    // the sender passes the object through.
    conn.reply.SetTile(Suit(0, 6));
    MJDRAWREPLY reply;
    EXPECT_EQ(game.SendDrawRequest(reply), 1);
    EXPECT_EQ(reply.GetTile(), Suit(0, 6));
    EXPECT_EQ(conn.sent[0].body.size(), 96u);
    EXPECT_EQ(game.SendFlower(Flower(2), reply), 1);
    EXPECT_EQ(Word(conn.sent[1].body, 16), Flower(2));
    EXPECT_EQ(game.SendPass(), 1);
    EXPECT_EQ(Word(conn.sent[2].body, 20), Suit(2, 5));
}

TEST_F(Builders, WithoutAConnectionNothingCountsAsSent) {
    // The recording connection still exists but the host no longer points to it, so the empty list
    // at the end proves that no sender kept an earlier pointer.
    host.connection = nullptr;
    MJDRAWREPLY reply;
    MJMeldBody body{};
    IMJConnection::GangClaimReply claim{};
    const std::array<int, 3> ids = {1, 2, 3};
    const std::array<int, 2> pair = {1, 2};
    EXPECT_EQ(game.SendDrawRequest(reply), 0);
    EXPECT_EQ(game.SendDrawOnBehalf(), 0);
    EXPECT_EQ(game.SendDiscardOnBehalf(), 0);
    // The discard's result is a server code, not a yes or no, so a missing connection has its own
    // code, which MJDiscardAccepted turns down.
    EXPECT_EQ(game.SendDiscard2(5), MJ_REPLY_NOT_SENT);
    EXPECT_EQ(game.SendPengClaim(), 0);
    EXPECT_EQ(game.SendPengExec(body), 0);
    EXPECT_EQ(game.SendChiClaim(), 0);
    EXPECT_EQ(game.SendChiExec2(pair, body), 0);
    EXPECT_EQ(game.SendGangClaim(claim), 0);
    EXPECT_EQ(game.SendAddedGangClaim(4, ids, claim), 0);
    EXPECT_EQ(game.SendExposedGang2(body, reply), 0);
    EXPECT_EQ(game.SendAddedGang2(4, ids, body, reply), 0);
    EXPECT_EQ(game.SendConcealedGang(4, body, reply), 0);
    EXPECT_EQ(game.SendWinOnDraw(), 0);
    EXPECT_EQ(game.SendWinOnDiscard(), 0);
    EXPECT_EQ(game.SendPass(), 0);
    EXPECT_EQ(game.SendFlower(136, reply), 0);
    EXPECT_TRUE(conn.sent.empty());
}

TEST(MJBodies, TheLeaveReasonIsCutOnACharacter) {
    const MJREQUEST head{1, 2, 3, 0};
    // 60 two-byte characters: 120 bytes, cut to 63 on a boundary (62).
    std::string reason;
    for (int i = 0; i < 60; ++i) reason += "走";
    const auto body = MJMakeExitRequest(head, reason);
    ASSERT_EQ(body.size(), 80u);
    // The field is 64 bytes with the last kept for the zero. 31 characters take 62 bytes, and the
    // 32nd would need bytes 62 and 63, so it is dropped whole and not split.
    EXPECT_EQ(platform::ReadText(body, 16, 64), reason.substr(0, 62));
    EXPECT_EQ(body[16 + 62], 0);
    const auto answer = MJMakeExitAnswer(head, 1003, 1);
    EXPECT_EQ(platform::ReadI32(answer, 16), 1003);
    EXPECT_EQ(platform::ReadI32(answer, 20), 1);
}

}  // namespace
