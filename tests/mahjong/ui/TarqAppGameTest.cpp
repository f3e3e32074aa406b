// The product's application as the game object's host, and the table rebuilt
// through the game after a network fault, against the test game server on
// loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <functional>
#include <string>
#include <vector>

#include "client/core/GameCodes.h"
#include "platform/ByteFields.h"
#include "platform/Clock.h"
#include "tests/mahjong/ui/LoopbackHand.h"
#include "tests/mahjong/ui/MahjongServer.h"
#include "tests/mahjong/ui/MahjongUiTestSupport.h"

using namespace std::chrono_literals;

namespace {

// The product's application with its messages recorded instead of shown.
class HostApp : public CTarqApp {
public:
    using CTarqApp::CTarqApp;
    void MsgBoxModeless(const std::string& text, int seconds, int type) override {
        messages.push_back(text + "|" + std::to_string(seconds) + "|" + std::to_string(type));
    }
    std::vector<std::string> messages;
};

TEST(TarqAppGame, TheGamesHostCallsAreAnsweredByTheApplication) {
    TestFolders folders;
    HostApp app;
    SeatPlayers(app);
    CTarqGame& game = app.GetTarqGame();
    ASSERT_EQ(app.GetGame(), &game);
    CMJGameHost& host = game.Host();
    ASSERT_EQ(&host, &app.GetGameHost());
    RecordingWindow chat;
    app.SetChatWindow(chat.id);

    TarqSettings silent;
    silent.nSilence = 1;
    std::string readyError = "stale";
    const struct {
        const char* call;
        std::function<std::string()> answer;
        std::string expected;
    } kCalls[] = {
        {"GetUserID", [&] { return std::to_string(host.GetUserID()); }, "1001"},
        {"GetRoomID", [&] { return std::to_string(host.GetRoomID()); }, "3"},
        {"GetTableNo", [&] { return std::to_string(host.GetTableNo()); }, "5"},
        {"GetChairNo", [&] { return std::to_string(host.GetChairNo()); }, "2"},
        {"IsLookOn", [&] { return std::to_string(host.IsLookOn()); }, "0"},
        {"GetSeatUserID(0)", [&] { return std::to_string(host.GetSeatUserID(0)); }, "2000"},
        {"GetSeatUserID(9)", [&] { return std::to_string(host.GetSeatUserID(9)); }, "0"},
        {"GetSeatName(3)", [&] { return host.GetSeatName(3); }, "北家"},
        {"GetSeatName(-1)", [&] { return host.GetSeatName(-1); }, ""},
        {"GetGameInfo", [&] { return std::to_string(host.GetGameInfo() == &app.GetTarqGameData()); }, "1"},
        {"GetSeatPlates", [&] { return std::to_string(host.GetSeatPlates() == app.GetSeatPlates()); }, "1"},
        {"GetMJConnection", [&] { return std::to_string(host.GetMJConnection() == &app.GetTarqConnect()); }, "1"},
        {"GetGameData",
         [&] {
             return std::to_string(host.GetGameData().data() == app.GetGameDataBuffer().data()) + " " +
                    std::to_string(host.GetGameData().size());
         },
         "1 5096"},
        {"GetGameIniPath", [&] { return host.GetGameIniPath(); }, app.GetGameIniPath()},
        {"IsSilent", [&] { return std::to_string(host.IsSilent()); }, "0"},
        {"IsSilent, silenced",
         [&] {
             app.SetSettings(silent);
             return std::to_string(host.IsSilent());
         },
         "1"},
        {"GetMachineId",
         [&] {
             const std::string id = host.GetMachineId();
             return std::to_string(!id.empty() && id.size() <= 31);
         },
         "1"},
        {"SendReady, not connected", [&] { return std::to_string(host.SendReady(readyError)); }, "0"},
        {"ShowMessage",
         [&] {
             host.ShowMessage("请等待", 65, 10);
             return app.messages.empty() ? std::string() : app.messages.back();
         },
         "请等待|10|65"},
        {"AnnounceStarted marks the seat's plate",
         [&] {
             host.AnnounceStarted(1001, 3, 5, 2);
             const SEATPLATE* plate = app.GetSeatPlates()->GetPlate(app.GetSeatPlates()->ChairToSide(2));
             return std::to_string(plate != nullptr && plate->bReady);
         },
         "1"},
        {"AddChatLine",
         [&] {
             host.AddChatLine("<c=255>你好\r\n");
             return chat.got.empty() ? std::string() : chat.got.back().text;
         },
         "<c=255>你好\r\n"},
    };
    for (const auto& c : kCalls) EXPECT_EQ(c.answer(), c.expected) << c.call;

    // The chair count reaches the game's player count, and the game's playing
    // flag is the application's game-running answer.
    app.SetChairCount(3);
    EXPECT_EQ(game.m_nPlayerCount, 3);
    // The seat map's other two values reach the same three components.
    app.SetTableParam2(6);
    app.SetTableParam3(2);
    EXPECT_EQ(game.m_nTableParam2, 6);
    EXPECT_EQ(game.m_nTableParam3, 2);
    EXPECT_EQ(app.GetSeatPlates()->GetTableParam3(), 2);
    EXPECT_EQ(app.GetTarqGameData().GetTableParam2(), 6);
    EXPECT_EQ(app.IsGameRunning(), 0);
    EXPECT_EQ(host.IsGameRunning(), 0);
    game.SetPlaying();
    EXPECT_EQ(app.IsGameRunning(), 1);
    EXPECT_EQ(host.IsGameRunning(), 1);
}

// The product's connection with a one-second wait for the resync, so that an
// unanswered ask costs a second.
struct QuickResyncConnect : TestConnect {
    using TestConnect::TestConnect;
    int GetRequestTimeout(std::uint32_t code) const override {
        return code == GR_RESYNC_TABLE ? 1 : TestConnect::GetRequestTimeout(code);
    }
};

// Seats user 1000 in chair 0 of a four-chair table, connects the app's
// connection to the loopback server on `port` with `key` and enters the
// game; notifications go to `notify`.
template <class App>
::testing::AssertionResult EnterAtTable(App& app, const std::array<std::uint8_t, 16>& key, int port,
                                        IZokSocketOwner* notify) {
    if (!app.ParseCommandLine("7|127.0.0.1|3|4242|0|1000|5|0|0"))
        return ::testing::AssertionFailure() << "command line refused";
    app.SetChairCount(4);
    PLAYERINFO own;
    own.SetInt(0, 1000);
    app.Seat(0) = own;
    app.SetServerKey(key);
    app.conn.SetCipherKey();
    app.conn.SetNotifyThread(notify);
    int failure = 0;
    if (!app.conn.Connect("", "127.0.0.1", port, &failure))
        return ::testing::AssertionFailure() << "no connection: " << failure;
    std::string text;
    if (!app.conn.EnterGame(text)) return ::testing::AssertionFailure() << "not entered: " << text;
    return ::testing::AssertionSuccess();
}

class ServerApp : public HostApp {
public:
    explicit ServerApp(platform::Clock& clock) : HostApp(clock) {}
    CGameConnection* GetConnection() override { return &conn; }
    IMJConnection* GetMJConnection() override { return &conn; }
    QuickResyncConnect conn{this, [] {}};
};

struct NoOwner : IZokSocketOwner {
    void PostNetMessage(std::unique_ptr<ZOKCONNINFO>, std::unique_ptr<ZOKMSG>) override {}
};

// OFFSET:HEX of little-endian ints, for the server's --resync-at.
std::string At(std::size_t offset, const std::vector<int>& values) {
    std::vector<std::uint8_t> bytes(values.size() * 4);
    for (std::size_t i = 0; i < values.size(); ++i) (void)platform::WriteI32(bytes, 4 * i, values[i]);
    return std::to_string(offset) + ":" + Hex(bytes);
}

std::vector<int> InUseIds(const std::array<MJTILE, kMJHandPlaces>& hand, int first, int last) {
    std::vector<int> ids;
    for (int i = first; i <= last; ++i)
        if (hand[static_cast<std::size_t>(i)].bInUse) ids.push_back(hand[static_cast<std::size_t>(i)].nId);
    return ids;
}

TEST(TarqAppGame, AFaultAnsweredOnTheSecondTryRestoresTheServersTable) {
    TestFolders folders;
    ChildProcess server;
    std::array<std::uint8_t, 16> key{};
    // The table after the fault: a hand running (flag bit 0) with chair 1 to
    // discard after drawing (bit 8), 53 tiles dealt from wall place 10, no
    // joker, chair 1 with two discards, and the local hand (chair 0).
    const std::vector<int> localTiles = {3, 7, 11, 15, 40, 44, 48, 80, 84, 88, 120, 124, 128};
    std::vector<int> tileList(32, -1);
    std::copy(localTiles.begin(), localTiles.end(), tileList.begin());
    const int port = StartMahjongServer(server, key, {"--resync",    "after:2",
                                                      "--resync-at", At(44, {0}),
                                                      "--resync-at", At(52, {1, 0x101}),
                                                      "--resync-at", At(128, {10, -1}),
                                                      "--resync-at", At(144, {-1, 0, 63}),
                                                      "--resync-at", At(4212, {0, 2, 0, 0}),
                                                      "--resync-at", At(3636 + 144, {5, 9, -1}),
                                                      "--resync-at", At(4852, {13, 14, 13, 13}),
                                                      "--resync-at", At(4868, tileList),
                                                      "--resync-at", At(1200, std::vector<int>(580, 0))});
    ASSERT_NE(port, 0);
    NoOwner owner;

    platform::ManualClock clock;
    ServerApp app(clock);
    TestApp();
    ASSERT_TRUE(EnterAtTable(app, key, port, &owner));

    CTarqGame& game = app.GetTarqGame();
    game.ClearTable();
    game.m_mjWall[70].bInUse = 0;  // the stale table before the fault
    app.OnNetworkFault();
    EXPECT_TRUE(server.WaitFor("RESYNC 1 ignored", 10s));
    EXPECT_TRUE(server.WaitFor("RESYNC 2 answered", 10s));
    EXPECT_EQ(clock.TickCount(), 3000u);
    EXPECT_TRUE(app.messages.empty());

    // The wall: places 10 to 62 dealt, the rest standing.
    int standing = 0;
    for (int place = 0; place < 144; ++place) {
        const bool dealt = place >= 10 && place < 63;
        EXPECT_EQ(game.m_mjWall[static_cast<std::size_t>(place)].bInUse, dealt ? 0 : 1) << place;
        standing += game.m_mjWall[static_cast<std::size_t>(place)].bInUse;
    }
    EXPECT_EQ(standing, 91);
    // The local hand holds the server's tiles, with no drawn tile.
    const auto& local = game.m_mjHand[kMJLocalSeat];
    EXPECT_EQ(local[0].bInUse, 0);
    std::vector<int> held = InUseIds(local, 1, kMJConcealed - 1);
    std::vector<int> sorted = held;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, localTiles);
    // Chair 1 drew: 14 standing, face down; its discards are the server's.
    const int drawer = game.ChairToSeat(1);
    ASSERT_TRUE(drawer >= 0 && drawer < kMJSeats);
    EXPECT_EQ(InUseIds(game.m_mjHand[static_cast<std::size_t>(drawer)], 0, kMJConcealed - 1).size(), 14u);
    const auto& discards = game.m_mjDiscard[static_cast<std::size_t>(drawer)];
    EXPECT_EQ(discards[0].nId, 5);
    EXPECT_EQ(discards[1].nId, 9);
    EXPECT_EQ(discards[2].bInUse, 0);
    // The other two hold 13 each.
    for (int chair : {2, 3})
        EXPECT_EQ(
            InUseIds(game.m_mjHand[static_cast<std::size_t>(game.ChairToSeat(chair))], 0, kMJConcealed - 1).size(), 13u)
            << chair;
    server.Stop();
}

