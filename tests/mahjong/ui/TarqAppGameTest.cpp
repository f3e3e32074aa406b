// The product's application as the game object's host, and the table rebuilt
// through the game after a network fault, against the test game server on
// loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "client/GameCodes.h"
#include "platform/ByteFields.h"
#include "platform/Clock.h"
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
        {"SendReady, not connected",
         [&] { return std::to_string(host.SendReady(readyError)); }, "0"},
        {"ShowMessage",
         [&] {
             host.ShowMessage("请等待", 65, 10);
             return app.messages.empty() ? std::string() : app.messages.back();
         },
         "请等待|10|65"},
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
    const int port = StartMahjongServer(
        server, key,
        {"--resync", "after:2", "--resync-at", At(44, {0}), "--resync-at", At(52, {1, 0x101}), "--resync-at",
         At(128, {10, -1}), "--resync-at", At(144, {-1, 0, 63}), "--resync-at", At(4212, {0, 2, 0, 0}), "--resync-at",
         At(3636 + 144, {5, 9, -1}), "--resync-at", At(4852, {13, 14, 13, 13}), "--resync-at", At(4868, tileList)});
    ASSERT_NE(port, 0);
    NoOwner owner;

    platform::ManualClock clock;
    ServerApp app(clock);
    TestApp();
    ASSERT_TRUE(app.ParseCommandLine("7|127.0.0.1|3|4242|0|1000|5|0|0"));
    app.SetChairCount(4);
    PLAYERINFO own;
    own.SetInt(0, 1000);
    app.Seat(0) = own;
    app.SetServerKey(key);
    app.conn.SetCipherKey();
    app.conn.SetNotifyThread(&owner);
    int failure = 0;
    ASSERT_TRUE(app.conn.Connect("", "127.0.0.1", port, &failure));
    std::string text;
    ASSERT_TRUE(app.conn.EnterGame(text)) << text;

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
        EXPECT_EQ(InUseIds(game.m_mjHand[static_cast<std::size_t>(game.ChairToSeat(chair))], 0, kMJConcealed - 1).size(),
                  13u)
            << chair;
    server.Stop();
}

}  // namespace
