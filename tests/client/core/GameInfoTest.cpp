/*
 * Checks game information read as 32-bit words at fixed offsets in two byte records, the table
 * settings and the round record. RecordGameInfo supplies both as vectors; tests fill them, often
 * through Put(), and read them back through the accessors. One table of accessors, offsets and
 * fallback values drives both the full-record and the short-record test. The summary line and the
 * pane sizes also draw on the fake host's seat names and screen size.
 */
#include "client/core/GameInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ByteFields.h"
#include "tests/client/core/FakeSeatHost.h"

namespace {

// Game information over records held as bytes, as the product keeps them.
class RecordGameInfo : public CGameInfo {
public:
    using CGameInfo::CGameInfo;
    // Both records start empty. The spans handed out point into these vectors, so assigning or
    // clearing one ends the spans taken before.
    std::vector<std::uint8_t> table;
    std::vector<std::uint8_t> round;
    std::span<std::uint8_t> GetSettings() override { return table; }
    std::span<std::uint8_t> GetRoundRecord() override { return round; }
};

// The word must fit the record as it stands; Put() never grows it. A failed assertion leaves only
// this helper, and the calling test goes on.
void Put(std::vector<std::uint8_t>& record, std::size_t offset, int value) {
    ASSERT_TRUE(platform::WriteI32(record, offset, value));
}

struct GameInfoFixture : ::testing::Test {
    // Must stay above info, whose constructor takes it: members are built in order of declaration.
    FakeSeatHost host;
    RecordGameInfo info{host};
};

using Accessor = int (CGameInfo::*)();

struct Field {
    const char* name;
    Accessor get;
    std::size_t offset;
    // It is -1 where 0 can be a real answer, such as joker tile 0, so callers can tell an absent
    // word from a zero one.
    int missing;  // what a record without the word answers
};

// Offsets are in bytes. The last word, at 160, ends at byte 164, which is why a 163-byte record
// cuts it.
const Field kTableFields[] = {
    {"Setting112", &CGameInfo::GetSetting112, 112, 0},
    {"Setting108", &CGameInfo::GetSetting108, 108, 0},
    {"ConcealedKongFace", &CGameInfo::GetConcealedKongFace, 116, 0},
    {"SilverTable", &CGameInfo::IsSilverTable, 84, 0},
    {"SortSwitch", &CGameInfo::GetSortSwitch, 120, 0},
    {"SortSubstitute", &CGameInfo::GetSortSubstitute, 124, 0},
    {"Setting88", &CGameInfo::GetSetting88, 88, 0},
    {"TableFlags", &CGameInfo::GetTableFlags, 56, 0},
    {"DealerChair", &CGameInfo::GetDealerChair, 44, -1},
    {"Setting48", &CGameInfo::GetSetting48, 48, 0},
    {"TurnChair", &CGameInfo::GetTurnChair, 52, -1},
    {"FrontEndPlace", &CGameInfo::GetFrontEndPlace, 152, -1},
    {"DealStartPlace", &CGameInfo::GetDealStartPlace, 128, -1},
    {"BackEndTaken", &CGameInfo::GetBackEndTaken, 148, 0},
    {"StakePoints", &CGameInfo::GetStakePoints, 40, 0},
    {"StakeSilver", &CGameInfo::GetStakeSilver, 36, 0},
    {"RoundNumber", &CGameInfo::GetRoundNumber, 32, 0},
    {"JokerTileId", &CGameInfo::GetJokerTileId, 144, -1},
    {"JokerWallPlace", &CGameInfo::GetJokerWallPlace, 132, -1},
    {"JokerFace1", &CGameInfo::GetJokerFace1, 136, -1},
    {"JokerFace2", &CGameInfo::GetJokerFace2, 140, -1},
    {"TurnOptions", &CGameInfo::GetTurnOptions, 60, 0},
    {"Setting76", &CGameInfo::GetSetting76, 76, 0},
    {"DiscardSeconds", &CGameInfo::GetDiscardSeconds, 72, 0},
    {"ClaimSeconds", &CGameInfo::GetClaimSeconds, 156, 0},
    {"AutoExtraSeconds", &CGameInfo::GetAutoExtraSeconds, 160, 0},
};

TEST_F(GameInfoFixture, TableAccessorsReadTheirWords) {
    // Every word of the settings head holds a value of its own: the offset
    // plus a high byte, so a reader at the wrong offset or of the wrong byte
    // order sees another number.
    info.table.assign(196, 0);
    // Offset 44 holds 0x5A00002C. A reader at 48 would see 0x5A000030, and one with the bytes
    // reversed 0x2C00005A.
    for (std::size_t offset = 0; offset + 4 <= 196; offset += 4) Put(info.table, offset, 0x5A000000 + int(offset));
    for (const auto& f : kTableFields) {
        EXPECT_EQ((info.*f.get)(), 0x5A000000 + int(f.offset)) << f.name;
    }
    int dice[4] = {};
    info.GetDice(dice);
    // The four dice are consecutive words at 92, 96, 100 and 104.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dice[i], 0x5A000000 + 92 + 4 * i);
}

TEST_F(GameInfoFixture, MissingOrShortRecordsReadNoneOrZero) {
    // No record at all, one that ends a byte into the word at 136, and one that lacks the last
    // byte of the word at 160. A word held only in part must count as missing.
    for (std::size_t size : {std::size_t{0}, std::size_t{137}, std::size_t{163}}) {
        // With the same byte throughout, a held word reads 0x11111111 at whatever offset.
        info.table.assign(size, 0x11);
        for (const auto& f : kTableFields) {
            const bool held = f.offset + 4 <= size;
            EXPECT_EQ((info.*f.get)(), held ? 0x11111111 : f.missing) << f.name << " size " << size;
        }
    }
    info.table.clear();
    EXPECT_EQ(info.HasJokerTile(), 0);
    // The sevens show that GetDice writes zeros for a missing record and does not leave the array
    // alone.
    int dice[4] = {7, 7, 7, 7};
    info.GetDice(dice);
    EXPECT_EQ(dice[0], 0);
    // The round record was never filled in this test, so it is empty too.
    EXPECT_EQ(info.GetWinnerChair(), -1);
    EXPECT_EQ(info.IsDrawnHand(), 0);
    info.SetTableFlags(1);  // no word to write: nothing happens
    EXPECT_EQ(info.GetTableFlags(), 0);

    // The class alone holds no record.
    CGameInfo bare(host);
    EXPECT_TRUE(bare.GetSettings().empty());
    EXPECT_EQ(bare.GetJokerFace1(), -1);
    EXPECT_EQ(bare.GetStakeSilver(), 0);
}

TEST_F(GameInfoFixture, FlagBitsAndJokerTile) {
    info.table.assign(196, 0);
    // -1 in this word means no joker tile, while 0 is a tile id and counts as one.
    Put(info.table, 144, -1);
    EXPECT_EQ(info.HasJokerTile(), 0);
    Put(info.table, 144, 0);
    EXPECT_EQ(info.HasJokerTile(), 1);

    // 0x101 sets bits 0 and 8, and both questions answer 1. 0x0FE clears just those two and sets
    // bits 1 to 7, so a test of a neighbouring bit would show.
    info.SetTableFlags(0x101);
    EXPECT_EQ(platform::ReadI32(info.table, 56), 0x101);
    EXPECT_EQ(info.HasTurnDrawn(), 1);
    EXPECT_EQ(info.IsHandRunning(), 1);
    info.SetTableFlags(0x0FE);
    EXPECT_EQ(info.HasTurnDrawn(), 0);
    EXPECT_EQ(info.IsHandRunning(), 0);

    info.round.assign(1676, 0);
    Put(info.round, 680, 2);
    EXPECT_EQ(info.GetWinnerChair(), 2);
    // The answers come from single bits of the first word: bit 1 for drawn, 25 for apart, 24 and
    // 26 for the other two. The last case sets every bit but bit 1, so drawn alone must be 0.
    struct Case {
        int flags, drawn, apart, f24, f26;
    } cases[] = {
        {0x2, 1, 0, 0, 0},       {0x2000000, 0, 1, 0, 0},       {0x1000000, 0, 0, 1, 0},
        {0x4000000, 0, 0, 0, 1}, {int(0xFFFFFFFD), 0, 1, 1, 1},
    };
    for (const auto& c : cases) {
        Put(info.round, 0, c.flags);
        EXPECT_EQ(info.IsDrawnHand(), c.drawn) << std::hex << c.flags;
        EXPECT_EQ(info.IsWinTileApart(), c.apart) << std::hex << c.flags;
        EXPECT_EQ(info.GetRoundFlag24(), c.f24) << std::hex << c.flags;
        EXPECT_EQ(info.GetRoundFlag26(), c.f26) << std::hex << c.flags;
    }
}

TEST_F(GameInfoFixture, NewHandLine) {
    // The dealer word below names chair 1, so the line takes its name from this seat.
    host.seats[1] = {101, 0, "老王"};
    info.table.assign(196, 0);
    Put(info.table, 32, 7);    // hand number
    Put(info.table, 36, 500);  // silver stake
    Put(info.table, 40, 20);   // points stake
    Put(info.table, 44, 1);    // dealer
    EXPECT_EQ(info.FormatRoundSummary(), "【第7局】庄：<c=255>老王 <>\r\n         ：<c=255>20<> 分\r\n");
    // A set word at 84 switches the line from the points stake at 40 to the silver stake at 36,
    // and the unit with it.
    Put(info.table, 84, 1);
    EXPECT_EQ(info.FormatRoundSummary(), "【第7局】庄：<c=255>老王 <>\r\n         ：<c=255>500<> 两\r\n");

    // A name cannot add markup of its own.
    host.seats[1].name = "a<c=1>b<>";
    const std::string line = info.FormatRoundSummary();
    EXPECT_NE(line.find("a＜c=1＞b＜＞ <>"), std::string::npos) << line;
    EXPECT_EQ(info.GetGangUnit(), "杠");
    EXPECT_EQ(info.GetTaiUnit(), "");
}

TEST_F(GameInfoFixture, PaneSizesByScreen) {
    // Height decides the layout: at the same width of 800, a height of 600 gives a window of 612
    // and 601 gives 622. The operate pane doubles from 36 to 72 only in the small-screen case with
    // a third parameter of 2; at 1024x768 the same parameter changes nothing.
    struct Case {
        int width, height, chairs, param3;
        int window, advert, operate, players, results;
    } cases[] = {
        {1024, 768, 4, 1, 796, 128, 36, 200, 164}, {1024, 768, 4, 2, 796, 128, 36, 200, 164},
        {800, 600, 4, 1, 612, 100, 36, 120, 132},  {800, 600, 4, 2, 612, 100, 72, 120, 132},
        {800, 601, 3, 2, 622, 100, 36, 168, 140},  {1280, 1024, 3, 1, 995, 170, 36, 168, 140},
    };
    for (const auto& c : cases) {
        host.screenWidth = c.width;
        host.screenHeight = c.height;
        info.SetChairCount(c.chairs);
        info.SetTableParam3(c.param3);
        EXPECT_EQ(info.GetWindowWidth(), c.window) << c.width << "x" << c.height;
        EXPECT_EQ(info.GetAdvertHeight(), c.advert) << c.width << "x" << c.height;
        EXPECT_EQ(info.GetOperateHeight(), c.operate) << c.width << "x" << c.height;
        EXPECT_EQ(info.GetPlayerListHeight(), c.players) << c.width << "x" << c.height;
        EXPECT_EQ(info.GetResultsHeight(), c.results) << c.width << "x" << c.height;
    }
    EXPECT_EQ(info.GetPlateWidth(), 250);
    EXPECT_EQ(info.GetPlateHeight(), 24);
}

}  // namespace
