/*
 * Builds settlement records byte by byte, has ReadSettlement turn them into a SETTLEMENT, and
 * checks the texts and numbers drawn from it. RecordBuilder supplies the fixed record and Entry
 * the per-chair blocks; Read passes both on, and its result goes to MakeSettlementRows for the
 * four player rows or to MakeSettlementItems for one chair's list and summary. ScaleByFan is
 * tested on its own, up to the edges of 64 bits.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "mahjong/tarq/Settlement.h"
#include "platform/ByteFields.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A 211080 record built field by field.
struct RecordBuilder {
    Bytes bytes = Bytes(1676, 0);
    // Zero is a valid chair, so an all-zero record would name chair 0 as discarder and winner;
    // none has to be written as -1.
    RecordBuilder() {
        Set(16, 0);    // dealer
        Set(676, -1);  // no discarder
        Set(680, -1);  // no winner
    }
    RecordBuilder& Set(std::size_t at, int v) {
        platform::WriteI32(bytes, at, v);
        return *this;
    }
    RecordBuilder& Chairs(std::size_t at, std::array<int, 4> v) {
        for (int c = 0; c < 4; ++c) Set(at + 4 * c, v[c]);
        return *this;
    }
    // Writes no terminator; the zero bytes after the text end it. The text has to fit in the 316
    // bytes from 1360 to the record's end, as the copy does not check.
    RecordBuilder& FanNames(const std::string& text) {
        std::copy(text.begin(), text.end(), bytes.begin() + 1360);
        return *this;
    }
};

Bytes Entry(int chair, std::vector<std::pair<int, int>> fan, int total) {
    Bytes e(172, 0);
    platform::WriteI32(e, 0, chair);
    for (auto [k, v] : fan) platform::WriteI32(e, 12 + 4 * k, v);
    platform::WriteI32(e, 140, total);
    return e;
}

SETTLEMENT Read(const Bytes& record, const std::vector<Bytes>& entries = {}) {
    // The spans only borrow the entries' bytes. Callers pass temporary entries and use the result
    // after those are gone.
    std::vector<std::span<const std::uint8_t>> views(entries.begin(), entries.end());
    return ReadSettlement(record, views);
}

const std::array<std::string, 4> kNames = {"东家", "南家", "西家", "北家"};
const std::array<int, 4> kIds = {101, 102, 103, 104};

std::array<std::string, 4> Statuses(const SETTLEMENT& s) {
    auto rows = MakeSettlementRows(s, kNames, kIds);
    return {rows[0].status, rows[1].status, rows[2].status, rows[3].status};
}

}  // namespace

// The ints at 660 are above 0 for the winning chair. The id at 696 is looked up in kIds, so 103
// makes chair 2 the pay-all player and 104 chair 3; (x5) appears in the self-drawn case, where the
// discarder stays -1.
TEST(Settlement, PlayerStatusTexts) {
    struct Case {
        const char* what;
        RecordBuilder record;
        std::array<std::string, 4> status;
    } cases[] = {
        {"self-drawn with a pay-all player",
         RecordBuilder().Chairs(660, {0, 3, 0, 0}).Set(680, 1).Set(696, 103),
         {"", "自摸", "承包(x5)", ""}},
        {"pay-all on a discard",
         RecordBuilder().Chairs(660, {0, 3, 0, 0}).Set(680, 1).Set(676, 2).Set(696, 104),
         {"", "胡", "", "承包"}},
        {"dealt in (bit 24)",
         RecordBuilder().Chairs(660, {2, 0, 0, 0}).Set(680, 0).Set(676, 3).Set(0, 1 << 24),
         {"胡", "", "", "放冲"}},
        {"robbed kong (bit 26)",
         RecordBuilder().Chairs(660, {2, 0, 0, 0}).Set(680, 0).Set(676, 3).Set(0, 1 << 26),
         {"胡", "", "", "抢杠"}},
        {"bit 24 wins over bit 26",
         RecordBuilder().Chairs(660, {2, 0, 0, 0}).Set(676, 1).Set(0, (1 << 24) | (1 << 26)),
         {"胡", "放冲", "", ""}},
        {"flags equal to 2 mark no discarder",
         RecordBuilder().Chairs(660, {2, 0, 0, 0}).Set(676, 3).Set(0, 2),
         {"胡", "", "", ""}},
        {"a discarder outside the table is ignored",
         RecordBuilder().Chairs(660, {2, 0, 0, 0}).Set(676, 9).Set(0, 1 << 24),
         {"胡", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Statuses(Read(c.record.bytes)), c.status);
    }
}

TEST(Settlement, RowTextsMarkTheDealer) {
    auto s = Read(RecordBuilder().Set(16, 2).Chairs(320, {-30, 10, 20, 0}).Chairs(288, {-3, 1, 2, 0}).bytes);
    auto rows = MakeSettlementRows(s, kNames, kIds);
    EXPECT_EQ(rows[2].name, "西家(庄)");
    EXPECT_EQ(rows[0].name, "东家");
    EXPECT_EQ(rows[0].silver, "-30两");
    EXPECT_EQ(rows[2].points, "2分");
}

TEST(Settlement, ItemsAndSummaryOfTheWinner) {
    RecordBuilder r;
    r.Chairs(660, {0, 5, 0, 0}).Set(680, 1).Chairs(320, {-40, 40, 0, 0}).Chairs(288, {-4, 4, 0, 0});
    r.Set(1652, 2).Set(1656, 0).Set(1660, 3).Set(1664, -1);  // 底数 2, 财神 3; 风板 negative: not shown
    r.FanNames("清一色|对对胡|门清");
    // Negative fan values are the ones listed, with the sign dropped: -2 at index 0 takes the
    // first name and -1 at index 2 the third. The positive 5 at index 1 leaves 对对胡 out.
    auto s = Read(r.bytes, {Entry(0, {}, 0), Entry(1, {{0, -2}, {2, -1}, {1, 5}}, 3)});
    auto items = MakeSettlementItems(s, 1);
    std::vector<std::pair<std::string, std::string>> expected = {{"底数", "2台"}, {"财神", "3台"},   {"总计", "5台"},
                                                                 {"", ""},        {"清一色", "2番"}, {"门清", "1番"},
                                                                 {"总计", "3番"}, {"", ""}};
    EXPECT_EQ(items.rows, expected);
    // The winner's 5 is doubled once per fan: 5 * 2^3 = 40. The 40两 is the silver from 320, a
    // separate value that happens to be equal.
    EXPECT_EQ(items.summary, "总共40台(3番)\n\n\n赢40两4分");

    // A loser: both values negative.
    auto loser = MakeSettlementItems(s, 0);
    EXPECT_EQ(loser.summary, "总共0台(0番)\n\n\n输40两4分");
    // No entry for the chair: nothing at all.
    EXPECT_TRUE(MakeSettlementItems(s, 2).rows.empty());
    EXPECT_TRUE(MakeSettlementItems(s, 2).summary.empty());
}

TEST(Settlement, NegativeSilverAloneIsAWin) {
    RecordBuilder r;
    r.Chairs(660, {1, 0, 0, 0}).Set(680, 0).Chairs(320, {-5, 0, 0, 0}).Chairs(288, {3, 0, 0, 0}).Set(1652, 1);
    auto items = MakeSettlementItems(Read(r.bytes, {Entry(0, {}, 0)}), 0);
    // It takes both values below 0 to make a loss. With silver -5 and points 3 the line says 赢,
    // and the silver keeps its minus sign.
    EXPECT_EQ(items.summary, "总共1台(0番)\n\n\n赢-5两3分");
}

TEST(Settlement, FanScalingSaturates) {
    EXPECT_EQ(ScaleByFan(5, 3), 40);
    EXPECT_EQ(ScaleByFan(5, 0), 5);
    EXPECT_EQ(ScaleByFan(5, -4), 5);
    EXPECT_EQ(ScaleByFan(1, 31), std::int64_t{1} << 31);  // beyond 32 bits, still exact
    EXPECT_EQ(ScaleByFan(3, 62), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(ScaleByFan(1, 1000), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(ScaleByFan(0, 1000), 0);
    // At its limit the product is exact; one more saturates.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    for (int fan : {1, 3, 31, 62}) {
        // The largest base whose product still fits: for fan 62 it is 1, giving 2^62, while 2
        // would give 2^63, one above kMax. On the negative side -2 * 2^62 is exactly kMin, so
        // there the true product and the limit coincide.
        const std::int64_t limit = kMax >> fan;
        EXPECT_EQ(ScaleByFan(limit, fan), limit * (std::int64_t{1} << fan)) << fan;
        EXPECT_EQ(ScaleByFan(limit + 1, fan), kMax) << fan;
        EXPECT_EQ(ScaleByFan(-limit, fan), -limit * (std::int64_t{1} << fan)) << fan;
        EXPECT_EQ(ScaleByFan(-limit - 1, fan), kMin) << fan;
    }
    EXPECT_EQ(ScaleByFan(1, 63), kMax);
    EXPECT_EQ(ScaleByFan(-1, 63), kMin);
}

TEST(Settlement, ShortOrHostileRecordsStayInBounds) {
    // An empty record: no winner, no discarder, nothing listed.
    auto empty = Read({});
    EXPECT_EQ(empty.nWinner, -1);
    EXPECT_EQ(empty.nDiscarder, -1);
    EXPECT_EQ(empty.fanNames, std::vector<std::string>{""});

    // Names without a terminator stop at their field; more than 32 are cut.
    RecordBuilder r;
    std::string many;
    // 80 bytes, well inside the name field, so it is the count of 32 that cuts the list.
    for (int i = 0; i < 40; ++i) many += "n|";
    r.FanNames(many);
    auto s = Read(r.bytes);
    EXPECT_EQ(s.fanNames.size(), 32u);
    RecordBuilder full;
    std::fill(full.bytes.begin() + 1360, full.bytes.begin() + 1652, 'a');
    EXPECT_EQ(Read(full.bytes).fanNames[0].size(), 1652u - 1360u);

    // Six entries offered, four read; an entry cut short reads its chair as none.
    std::vector<Bytes> entries(6, Entry(0, {}, 0));
    entries[3] = Bytes(2, 0);
    auto e = Read(RecordBuilder().bytes, entries);
    ASSERT_EQ(e.entries.size(), 4u);
    EXPECT_EQ(e.entries[3].nChair, -1);
}
