#include "mahjong/MJGame.h"

#include <gtest/gtest.h>

#include <vector>

#include "client/GameInfo.h"
#include "platform/ByteFields.h"
#include "tests/client/FakeSeatHost.h"
#include "tests/mahjong/TileIds.h"

namespace {

class JokerInfo : public CGameInfo {
public:
    using CGameInfo::CGameInfo;
    std::vector<std::uint8_t> table = std::vector<std::uint8_t>(196, 0);
    std::span<std::uint8_t> GetSettings() override { return table; }
    void SetJokers(int j1, int j2) {
        ASSERT_TRUE(platform::WriteI32(table, 136, j1));
        ASSERT_TRUE(platform::WriteI32(table, 140, j2));
    }
};

class ProductRulesGame : public CMJGame {
public:
    unsigned flags = 0x81092003;
    unsigned GetRuleFlags() override { return flags; }
};

TEST(MJGame, RuleAccessorsReadJokersAndFlagsAfresh) {
    FakeSeatHost host;
    JokerInfo info(host);
    ProductRulesGame game;
    game.SetGameInfo(&info);
    info.SetJokers(Suit(0, 1), -1);

    std::vector<int> hand(32, -1);
    hand[1] = Suit(0, 1, 2);
    hand[4] = Suit(0, 1, 3);
    hand[6] = Suit(0, 2);
    hand[7] = Suit(0, 3);
    std::vector<int> out(32);
    // Face 1 of the first suit is the joker: no pung of it, no chow with it.
    EXPECT_EQ(game.CanPeng(hand, Suit(0, 1, 1), out), 0);
    EXPECT_EQ(game.CanChi(hand, Suit(0, 4), out), 1);
    EXPECT_EQ(game.IsJoker(Suit(0, 1, 3)), 1);
    EXPECT_EQ(game.IsJoker(Suit(0, 2)), 0);
    EXPECT_EQ(game.IsJokerByIndicator(Honour(7)), 37);

    // New joker faces and flags take effect on the next call.
    info.SetJokers(Suit(2, 9), -1);
    EXPECT_EQ(game.CanPeng(hand, Suit(0, 1, 1), out), 1);
    EXPECT_EQ(out[0], Suit(0, 1, 2));
    EXPECT_EQ(out[1], Suit(0, 1, 3));
    EXPECT_EQ(game.IsJoker(Suit(0, 1, 3)), 0);
    game.flags = 0x100;
    EXPECT_EQ(game.CanChi(hand, Suit(0, 4), out), 0);

    // The base game has no jokers and allows chows.
    CMJGame base;
    EXPECT_EQ(base.GetRuleFlags(), 0u);
    EXPECT_EQ(base.IsJoker(Suit(0, 1)), 0);
    EXPECT_EQ(base.CanChi(hand, Suit(0, 1), out), 1);
    // Only the 32 hand places count.
    std::vector<int> longHand(40, -1);
    longHand[33] = Suit(1, 5);
    longHand[34] = Suit(1, 5, 1);
    EXPECT_EQ(base.CanPeng(longHand, Suit(1, 5, 2), out), 0);
}

}  // namespace
