/*
 * Feeds hand-made table and round records to CTarqGameData and checks what its accessors give
 * back. CopyTableRecord spreads a record's pieces over the game data area, and CopyRoundRecord
 * replaces the last hand's record and entries. FormatRoundResult needs both: the round number from
 * the table record and the winners from the round record, with names from the seat host. The
 * fixture makes a new host and data object for each test.
 */
#include "mahjong/tarq/TarqGameData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "mahjong/rules/MJHandFlow.h"
#include "platform/ByteFields.h"
#include "tests/client/core/FakeSeatHost.h"

namespace {

void Put(std::vector<std::uint8_t>& record, std::size_t offset, int value) {
    ASSERT_TRUE(platform::WriteI32(record, offset, value));
}

struct TarqGameDataFixture : ::testing::Test {
    FakeSeatHost host;
    CTarqGameData data{host};
};

// A table record whose every int holds its own offset, so each piece shows
// where it landed.
std::vector<std::uint8_t> NumberedTableRecord() {
    std::vector<std::uint8_t> r(932);
    for (std::size_t at = 0; at < r.size(); at += 4) Put(r, at, static_cast<int>(at));
    return r;
}

TEST_F(TarqGameDataFixture, TableRecordLandsInItsPieces) {
    data.CopyTableRecord(NumberedTableRecord());
    auto area = data.GetGameData();
    // The pieces cover all 932 bytes. Each is checked at its first and last int, so a wrong start
    // or a wrong length shows: the tile list is 32 ints, 212 to 336, and lands at 4868 to 4992.
    const struct {
        std::size_t areaAt;
        int recordAt;
    } kExpected[] = {
        {0, 0},      {192, 192},   // the head, first and last words
        {4852, 196}, {4864, 208},  // hand tile counts
        {4868, 212}, {4992, 336},  // the tile list
        {4228, 340}, {4800, 912},  // the 576-byte block
        {4804, 916}, {4816, 928},  // the last four ints
    };
    for (const auto& e : kExpected) EXPECT_EQ(platform::ReadI32(area, e.areaAt), e.recordAt) << e.areaAt;
    EXPECT_EQ(platform::ReadI32(area, 5012), 0) << "the results board is the enter-game data's";
    EXPECT_EQ(data.GetRoundNumber(), 32) << "the base accessors read the head";
    // Int 1 is the second tile count, from 196 + 4 = 200. Index 4 is past the four counts and
    // gives 0, not the tile at 212.
    EXPECT_EQ(data.GetInt(1), 200);
    EXPECT_EQ(data.GetInt(4), 0);
}

TEST_F(TarqGameDataFixture, TheRecordsSecondsAreBoundedAsTheyAreTakenIn) {
    std::vector<std::uint8_t> table(932);
    Put(table, 72, 15);
    // 0x02000000 is 33554432 seconds and gets cut to kMJMaxTableSeconds; the -3 below is raised to
    // 0, and 15 passes unchanged.
    Put(table, 156, 0x02000000);
    Put(table, 160, -3);
    data.CopyTableRecord(table);
    EXPECT_EQ(data.GetDiscardSeconds(), 15);
    EXPECT_EQ(data.GetClaimSeconds(), kMJMaxTableSeconds);
    EXPECT_EQ(data.GetAutoExtraSeconds(), 0);
}

TEST_F(TarqGameDataFixture, ShortTableRecordCopiesWhatItHolds) {
    auto record = NumberedTableRecord();
    // The cut falls inside the int at 228: two of its bytes arrive, and with zeros for the rest
    // they still read as 228. The int at 232 is gone, so its place stays 0.
    record.resize(230);
    data.CopyTableRecord(record);
    EXPECT_EQ(platform::ReadI32(data.GetGameData(), 4868), 212);
    EXPECT_EQ(platform::ReadI32(data.GetGameData(), 4868 + 16), 228);
    EXPECT_EQ(platform::ReadI32(data.GetGameData(), 4868 + 20), 0);
    data.CopyTableRecord({});
}

TEST_F(TarqGameDataFixture, TileListsCountUpToTheFirstNone) {
    std::vector<std::uint8_t> table(932);
    for (int i = 0; i < 32; ++i) Put(table, 212 + 4 * i, i < 13 ? 100 + i : -1);
    data.CopyTableRecord(table);
    std::vector<int> tiles(32, 7);
    EXPECT_EQ(data.GetTileList(tiles), 13);
    EXPECT_EQ(tiles[12], 112);
    EXPECT_EQ(tiles[13], -1);

    std::vector<std::uint8_t> round(1676);
    for (int i = 0; i < 32; ++i) Put(round, 848 + 128 * 2 + 4 * i, i < 14 ? i : -1);
    data.CopyRoundRecord(round);
    EXPECT_EQ(data.GetSeatTiles(2, tiles), 14);
    EXPECT_EQ(data.GetSeatTiles(0, tiles), 32) << "an all-zero list has no -1: 32 zeros";
    EXPECT_EQ(data.GetSeatTiles(5, tiles), 0);
    // A seat outside the table also clears the list: the call before had left 0 here.
    EXPECT_EQ(tiles[0], -1);
    std::vector<int> few(3);
    EXPECT_EQ(data.GetSeatTiles(2, few), 14) << "the count does not depend on the room given";
}

TEST_F(TarqGameDataFixture, RoundRecordEntriesAreBoundedByCountAndArrival) {
    struct Case {
        int announced;
        std::size_t arrived;
        int kept;
    } kCases[] = {{2, 2, 2}, {4, 2, 2}, {9, 6, 4}, {-1, 3, 0}, {3, 0, 0}};
    for (const Case& c : kCases) {
        // The 50 spare bytes are less than one 172-byte entry and must not count as one. What is
        // kept is the smallest of announced, arrived and 4, or nothing for a negative count: 9
        // announced with 6 arrived keeps 4.
        std::vector<std::uint8_t> record(1676 + 172 * c.arrived + 50);
        Put(record, 724, c.announced);
        for (std::size_t i = 0; i < c.arrived; ++i) Put(record, 1676 + 172 * i, static_cast<int>(i + 1));
        data.CopyRoundRecord(record);
        EXPECT_EQ(data.GetRoundEntryCount(), c.kept) << c.announced << "/" << c.arrived;
        for (int i = 0; i < c.kept; ++i) EXPECT_EQ(platform::ReadI32(data.GetRoundEntry(i), 0), i + 1);
        EXPECT_TRUE(data.GetRoundEntry(c.kept).empty());
    }
    std::vector<std::uint8_t> flagged(1676);
    Put(flagged, 680, 2);
    data.CopyRoundRecord(flagged);
    data.CopyRoundRecord(std::vector<std::uint8_t>(100));
    EXPECT_EQ(data.GetWinnerChair(), 0) << "a short record leaves nothing of the last hand";
}

TEST_F(TarqGameDataFixture, ExitRequestsAreCountedByChair) {
    data.AddExitRequest(2);
    data.AddExitRequest(2);
    data.AddExitRequest(7);
    EXPECT_EQ(data.GetExitRequests(2), 2);
    EXPECT_EQ(data.GetExitRequests(0), 0);
    EXPECT_EQ(platform::ReadI32(data.GetGameData(), 5088), 2);
    // A count from the enter-game data already at the top stays there.
    (void)platform::WriteI32(data.GetGameData(), 5080, std::numeric_limits<int>::max());
    data.AddExitRequest(0);
    EXPECT_EQ(data.GetExitRequests(0), std::numeric_limits<int>::max());
}

TEST_F(TarqGameDataFixture, RoundResultLine) {
    host.seats[0].name = "东家";
    // This name looks like the line's own markup, such as <c=255>; its brackets have to come out
    // as full-width ones to show as text.
    host.seats[1].name = "<l=x>";
    host.seats[2].name = "西家";
    host.seats[3].name = "北家";
    // Flags of 2 give a draw, even with a count of 3 at chair 0. Otherwise the chairs with a count
    // above 0 are named in chair order; 0 and -1 are left out.
    struct Case {
        int flags;
        std::vector<int> tai;  // chairs 0 to 3
        const char* line;
    } kCases[] = {
        {2, {3, 0, 0, 0}, "【第7局】流局。<>\r\n"},
        {0, {0, 0, 5, 0}, "【第7局】胡：<c=255>西家 <>\r\n"},
        {0, {1, 0, 0, 2}, "【第7局】胡：<c=255>东家,北家 <>\r\n"},
        {0, {0, 1, 0, 0}, "【第7局】胡：<c=255>＜l=x＞ <>\r\n"},
        {0, {0, 0, 0, -1}, "【第7局】胡：<c=255> <>\r\n"},
    };
    std::vector<std::uint8_t> table(932);
    Put(table, 32, 7);
    data.CopyTableRecord(table);
    for (const Case& c : kCases) {
        std::vector<std::uint8_t> round(1676);
        Put(round, 0, c.flags);
        for (int i = 0; i < 4; ++i) Put(round, 660 + 4 * i, c.tai[static_cast<std::size_t>(i)]);
        data.CopyRoundRecord(round);
        EXPECT_EQ(data.FormatRoundResult(), c.line);
    }
    EXPECT_EQ(data.GetTaiUnit(), "台");
    EXPECT_EQ(data.GetGangUnit(), "杠");
}

}  // namespace
