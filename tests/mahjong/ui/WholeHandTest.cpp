// Whole hands over loopback: the client's connection and request builders
// at chair 0 against the test server playing the other three chairs with
// its robots. The test stands in for the table's hand flow with the
// plainest play (discard the tile just drawn, pass every claim, win when
// the server says the hand may), so every request of a hand meets the
// server's own model of it.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <cstdio>
#include <random>

#include "client/GameApp.h"
#include "mahjong/MJGame2.h"
#include "mahjong/ui/TarqConnect.h"
#include "platform/ByteFields.h"
#include "tests/client/QtTestApp.h"
#include "tests/mahjong/FakeMJHost.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

using namespace std::chrono_literals;

namespace {

// The server's notifications, as the socket's worker thread hands them over.
struct Inbox : IZokSocketOwner {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::unique_ptr<ZOKMSG>> messages;
    void PostNetMessage(std::unique_ptr<ZOKCONNINFO>, std::unique_ptr<ZOKMSG> msg) override {
        if (!msg) return;
        std::lock_guard lock(m);
        messages.push_back(std::move(msg));
        cv.notify_one();
    }
    std::unique_ptr<ZOKMSG> Next(std::chrono::milliseconds limit) {
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, limit, [&] { return !messages.empty(); })) return nullptr;
        auto msg = std::move(messages.front());
        messages.pop_front();
        return msg;
    }
};

struct App : CGameApp {
    CTarqConnect conn{this, [] {}};
    std::array<std::uint8_t, 5096> data{};
    App() : CGameApp("Tarq", 31169, 14, 0) {}
    CGameConnection* GetConnection() override { return &conn; }
    std::span<std::uint8_t> GetGameDataBuffer() override { return data; }
};

std::string Hex(std::span<const std::uint8_t> b) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (auto c : b) s += d[c >> 4], s += d[c & 15];
    return s;
}

bool IsFlower(int tile) { return tile >= 136 && tile <= 151; }

class WholeHand : public ::testing::TestWithParam<int> {
protected:
    TempDir dir;
    ChildProcess server;
    App app;
    Inbox inbox;
    FakeMJHost host;
    CMJGame2 game{host};
    std::vector<int> mine;
    int winner = -2;
    int draws = 0;

    void SetUp() override {
        TestApp();
        setenv("VARNEL_SYSTEM_DIR", (dir / "system").c_str(), 1);
        std::array<std::uint8_t, 16> key{};
        std::random_device rd;
        for (auto& k : key) k = static_cast<std::uint8_t>(rd());
        ASSERT_TRUE(server.Start({"/usr/bin/python3", "-m", "varnel_testserver.mahjong", "--key", Hex(key),
                                  "--lifetime", "60", "--seats", "1001,2002,2003,2004", "--play",
                                  std::to_string(GetParam())},
                                 {{"PYTHONPATH", std::string(VARNEL_SOURCE_DIR) + "/tools/testserver"}}));
        auto line = server.ReadLine(10s);
        ASSERT_TRUE(line && line->rfind("PORT ", 0) == 0);
        ASSERT_TRUE(app.ParseCommandLine("7|127.0.0.1|3|4242|0|1001|5|0|0"));
        PLAYERINFO own;
        own.SetInt(0, 1001);
        app.Seat(0) = own;
        app.SetServerKey(key);
        app.conn.SetCipherKey();
        app.conn.SetNotifyThread(&inbox);
        int failure = 0;
        ASSERT_TRUE(app.conn.Connect("", "127.0.0.1", std::stoi(line->substr(5)), &failure));
        std::string text;
        ASSERT_TRUE(app.conn.EnterGame(text)) << text;
        host.chairNo = 0;
        host.seatUsers = {1001, 2002, 2003, 2004};
        host.connection = &app.conn;
    }
    void TearDown() override {
        app.conn.Close();
        server.Stop();
        unsetenv("VARNEL_SYSTEM_DIR");
    }

    void Discard() {
        ASSERT_FALSE(mine.empty());
        const int tile = mine.back();
        ASSERT_EQ(game.SendDiscard2(tile), 10);
        mine.pop_back();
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
        EXPECT_EQ(mine.size(), 13u);
    }
};

TEST_P(WholeHand, OnePlayerAndThreeRobotsPlayToTheEnd) {
    std::string text;
    ASSERT_TRUE(app.conn.SendReady(text));
    ASSERT_TRUE(server.WaitFor("PLAY start 1", 10s));
    int dealer = -1;
    for (int n = 0; n < 1000 && winner == -2; ++n) {
        auto msg = inbox.Next(10s);
        ASSERT_TRUE(msg) << "no notification after " << n;
        const auto& b = msg->body;
        switch (msg->GetCode()) {
            case 211040: dealer = platform::ReadI32(b, 44); break;
            case 221200:
                ASSERT_EQ(platform::ReadI32(b, 4), 0);
                mine.clear();
                for (int i = 0; i < platform::ReadI32(b, 8); ++i) mine.push_back(platform::ReadI32(b, 12 + 4 * static_cast<std::size_t>(i)));
                ASSERT_EQ(mine.size(), dealer == 0 ? 14u : 13u);
                if (dealer == 0) Discard();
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
            case 229165:
                if ((platform::ReadI32(b, 0) + 1) % 4 == 0) Draw();
                break;
            case 211080: winner = platform::ReadI32(b, 680); break;
            default: break;
        }
    }
    ASSERT_NE(winner, -2) << "the hand did not end";
    auto end = server.WaitFor("PLAY end", 10s);
    ASSERT_TRUE(end);
    EXPECT_EQ(*end, "PLAY end winner=" + std::to_string(winner) + " drawn=" + (winner < 0 ? "1" : "0"));
    EXPECT_FALSE(server.WaitFor("PLAY refused", 100ms));
    EXPECT_GT(draws, 0);
    std::printf("hand of seed %d: winner %d after %d own draws\n", GetParam(), winner, draws);
}

INSTANTIATE_TEST_SUITE_P(Seeds, WholeHand, ::testing::Values(1, 2, 3, 4));

}  // namespace
