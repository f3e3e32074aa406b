// CTarqGameData: the product's game information. It holds the records the
// table is drawn from, as the bytes they arrived in:
//
//   game data     5096 bytes: the enter-game and resync replies, into which
//                 the table record of each new hand (notification 211040) is
//                 copied in pieces (see CopyTableRecord); the per-chair
//                 results board at 5012 and the leave requests made from each
//                 chair at 5080;
//   hand result   1676 bytes: the record of notification 211080;
//   entries       4 × 172 bytes: the per-player entries that follow it.
//
// Every read goes through the base's bounded accessors; copies are clamped
// to the areas, so a record of any length is safe.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "client/core/GameInfo.h"

class CTarqGameData : public CGameInfo {
public:
    static constexpr std::size_t kGameDataSize = 5096;
    static constexpr std::size_t kRoundRecordSize = 1676;
    static constexpr std::size_t kRoundEntrySize = 172;
    static constexpr std::size_t kRoundEntryCount = 4;
    // Offsets in the game data area.
    static constexpr std::size_t kHandCountsAt = 4852;  // four ints, one per chair
    static constexpr std::size_t kTileListAt = 4868;    // 32 tile ids, -1 after the last
    static constexpr std::size_t kTableBlockAt = 4228;  // the record's 576-byte block
    static constexpr std::size_t kTableTailAt = 4804;   // the record's last four ints
    static constexpr std::size_t kLastPointsAt = 5012;  // the results board, four ints each
    static constexpr std::size_t kTotalPointsAt = 5028;
    static constexpr std::size_t kLastSilverAt = 5044;
    static constexpr std::size_t kTotalSilverAt = 5060;
    static constexpr std::size_t kExitRequestsAt = 5080;  // m_nExitRequests: four ints by chair
    // Offsets in the hand-result record.
    static constexpr std::size_t kRoundEntryCountAt = 724;
    static constexpr std::size_t kWinCountsAt = 660;  // the 台 of each chair; above 0 for a winner
    static constexpr std::size_t kSeatTilesAt = 848;  // 32 tile ids per chair, 128 bytes apart

    explicit CTarqGameData(CSeatHost& host) : CGameInfo(host) {}

    // The table record of a hand (932 bytes), copied in pieces into the game
    // data area; a short record gives what it holds. Its seconds (72, 156
    // and 160) are kept within 0 and kMJMaxTableSeconds.
    void CopyTableRecord(std::span<const std::uint8_t> record) override;
    // The hand-result record and the entries after it (their count at 724,
    // at most four and at most what arrived). The areas are cleared first,
    // so nothing of an earlier hand survives a shorter record.
    void CopyRoundRecord(std::span<const std::uint8_t> record) override;

    // The table record's settings and the table state both lie in the game
    // data area, at the offsets of the enter-game data.
    std::span<std::uint8_t> GetSettings() override { return m_gameData; }
    std::span<std::uint8_t> GetTableState() override { return m_gameData; }
    std::span<std::uint8_t> GetRoundRecord() override { return m_roundRecord; }
    std::span<std::uint8_t> GetGameData() { return m_gameData; }

    // The entries that follow the hand-result record: GetRoundEntryCount of
    // them (0 to 4), each kRoundEntrySize bytes; an entry outside that range
    // is empty.
    int GetRoundEntryCount() const { return m_nRoundEntries; }
    std::span<const std::uint8_t> GetRoundEntry(int index) const;

    // The local player's tiles and a chair's end-of-hand tiles: up to 32
    // ids into out; the count before the first -1.
    int GetTileList(std::span<int> out) override;
    int GetSeatTiles(int chair, std::span<int> out) override;
    // The number of hand tiles of a chair (0 for a chair outside 0 to 3).
    int GetInt(int chair) override;

    // The results board of the enter-game data, by chair (0 outside 0 to 3).
    int GetLastPoints(int chair) const { return BoardInt(kLastPointsAt, chair); }
    int GetTotalPoints(int chair) const { return BoardInt(kTotalPointsAt, chair); }
    int GetLastSilver(int chair) const { return BoardInt(kLastSilverAt, chair); }
    int GetTotalSilver(int chair) const { return BoardInt(kTotalSilverAt, chair); }

    // Leave requests already made from a chair, and one more.
    int GetExitRequests(int chair) const { return BoardInt(kExitRequestsAt, chair); }
    void AddExitRequest(int chair);

    std::string GetTaiUnit() override { return "台"; }
    std::string GetGangUnit() override { return "杠"; }
    std::string GetEnteredLine() override { return {}; }
    // "【第%d局】流局。<>\r\n" for a drawn hand, else the winners' names in
    // "【第%d局】胡：<c=255>%s <>\r\n", joined by commas.
    std::string FormatRoundResult() override;

private:
    int BoardInt(std::size_t at, int chair) const;
    static int ReadIdList(std::span<const std::uint8_t> area, std::size_t at, std::span<int> out);

    std::array<std::uint8_t, kGameDataSize> m_gameData{};
    std::array<std::uint8_t, kRoundRecordSize> m_roundRecord{};
    std::array<std::uint8_t, kRoundEntrySize * kRoundEntryCount> m_roundEntries{};
    int m_nRoundEntries = 0;
};
