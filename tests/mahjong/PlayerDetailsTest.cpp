/*
 * Checks how MakePlayerDetails turns a 320-byte player record into the texts shown for a player.
 * The tests write numbers and texts at fixed byte offsets, convert the record and compare the
 * resulting strings. They cover the rate arithmetic, the field offsets, and records whose texts
 * have no terminator or whose bytes end early.
 */
#include "mahjong/tarq/PlayerDetails.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/ByteFields.h"

namespace {

// Bytes not written stay zero. The drops lie at 112, ahead of the wins at 120, so the parameters
// do not follow the layout's order.
std::vector<std::uint8_t> Record(int wins, int losses, int draws, int drops) {
    std::vector<std::uint8_t> r(320);
    platform::WriteI32(r, 112, drops);
    platform::WriteI32(r, 120, wins);
    platform::WriteI32(r, 124, losses);
    platform::WriteI32(r, 128, draws);
    return r;
}

// Both rates divide by wins + losses + draws; drops are not in that sum, so 1/1/1 with one drop
// gives 33.33% twice. A sum of zero or less gives 100% and 0.00%, even with 5 drops.
TEST(PlayerDetails, Rates) {
    struct Case {
        int wins, losses, draws, drops;
        const char* winRate;
        const char* dropRate;
    } kCases[] = {
        {0, 0, 0, 0, "100%", "0.00%"},
        {0, 0, 0, 5, "100%", "0.00%"},
        {3, 1, 0, 0, "75.00%", "0.00%"},
        {1, 1, 1, 1, "33.33%", "33.33%"},
        {0, 2, 0, 2, "0.00%", "100.00%"},
        {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0, "33.33%", "0.00%"},  // no overflow of the sum
        {-3, 1, 0, 0, "100%", "0.00%"},                              // no games, whatever the counts
    };
    for (const Case& c : kCases) {
        PlayerDetails d = MakePlayerDetails(Record(c.wins, c.losses, c.draws, c.drops));
        EXPECT_EQ(d.strWinRate, c.winRate) << c.wins << "/" << c.losses << "/" << c.draws;
        EXPECT_EQ(d.strDropRate, c.dropRate) << c.drops;
    }
}

TEST(PlayerDetails, FieldsOfARecord) {
    std::vector<std::uint8_t> r(320);
    platform::WriteI32(r, 0, 1001);
    platform::WriteText(r, 20, 32, "张三");
    platform::WriteText(r, 52, 16, "小张");
    platform::WriteI32(r, 72, 12);
    platform::WriteI32(r, 80, 150);
    platform::WriteText(r, 88, 16, "雀圣");
    platform::WriteI32(r, 104, -7);
    platform::WriteI32(r, 108, 3600);
    platform::WriteI32(r, 116, 80);
    // A 1 here becomes the word in strFriend; strUnwelcome stays empty because nothing sets it in
    // this zeroed record.
    platform::WriteI32(r, 160, 1);
    platform::WriteText(r, 192, 32, "李四");
    PlayerDetails d = MakePlayerDetails(r);
    EXPECT_EQ(d.nUserId, 1001);
    EXPECT_EQ(d.nAvatarId, 12);
    EXPECT_EQ(d.strName, "张三");
    EXPECT_EQ(d.strNickname, "小张");
    EXPECT_EQ(d.strSilver, "150两");
    EXPECT_FALSE(d.strWealthTitle.empty());
    EXPECT_EQ(d.strLevel, "雀圣");
    EXPECT_EQ(d.strScore, "-7");
    EXPECT_EQ(d.strExperience, "3600");
    EXPECT_EQ(d.strNetSpeed, "80");
    EXPECT_EQ(d.strFriend, "是");
    EXPECT_EQ(d.strUnwelcome, "");
    EXPECT_EQ(d.strWatching, "李四");
}

TEST(PlayerDetails, TextsAreBoundedByTheirFieldsAndTheRecord) {
    // The name fills bytes 20 to 51 and the nickname starts at 52, so only the field width ends
    // the name at 32.
    std::vector<std::uint8_t> r(320, 'A');  // no zero anywhere
    PlayerDetails d = MakePlayerDetails(r);
    EXPECT_EQ(d.strName.size(), 32u);
    EXPECT_EQ(d.strNickname.size(), 16u);
    EXPECT_EQ(d.strLevel.size(), 16u);
    EXPECT_EQ(d.strWatching.size(), 32u);

    // The level starts at 88, which leaves 12 of its 16 bytes. The score at 104 lies past the end
    // and reads as 0.
    r.resize(100);  // cut inside the level text
    d = MakePlayerDetails(r);
    EXPECT_EQ(d.strLevel, "AAAAAAAAAAAA");
    EXPECT_EQ(d.strScore, "0");
    EXPECT_EQ(d.strWatching, "");
    EXPECT_EQ(MakePlayerDetails({}).strWinRate, "100%");
}

}  // namespace
