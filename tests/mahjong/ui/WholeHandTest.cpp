// Whole hands over loopback: clients with the real connection, request
// builders and game against the test server, which plays the empty chairs
// with its robots. The test stands in for the table's hand flow: with the
// plain play (discard the tile just drawn, pass every claim, win when the
// server says the hand may) one client's own hand must hold exactly the
// tiles the server dealt and drew to it whenever the play stands between
// turns; with the full play four clients claim every kind of meld through
// the game's own actions, and each one's model must show the table as the
// server keeps it after every notification.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

#include "mahjong/table/MJGame2.h"
#include "mahjong/rules/MJHandFlow.h"
#include "platform/ByteFields.h"
#include "tests/client/QtTestApp.h"
#include "tests/mahjong/FakeMJHost.h"
#include "tests/mahjong/ProductRulesGame.h"
#include "tests/mahjong/ui/LoopbackHand.h"
#include "tests/mahjong/ui/MahjongServer.h"
#include "tests/support/TempDir.h"

using namespace std::chrono_literals;

namespace {

bool IsFlower(int tile) { return tile >= 136 && tile <= 151; }

const std::vector<int> kSeats = {1001, 1002, 2003, 2004};

// The seeds of the test server's --shuffle: the table's notices (seats,
// chat, records, scores) come early, late, in bursts and between a hand's
// notifications, which must change nothing of the hand.
const std::vector<int> kShuffleSeeds = {1, 2, 3, 4, 5};

// The notifications of the hand itself, as the server counts them in its
// views of the table; the table's notices between them are not counted.
bool IsHandNotification(std::uint32_t code) {
    switch (code) {
        case MJN_NEW_HAND:
        case MJN_HAND_RESULT:
        case MJN_DISCARD:
        case MJN_DEAL:
        case MJN_DRAWN:
        case MJN_COUNTDOWN_END:
        case MJN_PENG_CLAIMED:
        case MJN_CHI_CLAIMED:
        case MJN_GANG_CLAIMED:
        case MJN_PENG_PLACED:
        case MJN_CHI_PLACED:
        case MJN_GANG_PLACED:
        case MJN_CONCEALED_GANG:
        case MJN_ADDED_GANG:
        case MJN_FLOWER:
        case MJN_LEAVE_RETURN: return true;
        default: return false;
    }
}

// The face of a tile: suit * 10 + value for the suits, 31-37 for honours.
int Face(int tile) {
    if (tile >= 0 && tile < 108) return (tile / 36) * 10 + tile % 9 + 1;
    if (tile >= 108 && tile < 136) return 30 + (tile - 108) % 7 + 1;
    return 0;
}

// What happened in the hands played, by kind, over all players.
using Kinds = std::map<std::string, int>;

// One client at the table and its play. The plain play discards the tile
// just drawn and passes every claim; the full play (`claims`) keeps the
// tiles that belong together, takes every meld offered while nobody may
// win (a chow only when nobody else may claim the tile), lays every kong
// its hand allows and robs every added kong it can win on.
struct Player {
    MJTestApp app;
    Inbox inbox;
    FakeMJHost host;
    ProductRulesGame game{host, host.engine, host.resources};
    int chair = 0;
    std::vector<int> mine;
    int dealer = -1;
    int winner = -2;  // -2 while the hand runs
    int draws = 0;
    int actedFor = 0;
    int modelChecks = 0;
    bool claims = false;
    bool keepTiles = true;  // the full play's discard keeps tiles that belong together
    bool absent = false;    // left the table: no longer plays or is checked
    // The own draw's tile is in the model with the draw's reply, before the
    // server counts the draw's own notification (which the game ignores):
    // the views until that notification are not compared.
    bool drewAhead = false;
    Kinds kinds;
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
    // The tile the full play lets go: the one with the fewest tiles of its
    // own or a near face in the hand, jokers last.
    int ChooseDiscard() {
        if (!claims || !keepTiles) return mine.back();
        auto value = [&](int tile) {
            if (game.IsJoker(tile)) return 100;
            const int f = Face(tile);
            int near = 0;
            for (int other : mine) {
                const int g = Face(other);
                if (g == f) near += 3;
                else if (f < 30 && g / 10 == f / 10 && std::abs(g - f) <= 2) ++near;
            }
            return near;
        };
        return *std::min_element(mine.begin(), mine.end(), [&](int a, int b) {
            return std::pair(value(a), -Face(a)) < std::pair(value(b), -Face(b));
        });
    }
    void Discard() {
        ASSERT_FALSE(mine.empty());
        const int tile = ChooseDiscard();
        ASSERT_EQ(game.SendDiscard2(tile), 10);
        mine.erase(std::find(mine.begin(), mine.end(), tile));
        EXPECT_EQ(mine.size() % 3, 1u);
    }
    // A tile of the hand that makes a kong of its own: four of one face
    // standing, or the fourth to a pung laid. -1 none.
    int OwnKong(bool& added) {
        if (!claims) return -1;
        std::map<int, int> standing;
        std::set<int> pungs;
        for (int i = 0; i < kMJHandScan; ++i) {
            const MJTILE& t = game.m_mjHand[kMJLocalSeat][static_cast<std::size_t>(i)];
            if (!t.bInUse) continue;
            if (t.bStanding) ++standing[Face(t.nId)];
            else if (t.nMeld == kMJMeldPeng) pungs.insert(Face(t.nId));
        }
        for (int tile : mine) {
            if (game.IsJoker(tile) || Face(tile) == 0) continue;
            added = pungs.count(Face(tile)) != 0;
            if (added || standing[Face(tile)] == 4) return tile;
        }
        return -1;
    }
    // The own turn with a full hand: kongs while the hand has them, then a
    // discard (unless an added kong waits on a robbing win).
    void Turn() {
        for (int n = 0; n < 4; ++n) {
            bool added = false;
            const int tile = OwnKong(added);
            if (tile < 0) break;
            if (added) {
                const int done = game.ExecAddedGang(tile);
                mine = ModelHand();
                if (!done) {
                    ASSERT_TRUE(game.m_bClaimPending) << "added kong of " << tile << " refused";
                    ++kinds["added kong, robbed"];
                    return;
                }
                ++kinds["added kong"];
            } else {
                ASSERT_TRUE(game.ExecConcealedGang(tile)) << "concealed kong of " << tile;
                mine = ModelHand();
                ++kinds["concealed kong"];
            }
            if (mine.size() % 3 != 2) return;  // the wall gave no replacement
        }
        Discard();
    }
    // The full play draws as the table does: the game's own draw puts the
    // tile in the hand at once, flowers are declared from the hand, and the
    // 胡 the draw offers is taken.
    void DrawOwn() {
        game.DrawTile();
        if (!game.m_mjHand[kMJLocalSeat][0].bInUse) return;  // the wall is used up
        drewAhead = true;
        ++draws;
        for (int n = 0; n < 8; ++n) {
            int place = -1;
            for (int i = 0; i < kMJConcealed && place < 0; ++i) {
                const MJTILE& t = game.m_mjHand[kMJLocalSeat][static_cast<std::size_t>(i)];
                if (t.bInUse && t.bStanding && IsFlower(t.nId)) place = i;
            }
            if (place < 0) break;
            ++kinds["flower"];
            if (!game.DeclareFlower(place)) return;  // no replacement: the hand is drawn
        }
        mine = ModelHand();
        if (game.m_mjClaim[kMJOptionHu].bOffered) {
            EXPECT_EQ(game.DeclareWin(), 1);
            return;
        }
        Turn();
    }
    void Draw() {
        if (claims) return DrawOwn();
        MJDRAWREPLY reply;
        if (!game.SendDrawRequest(reply)) return;  // the wall is used up
        ++draws;
        int tile = reply.GetTile();
        mine.push_back(tile);
        while (IsFlower(tile)) {
            MJDRAWREPLY replacement;
            const int got = game.SendFlower(tile, replacement);
            ++kinds["flower"];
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
        Turn();
    }
    // The chow as a person makes it: 吃, then a click on each tile of the
    // pair, the last of the pairs the hand offers.
    bool Chow(int tile) {
        const int f = Face(tile);
        std::vector<std::pair<int, int>> pairs;
        for (auto [a, b] : {std::pair(f - 2, f - 1), std::pair(f - 1, f + 1), std::pair(f + 1, f + 2)}) {
            if (a / 10 != f / 10 || b / 10 != f / 10 || a % 10 == 0 || b % 10 == 0) continue;
            auto find = [&](int face) {
                auto it = std::find_if(mine.begin(), mine.end(),
                                       [&](int t) { return Face(t) == face && !game.IsJoker(t); });
                return it == mine.end() ? -1 : *it;
            };
            if (find(a) >= 0 && find(b) >= 0) pairs.emplace_back(find(a), find(b));
        }
        if (pairs.empty()) return false;
        game.OnChi();
        constexpr int kChoosingChow = 3;
        EXPECT_EQ(game.GetChoiceState(), kChoosingChow) << "吃 did not open the choice";
        for (int id : {pairs.back().first, pairs.back().second}) {
            MJBIND bind;
            bind.nId = id;
            bind.nIndex = game.FindHandTile(kMJLocalSeat, id);
            game.OnChiChoiceClick(bind);
        }
        EXPECT_NE(game.GetChoiceState(), kChoosingChow) << "the chow of " << tile << " was not made";
        kinds[pairs.size() > 1 ? "chow, one of several pairs" : "chow"]++;
        return true;
    }
    // The ids of the model's own standing tiles, sorted.
    std::vector<int> ModelHand() {
        std::vector<int> ids;
        for (int i = 0; i < kMJHandScan; ++i) {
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
            out += std::string(c ? "," : "") +
                   "{\"hand\":" + (c == chair ? list(standing) : std::to_string(standing.size())) +
                   ",\"laid\":" + list(laid) + ",\"discards\":" + list(discards) + ",\"flowers\":" + list(flowers) +
                   "}";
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
        if (code == MJN_DEAL) (void)game.OnHandFlowEvent(MJ_EVENT_DICE_DONE, 0);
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
                for (int i = 0; i < platform::ReadI32(b, 8); ++i)
                    mine.push_back(platform::ReadI32(b, 12 + 4 * static_cast<std::size_t>(i)));
                ASSERT_EQ(mine.size(), dealer == chair ? 14u : 13u);
                if (dealer == chair) Turn();
                break;
            case 221170: {
                const int flags = platform::ReadI32(b, 24 + 4 * static_cast<std::size_t>(chair));
                if (flags == 0) break;
                auto& option = game.m_mjClaim[flags & 8 ? kMJOptionHu : kMJOptionPass];
                option.nChair = platform::ReadI32(b, 4);
                option.nTile = platform::ReadI32(b, 84);
                bool othersMayWin = false, othersMayClaim = false, nearerWins = false;
                // The turn runs down from the discarder d: chair d-1 is nearest.
                const auto distance = [discarder = option.nChair](int x) { return (discarder - x + 4) % 4; };
                for (int c = 0; c < 4; ++c) {
                    const int other = platform::ReadI32(b, 24 + 4 * static_cast<std::size_t>(c));
                    othersMayWin |= (other & 8) != 0;
                    othersMayClaim |= c != chair && other != 0;
                    nearerWins |= c != chair && (other & 8) && distance(c) < distance(chair);
                }
                if ((flags & 8) && nearerWins) {
                    // A player nearer in turn wins on the tile first: the
                    // hand ends before this one answers.
                } else if (flags & 8) {
                    EXPECT_EQ(game.SendWinOnDiscard(), 10);
                } else if (claims && (flags & 3) && !othersMayWin) {
                    // The game's own kong or pung: its claim, its execution
                    // and the meld laid in the model (with a kong's
                    // replacement tile); then this player discards.
                    if (flags & 2) {
                        game.OnGang();
                        ++kinds["kong on a discard"];
                    } else {
                        game.OnPeng();
                        ++kinds["pung"];
                    }
                    mine = ModelHand();
                    Discard();
                } else if (claims && (flags & 4) && !othersMayClaim && Chow(option.nTile)) {
                    mine = ModelHand();
                    Discard();
                } else {
                    EXPECT_EQ(game.SendPass(), 1);
                }
                break;
            }
            case MJN_GANG_CLAIMED:
                // An added kong this player may win on: robbed at once.
                if (claims && platform::ReadI32(b, 12) == 2 &&
                    (platform::ReadI32(b, 16 + 4 * static_cast<std::size_t>(chair)) & 8)) {
                    EXPECT_EQ(game.DeclareWin(), 1);
                }
                break;
            case 229165: {
                // The turn runs down through the chairs.
                const int next = (platform::ReadI32(b, 0) + 3) % 4;
                if (next == chair) Draw();
                if (next == actFor) {
                    ++actedFor;
                    EXPECT_EQ(game.SendDrawOnBehalf(), 1);
                    EXPECT_EQ(game.SendDiscardOnBehalf(), 1);
                    ++kinds["played for an absent player"];
                }
                break;
            }
            case 211080: {
                winner = platform::ReadI32(b, 680);
                if (winner == chair) {
                    const bool robbed = (platform::ReadI32(b, 0) >> 26) & 1;
                    ++kinds[robbed                          ? "win robbing a kong"
                            : platform::ReadI32(b, 676) < 0 ? "win on a draw"
                                                            : "win on a discard"];
                }
                break;
            }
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
    // Four hands as the server sends them normally, then each with the
    // table's notices shuffled and robots that come and go between hands.
    std::vector<std::pair<int, int>> runs = {{1, -1}, {2, -1}, {3, -1}, {4, -1}};
    for (std::size_t i = 0; i < kShuffleSeeds.size(); ++i) runs.emplace_back(1 + int(i % 4), kShuffleSeeds[i]);
    for (const auto& [seed, shuffle] : runs) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", shuffle " + std::to_string(shuffle));
        if (shuffle < 0) Start(seed);
        else Start(seed, {"--shuffle", std::to_string(shuffle), "--churn", "1"});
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

// A wall that makes a robbed kong under the full play (dealer chair 0, no
// jokers): the dealer lets go the lone five of dots, chair 3 pungs it with
// its pair and later draws the fourth five; chair 2, waiting on a five
// between its four and six from its first draw on, robs the added kong.
// Every other copy of a tile someone might claim lies deep in the wall.
std::string RobbedKongWall() {
    const std::array<std::vector<int>, 4> dealt = {{
        {4, 36, 37, 38, 39, 40, 41, 78, 79, 80, 108, 115, 73, 74},
        {96, 97, 98, 105, 106, 107, 57, 58, 59, 122, 129, 54, 63},
        {45, 46, 47, 81, 82, 83, 110, 117, 124, 111, 118, 3, 112},
        {13, 22, 42, 43, 44, 75, 76, 77, 109, 116, 123, 113, 114},
    }};
    // The deal: 13 rounds of one tile a chair from the dealer down, then
    // the dealer's fourteenth; the draws of chairs 2, 1, 0 and 3 follow.
    std::string stack = "0:";
    for (std::size_t round = 0; round < 13; ++round)
        for (std::size_t chair : {0u, 3u, 2u, 1u}) stack += std::to_string(dealt[chair][round]) + ",";
    return stack + std::to_string(dealt[0][13]) + ",5,0,119,31;100:121,128,135,130,126,133";
}

// Four people at the table and no robots: after every batch of
// notifications the server writes what each player may see of the table,
// and each client's model, as it stands after the same notifications, must
// show exactly that. The seeds are chosen so that every kind of claim, a
// kong robbed, a drawn hand and a player who leaves mid-hand (played for by
// the chair before his) each happen at least once.
TEST_F(PlayServer, FourPlayersModelsShowTheTableAsTheServerKeepsIt) {
    struct Hand {
        int seed;
        int absent = -1;        // the chair that leaves after its first draws, -1 none
        bool keepTiles = true;  // else every discard is the tile just drawn: slow hands, often drawn
        std::string stack;      // the wall stacked, see RobbedKongWall
        int shuffle = -1;       // the seed of --shuffle, -1 none
        int hiddenDraw = 200;   // the tile id of a draw for those who do not see the drawer's hand
    };
    Kinds all;
    std::vector<Hand> hands{{2, -1, true, ""},  {7, -1, true, ""},  {8, -1, true, ""}, {36, -1, true, ""},
                            {47, -1, true, ""}, {3, -1, false, ""}, {1, 2, true, ""},  {1, -1, true, RobbedKongWall()}};
    // Some of them again, the table's notices shuffled among the hand's.
    for (std::size_t i = 0; i < kShuffleSeeds.size(); ++i) {
        Hand again = hands[std::vector<std::size_t>{0, 2, 6, 7, 1}[i]];
        again.shuffle = kShuffleSeeds[i];
        hands.push_back(again);
    }
    // A server that tells the others' draws with -1 where the tile would be.
    Hand hiddenDraws = hands[1];
    hiddenDraws.hiddenDraw = -1;
    hands.push_back(hiddenDraws);
    for (const Hand& hand : hands) {
        SCOPED_TRACE("seed " + std::to_string(hand.seed) + ", shuffle " + std::to_string(hand.shuffle) +
                     ", hidden draw " + std::to_string(hand.hiddenDraw));
        std::vector<std::string> options = {"--views", "--turn-seconds", "0"};
        if (!hand.stack.empty()) options.insert(options.end(), {"--stack", hand.stack});
        if (hand.shuffle >= 0) options.insert(options.end(), {"--shuffle", std::to_string(hand.shuffle)});
        if (hand.hiddenDraw != 200)
            options.insert(options.end(), {"--hidden-draw-id", std::to_string(hand.hiddenDraw)});
        // Chair 0's side of the hand is recorded; with VARNEL_KEEP_RECORDS
        // set the records are kept in that folder (the replay's test data
        // was made so).
        const std::string recorded = (dir / ("record-" + std::to_string(&hand - hands.data()) + ".txt")).string();
        options.insert(options.end(), {"--record", "0:" + recorded});
        Start(hand.seed, options);
        std::array<Player, 4> players;
        for (int c = 0; c < 4; ++c) {
            players[static_cast<std::size_t>(c)].Enter(c, port, key);
            players[static_cast<std::size_t>(c)].claims = true;
            players[static_cast<std::size_t>(c)].keepTiles = hand.keepTiles;
        }
        std::string text;
        for (Player& p : players) ASSERT_TRUE(p.app.conn.SendReady(text));

        std::array<std::map<int, std::string>, 4> serverViews;  // the last view per count
        std::string awaited;                                    // a line of the server the test waits for
        auto drain = [&](std::chrono::milliseconds wait) {
            while (auto line = server.ReadLine(wait)) {
                EXPECT_EQ(line->rfind("PLAY refused", 0), std::string::npos) << *line;
                if (*line == awaited) awaited.clear();
                int chair = -1, n = -1;
                char json[4096] = {};
                if (std::sscanf(line->c_str(), "SEEN %d %d %4095s", &chair, &n, json) == 3 && chair >= 0 && chair < 4)
                    serverViews[static_cast<std::size_t>(chair)][n] = json;
            }
        };
        for (Player& p : players) p.winner = -2;
        auto running = [&] {
            return std::any_of(players.begin(), players.end(),
                               [](const Player& p) { return !p.absent && p.winner == -2; });
        };
        int actFor = -1;
        for (int round = 0; round < 3000 && running(); ++round) {
            for (Player& p : players) {
                if (p.absent) continue;
                auto msg = p.inbox.Next(1ms);
                if (!msg) continue;
                p.Handle(*msg, p.chair == (actFor + 3) % 4 ? actFor : -1);
                const std::uint32_t code = msg->GetCode();
                if (!IsHandNotification(code)) continue;
                ++p.delivered;
                if (code == MJN_DRAWN && platform::ReadI32(msg->body, 0) == p.chair) p.drewAhead = false;
                if (!p.drewAhead) p.views[p.delivered] = p.View();
            }
            drain(2ms);
            Player& leaving = players[static_cast<std::size_t>(std::max(hand.absent, 0))];
            if (hand.absent >= 0 && actFor < 0 && leaving.draws >= 2 && leaving.winner == -2) {
                // Between two requests of the hand, so the player's own
                // requests never meet his closed connection.
                server.Write("absent " + std::to_string(hand.absent));
                awaited = "OK absent " + std::to_string(hand.absent);
                for (int n = 0; n < 100 && !awaited.empty(); ++n) drain(100ms);
                ASSERT_TRUE(awaited.empty()) << "the server did not let the player leave";
                leaving.absent = true;
                actFor = hand.absent;
            }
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
            EXPECT_GE(compared, 5) << "chair " << c;
        }
        Kinds seen;
        for (Player& p : players)
            for (const auto& [kind, n] : p.kinds) seen[kind] += n;
        if (players[0].winner == -1) ++seen["drawn hand"];
        std::string line;
        for (const auto& [kind, n] : seen) {
            line += (line.empty() ? "" : ", ") + kind + " " + std::to_string(n);
            all[kind] += n;
        }
        std::printf("hand of seed %d: %s\n", hand.seed, line.c_str());
        for (Player& p : players) p.app.conn.Close();
        server.Stop();
        if (const char* keep = std::getenv("VARNEL_KEEP_RECORDS"))
            std::filesystem::copy_file(recorded,
                                       std::filesystem::path(keep) / std::filesystem::path(recorded).filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    for (const char* kind : {"pung", "chow", "chow, one of several pairs", "kong on a discard", "concealed kong",
                             "added kong", "added kong, robbed", "win robbing a kong", "win on a discard",
                             "win on a draw", "drawn hand", "flower", "played for an absent player"})
        EXPECT_GT(all[kind], 0) << "no hand had: " << kind;
}

// ---- recorded hands ----------------------------------------------------
//
// The test server writes one player's side of a hand with --record: his
// requests (Q), their replies (R), the notifications he got (N) and the
// server's view of the table as he may see it after n of the hand's
// notifications (SEEN n). A replay feeds the notifications to a fresh game
// and makes the player's own moves again where he made them, answered
// with the recorded replies; the model must show the table as the server
// saw it, and the game must send the very requests the player sent.

std::vector<std::uint8_t> FromHex(const std::string& hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

struct Recorded {
    char kind = 0;  // 'Q', 'R', 'N' or 'S' (a SEEN view)
    std::uint32_t code = 0;
    int replyCode = 0;  // R: the reply's code; Q: 1 when a reply was wanted; S: n
    std::vector<std::uint8_t> body;
    std::string view;
};

std::vector<Recorded> ReadRecord(const std::string& path) {
    std::vector<Recorded> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        long ms = 0;
        std::string kind, hex;
        Recorded r;
        f >> ms >> kind;
        if (kind == "SEEN") {
            r.kind = 'S';
            f >> r.replyCode >> r.view;
        } else if (kind == "N") {
            r.kind = 'N';
            f >> r.code >> hex;
        } else {
            r.kind = kind[0];
            f >> r.code >> r.replyCode >> hex;
        }
        r.body = FromHex(hex);
        out.push_back(std::move(r));
    }
    return out;
}

// The connection of a replay: every request the game sends is kept, and
// the waited ones are answered with the next recorded reply to their code.
class ReplayConnection : public IMJConnection {
public:
    std::map<std::uint32_t, std::deque<const Recorded*>> replies;
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> sent;

    explicit ReplayConnection(const std::vector<Recorded>& record) {
        for (const Recorded& r : record)
            if (r.kind == 'R') replies[r.code].push_back(&r);
    }
    MJSendResult RequestLookOn() override { return {1, 0, {}}; }
    MJSendResult AnswerLookOn(int, int) override { return {1, 0, {}}; }
    MJSendResult SendPass(Body b) override { return Kept(MJ_REQ_PASS, b); }
    MJSendResult SendWin(Body b) override { return Coded(MJ_REQ_WIN, b); }
    MJSendResult SendGangExec(std::uint32_t code, Body b, MJDRAWREPLY& r) override { return Drawn(code, b, r); }
    MJSendResult SendPengExec(Body b) override { return Done(MJ_REQ_PENG_EXEC, b); }
    MJSendResult SendChiExec(Body b) override { return Done(MJ_REQ_CHI_EXEC, b); }
    MJSendResult SendChiClaim(Body b) override { return Kept(MJ_REQ_CHI_CLAIM, b); }
    MJSendResult SendPengClaim(Body b) override { return Kept(MJ_REQ_PENG_CLAIM, b); }
    MJSendResult SendGangClaim(Body b, GangClaimReply&) override { return Done(MJ_REQ_GANG_CLAIM, b); }
    MJSendResult SendDiscardGetCode(Body b) override { return Coded(MJ_REQ_DISCARD, b); }
    MJSendResult SendDiscardNoCheck(Body b) override { return Kept(MJ_REQ_DISCARD, b); }
    MJSendResult SendDraw(Body b, MJDRAWREPLY& r) override { return Drawn(MJ_REQ_DRAW, b, r); }
    MJSendResult SendDrawNoCheck(Body b) override { return Kept(MJ_REQ_DRAW, b); }
    MJSendResult SendFlower(Body b, MJDRAWREPLY& r) override { return Drawn(MJ_REQ_FLOWER, b, r); }
    MJSendResult SendLeaveReturn(int) override { return {1, 0, {}}; }

private:
    void Keep(std::uint32_t code, Body b) { sent.emplace_back(code, std::vector<std::uint8_t>(b.begin(), b.end())); }
    std::pair<int, std::span<const std::uint8_t>> Answer(std::uint32_t code, Body b) {
        Keep(code, b);
        auto& queue = replies[code];
        if (queue.empty()) {
            ADD_FAILURE() << "request " << code << " was not answered in the record";
            return {0, {}};
        }
        const Recorded* r = queue.front();
        queue.pop_front();
        return {r->replyCode, r->body};
    }
    // Sent without waiting.
    MJSendResult Kept(std::uint32_t code, Body b) {
        Keep(code, b);
        return {1, 0, {}};
    }
    // Answered with the recorded reply code, as status and as reply code.
    MJSendResult Coded(std::uint32_t code, Body b) {
        const int reply = Answer(code, b).first;
        return {reply, reply, {}};
    }
    // Done when the recorded reply is 10.
    MJSendResult Done(std::uint32_t code, Body b) {
        const int reply = Answer(code, b).first;
        return {reply == 10 ? 1 : 0, reply, {}};
    }
    // A reply that gives a tile from the wall, or none (no tile is left).
    MJSendResult Drawn(std::uint32_t code, Body b, MJDRAWREPLY& r) {
        auto [reply, body] = Answer(code, b);
        if (reply != 10) {
            r.SetTile(-1);
            return {0, reply, {}};
        }
        return {MJDecodeDrawReply(body, r) ? 1 : 0, reply, {}};
    }
};

// Replays the record of the player in `chair` into a fresh game; returns
// how many of the server's views it compared.
int ReplayHand(const std::string& path, int chair) {
    const std::vector<Recorded> record = ReadRecord(path);
    EXPECT_GT(record.size(), 50u) << path;
    ReplayConnection conn(record);
    Player p;
    p.chair = chair;
    p.host.userId = kSeats[std::size_t(chair)];
    p.host.chairNo = chair;
    p.host.seatUsers = kSeats;
    p.host.connection = &conn;
    std::map<int, std::string> model, server;  // the last view at each count of notifications
    std::set<int> ahead;  // counts at which the own draw was in the model before the server had told it
    int delivered = 0;
    const auto recordedAt = [&](std::size_t i, std::uint32_t code) {
        for (; i < record.size(); ++i)
            if (record[i].kind == 'Q' && record[i].code == code) return &record[i];
        return static_cast<const Recorded*>(nullptr);
    };
    for (std::size_t i = 0; i < record.size(); ++i) {
        const Recorded& r = record[i];
        const std::span<const std::uint8_t> b(r.body);
        if (r.kind == 'N') {
            ZOKMSG msg;
            msg.SetCode(r.code);
            msg.body = r.body;
            p.Feed(msg);
            if (IsHandNotification(r.code)) ++delivered;
        } else if (r.kind == 'S') {
            server[r.replyCode] = r.view;
        } else if (r.kind == 'Q') {
            // The own moves, each made the way the player made it; the
            // requests that follow one within a move (executions) and those
            // that change no table (passes, wins) are not made on their own.
            switch (r.code) {
                case MJ_REQ_DRAW:
                    if (platform::ReadI32(b, 12) != chair) break;  // on another player's behalf
                    p.game.DrawTile();
                    ahead.insert(delivered);
                    break;
                case MJ_REQ_FLOWER:
                    p.game.DeclareFlower(p.game.FindHandTile(kMJLocalSeat, platform::ReadI32(b, 16)));
                    ahead.insert(delivered);
                    break;
                case MJ_REQ_DISCARD:
                    if (platform::ReadI32(b, 16) == 0) (void)p.game.SendDiscard2(platform::ReadI32(b, 104));
                    break;
                case MJ_REQ_PENG_CLAIM: p.game.OnPeng(); break;
                case MJ_REQ_GANG_CLAIM:
                    if (platform::ReadI32(b, 36) == 2) p.game.ExecAddedGang(platform::ReadI32(b, 20));
                    else p.game.OnGang();
                    break;
                case MJ_REQ_CONCEALED_GANG_EXEC: p.game.ExecConcealedGang(platform::ReadI32(b, 20)); break;
                case MJ_REQ_CHI_CLAIM:
                    if (const Recorded* exec = recordedAt(i, MJ_REQ_CHI_EXEC)) {
                        p.game.OnChi();
                        for (std::size_t at : {24u, 28u}) {
                            MJBIND bind;
                            bind.nId = platform::ReadI32(exec->body, at);
                            bind.nIndex = p.game.FindHandTile(kMJLocalSeat, bind.nId);
                            p.game.OnChiChoiceClick(bind);
                        }
                    }
                    break;
                default: break;
            }
        }
        // The model once everything up to the next notification was done.
        if (i + 1 == record.size() || record[i + 1].kind == 'N') model[delivered] = p.View();
    }
    int compared = 0;
    for (const auto& [n, want] : server) {
        if (ahead.count(n) || !model.count(n)) continue;
        ++compared;
        EXPECT_EQ(model[n], want) << path << ": after " << n << " notifications";
    }
    // The hand's end, as the server saw it last.
    EXPECT_FALSE(server.empty());
    if (!server.empty()) {
        EXPECT_EQ(model[delivered], server.rbegin()->second) << path << ": the end";
    }
    // Every request the replay made is the one the player sent, in order.
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> made;
    for (const Recorded& r : record)
        if (r.kind == 'Q') made.emplace_back(r.code, r.body);
    std::size_t at = 0;
    for (const auto& [code, body] : conn.sent) {
        while (at < made.size() && made[at].first != code) ++at;
        EXPECT_LT(at, made.size()) << "request " << code << " was never made by the player";
        if (at < made.size()) {
            EXPECT_EQ(made[at++].second, body) << "request " << code;
        }
    }
    return compared;
}

}  // namespace

// Two hands recorded at the four-players' table (chair 0's side), each
// replayed without a server: the robbed kong's stacked wall (a pung, an
// added kong robbed) and seed 47, whose claims are of every other kind (a
// pung, chows, a kong on a discard, a concealed and an added kong, a win on
// a draw, and flowers).
TEST(RecordedHand, ReplaysIntoTheModelAsTheServerSawIt) {
    TestApp();
    for (const char* name : {"recorded-hand-robbed-kong.txt", "recorded-hand-seed-47.txt"}) {
        SCOPED_TRACE(name);
        const int compared = ReplayHand(std::string(VARNEL_SOURCE_DIR) + "/tests/mahjong/data/" + name, 0);
        EXPECT_GE(compared, 5);
        std::printf("%s: %d of the server's views compared\n", name, compared);
    }
}
