/*
 * Keeps the table and hand-result records as raw bytes and answers queries by reading integers at
 * fixed offsets. CopyTableRecord spreads a new hand's record over the game data area, which the
 * tile list, hand counts and results board are read from. CopyRoundRecord fills a separate area
 * and an entry array, which serve GetSeatTiles and GetRoundEntry. The getters therefore reflect
 * whatever was copied last, and a chair or entry out of range gives zero, -1 ids or an empty span.
 */
#include "mahjong/tarq/TarqGameData.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "client/core/ChatMarkup.h"
#include "mahjong/rules/MJHandFlow.h"
#include "platform/ByteFields.h"

namespace {

// 32 ids of four bytes make 128 bytes, which is also the distance between two chairs' lists in
// GetSeatTiles.
constexpr std::size_t kIdListLength = 32;

// One piece of the table record and where it goes in the game data area.
struct Piece {
    // Byte offset in the record, length, and byte offset in the game data area.
    std::size_t from, size, to;
};

// The pieces must stay in rising order of their source offset, since CopyTableRecord stops at the
// first one that starts past the end of the record. They follow on without gaps: 196 + 16 + 128 +
// 576 + 16 = 932 bytes.
constexpr Piece kTablePieces[] = {
    {0, 196, 0},                               // the settings head
    {196, 16, CTarqGameData::kHandCountsAt},   // hand tiles per chair
    {212, 128, CTarqGameData::kTileListAt},    // the local player's tiles
    {340, 576, CTarqGameData::kTableBlockAt},  // flowers, melds and discards
    {916, 16, CTarqGameData::kTableTailAt},    // the last four ints
};

// The words of the settings head that hold seconds of the clock.
constexpr std::size_t kSecondsAt[] = {72, 156, 160};

bool ValidChair(int chair) { return chair >= 0 && chair < 4; }

// Formats twice: the first pass only measures, the second writes. The buffer has one byte more for
// the terminating zero, which the final resize removes. A format without %s simply ignores the
// text.
std::string Format(const char* format, int number, const std::string& text) {
    const int length = std::snprintf(nullptr, 0, format, number, text.c_str());
    if (length <= 0) return {};
    std::string out(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, number, text.c_str());
    out.resize(static_cast<std::size_t>(length));
    return out;
}

}  // namespace

void CTarqGameData::CopyTableRecord(std::span<const std::uint8_t> record) {
    for (const Piece& p : kTablePieces) {
        if (p.from >= record.size()) break;
        // A 300-byte record gives the first two pieces whole and 88 bytes of the tile list (300 -
        // 212); the last two pieces keep their old content.
        const std::size_t n = std::min(p.size, record.size() - p.from);
        std::copy_n(record.begin() + static_cast<std::ptrdiff_t>(p.from), n,
                    m_gameData.begin() + static_cast<std::ptrdiff_t>(p.to));
    }
    // The discard-turn, claim-window and extra seconds, within the table's bound.
    for (std::size_t at : kSecondsAt) {
        // Seconds that did not arrive whole are left as they are. The same offset serves record
        // and area because the settings head is copied to 0.
        if (at + 4 > record.size()) continue;
        (void)platform::WriteI32(m_gameData, at, MJBoundSeconds(platform::ReadI32(m_gameData, at)));
    }
}

void CTarqGameData::CopyRoundRecord(std::span<const std::uint8_t> record) {
    m_roundRecord.fill(0);
    m_roundEntries.fill(0);
    m_nRoundEntries = 0;
    const std::size_t head = std::min(record.size(), kRoundRecordSize);
    std::copy_n(record.begin(), head, m_roundRecord.begin());
    if (record.size() <= kRoundRecordSize) return;

    const int announced = platform::ReadI32(record, kRoundEntryCountAt);
    const std::size_t arrived = (record.size() - kRoundRecordSize) / kRoundEntrySize;
    // The smallest of three limits wins. With 4 announced and 2100 bytes received, (2100 - 1676) /
    // 172 gives 2 whole entries, so n is 2. A negative announcement counts as 0.
    const std::size_t n = std::min({static_cast<std::size_t>(std::max(announced, 0)), arrived, kRoundEntryCount});
    std::copy_n(record.begin() + static_cast<std::ptrdiff_t>(kRoundRecordSize), n * kRoundEntrySize,
                m_roundEntries.begin());
    m_nRoundEntries = static_cast<int>(n);
}

std::span<const std::uint8_t> CTarqGameData::GetRoundEntry(int index) const {
    if (index < 0 || index >= m_nRoundEntries) return {};
    return std::span<const std::uint8_t>(m_roundEntries)
        .subspan(static_cast<std::size_t>(index) * kRoundEntrySize, kRoundEntrySize);
}

// Ids after the first -1 are still written to out but not counted. The count covers the full 32
// places even when out is shorter, so it can exceed out.size().
int CTarqGameData::ReadIdList(std::span<const std::uint8_t> area, std::size_t at, std::span<int> out) {
    int count = 0;
    bool ended = false;
    for (std::size_t i = 0; i < kIdListLength; ++i) {
        const int id = platform::ReadI32(area, at + 4 * i, -1);
        if (i < out.size()) out[i] = id;
        if (id == -1) ended = true;
        if (!ended) ++count;
    }
    return count;
}

int CTarqGameData::GetTileList(std::span<int> out) { return ReadIdList(m_gameData, kTileListAt, out); }

int CTarqGameData::GetSeatTiles(int chair, std::span<int> out) {
    if (!ValidChair(chair)) {
        std::fill(out.begin(), out.end(), -1);
        return 0;
    }
    return ReadIdList(m_roundRecord, kSeatTilesAt + 128 * static_cast<std::size_t>(chair), out);
}

int CTarqGameData::GetInt(int chair) { return BoardInt(kHandCountsAt, chair); }

int CTarqGameData::BoardInt(std::size_t at, int chair) const {
    if (!ValidChair(chair)) return 0;
    return platform::ReadI32(m_gameData, at + 4 * static_cast<std::size_t>(chair));
}

void CTarqGameData::AddExitRequest(int chair) {
    const int made = GetExitRequests(chair);
    // The chair is tested here as well because GetExitRequests answers 0 for a bad chair, which
    // would otherwise lead to a write outside the counters. At the largest int the count stays put
    // instead of overflowing.
    if (!ValidChair(chair) || made == std::numeric_limits<int>::max()) return;
    (void)platform::WriteI32(m_gameData, kExitRequestsAt + 4 * static_cast<std::size_t>(chair), made + 1);
}

std::string CTarqGameData::FormatRoundResult() {
    const int hand = GetRoundNumber();
    if (IsDrawnHand()) return Format("【第%d局】流局。<>\r\n", hand, {});
    std::string names;
    const int chairs = std::clamp(GetChairCount(), 0, 4);
    for (int c = 0; c < chairs; ++c) {
        if (RoundInt(kWinCountsAt + 4 * static_cast<std::size_t>(c)) > 0) {
            names += NeutraliseMarkup(Host().GetSeatName(c)) + ",";
        }
    }
    // Each winner added a trailing comma, so "A,C," becomes "A,C"; with no winner there is nothing
    // to remove.
    if (!names.empty()) names.pop_back();
    return Format("【第%d局】胡：<c=255>%s <>\r\n", hand, names);
}
