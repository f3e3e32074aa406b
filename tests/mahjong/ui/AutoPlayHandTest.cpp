// The hand flow's automatic play finishing whole hands over loopback: a
// client that never acts by itself against the test server's robots. Every
// notification goes to the table model; whenever the server waits on this
// client, the table's count-down runs out on a virtual clock and the
// automatic play draws, declares flowers and discards for the player. The
// server passes for a claim window the player leaves unanswered, as the
// table's own count-down would end it.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "mahjong/table/MJGame2.h"
#include "mahjong/rules/MJHandFlow.h"
#include "tests/client/QtTestApp.h"
#include "tests/mahjong/TimerHost.h"
#include "tests/mahjong/ui/LoopbackHand.h"
#include "tests/mahjong/ui/MahjongServer.h"
#include "tests/support/TempDir.h"

using namespace std::chrono_literals;

namespace {

// The game with the engine's event queue played by the test: every queued
// event runs as soon as the notification that queued it is handled. The
// player actions are the real ones; the test only counts them.
class AutoGame : public CMJGame2 {
public:
    using CMJGame2::CMJGame2;
    int GetTileCount() override { return 144; }
    int GetFlowerCount() override { return 8; }
    int draws = 0, discards = 0, flowers = 0, refused = 0;
    std::deque<std::pair<int, int>> events;  // (code, data)

    void ThrowDice() override { QueueGameEvent(MJ_EVENT_DICE_DONE, 0, 0); }
    void QueueGameEvent(int code, int data, int) override { events.emplace_back(code, data); }
    void DrawTile() override {
        ++draws;
        CMJGame2::DrawTile();
    }
    int DiscardTile(int place) override {
        const int done = CMJGame2::DiscardTile(place);
        (done ? discards : refused) += 1;
        return done;
    }
    int DeclareFlower(int place) override {
        ++flowers;
        return CMJGame2::DeclareFlower(place);
    }
    void RunEvents() {
        for (int n = 0; n < 100 && !events.empty(); ++n) {
            const auto [code, data] = events.front();
            events.pop_front();
            OnHandFlowEvent(static_cast<std::uint32_t>(code), data);
        }
    }
};

struct AutoPlayer {
    MJTestApp app;
    Inbox inbox;
    TimerHost host;
    AutoGame game{host, host.engine, host.resources};
    int winner = -2;
    int expiries = 0;

    void Enter(int chair, int port, const std::array<std::uint8_t, 16>& key) {
        app.Enter(1001, chair, port, key, inbox);
        host.userId = 1001;
        host.chairNo = chair;
        host.seatUsers = {1001, 1002, 2003, 2004};
        host.connection = &app.conn;
    }
    void Feed(const ZOKMSG& msg) {
        winner = FeedNotification(game, host, msg);
        game.RunEvents();
    }
    // Plays until the hand ends (bounded): when the server waits, the
    // count-down runs out.
    void PlayHand() {
        winner = -2;
        for (int n = 0; n < 400 && winner == -2; ++n) {
            if (auto msg = inbox.Next(300ms)) {
                Feed(*msg);
                continue;
            }
            ++expiries;
            host.Advance(game, (game.GetClockSeconds() + 1) * 1000L);
        }
        ASSERT_NE(winner, -2) << "the hand did not end";
    }
};

class AutoPlayServer : public ::testing::Test {
protected:
    TempDir dir;
    ChildProcess server;
    std::array<std::uint8_t, 16> key{};
    int port = 0;
    void SetUp() override { TestApp(); }
    void TearDown() override {
        server.Stop();
        unsetenv("VARNEL_SYSTEM_DIR");
    }
};

TEST_F(AutoPlayServer, TheAutomaticPlayFinishesSeededHands) {
    for (int seed : {5, 6}) {
        SCOPED_TRACE(seed);
        setenv("VARNEL_SYSTEM_DIR", (dir / "system").c_str(), 1);
        port = StartMahjongServer(
            server, key, {"--seats", "1001,1002,2003,2004", "--play", std::to_string(seed), "--claim-seconds", "0.1"});
        ASSERT_NE(port, 0);
        AutoPlayer me;
        me.Enter(0, port, key);
        std::string text;
        ASSERT_TRUE(me.app.conn.SendReady(text));
        ASSERT_TRUE(server.WaitFor("PLAY start 1", 10s));
        me.PlayHand();
        auto end = server.WaitFor("PLAY end", 10s);
        ASSERT_TRUE(end);
        EXPECT_FALSE(server.WaitFor("PLAY refused", 100ms));
        // Every own turn was played by the count-down's end: the draws after
        // the dealer's first discard, and one discard or flower each.
        EXPECT_GT(me.game.draws, 0);
        EXPECT_EQ(me.game.refused, 0);
        EXPECT_GE(me.game.discards, me.game.draws);
        EXPECT_GT(me.expiries, 0);
        // Own turns that ran out count towards trustee mode, three at most.
        EXPECT_EQ(me.game.m_nTrustee, static_cast<unsigned>(std::min(3, me.game.discards + me.game.flowers)));
        std::printf("seed %d: winner %d, %d draws, %d discards, %d flowers, %d count-downs ran out\n", seed, me.winner,
                    me.game.draws, me.game.discards, me.game.flowers, me.expiries);
        me.app.conn.Close();
        server.Stop();
    }
}

}  // namespace
