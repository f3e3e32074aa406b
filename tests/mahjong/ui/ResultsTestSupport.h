// Fixtures of the settlement and results-pane tests: an application with
// four seated players and an enter-game area, game information over byte
// records, and a 211080 record built field by field.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "client/GameApp.h"
#include "client/GameInfo.h"
#include "platform/ByteFields.h"
#include "tests/client/FakeSeatHost.h"

class ResultsApp : public CGameApp {
public:
    ResultsApp() : CGameApp("Tarq", 31169, 14, 0) {
        const char* names[] = {"东家", "南家", "西家", "北家"};
        for (int c = 0; c < 4; ++c) {
            PLAYERINFO& p = Seat(c);
            p.SetInt(0, 101 + c);
            p.SetText(20, 32, names[c]);
            p.SetInt(144, c);
        }
    }
    std::span<std::uint8_t> GetGameDataBuffer() override { return gameData; }
    std::array<std::uint8_t, 5096> gameData{};
};

class ResultsInfo : public CGameInfo {
public:
    explicit ResultsInfo(CSeatHost& host) : CGameInfo(host) {}
    std::span<std::uint8_t> GetSettings() override { return settings; }
    std::span<std::uint8_t> GetRoundRecord() override { return record; }
    void SetHand(int number, bool silver) {
        platform::WriteI32(settings, 32, number);
        platform::WriteI32(settings, 84, silver ? 1 : 0);
    }
    std::vector<std::uint8_t> settings = std::vector<std::uint8_t>(932, 0);
    std::vector<std::uint8_t> record = std::vector<std::uint8_t>(1676, 0);
};

inline void SetChairs(std::span<std::uint8_t> bytes, std::size_t at, std::array<int, 4> v) {
    for (int c = 0; c < 4; ++c) platform::WriteI32(bytes, at + 4 * c, v[c]);
}
