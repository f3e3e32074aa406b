// The settlement of a hand: what the settlement dialog shows, read from the
// hand-result record of notification 211080 (1676 bytes) and the 172-byte
// player entries that follow it. Every field is read with bounds; a record
// or an entry cut short reads as zeros (chairs as -1). Texts are GBK.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

inline constexpr int kSettlementChairs = 4;
inline constexpr int kTaiItemCount = 6;
inline constexpr int kFanItemCount = 32;

struct SETTLEMENTENTRY {
    int nChair = -1;
    std::array<int, kFanItemCount> nFan{};  // an item applies when its value is negative
    int nTotalFan = 0;
};

struct SETTLEMENT {
    int nFlags = 0;  // bit 1: drawn hand; bit 24: 放冲; bit 26: 抢杠
    int nDealer = -1;
    std::array<int, kSettlementChairs> nPoints{};
    std::array<int, kSettlementChairs> nSilver{};
    int nNextBaseSilver = 0;
    std::array<int, kSettlementChairs> nTai{};  // above 0: the chair won
    int nDiscarder = -1;                        // -1: a self-drawn win
    int nWinner = -1;                           // -1: a drawn hand
    int nPayAllUser = 0;                        // 承包, 0 for none
    std::vector<std::string> fanNames;          // at most 32
    std::array<int, kTaiItemCount> nTaiItems{};
    std::vector<SETTLEMENTENTRY> entries;  // at most 4
};

SETTLEMENT ReadSettlement(std::span<const std::uint8_t> record, std::span<const std::span<const std::uint8_t>> entries);
// The same from the record and entries the game information holds.
class CTarqGameData;
SETTLEMENT ReadSettlement(CTarqGameData& data);

// One row of the player list: name, silver, points, status.
struct SettlementPlayerRow {
    std::string name, silver, points, status;
};

// The rows of chairs 0 to 3, with the seat names and user ids by chair.
std::vector<SettlementPlayerRow> MakeSettlementRows(const SETTLEMENT& s,
                                                    const std::array<std::string, kSettlementChairs>& names,
                                                    const std::array<int, kSettlementChairs>& userIds);

// The item list and the summary of one chair.
struct SettlementItems {
    std::vector<std::pair<std::string, std::string>> rows;
    std::string summary;
};
SettlementItems MakeSettlementItems(const SETTLEMENT& s, int chair);

// S × 2^F in 64 bits, saturating; 2^F is 1 for F of 0 or less.
std::int64_t ScaleByFan(std::int64_t tai, int fan);