// The application whose waited requests report a fault to it, as in the
// program; a mahjong request waits one second.
class FaultApp : public HostApp {
public:
    explicit FaultApp(platform::Clock& clock) : HostApp(clock) { conn.mjTimeoutSec = 1; }
    CGameConnection* GetConnection() override { return &conn; }
    IMJConnection* GetMJConnection() override { return &conn; }
    QuickResyncConnect conn{this, [this] { OnNetworkFault(); }};
};

// A seat's laid melds as the server's VIEW line gives them: "kind:ids" by
// group, ids sorted, groups sorted and joined by "/", "-" for none.
std::string MeldsOf(const std::array<MJTILE, kMJHandPlaces>& hand) {
    std::vector<std::string> groups;
    for (int top = 17; top >= 5; top -= 4) {
        std::vector<int> ids;
        int kind = -1;
        for (int p = top; p > top - 4; --p) {
            const MJTILE& t = hand[static_cast<std::size_t>(p)];
            if (!t.bInUse || t.bStanding) continue;
            ids.push_back(t.nId);
            kind = t.nMeld;
        }
        if (ids.empty()) continue;
        std::sort(ids.begin(), ids.end());
        std::string g = std::to_string(kind) + ":";
        for (std::size_t i = 0; i < ids.size(); ++i) g += (i ? "," : "") + std::to_string(ids[i]);
        groups.push_back(g);
    }
    std::sort(groups.begin(), groups.end());
    std::string out;
    for (const auto& g : groups) out += (out.empty() ? "" : "/") + g;
    return out.empty() ? "-" : out;
}

