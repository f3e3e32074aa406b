// libFuzzer target for the product's records from outside: the lobby's
// player record as the details window reads it, and the table and
// hand-result records as the game information copies and reads them. The
// first byte chooses which; the rest is the record. Every read must stay
// inside what came.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "mahjong/tarq/PlayerDetails.h"
#include "mahjong/tarq/TarqGameData.h"

namespace {

class NoSeats : public CSeatHost {
public:
    int GetChairNo() override { return 0; }
    int GetSeatUserID(int) override { return 0; }
    int GetSeatVoiceSet(int) override { return 0; }
    std::string GetSeatName(int) override { return "<x>"; }
    std::string GetExeDir() override { return "/"; }
    void ListVoiceFolders(std::vector<std::string>&, std::vector<std::string>&) override {}
    int GetScreenWidth() override { return 1024; }
    int GetScreenHeight() override { return 768; }
    bool IsSmallScreen() override { return false; }
    int GetTableViewWidth() override { return 0; }
    int GetTableViewHeight() override { return 0; }
    void PlaySound(int, int) override {}
    SkinBitmapHandle GetSkinBitmap(const std::string&) override { return nullptr; }
    CGameInfo* GetGameInfo() override { return nullptr; }
    void DrawNamePlate(int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::span<const std::uint8_t> record(data + 1, size - 1);
    switch (data[0] % 3) {
        case 0: {
            const PlayerDetails d = MakePlayerDetails(record);
            volatile std::size_t sink = d.strName.size() + d.strWatching.size() + d.strWinRate.size();
            (void)sink;
            break;
        }
        default: {
            NoSeats seats;
            CTarqGameData info(seats);
            if (data[0] % 3 == 1) {
                info.CopyTableRecord(record);
            } else {
                info.CopyRoundRecord(record);
            }
            std::array<int, 32> tiles{};
            // Raw record words may be anything: add them in 64 bits.
            volatile long long sink = static_cast<long long>(info.GetTileList(tiles)) +
                                      info.GetSeatTiles(data[0] % 5, tiles) + info.GetInt(data[0] % 6) +
                                      info.GetRoundEntryCount() +
                                      static_cast<long long>(info.FormatRoundResult().size());
            (void)sink;
            break;
        }
    }
    return 0;
}
