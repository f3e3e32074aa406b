// libFuzzer target for the table sent again after a fault: the input is the
// game data area (the first byte chooses the local chair and whether he only
// looks on), rebuilt into the product's table. Every hand keeps its standing
// row below its laid melds, no more than a concealed hand's places, and only
// tile ids of the table in the places it uses.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "client/core/SeatPlates.h"
#include "engine/ResourceManager.h"
#include "mahjong/table/MJGameHost.h"
#include "mahjong/tarq/TarqGame.h"
#include "mahjong/tarq/TarqGameData.h"
#include "tests/client/core/FakeSeatHost.h"
#include "tests/fuzz/FuzzEngineHost.h"
#include "tests/fuzz/NoSound.h"

namespace {

void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

class Host : public CMJGameHost {
public:
    FakeSeatHost seats;
    CTarqGameData info{seats};
    CSeatPlates plates{seats};
    int chair = 0, lookOn = 0;
    Host() { seats.gameInfo = &info; }
    int GetUserID() override { return 1001; }
    int GetRoomID() override { return 3; }
    int GetTableNo() override { return 5; }
    int GetChairNo() override { return chair; }
    int IsLookOn() override { return lookOn; }
    int GetSeatUserID(int) override { return 0; }
    CGameInfo* GetGameInfo() override { return &info; }
    CSeatPlates* GetSeatPlates() override { return &plates; }
    IMJConnection* GetMJConnection() override { return nullptr; }
    std::span<const std::uint8_t> GetGameData() override { return info.GetGameData(); }
    int IsSilent() override { return 1; }
    void PlaySoundFile(const std::string&) override {}
    std::string GetMachineId() override { return "fuzz"; }
    void WriteLog(const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static FuzzEngineHost engine;
    static ResourceManager resources;
    Host host;
    host.chair = data[0] & 3;
    host.lookOn = (data[0] >> 2) & 1;
    host.seats.chairNo = host.chair;
    auto area = host.info.GetGameData();
    std::copy_n(data + 1, std::min(size - 1, area.size()), area.begin());

    CTarqGame game(host, engine, resources);
    game.ClearTable();
    game.ResyncTable();

    for (const auto& hand : game.m_mjHand) {
        int lowestLaid = kMJHandScan, highestStanding = -1, standing = 0;
        for (int p = 0; p < kMJHandScan; ++p) {
            const MJTILE& t = hand[static_cast<std::size_t>(p)];
            if (!t.bInUse) continue;
            Require((t.nId >= 0 && t.nId < 152) || t.nId == kMJUnknownTile, "a tile id of the table");
            if (t.bStanding) {
                highestStanding = p;
                ++standing;
            } else {
                lowestLaid = std::min(lowestLaid, p);
            }
        }
        Require(highestStanding < lowestLaid, "the standing row below the melds");
        Require(standing <= kMJConcealed, "a concealed hand's places");
    }
    for (const auto& row : game.m_mjFlower) {
        int flowers = 0;
        for (const MJTILE& t : row) flowers += t.bInUse;
        Require(flowers <= game.GetFlowerCount(), "the flower places");
    }
    return 0;
}
