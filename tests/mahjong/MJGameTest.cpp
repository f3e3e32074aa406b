#include "mahjong/table/MJGame.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/mahjong/FakeMJHost.h"
#include "tests/mahjong/TileIds.h"

namespace {

class ProductRulesGame : public CMJGame {
public:
    using CMJGame::CMJGame;
    unsigned flags = 0x81092003;
    unsigned GetRuleFlags() override { return flags; }
};

TEST(MJGame, RuleAccessorsReadJokersAndFlagsAfresh) {
    FakeMJHost host;
    ProductRulesGame game(host, host.engine, host.resources);
    host.info.Set(136, Suit(0, 1));
    host.info.Set(140, -1);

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
    host.info.Set(136, Suit(2, 9));
    EXPECT_EQ(game.CanPeng(hand, Suit(0, 1, 1), out), 1);
    EXPECT_EQ(out[0], Suit(0, 1, 2));
    EXPECT_EQ(out[1], Suit(0, 1, 3));
    EXPECT_EQ(game.IsJoker(Suit(0, 1, 3)), 0);
    hand[9] = Suit(0, 1, 1);
    EXPECT_EQ(game.CanGang(hand, Suit(0, 1), out), 1);
    EXPECT_EQ(game.IsFlower(Flower(1)), 1);
    game.flags = 0x100;
    EXPECT_EQ(game.CanChi(hand, Suit(0, 4), out), 0);

    // The base game has no jokers and allows chows.
    FakeMJHost noJokers;
    noJokers.info.Set(136, -1);
    CMJGame base(noJokers, noJokers.engine, noJokers.resources);
    EXPECT_EQ(base.GetRuleFlags(), 0u);
    EXPECT_EQ(base.GetTileCount(), 152);
    EXPECT_EQ(base.GetFlowerCount(), 0);
    EXPECT_EQ(base.IsJoker(Suit(0, 1)), 0);
    EXPECT_EQ(base.CanChi(hand, Suit(0, 1), out), 1);
    // Only the 32 hand places count.
    std::vector<int> longHand(40, -1);
    longHand[33] = Suit(1, 5);
    longHand[34] = Suit(1, 5, 1);
    EXPECT_EQ(base.CanPeng(longHand, Suit(1, 5, 2), out), 0);
}

}  // namespace
