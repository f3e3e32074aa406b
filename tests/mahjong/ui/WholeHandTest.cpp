// Whole hands over loopback: clients with the real connection and request
// builders against the test server playing the empty chairs with its
// robots. The test stands in for the table's hand flow with the plainest
// play (discard the tile just drawn, pass every claim, win when the server
// says the hand may), so every request of a hand meets the server's own
// model of it. Every notification is also fed to the client's table model,
// whose own hand must hold exactly the tiles the server dealt and drew to
// this client, less those it discarded and exchanged, whenever the play
// stands between turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>

#include "mahjong/MJGame2.h"
#include "mahjong/MJHandFlow.h"
#include "platform/ByteFields.h"
#include "tests/client/QtTestApp.h"
#include "tests/mahjong/FakeMJHost.h"
#include "tests/mahjong/ui/LoopbackHand.h"
#include "tests/mahjong/ui/MahjongServer.h"
#include "tests/support/TempDir.h"

using namespace std::chrono_literals;

namespace {

bool IsFlower(int tile) { return tile >= 136 && tile <= 151; }

const std::vector<int> kSeats = {1001, 1002, 2003, 2004};

// One client at the table and its plain play.
struct Player {
    MJTestApp app;
    Inbox inbox;
    FakeMJHost host;
    CMJGame2 game{host, host.engine, host.resources};
    int chair = 0;
    std::vector<int> mine;
    int dealer = -1;
    int winner = -2;  // -2 while the hand runs
    int draws = 0;
    int actedFor = 0;
    int modelChecks = 0;
    bool claimPungs = false;  // claims every kong and pung offered while nobody may win
    int pungs = 0;
    int kongs = 0;
    // The game's notifications handled so far, and the table as this
    // client's model shows it after each of them.
    int delivered = 0;
    std::map<int, std::string> views;
    // Own flower exchanges, answered by the server alone: the local hand
    // flow applies them once the drawn flower is in the model.
    std::vector<std::vector<std::uint8_t>> ownFlowers;

