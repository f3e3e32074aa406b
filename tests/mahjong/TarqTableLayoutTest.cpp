// The product's panel rows, dice and button positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mahjong/tarq/TarqTableLayout.h"

namespace {

// "picture@x" for each item, digits as "d<digit>@x".
std::vector<std::string> Layout(const std::vector<TARQPANELITEM>& items) {
    std::vector<std::string> out;
    for (const TARQPANELITEM& i : items) {
        // The digits share one picture in cells 12 wide, so the source offset tells the digit: 84
        // / 12 gives d7.
        const std::string name = i.strPicture == "数字图标" ? "d" + std::to_string(i.nSrcX / 12) : i.strPicture;
        out.push_back(name + "@" + std::to_string(i.x));
    }
    return out;
}

using Names = std::vector<std::string>;

// Digits advance by 12 and the unit picture follows the last one: 40 has digits at 60 and 72 and
// its unit at 84. From five digits on, the label moves from 10 to 0 to make room. Seven digits or
// a negative stake leave the label alone.
TEST(TarqTableLayout, TheStakeRowByTheStakesDigits) {
    struct Case {
        int stake;
        bool silver;
        Names layout;
    };
    const Case cases[] = {
        {7, false, {"台图标@10", "d7@72", "台分图标@84"}},
        {40, true, {"台图标@10", "d4@60", "d0@72", "台两图标@84"}},
        {250, false, {"台图标@10", "d2@50", "d5@62", "d0@74", "台分图标@86"}},
        {9999, false, {"台图标@10", "d9@50", "d9@62", "d9@74", "d9@86", "台分图标@98"}},
        {10000, false, {"台图标@0", "d1@41", "d0@53", "d0@65", "d0@77", "d0@89", "台分图标@101"}},
        {123456, true, {"台图标@0", "d1@41", "d2@53", "d3@65", "d4@77", "d5@89", "d6@101", "台两图标@113"}},
        {1000000, false, {"台图标@0"}},
        {-5, false, {"台图标@10"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Layout(TarqInfoPanelItems(c.stake, c.silver, -1, 80)), c.layout) << c.stake;
    // Rows: the stake row at c = 80 / 2 - 20, its digits 6 lower.
    const auto items = TarqInfoPanelItems(7, false, -1, 80);
    EXPECT_EQ(items[0].y, 20);
    EXPECT_EQ(items[1].y, 26);
    EXPECT_EQ(items[1].nWidth, 12);
    EXPECT_EQ(items[1].nHeight, 17);
}

TEST(TarqTableLayout, TheTilesLeftRow) {
    // After the stake row's three items.
    auto secondRow = [](const std::vector<TARQPANELITEM>& items) {
        const Names all = Layout(items);
        // The offset of 3 fits only a one-digit stake such as 7; each further digit would add an
        // item before the second row.
        return Names(all.begin() + 3, all.end());
    };
    const auto nine = TarqInfoPanelItems(7, false, 9, 80);
    EXPECT_EQ(secondRow(nine), (Names{"剩余图标@0", "d9@72"}));
    EXPECT_EQ(nine[3].y, 47);
    EXPECT_EQ(nine[4].y, 53);
    const auto many = TarqInfoPanelItems(7, false, 83, 80);
    // The last digit stays at 72 and a second one goes in front of it, at 60.
    EXPECT_EQ(secondRow(many), (Names{"剩余图标@0", "d8@60", "d3@72"}));
}

TEST(TarqTableLayout, DiceOutsideOneToSixAreNotDrawn) {
    const auto both = TarqDiceItems(3, 6);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].strPicture, "dice1");
    // The faces lie 40 apart in the source picture: (3 - 1) * 40 = 80 and (6 - 1) * 40 = 200.
    EXPECT_EQ(both[0].nSrcX, 80);
    EXPECT_EQ(both[1].strPicture, "dice2");
    EXPECT_EQ(both[1].nSrcX, 200);
    EXPECT_EQ(both[1].x, 35);
    for (auto [a, b] : {std::pair{0, 7}, std::pair{-1, 100}}) EXPECT_TRUE(TarqDiceItems(a, b).empty());
    // Each die is judged by itself, so the bad 9 does not take the valid 1 with it.
    EXPECT_EQ(TarqDiceItems(9, 1).size(), 1u);
}

TEST(TarqTableLayout, ButtonPositions) {
    const MJRECT hand{128, 671, 900, 758};
    const TARQBUTTONPOS large = TarqButtonPositions(1024, 768, false, hand);
    EXPECT_EQ(large.start.x, 512);
    EXPECT_EQ(large.start.y, 658);
    EXPECT_EQ(large.trustee.x, 999);
    EXPECT_EQ(large.sort.x, 175);
    EXPECT_EQ(large.music.y, 756);
    const TARQBUTTONPOS small = TarqButtonPositions(800, 600, true, hand);
    // This is the middle of the hand's edges, (128 + 900) / 2 = 514, whereas the first case
    // expects 512, half the width of 1024.
    EXPECT_EQ(small.start.x, 128 + 450 - 64);
    EXPECT_EQ(small.start.y, 671 - 45);
}

}  // namespace
