// The automatic player: its weights from the ini file, the value of a hand
// without one tile, and the discard it picks on a table.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "mahjong/table/MJGame2.h"
#include "mahjong/tarq/TarqAutoPlayer.h"
#include "tests/mahjong/FakeMJHost.h"
#include "tests/mahjong/ProductRulesGame.h"
#include "tests/mahjong/TileIds.h"
#include "tests/support/TempDir.h"

namespace {

struct Fixture {
    FakeMJHost host;
    ProductRulesGame game{host, host.engine, host.resources};
    CTarqAutoPlayer ai{game};
};

TEST(TarqAutoPlayer, ReadsTheTenWeightsWithTheirDefaults) {
    TempDir dir;
    Fixture f;
    f.ai.ReadAIWeights(dir / "missing.ini");
    EXPECT_EQ((std::array{f.ai.m_nWeightShape, f.ai.m_nWeightJiang, f.ai.m_nWeightPnPn, f.ai.m_nWeightShun,
                          f.ai.m_nWeight258, f.ai.m_nWeight258Jiang, f.ai.m_nWeightFeng, f.ai.m_nWeightGang,
                          f.ai.m_nWeight7Dui, f.ai.m_nWeightUse}),
              (std::array{1, 100, 200, 50, 100, 20, 100, 205, 200, 5}));

    // Keys in any case; an empty value and a missing key keep the default.
    auto file = dir.Write("Tarq.ini",
                          "[ai]\r\nWEIGHT_SHAPE=2\r\nweight_shun=51\r\nweight_jiang=101\r\nWeight_PnPn=201\r\n"
                          "weight_gang=206\r\nweight_258jiang=21\r\nweight_258=\r\nweight_feng=x\r\n"
                          "weight_7DUI=-3\r\n");
    f.ai.ReadAIWeights(file);
    EXPECT_EQ((std::array{f.ai.m_nWeightShape, f.ai.m_nWeightJiang, f.ai.m_nWeightPnPn, f.ai.m_nWeightShun,
                          f.ai.m_nWeight258, f.ai.m_nWeight258Jiang, f.ai.m_nWeightFeng, f.ai.m_nWeightGang,
                          f.ai.m_nWeight7Dui, f.ai.m_nWeightUse}),
              (std::array{2, 101, 201, 51, 100, 21, 0, 206, -3, 5}));
}

struct ScoreCase {
    const char* name;
    std::vector<int> tiles;        // the hand; place 0 is the one left out
    std::vector<int> deadIndices;  // faces with no unseen copy left
    std::array<int, 5> exposed;    // melded tiles per shape
    int expected;
};

TEST(TarqAutoPlayer, ScoreDiscardValuesTheHandWithoutOneTile) {
    const int east = Honour(1), south = Honour(2), west = Honour(3);
    const std::array<int, 5> twoSuits = {3, 3, 0, 0, 0};  // no shape bonus
    const std::vector<ScoreCase> cases = {
        {"one live pair", {west, east, east}, {}, twoSuits, 100},
        {"two live pairs", {west, east, east, south, south}, {}, twoSuits, 205},
        {"a dead and a live pair", {west, east, east, south, south}, {31}, twoSuits, 205},
        {"two dead pairs", {west, east, east, south, south}, {31, 32}, twoSuits, 100},
        {"a live pung", {west, east, east, east}, {}, twoSuits, 205},
        {"a dead pung", {west, east, east, east}, {31}, twoSuits, 200},
        {"four of a kind is neither pair nor pung", {west, east, east, east, east}, {}, twoSuits, 0},
        {"four of a kind in a sequence",
         {west, Suit(2, 4), Suit(2, 4, 1), Suit(2, 4, 2), Suit(2, 4, 3), Suit(2, 5), Suit(2, 6)},
         {},
         twoSuits,
         100},
        {"a sequence", {west, Suit(2, 1), Suit(2, 2), Suit(2, 3)}, {}, twoSuits, 100},
        {"a partial sequence with its upper face live", {west, Suit(2, 1), Suit(2, 2)}, {}, twoSuits, 50},
        {"a partial sequence with its upper face dead", {west, Suit(2, 1), Suit(2, 2)}, {23}, twoSuits, 0},
        {"8-9 whatever was seen of the 7", {west, Suit(2, 8), Suit(2, 9)}, {27}, twoSuits, 50},
        {"honours form no partial sequence", {west, Honour(5), Honour(6)}, {}, twoSuits, 0},
        {"no melds: each shape squared", {west, Suit(1, 1), Suit(1, 5), Suit(1, 9), Suit(0, 2)}, {}, {}, 9 + 1},
        {"melds in one suit: only that suit", {west, Suit(1, 1), Suit(1, 5), Suit(0, 2)}, {}, {0, 3, 0, 0, 0}, 4},
        {"melds in two suits: no bonus", {west, Suit(1, 1), Suit(1, 5), Suit(0, 2)}, {}, twoSuits, 0},
        // Ids without a counting index in 1-48 take no part.
        {"tiles outside the table", {west, 149, 150, 151, 200, 200}, {}, twoSuits, 0},
    };
    Fixture f;
    for (const ScoreCase& c : cases) {
        std::array<int, 32> ids;
        ids.fill(-1);
        for (std::size_t i = 0; i < c.tiles.size(); ++i) ids[i] = c.tiles[i];
        std::array<int, 49> remaining;
        remaining.fill(4);
        for (int dead : c.deadIndices) remaining[static_cast<std::size_t>(dead)] = 0;
        EXPECT_EQ(f.ai.ScoreDiscard(ids, remaining, c.exposed, 0), c.expected) << c.name;
    }
}

// The local hand: standing tiles from place 0, then melds.
void SetLocalHand(ProductRulesGame& game, const std::vector<int>& standing, const std::vector<int>& melded) {
    auto& hand = game.m_mjHand[kMJLocalSeat];
    int p = 0;
    for (int id : standing) hand[static_cast<std::size_t>(p++)] = MJTILE{.nId = id, .bStanding = 1, .bInUse = 1};
    for (int id : melded) hand[static_cast<std::size_t>(p++)] = MJTILE{.nId = id, .nFace = 1, .bInUse = 1, .nMeld = 1};
}

void Discard(ProductRulesGame& game, int seat, int place, int id, int face = 1) {
    game.m_mjDiscard[static_cast<std::size_t>(seat)][static_cast<std::size_t>(place)] = MJTILE{
        .nId = id, .nFace = face, .bInUse = 1};
}

TEST(TarqAutoPlayer, ChooseDiscardCountsWhatEverySeatShows) {
    Fixture f;
    f.host.info.Set(136, Suit(0, 9));  // the joker face
    const int joker = Suit(0, 9, 1);
    // Melds in two suits: no shape bonus. The hand keeps 1-2 and 5-6 of the
    // third suit and a lone east.
    SetLocalHand(f.game, {joker, Suit(2, 1), Suit(2, 2), Suit(2, 5), Suit(2, 6), Honour(1)},
                 {Suit(0, 1), Suit(0, 1, 1), Suit(0, 1, 2), Suit(1, 1), Suit(1, 1, 1), Suit(1, 1, 2)});
    // Both partials are live: the east goes.
    EXPECT_EQ(f.ai.ChooseDiscard(), 5);

    // Three 7s seen: one face up in two seats' discards, one in another
    // seat's meld; a face-down discard and ids without an index do not count.
    Discard(f.game, 0, 0, Suit(2, 7));
    Discard(f.game, 1, 0, Suit(2, 7, 1));
    Discard(f.game, 1, 1, Suit(2, 7, 2), 0);
    Discard(f.game, 2, 0, 151);
    Discard(f.game, 2, 1, 200);
    f.game.m_mjHand[2][0] = MJTILE{.nId = Suit(2, 7, 3), .nFace = 1, .bInUse = 1, .nMeld = 1};
    EXPECT_EQ(f.ai.ChooseDiscard(), 5);

    // The fourth face up: 5-6 is dead, and the east, the 5 and the 6 tie;
    // the lower place wins.
    f.game.m_mjDiscard[1][1].nFace = 1;
    EXPECT_EQ(f.ai.ChooseDiscard(), 3);
}

// Place 0 holds the tile just drawn: it goes when no candidate values above
// 0, a joker as well; a candidate only takes it over with a higher value.
// Without a drawn tile the best candidate goes, or the first standing joker.
TEST(TarqAutoPlayer, TheDrawnTileGoesWhenNoCandidateValuesAboveNothing) {
    const int joker = Suit(0, 9, 1);
    const std::vector<int> twoSuitMelds = {Suit(0, 1), Suit(0, 1, 1), Suit(0, 1, 2),
                                           Suit(1, 1), Suit(1, 1, 1), Suit(1, 1, 2)};
    struct Case {
        const char* name;
        std::vector<int> standing;  // from place 0
        std::vector<int> melded;
        bool drawn;  // place 0 holds a tile
        int jiangWeight;
        int expected;
    };
    // Melds in two suits give no shape bonus, so lone honours value at 0.
    const Case cases[] = {
        {"lone honours beside a drawn joker", {joker, Honour(1), Honour(3), Honour(5)}, twoSuitMelds, true, 100, 0},
        {"a pair values above 0", {joker, Honour(1), Honour(1), Honour(3)}, twoSuitMelds, true, 100, 3},
        {"every value below 0", {joker, Honour(1), Honour(1), Honour(3), Honour(3)}, {}, true, -100, 0},
        {"nothing but jokers", {joker, Suit(0, 9, 2)}, {}, true, 100, 0},
        {"nothing drawn: the first of equals", {0, Honour(1), Honour(3), Honour(5)}, twoSuitMelds, false, 100, 1},
        {"nothing drawn: the best candidate", {0, Honour(1), Honour(1), Honour(3)}, twoSuitMelds, false, 100, 3},
        {"nothing drawn and only jokers", {0, joker, Suit(0, 9, 2)}, {}, false, 100, 1},
        {"no hand", {}, {}, false, 100, -1},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.host.info.Set(136, Suit(0, 9));
        f.ai.m_nWeightJiang = c.jiangWeight;
        SetLocalHand(f.game, c.standing, c.melded);
        if (!c.drawn) f.game.m_mjHand[kMJLocalSeat][0] = MJTILE{};
        EXPECT_EQ(f.ai.ChooseDiscard(), c.expected) << c.name;
    }
}

}  // namespace
