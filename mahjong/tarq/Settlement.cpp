/*
 * Decodes a hand-result record and its player entries into a SETTLEMENT, then turns that into
 * display text. ReadSettlement does all the byte access; MakeSettlementRows and
 * MakeSettlementItems work from the decoded struct alone, the first giving one row per chair, the
 * second the item list and summary of a single chair. ScaleByFan supplies the doubled total for
 * that summary.
 */
#include "mahjong/tarq/Settlement.h"

#include <cinttypes>
#include <cstdio>
#include <limits>

#include "mahjong/tarq/TarqGameData.h"
#include "platform/ByteFields.h"

namespace {

using platform::ReadI32;

constexpr std::size_t kFlagsAt = 0;
constexpr std::size_t kDealerAt = 16;
constexpr std::size_t kPointsAt = 288;
constexpr std::size_t kSilverAt = 320;
constexpr std::size_t kNextBaseAt = 544;
constexpr std::size_t kTaiAt = 660;
constexpr std::size_t kDiscarderAt = 676;
constexpr std::size_t kWinnerAt = 680;
constexpr std::size_t kPayAllAt = 696;
constexpr std::size_t kFanNamesAt = 1360;
constexpr std::size_t kTaiItemsAt = 1652;
constexpr std::size_t kFanNamesSize = kTaiItemsAt - kFanNamesAt;
// In an entry.
constexpr std::size_t kEntryChairAt = 0;
constexpr std::size_t kEntryFanAt = 12;
constexpr std::size_t kEntryTotalAt = 140;

constexpr int kDrawnFlags = 2;
constexpr int kFlagDealtIn = 1 << 24;
constexpr int kFlagRobbedKong = 1 << 26;

// Indexed in step with nTaiItems, so the order here must follow the order of the values in the
// record.
const char* const kTaiItemNames[kTaiItemCount] = {"底数", "花牌", "财神", "风板", "杠", "百搭皮"};

std::string Format(const char* format, auto... values) {
    char buf[160];
    std::snprintf(buf, sizeof buf, format, values...);
    return buf;
}

bool IsChair(int c) { return c >= 0 && c < kSettlementChairs; }

// The "|"-separated names, read no further than their field.
std::vector<std::string> SplitFanNames(std::span<const std::uint8_t> record) {
    std::string text = platform::ReadText(record, kFanNamesAt, kFanNamesSize);
    std::vector<std::string> names;
    std::size_t at = 0;
    // Empty names are kept, so a name's position stays equal to its fan index: "a||b" gives three
    // names, the middle one empty. Names past the 32nd are dropped.
    while (names.size() < kFanItemCount) {
        std::size_t bar = text.find('|', at);
        names.push_back(text.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    return names;
}

}  // namespace

SETTLEMENT ReadSettlement(std::span<const std::uint8_t> record,
                          std::span<const std::span<const std::uint8_t>> entries) {
    SETTLEMENT s;
    s.nFlags = ReadI32(record, kFlagsAt);
    // Chairs fall back to -1 because 0 is a real chair.
    s.nDealer = ReadI32(record, kDealerAt, -1);
    for (int c = 0; c < kSettlementChairs; ++c) {
        s.nPoints[c] = ReadI32(record, kPointsAt + 4 * c);
        s.nSilver[c] = ReadI32(record, kSilverAt + 4 * c);
        s.nTai[c] = ReadI32(record, kTaiAt + 4 * c);
    }
    s.nNextBaseSilver = ReadI32(record, kNextBaseAt);
    s.nDiscarder = ReadI32(record, kDiscarderAt, -1);
    s.nWinner = ReadI32(record, kWinnerAt, -1);
    s.nPayAllUser = ReadI32(record, kPayAllAt);
    s.fanNames = SplitFanNames(record);
    for (int k = 0; k < kTaiItemCount; ++k) s.nTaiItems[k] = ReadI32(record, kTaiItemsAt + 4 * k);
    for (std::size_t i = 0; i < entries.size() && i < kSettlementChairs; ++i) {
        SETTLEMENTENTRY e;
        e.nChair = ReadI32(entries[i], kEntryChairAt, -1);
        for (int k = 0; k < kFanItemCount; ++k) e.nFan[k] = ReadI32(entries[i], kEntryFanAt + 4 * k);
        e.nTotalFan = ReadI32(entries[i], kEntryTotalAt);
        s.entries.push_back(e);
    }
    return s;
}

SETTLEMENT ReadSettlement(CTarqGameData& data) {
    std::vector<std::span<const std::uint8_t>> entries;
    // The spans need to last only through the call below, as SETTLEMENT keeps its own numbers and
    // strings.
    for (int i = 0; i < data.GetRoundEntryCount(); ++i) entries.push_back(data.GetRoundEntry(i));
    return ReadSettlement(data.GetRoundRecord(), entries);
}

std::vector<SettlementPlayerRow> MakeSettlementRows(const SETTLEMENT& s,
                                                    const std::array<std::string, kSettlementChairs>& names,
                                                    const std::array<int, kSettlementChairs>& userIds) {
    std::vector<SettlementPlayerRow> rows(kSettlementChairs);
    for (int c = 0; c < kSettlementChairs; ++c) {
        SettlementPlayerRow& r = rows[c];
        r.name = c == s.nDealer ? names[c] + "(庄)" : names[c];
        r.silver = Format("%d两", s.nSilver[c]);
        r.points = Format("%d分", s.nPoints[c]);
        // Later steps may overwrite this status: first the win, then 承包, then the discarder's own
        // mark.
        if (s.nTai[c] > 0) r.status = s.nDiscarder == -1 ? "自摸" : "胡";
    }
    // 0 means nobody pays for all; without this test a seat whose user id is 0 would match.
    if (s.nPayAllUser != 0) {
        for (int c = 0; c < kSettlementChairs; ++c) {
            if (userIds[c] == s.nPayAllUser) rows[c].status = s.nDiscarder == -1 ? "承包(x5)" : "承包";
        }
    }
    // The discarder indexes rows, so -1 or an out-of-range chair must stop here. When both flag
    // bits are set, 放冲 wins over 抢杠.
    if (IsChair(s.nDiscarder) && s.nFlags != kDrawnFlags) {
        if (s.nFlags & kFlagDealtIn) rows[s.nDiscarder].status = "放冲";
        else if (s.nFlags & kFlagRobbedKong) rows[s.nDiscarder].status = "抢杠";
    }
    return rows;
}

std::int64_t ScaleByFan(std::int64_t tai, int fan) {
    if (fan <= 0 || tai == 0) return tai;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // A shift of 63 or more cannot be held in a signed 64-bit value, and any nonzero tai would
    // overflow anyway.
    if (fan >= 63) return tai > 0 ? kMax : kMin;
    // The largest tai that survives the doubling, tested before multiplying because signed
    // overflow is undefined. For fan 62 the limit is 1, so a tai of 2 saturates.
    std::int64_t limit = kMax >> fan;
    if (tai > limit) return kMax;
    if (tai < -limit) return kMin;
    return tai * (std::int64_t{1} << fan);
}

SettlementItems MakeSettlementItems(const SETTLEMENT& s, int chair) {
    SettlementItems out;
    const SETTLEMENTENTRY* entry = nullptr;
    for (const SETTLEMENTENTRY& e : s.entries) {
        if (e.nChair == chair) {
            entry = &e;
            break;
        }
    }
    // Finding an entry is not enough: one cut short has chair -1 and would match a request for -1,
    // which must not index the arrays below. The result then has no rows and an empty summary.
    if (!entry || !IsChair(chair)) return out;

    std::int64_t sum = 0;
    // Only a winning chair lists tai items; for the others sum stays 0 and the summary shows 0台.
    if (s.nTai[chair] > 0) {
        for (int k = 0; k < kTaiItemCount; ++k) {
            if (s.nTaiItems[k] <= 0) continue;
            out.rows.emplace_back(kTaiItemNames[k], Format("%d台", s.nTaiItems[k]));
            sum += s.nTaiItems[k];
        }
        if (sum > 0) out.rows.emplace_back("总计", Format("%" PRId64 "台", sum));
    }
    out.rows.emplace_back("", "");
    for (int k = 0; k < kFanItemCount; ++k) {
        // A fan item applies when negative and is shown with its sign turned: -3 reads 3番.
        // Widening before the negation keeps the smallest int from overflowing.
        if (entry->nFan[k] >= 0) continue;
        std::string name = static_cast<std::size_t>(k) < s.fanNames.size() ? s.fanNames[k] : std::string();
        out.rows.emplace_back(name, Format("%" PRId64 "番", -static_cast<std::int64_t>(entry->nFan[k])));
    }
    int fan = entry->nTotalFan;
    if (fan > 0) out.rows.emplace_back("总计", Format("%d番", fan));
    out.rows.emplace_back("", "");

    std::int64_t silver = s.nSilver[chair], points = s.nPoints[chair];
    // With both amounts negative the word 输 replaces the minus signs: -300 and -3 read 输300两3分.
    bool lost = silver < 0 && points < 0;
    // The fan is the total sent in the entry, not a sum of the rows listed above. A sum of 12 with
    // 2 fan shows 48台.
    out.summary = Format("总共%" PRId64 "台(%d番)\n\n\n%s%" PRId64 "两%" PRId64 "分", ScaleByFan(sum, fan), fan,
                         lost ? "输" : "赢", lost ? -silver : silver, lost ? -points : points);
    return out;
}