// The ids of a row's places in use (discards, flowers), in order.
std::string DiscardsOf(const std::array<MJTILE, kMJDiscardPlaces>& row) {
    std::string out;
    for (const MJTILE& t : row)
        if (t.bInUse) out += (out.empty() ? "" : ",") + std::to_string(t.nId);
    return out.empty() ? "-" : out;
}

int StandingCount(const std::array<MJTILE, kMJHandPlaces>& hand) {
    int n = 0;
    for (int p = 0; p < kMJConcealed; ++p)
        n += hand[static_cast<std::size_t>(p)].bInUse && hand[static_cast<std::size_t>(p)].bStanding;
    return n;
}

// Mid-hand, with melds laid on three seats by the server's robots, the
// client's draw goes unanswered: its wait runs out, the application asks for
// the table again, and the rebuilt model is the table as the server holds
// it. The hand then plays on to its end from the rebuilt table.
TEST(TarqAppGame, AFaultMidHandRestoresEverySeatsMeldsAsTheServerHoldsThem) {
    TestFolders folders;
    ChildProcess server;
    std::array<std::uint8_t, 16> key{};
    // Seed 7: by the client's eighth turn the robots have laid a kong and
    // chows on chair 1, a chow on chair 2 and one on chair 3.
    const int port = StartMahjongServer(server, key, {"--play", "7", "--lifetime", "90"});
    ASSERT_NE(port, 0);
    Inbox inbox;
    platform::ManualClock clock;
    FaultApp app(clock);
    TestApp();
    ASSERT_TRUE(EnterAtTable(app, key, port, &inbox));
    std::string text;
    CTarqGame& game = app.GetTarqGame();
    game.ClearTable();
    ASSERT_TRUE(app.conn.SendReady(text)) << text;

    std::vector<int> mine;
    std::set<int> melders;
    bool faulted = false;
    int winner = -2;
    auto discardLast = [&] {
        ASSERT_FALSE(mine.empty());
        ASSERT_EQ(game.SendDiscard2(mine.back()), 10);
        mine.pop_back();
    };
    // Draws (laying flowers aside) and discards the tile drawn; false when
    // the draw went unanswered.
    auto draw = [&]() -> bool {
        MJDRAWREPLY reply;
        if (!game.SendDrawRequest(reply)) return false;
        int tile = reply.GetTile();
        while (tile >= 136 && tile <= 151) {
            MJDRAWREPLY replacement;
            if (!game.SendFlower(tile, replacement)) return true;
            tile = replacement.GetTile();
        }
        mine.push_back(tile);
        if (reply.MayWin()) {
            game.m_mjClaim[kMJOptionHu].nTile = tile;
            EXPECT_EQ(game.SendWinOnDraw(), 10);
            return true;
        }
        discardLast();
        return true;
    };
    for (int n = 0; n < 2000 && winner == -2; ++n) {
        auto msg = inbox.Next(10s);
        ASSERT_TRUE(msg) << "no notification after " << n;
        const std::span<const std::uint8_t> b(msg->body);
        switch (msg->GetCode()) {
            case 221200:
                for (int i = 0; i < platform::ReadI32(b, 8); ++i)
                    mine.push_back(platform::ReadI32(b, 12 + 4 * static_cast<std::size_t>(i)));
                if (mine.size() == 14) discardLast();
                break;
            case 221170: {
                const int flags = platform::ReadI32(b, 24);
                if (flags == 0) break;
                auto& option = game.m_mjClaim[flags & 8 ? kMJOptionHu : kMJOptionPass];
                option.nChair = platform::ReadI32(b, 4);
                option.nTile = platform::ReadI32(b, 84);
                if (flags & 8) {
                    EXPECT_EQ(game.SendWinOnDiscard(), 10);
                } else {
                    EXPECT_EQ(game.SendPass(), 1);
                }
                break;
            }
            case 229185:
            case 229190:
            case 229195:
            case 229197:
            case 229199: melders.insert(platform::ReadI32(b, 12)); break;
            case 229165:
                if ((platform::ReadI32(b, 0) + 3) % 4 != 0) break;
                if (faulted || melders.size() < 3) {
                    ASSERT_TRUE(draw());
                    break;
                }
                faulted = true;
                server.Write("drop 229000");
                ASSERT_TRUE(server.WaitFor("OK drop 229000", 10s));
                ASSERT_FALSE(draw());
                ASSERT_TRUE(server.WaitFor("DROP 229000", 10s));
                ASSERT_TRUE(server.WaitFor("RESYNC 1 answered", 10s));
                EXPECT_TRUE(app.messages.empty());
                for (int chair = 0; chair < 4; ++chair) {
                    auto view = server.WaitFor("VIEW " + std::to_string(chair) + " ", 10s);
                    ASSERT_TRUE(view) << chair;
                    const int seat = game.ChairToSeat(chair);
                    const auto& hand = game.m_mjHand[static_cast<std::size_t>(seat)];
                    const auto& row = game.m_mjDiscard[static_cast<std::size_t>(seat)];
                    EXPECT_EQ(*view, "VIEW " + std::to_string(chair) + " hand=" + std::to_string(StandingCount(hand)) +
                                         " melds=" + MeldsOf(hand) + " discards=" + DiscardsOf(row) +
                                         " flowers=" + DiscardsOf(game.m_mjFlower[static_cast<std::size_t>(seat)]));
                }
                {
                    std::vector<int> held;
                    for (int p = 0; p < kMJConcealed; ++p) {
                        const MJTILE& t = game.m_mjHand[kMJLocalSeat][static_cast<std::size_t>(p)];
                        if (t.bInUse && t.bStanding) held.push_back(t.nId);
                    }
                    std::sort(held.begin(), held.end());
                    std::vector<int> want = mine;
                    std::sort(want.begin(), want.end());
                    EXPECT_EQ(held, want);
                }
                // The server heard that the player is back, and the turn goes on.
                EXPECT_TRUE(server.WaitFor("MJ 229500", 10s));
                ASSERT_TRUE(draw());
                break;
            case 211080: winner = platform::ReadI32(b, 680); break;
            default: break;
        }
    }
    EXPECT_TRUE(faulted) << "the hand ended before three seats had melded";
    EXPECT_NE(winner, -2) << "the hand did not end";
    server.Stop();
}

}  // namespace
