// What the tests of the mahjong connection share: the product's connection
// with a time-out chosen by the test, an application around it, and the
// test game server's mahjong side started on loopback.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "client/GameApp.h"
#include "mahjong/tarq/ui/TarqConnect.h"
#include "tests/support/ChildProcess.h"

// The product's connection; the mahjong codes wait `mjTimeoutSec` seconds.
struct TestConnect : CTarqConnect {
    using CTarqConnect::CTarqConnect;
    int mjTimeoutSec = 10;
    int GetRequestTimeout(std::uint32_t code) const override {
        return code > MJ_REQ_FIRST_CODE ? mjTimeoutSec : CTarqConnect::GetRequestTimeout(code);
    }
};

// The application: its connection counts the network faults it reports.
struct MJTestApp : CGameApp {
    int faults = 0;
    TestConnect conn{this, [this] { ++faults; }};
    std::array<std::uint8_t, 5096> data{};
    MJTestApp() : CGameApp("Tarq", 31169, 14, 0) {}
    CGameConnection* GetConnection() override { return &conn; }
    std::span<std::uint8_t> GetGameDataBuffer() override { return data; }

    // Connects as user `uid` in `chair` of table 5, room 3, and enters the game.
    void Enter(int uid, int chair, int port, const std::array<std::uint8_t, 16>& key, IZokSocketOwner& owner) {
        ASSERT_TRUE(
            ParseCommandLine("7|127.0.0.1|3|4242|0|" + std::to_string(uid) + "|5|" + std::to_string(chair) + "|0"));
        PLAYERINFO own;
        own.SetInt(0, uid);
        Seat(chair) = own;
        SetServerKey(key);
        conn.SetCipherKey();
        conn.SetNotifyThread(&owner);
        int failure = 0;
        ASSERT_TRUE(conn.Connect("", "127.0.0.1", port, &failure));
        std::string text;
        ASSERT_TRUE(conn.EnterGame(text)) << text;
    }
};

inline std::string Hex(std::span<const std::uint8_t> b) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (auto c : b) s += d[c >> 4], s += d[c & 15];
    return s;
}

// Starts `python3 -m varnel_testserver.mahjong` with a fresh key; returns its port.
// The server outlives any test that uses it (a loaded machine can stretch a
// test of whole hands to a minute); the test stops it.
inline int StartMahjongServer(ChildProcess& server, std::array<std::uint8_t, 16>& key,
                              const std::vector<std::string>& extra) {
    std::random_device rd;
    for (auto& k : key) k = static_cast<std::uint8_t>(rd());
    std::vector<std::string> argv = {
        "/usr/bin/python3",   "-m", "varnel_testserver.mahjong", "--key", Hex(key), "--lifetime", "300", "--seats",
        "1000,1002,1001,1004"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    if (!server.Start(argv, {{"PYTHONPATH", std::string(VARNEL_SOURCE_DIR) + "/tools/testserver"}})) return 0;
    auto line = server.ReadLine(std::chrono::seconds(10));
    return line && line->rfind("PORT ", 0) == 0 ? std::stoi(line->substr(5)) : 0;
}
