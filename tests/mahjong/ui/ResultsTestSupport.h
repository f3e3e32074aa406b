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
#include "mahjong/tarq/TarqGameData.h"
#include "platform/ByteFields.h"
#include "tests/client/core/FakeSeatHost.h"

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
};

// The product's game information with the hand number and table kind set
// directly in its game data.
class ResultsInfo : public CTarqGameData {
public:
    explicit ResultsInfo(CSeatHost& host) : CTarqGameData(host) {}
    void SetHand(int number, bool silver) {
        platform::WriteI32(GetGameData(), 32, number);
        platform::WriteI32(GetGameData(), 84, silver ? 1 : 0);
    }
    // A hand result with these silver and point values by chair.
    void SetResult(std::array<int, 4> silver, std::array<int, 4> points) {
        std::vector<std::uint8_t> record(kRoundRecordSize, 0);
        for (int c = 0; c < 4; ++c) {
            platform::WriteI32(record, 320 + 4 * c, silver[c]);
            platform::WriteI32(record, 288 + 4 * c, points[c]);
        }
        CopyRoundRecord(record);
    }
};

inline void SetChairs(std::span<std::uint8_t> bytes, std::size_t at, std::array<int, 4> v) {
    for (int c = 0; c < 4; ++c) platform::WriteI32(bytes, at + 4 * c, v[c]);
}
