// The mahjong requests on the wire: the game's builders and the product's
// connection against the test game server, whose own decoder (written from
// the protocol's layouts, not from our encoder) prints every body it gets.
#include <gtest/gtest.h>

#include <array>

#include "mahjong/table/MJGame2.h"
#include "tests/client/QtTestApp.h"
#include "tests/mahjong/FakeMJHost.h"
#include "tests/mahjong/TileIds.h"
#include "tests/mahjong/ui/MahjongServer.h"
#include "tests/support/TempDir.h"

using namespace std::chrono_literals;

namespace {

struct DropOwner : IZokSocketOwner {
    void PostNetMessage(std::unique_ptr<ZOKCONNINFO>, std::unique_ptr<ZOKMSG>) override {}
};

std::string TextHex(const std::string& text) {
    return Hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

struct MahjongServer : ::testing::Test {
    TempDir dir;
    ChildProcess server;
    int port = 0;
    std::array<std::uint8_t, 16> key{};
    DropOwner owner;

    void SetUp() override {
        TestApp();
        setenv("VARNEL_SYSTEM_DIR", (dir / "system").c_str(), 1);
        port = StartMahjongServer(server, key, {});
        ASSERT_NE(port, 0);
    }
    void TearDown() override {
        server.Stop();
        unsetenv("VARNEL_SYSTEM_DIR");
    }
    // A command to the server, once it has taken it.
    void Tell(const std::string& command) {
        server.Write(command);
        ASSERT_TRUE(server.WaitFor("OK ", 10s)) << command;
    }
    // The decoded fields of the next mahjong request with this code.
    std::string Decoded(std::uint32_t code) {
        auto line = server.WaitFor("MJ " + std::to_string(code) + " ", 10s);
        return line ? line->substr(line->find(' ', 3) + 1) : "<none>";
    }
    std::string Behalf(std::uint32_t code) {
        auto line = server.WaitFor("BEHALF " + std::to_string(code) + " ", 10s);
        return line ? line->substr(14) : "<none>";
    }
};

// The game at chair 2 of user 1001, with the claim window of a discard by
// chair 1 filled in, talking through the application's connection.
struct Table : MahjongServer {
    MJTestApp app;
    FakeMJHost host;
    CMJGame2 game{host, host.engine, host.resources};
    std::string head = "head=1001,3,5,2";
    std::string machine;

    void SetUp() override {
        MahjongServer::SetUp();
        app.conn.mjTimeoutSec = 1;  // a silent server fails a waited request quickly
        app.Enter(1001, 2, port, key, owner);
        host.connection = &app.conn;
        machine = TextHex(host.machineId);
        auto& peng = game.m_mjClaim[kMJOptionPeng];
        peng.nChair = 1, peng.nTile = Suit(1, 4, 2), peng.nIds[0] = Suit(1, 4), peng.nIds[1] = Suit(1, 4, 1);
        auto& chi = game.m_mjClaim[kMJOptionChi];
        chi.nChair = 1, chi.nTile = Suit(2, 5), chi.nIds[0] = Suit(2, 3), chi.nIds[1] = Suit(2, 4);
        auto& gang = game.m_mjClaim[kMJOptionGang];
        gang.nChair = 1, gang.nTile = Honour(3, 3);
        gang.nIds[0] = Honour(3), gang.nIds[1] = Honour(3, 1), gang.nIds[2] = Honour(3, 2);
        auto& hu = game.m_mjClaim[kMJOptionHu];
        hu.nChair = 1, hu.nTile = Suit(0, 9);
        auto& pass = game.m_mjClaim[kMJOptionPass];
        pass.nChair = 1, pass.nTile = Suit(2, 5);
    }
    void TearDown() override {
        app.conn.Close();
        MahjongServer::TearDown();
    }
};

TEST_F(Table, EveryBodyByteForByte) {
    MJDRAWREPLY reply;
    MJMeldBody body{};
    IMJConnection::GangClaimReply claim{};
    const std::array<int, 3> added = {Suit(1, 4), Suit(1, 4, 1), Suit(1, 4, 2)};
    const std::array<int, 2> pair = {Suit(2, 4), Suit(2, 6)};

    EXPECT_EQ(game.SendDrawRequest(reply), 1);
    EXPECT_EQ(Decoded(229000), "1 " + head + " behalf=0 table=5 sender=2 uid=1001");
    EXPECT_EQ(game.SendDiscard2(40), 10);
    EXPECT_EQ(Decoded(221080),
              "1 " + head + " behalf=0 table=5 sender=2 uid=1001 machine=" + machine + " own=1 n=1 tiles=40");
    EXPECT_EQ(game.SendDrawOnBehalf(), 1);
    EXPECT_EQ(Decoded(229000), "0 head=1004,3,5,3 behalf=0 table=5 sender=2 uid=1001");
    EXPECT_EQ(game.SendDiscardOnBehalf(), 1);
    EXPECT_EQ(Decoded(221080),
              "0 head=1004,3,5,3 behalf=1 table=5 sender=2 uid=1001 machine=" + machine + " own=0 n=0 tiles=");
    EXPECT_EQ(game.SendPass(), 1);
    EXPECT_EQ(Decoded(229005), "0 " + head + " chair=1 tile=76");

    const std::string pung = head + " chair=1 tile=57 a=39 b=48 c=-1 kind=0";
    EXPECT_EQ(game.SendPengClaim(), 1);
    EXPECT_EQ(Decoded(229010), "0 " + pung);
    EXPECT_EQ(game.SendPengExec(body), 10);
    EXPECT_EQ(Decoded(229025), "1 " + pung);
    EXPECT_EQ(game.SendChiClaim(), 1);
    EXPECT_EQ(Decoded(229020), "0 " + head + " chair=1 tile=76 a=74 b=75 c=-1 kind=0");
    EXPECT_EQ(game.SendChiExec2(pair, body), 10);
    EXPECT_EQ(Decoded(229030), "1 " + head + " chair=1 tile=76 a=75 b=77 c=-1 kind=0");

    const std::string kong = head + " chair=1 tile=131 a=110 b=117 c=124";
    EXPECT_EQ(game.SendGangClaim(claim), 1);
    EXPECT_EQ(Decoded(229015), "1 " + kong + " kind=1");
    EXPECT_EQ(game.SendExposedGang2(body, reply), 10);
    EXPECT_EQ(Decoded(229045), "1 " + kong + " kind=0");
    EXPECT_EQ(game.SendAddedGangClaim(Suit(1, 4, 3), added, claim), 1);
    EXPECT_EQ(Decoded(229015), "1 " + head + " chair=2 tile=66 a=39 b=48 c=57 kind=2");
    EXPECT_EQ(game.SendAddedGang2(Suit(1, 4, 3), added, body, reply), 10);
    EXPECT_EQ(Decoded(229049), "1 " + head + " chair=2 tile=66 a=39 b=48 c=57 kind=0");
    EXPECT_EQ(game.SendConcealedGang(Honour(6, 2), body, reply), 1);
    EXPECT_EQ(Decoded(229047), "1 " + head + " chair=2 tile=127 a=113 b=120 c=134 kind=0");

    EXPECT_EQ(game.SendFlower(Flower(2), reply), 1);
    EXPECT_EQ(Decoded(229060), "1 " + head + " tile=137");
    EXPECT_EQ(game.SendWinOnDraw(), 10);
    EXPECT_EQ(Decoded(229080), "1 " + head + " chair=2 tile=8 kind=2 extra=0");
    EXPECT_EQ(game.SendWinOnDiscard(), 10);
    EXPECT_EQ(Decoded(229080), "1 " + head + " chair=1 tile=8 kind=1 extra=0");
    game.m_mjClaim[kMJOptionHu].nGangKind = 2;
    EXPECT_EQ(game.SendWinOnDiscard(), 10);
    EXPECT_EQ(Decoded(229080), "1 " + head + " chair=1 tile=8 kind=4 extra=2");

    EXPECT_EQ(app.conn.RequestLookOn().nStatus, 1);
    EXPECT_EQ(Decoded(221050), "0 " + head);
    EXPECT_EQ(app.conn.AnswerLookOn(1009, 1).nStatus, 1);
    EXPECT_EQ(Decoded(221052), "0 " + head + " watcher=1009 allow=1");
    EXPECT_EQ(app.conn.SendLeaveReturn(1).nStatus, 1);
    EXPECT_EQ(Decoded(229500), "0 " + head + " kind=1");
    std::string reason;
    for (int i = 0; i < 60; ++i) reason += "走";
    EXPECT_EQ(app.conn.SendExitRequest(reason), 1);
    EXPECT_EQ(Decoded(400006), "0 " + head + " reason=" + TextHex(reason.substr(0, 62)));
    EXPECT_EQ(app.conn.SendExitAnswer(1003, 0), 1);
    EXPECT_EQ(Decoded(400007), "0 " + head + " requester=1003 agree=0");
    EXPECT_EQ(app.faults, 0);
}

TEST_F(Table, RepliesAsEachSenderSeesThem) {
    // Done: the draw hands over the reply record.
    Tell("reply 229000 10 00000000" + std::string("2a000000") + "11000000" + "08000000" + std::string(32, '0'));
    MJDRAWREPLY reply;
    EXPECT_EQ(game.SendDrawRequest(reply), 1);
    EXPECT_EQ(reply.GetTile(), 42);
    EXPECT_EQ(reply.GetWallPlace(), 17);
    EXPECT_TRUE(reply.MayWin());

    struct Row {
        std::uint32_t code;
        int replyCode;
        std::function<int()> send;
        int expected;
    };
    MJMeldBody body{};
    const std::vector<Row> rows = {
        {229000, 229101, [&] { return game.SendDrawRequest(reply); }, 0},
        {229060, 229101, [&] { return game.SendFlower(Flower(1), reply); }, 0},
        {221080, 229450, [&] { return game.SendDiscard2(5); }, 229450},
        {221080, 10, [&] { return game.SendDiscard2(5); }, 10},
        {229025, 210050, [&] { return game.SendPengExec(body); }, 210050},
        {229030, 210050,
         [&] {
             return game.SendChiExec2(std::array<int, 2>{1, 2}, body);
         },
         210050},
        {229080, 210050, [&] { return game.SendWinOnDraw(); }, 210050},
        {229045, 210050, [&] { return game.SendExposedGang2(body, reply); }, 210050},
        {229047, 210050, [&] { return game.SendConcealedGang(Suit(0, 1), body, reply); }, 0},
        {229015, 229450,
         [&] {
             IMJConnection::GangClaimReply r{};
             return game.SendGangClaim(r);
         },
         0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.code << " answered " << r.replyCode);
        Tell("reply " + std::to_string(r.code) + " " + std::to_string(r.replyCode));
        reply.SetTile(9);
        EXPECT_EQ(r.send(), r.expected);
        if (r.replyCode == 229101) {
            EXPECT_EQ(reply.GetTile(), -1);
        }
    }
    EXPECT_EQ(app.faults, 0);

    // No answer while the socket stands: the waited request fails and the
    // network-fault handling runs, once per request.
    Tell("silent 229000");
    Tell("silent 221080");
    EXPECT_EQ(game.SendDrawRequest(reply), 0);
    EXPECT_EQ(app.faults, 1);
    EXPECT_EQ(game.SendDiscard2(5), 10100);
    EXPECT_EQ(app.faults, 2);
    // Requests that do not wait are not touched by a silent server.
    EXPECT_EQ(game.SendDrawOnBehalf(), 1);
    EXPECT_EQ(app.faults, 2);
    // Nor is one that cannot be sent while the socket stands (ciphering
    // without a key sends nothing): it fails, and is no network fault.
    app.conn.SetCodec(nullptr, 0, ZOK_CIPHER_AES, 0);
    EXPECT_EQ(app.conn.RequestLookOn().nStatus, 0);
    EXPECT_TRUE(app.conn.IsConnected());
    EXPECT_EQ(app.faults, 2);
    app.conn.SetCipherKey();

    // On a closed connection nothing counts as sent and the fault handling
    // is left to the frame.
    app.conn.Close();
    EXPECT_EQ(game.SendWinOnDraw(), 0);
    EXPECT_EQ(game.SendDiscard2(5), 10100);
    EXPECT_FALSE(MJDiscardAccepted(game.SendDiscard2(5)));
    EXPECT_EQ(game.SendPengExec(body), 0);
    EXPECT_EQ(game.SendChiExec2(std::array<int, 2>{1, 2}, body), 1031);
    EXPECT_EQ(game.SendPass(), 0);
    EXPECT_EQ(game.SendDrawOnBehalf(), 0);
    EXPECT_EQ(app.conn.SendExitAnswer(1, 1), 0);
    EXPECT_EQ(app.faults, 2);
}

TEST_F(Table, OnBehalfOnlyFromTheChairBeforeOnceTheCountDownRanOut) {
    // Chair 3 follows the own chair 2. Too early:
    Tell("turn 3 30");
    EXPECT_EQ(game.SendDrawOnBehalf(), 1);
    EXPECT_EQ(Behalf(229000), "refused count-down-still-running");
    // After its count-down:
    Tell("turn 3 0");
    EXPECT_EQ(game.SendDrawOnBehalf(), 1);
    EXPECT_EQ(Behalf(229000), "ok");
    EXPECT_EQ(game.SendDiscardOnBehalf(), 1);
    EXPECT_EQ(Behalf(221080), "ok");
    // Not the named chair's turn:
    Tell("turn 0 0");
    EXPECT_EQ(game.SendDrawOnBehalf(), 1);
    EXPECT_EQ(Behalf(229000), "refused not-that-chairs-turn");

    // Forged bodies for chair 3: sender fields that are not this connection,
    // and a head that names someone else than the player seated there.
    Tell("turn 3 0");
    EXPECT_EQ(app.conn.SendDrawNoCheck(MJMakeDraw({1004, 3, 5, 3}, {5, 1, 1002})).nStatus, 1);
    EXPECT_EQ(Behalf(229000), "refused sender-fields-not-the-connection");
    EXPECT_EQ(app.conn.SendDiscardNoCheck(MJMakeDiscardOnBehalf({1000, 3, 5, 3}, {5, 2, 1001}, "x")).nStatus, 1);
    EXPECT_EQ(Behalf(221080), "refused head-not-the-seated-player");

    // Another player at chair 0 claims chair 3 with his own sender fields.
    MJTestApp other;
    other.Enter(1000, 0, port, key, owner);
    EXPECT_EQ(other.conn.SendDrawNoCheck(MJMakeDraw({1004, 3, 5, 3}, {5, 0, 1000})).nStatus, 1);
    EXPECT_EQ(Behalf(229000), "refused not-the-chair-before");
    other.conn.Close();
}

}  // namespace