    void Enter(int seat, int port, const std::array<std::uint8_t, 16>& key) {
        chair = seat;
        app.Enter(kSeats[static_cast<std::size_t>(seat)], seat, port, key, inbox);
        host.userId = kSeats[static_cast<std::size_t>(seat)];
        host.chairNo = seat;
        host.seatUsers = kSeats;
        host.connection = &app.conn;
    }
    void Discard() {
        ASSERT_FALSE(mine.empty());
        const int tile = mine.back();
        ASSERT_EQ(game.SendDiscard2(tile), 10);
        mine.pop_back();
        EXPECT_EQ(mine.size() % 3, 1u);
    }
    void Draw() {
        MJDRAWREPLY reply;
        if (!game.SendDrawRequest(reply)) return;  // the wall is used up
        ++draws;
        int tile = reply.GetTile();
        mine.push_back(tile);
        while (IsFlower(tile)) {
            MJDRAWREPLY replacement;
            const int got = game.SendFlower(tile, replacement);
            mine.erase(std::find(mine.begin(), mine.end(), tile));
            std::vector<std::uint8_t> body(28, 0);
            (void)platform::WriteI32(body, 12, chair);
            (void)platform::WriteI32(body, 16, tile);
            (void)platform::WriteI32(body, 20, got ? replacement.GetTile() : -1);
            (void)platform::WriteI32(body, 24, got ? replacement.GetWallPlace() : -1);
            ownFlowers.push_back(std::move(body));
            if (!got) return;
            tile = replacement.GetTile();
            mine.push_back(tile);
        }
        if (reply.MayWin() && !IsFlower(reply.GetTile())) {
            game.m_mjClaim[kMJOptionHu].nTile = tile;
            EXPECT_EQ(game.SendWinOnDraw(), 10);
            return;
        }
        Discard();
    }
    // The ids of the model's own standing tiles, sorted.
    std::vector<int> ModelHand() {
        std::vector<int> ids;
        for (int i = 0; i < kMJConcealed; ++i) {
            const MJTILE& t = game.m_mjHand[kMJLocalSeat][static_cast<std::size_t>(i)];
            if (t.bInUse && t.bStanding) ids.push_back(t.nId);
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    void ExpectModelHand(const char* when) {
        std::vector<int> want = mine;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(ModelHand(), want) << when;
        ++modelChecks;
    }
    // The table as the model shows it, written as the test server writes a
    // player's view (mjhand.view): per chair the own hand's ids or another
    // hand's size, the laid tiles, the discards with the one on show last,
    // the declared flowers; then the wall places still holding a tile.
    std::string View() {
        auto list = [](std::vector<int> ids) {
            std::string out = "[";
            for (std::size_t i = 0; i < ids.size(); ++i) out += (i ? "," : "") + std::to_string(ids[i]);
            return out + "]";
        };
        std::string out = "{\"seats\":[";
        for (int c = 0; c < 4; ++c) {
            const auto seat = static_cast<std::size_t>(game.ChairToSeat(c));
            std::vector<int> standing, laid, discards, flowers;
            for (int i = 0; i < kMJHandScan; ++i) {
                const MJTILE& t = game.m_mjHand[seat][static_cast<std::size_t>(i)];
                if (t.bInUse) (t.bStanding ? standing : laid).push_back(t.nId);
            }
            for (const MJTILE& t : game.m_mjDiscard[seat])
                if (t.bInUse) discards.push_back(t.nId);
            if (game.m_mjCurrent[seat].bInUse) discards.push_back(game.m_mjCurrent[seat].nId);
            for (const MJTILE& t : game.m_mjFlower[seat])
                if (t.bInUse) flowers.push_back(t.nId);
            std::sort(standing.begin(), standing.end());
            std::sort(laid.begin(), laid.end());
            std::sort(flowers.begin(), flowers.end());
            out += std::string(c ? "," : "") + "{\"hand\":" +
                   (c == chair ? list(standing) : std::to_string(standing.size())) + ",\"laid\":" + list(laid) +
                   ",\"discards\":" + list(discards) + ",\"flowers\":" + list(flowers) + "}";
        }
        out += "],\"wall\":\"";
        for (int p = 0; p < 144; ++p) out += game.m_mjWall[static_cast<std::size_t>(p)].bInUse ? '1' : '0';
        return out + "\"}";
    }
    // The notification into the table model, as the notification handler
    // routes it.
    void Feed(const ZOKMSG& msg) {
        const std::span<const std::uint8_t> b(msg.body);
        const std::uint32_t code = msg.GetCode();
        if (code == MJN_LEAVE_RETURN) {
            game.OnPlayerLeaveReturn(b);
            return;
        }
        (void)FeedNotification(game, host, msg);
        // The dice have stopped: the deal lays out every hand and the wall.
        if (code == MJN_DEAL) (void)game.OnHandFlowEvent(kMJEventDiceDone, 0);
        if (code == MJN_DRAWN && platform::ReadI32(b, 0) == chair) {
            for (const auto& flower : ownFlowers) game.OnFlower(flower);
            ownFlowers.clear();
        }
    }
    // Handles one notification; `actFor` is the chair this client draws and
    // discards for on its behalf (-1 none).
    void Handle(const ZOKMSG& msg, int actFor) {
        const auto& b = msg.body;
        // Between turns (the count-down's end, the hand's end) every echo of
        // this client's own moves has arrived.
        const std::uint32_t code = msg.GetCode();
        if ((code == MJN_COUNTDOWN_END || code == MJN_HAND_RESULT) && !mine.empty()) ExpectModelHand("between turns");
        Feed(msg);
        switch (code) {
            case 211040: dealer = platform::ReadI32(b, 44); break;
            case 221200:
                ASSERT_EQ(platform::ReadI32(b, 4), chair);
                mine.clear();
                for (int i = 0; i < platform::ReadI32(b, 8); ++i) mine.push_back(platform::ReadI32(b, 12 + 4 * static_cast<std::size_t>(i)));
                ASSERT_EQ(mine.size(), dealer == chair ? 14u : 13u);
                if (dealer == chair) Discard();
                break;
            case 221170: {
                const int flags = platform::ReadI32(b, 24 + 4 * static_cast<std::size_t>(chair));
                if (flags == 0) break;
                auto& option = game.m_mjClaim[flags & 8 ? kMJOptionHu : kMJOptionPass];
                option.nChair = platform::ReadI32(b, 4);
                option.nTile = platform::ReadI32(b, 84);
                bool anyWin = false;
                for (int c = 0; c < 4; ++c) anyWin |= (platform::ReadI32(b, 24 + 4 * static_cast<std::size_t>(c)) & 8) != 0;
                if (flags & 8) {
                    EXPECT_EQ(game.SendWinOnDiscard(), 10);
                } else if (claimPungs && (flags & 3) && !anyWin) {
                    // The game's own kong or pung: its claim, its execution
                    // and the meld laid in the model (with a kong's
                    // replacement tile); then this player discards.
                    if (flags & 2) {
                        game.OnGang();
                        ++kongs;
                    } else {
                        game.OnPeng();
                        ++pungs;
                    }
                    mine = ModelHand();
                    Discard();
                } else {
                    EXPECT_EQ(game.SendPass(), 1);
                }
                break;
            }
            case 229165: {
                // The turn runs down through the chairs.
                const int next = (platform::ReadI32(b, 0) + 3) % 4;
                if (next == chair) Draw();
                if (next == actFor) {
                    ++actedFor;
                    EXPECT_EQ(game.SendDrawOnBehalf(), 1);
                    EXPECT_EQ(game.SendDiscardOnBehalf(), 1);
                }
                break;
            }
            case 211080: winner = platform::ReadI32(b, 680); break;
            default: break;
        }
    }
    // Plays until the hand ends (bounded).
    void PlayHand(int actFor = -1) {
        winner = -2;
        for (int n = 0; n < 2000 && winner == -2; ++n) {
            auto msg = inbox.Next(10s);
            ASSERT_TRUE(msg) << "no notification after " << n;
            Handle(*msg, actFor);
        }
        ASSERT_NE(winner, -2) << "the hand did not end";
    }
};

class PlayServer : public ::testing::Test {
protected:
    TempDir dir;
    ChildProcess server;
    std::array<std::uint8_t, 16> key{};
    int port = 0;

    void SetUp() override { TestApp(); }
    void Start(int seed, std::vector<std::string> extra = {}) {
        setenv("VARNEL_SYSTEM_DIR", (dir / "system").c_str(), 1);
        extra.insert(extra.end(), {"--seats", "1001,1002,2003,2004", "--play", std::to_string(seed)});
        port = StartMahjongServer(server, key, extra);
        ASSERT_NE(port, 0);
    }
    void TearDown() override {
        server.Stop();
        unsetenv("VARNEL_SYSTEM_DIR");
    }
    void ExpectEnd(int winner) {
        auto end = server.WaitFor("PLAY end", 10s);
        ASSERT_TRUE(end);
        EXPECT_EQ(*end, "PLAY end winner=" + std::to_string(winner) + " drawn=" + (winner < 0 ? "1" : "0"));
    }
};

TEST_F(PlayServer, OnePlayerAndThreeRobotsPlaySeededHandsToTheEnd) {
    for (int seed : {1, 2, 3, 4}) {
        SCOPED_TRACE(seed);
        Start(seed);
        Player me;
        me.Enter(0, port, key);
        std::string text;
        ASSERT_TRUE(me.app.conn.SendReady(text));
        ASSERT_TRUE(server.WaitFor("PLAY start 1", 10s));
        me.PlayHand();
        ExpectEnd(me.winner);
        EXPECT_FALSE(server.WaitFor("PLAY refused", 100ms));
        EXPECT_GT(me.draws, 0);
        EXPECT_GT(me.modelChecks, 0);
        std::printf("hand of seed %d: winner %d after %d own draws\n", seed, me.winner, me.draws);
        // The next hand starts when the player is ready again.
        ASSERT_TRUE(me.app.conn.SendReady(text));
        EXPECT_TRUE(server.WaitFor("PLAY start 2 dealer=1", 10s));
        me.app.conn.Close();
        server.Stop();
    }
}

TEST_F(PlayServer, AnAbsentPlayerIsPlayedForByTheChairBeforeHis) {
    Start(11, {"--turn-seconds", "0"});
    Player a, b;
    a.Enter(0, port, key);
    b.Enter(1, port, key);
    std::string text;
    ASSERT_TRUE(a.app.conn.SendReady(text));
    ASSERT_TRUE(b.app.conn.SendReady(text));
    ASSERT_TRUE(server.WaitFor("PLAY start 1", 10s));
    server.Write("absent 1");
    ASSERT_TRUE(server.WaitFor("OK absent 1", 10s));
    a.PlayHand(1);
    // Chair 0 drew and discarded for chair 1, accepted each time.
    EXPECT_GT(a.actedFor, 0);
    for (int i = 0; i < a.actedFor; ++i) {
        EXPECT_TRUE(server.WaitFor("BEHALF 229000 ok", 1s));
        EXPECT_TRUE(server.WaitFor("BEHALF 221080 ok", 1s));
    }
    ExpectEnd(a.winner);
    EXPECT_FALSE(server.WaitFor("PLAY refused", 100ms));
    a.app.conn.Close();
    b.app.conn.Close();
}

// Four people at the table and no robots: after every batch of
// notifications the server writes what each player may see of the table,
// and each client's model, as it stands after the same notifications, must
// show exactly that.
TEST_F(PlayServer, FourPlayersModelsShowTheTableAsTheServerKeepsIt) {
    for (int seed : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(seed);
        Start(seed, {"--views"});
        std::array<Player, 4> players;
        for (int c = 0; c < 4; ++c) {
            players[static_cast<std::size_t>(c)].Enter(c, port, key);
            players[static_cast<std::size_t>(c)].claimPungs = true;
        }
        std::string text;
        for (Player& p : players) ASSERT_TRUE(p.app.conn.SendReady(text));

        std::array<std::map<int, std::string>, 4> serverViews;  // the last view per count
        auto drain = [&](std::chrono::milliseconds wait) {
            while (auto line = server.ReadLine(wait)) {
                EXPECT_EQ(line->rfind("PLAY refused", 0), std::string::npos) << *line;
                int chair = -1, n = -1;
                char json[4096] = {};
                if (std::sscanf(line->c_str(), "SEEN %d %d %4095s", &chair, &n, json) == 3 && chair >= 0 && chair < 4)
                    serverViews[static_cast<std::size_t>(chair)][n] = json;
            }
        };
        for (Player& p : players) p.winner = -2;
        auto running = [&] {
            return std::any_of(players.begin(), players.end(), [](const Player& p) { return p.winner == -2; });
        };
        for (int round = 0; round < 3000 && running(); ++round) {
            for (Player& p : players) {
                auto msg = p.inbox.Next(2ms);
                if (!msg) continue;
                p.Handle(*msg, -1);
                const std::uint32_t code = msg->GetCode();
                if (code >= 210000 && code < 230000) p.views[++p.delivered] = p.View();
            }
            drain(5ms);
        }
        ASSERT_FALSE(running()) << "the hand did not end";
        drain(200ms);

        for (int c = 0; c < 4; ++c) {
            const Player& p = players[static_cast<std::size_t>(c)];
            int compared = 0;
            for (const auto& [n, want] : serverViews[static_cast<std::size_t>(c)]) {
                auto got = p.views.find(n);
                if (got == p.views.end()) continue;
                ++compared;
                if (got->second != want) {
                    const auto at = std::mismatch(want.begin(), want.end(), got->second.begin(), got->second.end());
                    ADD_FAILURE() << "chair " << c << " after " << n << " notifications, apart from character "
                                  << (at.first - want.begin()) << "\n  model:  " << got->second
                                  << "\n  server: " << want;
                    break;
                }
            }
            EXPECT_GT(compared, 10) << "chair " << c;
        }
        int pungs = 0, kongs = 0;
        for (Player& p : players) pungs += p.pungs, kongs += p.kongs;
        std::printf("hand of seed %d: %d pungs, %d kongs on a discard\n", seed, pungs, kongs);
        for (Player& p : players) p.app.conn.Close();
        server.Stop();
    }
}

}  // namespace
