// Leave requests and the table resync against the test game server on
// loopback: the server keeps its own count of each chair's requests, refuses
// a third, and hands the counts out in the game data.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/ByteFields.h"
#include "tests/client/QtTestApp.h"
#include "tests/mahjong/ui/MahjongServer.h"
#include "tests/support/TempDir.h"

using namespace std::chrono_literals;

namespace {

struct NoOwner : IZokSocketOwner {
    void PostNetMessage(std::unique_ptr<ZOKCONNINFO>, std::unique_ptr<ZOKMSG>) override {}
};

TEST(LeaveServer, TwoRequestsAGameAndTheCountsInTheGameData) {
    TestApp();
    TempDir dir;
    ScopedEnv system("VARNEL_SYSTEM_DIR", (dir / "system").string());
    ChildProcess server;
    std::array<std::uint8_t, 16> key{};
    const int port = StartMahjongServer(server, key, {});
    ASSERT_NE(port, 0);
    NoOwner owner;

    MJTestApp asker;
    asker.Enter(1001, 2, port, key, owner);
    EXPECT_EQ(asker.conn.SendExitRequest("有事"), 1);
    auto first = server.WaitFor("LEAVE ", 10s);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, "LEAVE 1001 2 1 " + Hex(std::span(reinterpret_cast<const std::uint8_t*>("\xD3\xD0\xCA\xC2"), 4)) +
                          std::string(120, '0'));
    // A client that says it has asked less can still not pass the limit.
    EXPECT_EQ(asker.conn.SendExitRequest(""), 1);
    EXPECT_EQ(asker.conn.SendExitRequest("再来"), 1);
    auto second = server.WaitFor("LEAVE ", 10s);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->substr(0, 15), "LEAVE 1001 2 2 ");
    auto third = server.WaitFor("LEAVEREFUSED", 10s);
    ASSERT_TRUE(third);
    EXPECT_EQ(*third, "LEAVEREFUSED 1001 2 limit");

    // The counts travel in the game data of the next client and of a resync.
    MJTestApp next;
    next.Enter(1002, 1, port, key, owner);
    EXPECT_EQ(platform::ReadI32(next.data, 5088), 2);
    EXPECT_EQ(platform::ReadI32(next.data, 5084), 0);
    next.data.fill(0);
    EXPECT_TRUE(next.conn.ResyncTable());
    EXPECT_TRUE(server.WaitFor("RESYNC 1 answered", 10s));
    EXPECT_EQ(platform::ReadI32(next.data, 5088), 2);
    server.Stop();
}

}  // namespace
