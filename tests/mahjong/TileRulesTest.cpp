/*
 * Fixes the results of the tile rules, which are functions over integer tile ids. An id becomes an
 * index, counts are kept by index, and the pung, kong and chow tests decide on those counts. Their
 * counterparts that take a hand also write the tiles to use into an output array, with -1 in the
 * unused places. Ids that name no tile are fed in throughout and must neither match nor disturb
 * anything. The random source is the one piece of global state, so the test that installs one also
 * removes it.
 */
#include "mahjong/rules/TileRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/Random.h"
#include "tests/mahjong/TileIds.h"

namespace {

// Of the flag bits varied in these tests only 0x1 is set here, so jokers are active. 0x4, 0x8,
// 0x20 and 0x100 are clear: no substitute face, no joker standing for its own face, no runs of
// honours, and chows allowed.
constexpr unsigned kProductFlags = 0x81092003;

// Fills the places from the front and leaves -1, an empty place, in the rest. The list must not be
// longer than the number of places, since the writes are not checked.
std::vector<int> Hand(std::initializer_list<int> ids, std::size_t places = 32) {
    std::vector<int> hand(places, -1);
    std::size_t i = 0;
    for (int id : ids) hand[i++] = id;
    return hand;
}

// An expected result is padded just like a hand. Comparing whole arrays therefore also catches ids
// left over from an earlier call, as most tests reuse one output array.
std::vector<int> Out(std::initializer_list<int> ids, std::size_t places = 32) { return Hand(ids, places); }

TEST(TileRules, ShapeValueAndIndexOfEdgeIds) {
    // The index is shape * 10 + value, so id 107, the last tile of suit 2, gives 2 * 10 + 9 = 29.
    // Ids 0 and 9 are two copies of one face and share index 1. Flowers have no copies: 136 to 151
    // run through the values 1 to 16. From 152 on there is no tile, and the index is 0.
    struct Case {
        int tile, shape, value, index;
    } cases[] = {
        {0, 0, 1, 1},    {9, 0, 1, 1},    {35, 0, 9, 9},       {36, 1, 1, 11},      {107, 2, 9, 29},  {108, 3, 1, 31},
        {114, 3, 7, 37}, {115, 3, 1, 31}, {135, 3, 7, 37},     {136, 4, 1, 41},     {151, 4, 16, 56}, {152, -1, 0, 0},
        {200, -1, 0, 0}, {-1, -1, 0, 0},  {INT_MIN, -1, 0, 0}, {INT_MAX, -1, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MJGetTileShape(c.tile), c.shape) << c.tile;
        EXPECT_EQ(MJGetTileValue(c.tile), c.value) << c.tile;
        EXPECT_EQ(MJGetTileIndex(c.tile, 0), c.index) << c.tile;
    }
    EXPECT_EQ(MJMakeIndex(-1, 3), 0);
    EXPECT_EQ(MJMakeIndex(2, 0), 0);
    EXPECT_EQ(MJMakeIndex(3, 5), 35);
    EXPECT_EQ(MJSameIndex(0, 9, 0), 1);
    EXPECT_EQ(MJSameIndex(0, 36, 0), 0);
    EXPECT_EQ(MJSameIndex(200, 200, 0), 0);  // no index is nothing to compare
    EXPECT_EQ(MJSameIndex(-1, 152, 0), 0);

    int a = 99, b = 99;
    // A negative id leaves its output untouched, so a keeps 99. Id 200 is treated differently: it
    // overwrites its output with 0 and still counts towards the result of 2.
    EXPECT_EQ(MJGetIndexPair(-1, 36, 0, a, b), 1);
    EXPECT_EQ(a, 99);
    EXPECT_EQ(b, 11);
    EXPECT_EQ(MJGetIndexPair(114, 200, 0, a, b), 2);
    EXPECT_EQ(a, 37);
    EXPECT_EQ(b, 0);
}

TEST(TileRules, IndexClasses) {
    for (int index = -5; index < 70; ++index) {
        const bool wind = index >= 31 && index <= 34;
        const bool dragon = index >= 35 && index <= 37;
        // The wind and dragon tests answer with the index itself, not with 1, so callers can tell
        // which tile it was.
        EXPECT_EQ(MJIsWindIndex(index), wind ? index : 0);
        EXPECT_EQ(MJIsDragonIndex(index), dragon ? index : 0);
        EXPECT_EQ(MJDefaultIsHonourIndex(index, -1, -1, 0), (wind || dragon) ? 1 : 0);
        // The upper bound of 29 matters: 32 and 35 also end in 2 and 5, but they are a wind and a
        // dragon.
        const bool is258 = index >= 1 && index <= 29 && (index % 10 == 2 || index % 10 == 5 || index % 10 == 8);
        EXPECT_EQ(MJIs258Index(index), is258 ? 1 : 0) << index;
    }
    EXPECT_EQ(MJIsFlower(Flower(1), -1, -1, 0), 1);
    EXPECT_EQ(MJIsFlower(Flower(16), -1, -1, 0), 1);
    EXPECT_EQ(MJIsFlower(Honour(7), -1, -1, 0), 0);
    EXPECT_EQ(MJIsFlower(200, -1, -1, 0), 0);
    EXPECT_EQ(MJIsFlower(-1, -1, -1, 0), 0);
}

TEST(TileRules, JokersByFaceAndByIndicator) {
    const int j1 = Suit(0, 5);
    const int j2 = Suit(2, 1);
    struct Case {
        int tile, j1, j2;
        unsigned flags;
        int joker;
    } cases[] = {
        {Suit(0, 5, 3), j1, j2, 1, 1}, {Suit(2, 1, 2), j1, j2, 1, 1}, {Suit(0, 5, 3), j1, j2, 0, 0},  // jokers inactive
        {Suit(2, 1, 2), -1, j2, 1, 0},  // no joker face 1: no jokers at all
        {Suit(1, 5), j1, j2, 1, 0},    {200, j1, j2, 1, 0},           {-1, Suit(0, 1), -1, 1, 0},
        {152, j1, j2, 1, 0},
    };
    // Any copy of a joker face is a joker, because faces are compared by index: copy 3 matches j1,
    // which is copy 0. Without bit 0x1 there are no jokers, and a missing first face switches off
    // the second one too.
    for (const auto& c : cases) {
        EXPECT_EQ(MJIsJoker(c.tile, c.j1, c.j2, c.flags), c.joker) << c.tile << " flags " << c.flags;
    }
    EXPECT_EQ(MJDefaultIsJokerIndex(0, j1, j2, 1), 0);
    // 37 is the index of the red dragon, Honour(7). It comes back whatever the joker faces and
    // flags are, and the two functions below compare against it in the same way, answering 37 or
    // 0.
    EXPECT_EQ(MJGetJokerIndex(j1, j2, 1), 37);
    EXPECT_EQ(MJGetJokerIndex(-1, -1, 0), 37);
    EXPECT_EQ(MJIsJokerFromIndicator(Honour(7, 2), j1, j2, 0), 37);
    EXPECT_EQ(MJIsJokerFromIndicator(Honour(6), j1, j2, 1), 0);
    EXPECT_EQ(MJIsJokerFromIndicator(200, j1, j2, 1), 0);
    EXPECT_EQ(MJMatchJokerIndex(37, j1, j2, 0), 37);
    EXPECT_EQ(MJMatchJokerIndex(36, j1, j2, 0), 0);
}

TEST(TileRules, NoIndexIsNoTileAnywhere) {
    // A counting table full of counts: a read at a bad index would answer
    // "held", and under the sanitizer a read outside the table fails.
    MJCountTable full;
    full.fill(4);
    for (int tile : {-1, -10, 152, 199, 200, 201, INT_MIN, INT_MAX}) {
        EXPECT_EQ(MJTestPeng(full, tile, -1, -1, 0), 0) << tile;
        EXPECT_EQ(MJTestGang(full, tile, -1, -1, 0), 0) << tile;
        EXPECT_EQ(MJTestChi(full, tile, -1, -1, 0x20), 0) << tile;
        EXPECT_EQ(MJIsJoker(tile, tile, tile, 1), 0) << tile;
        MJCountTable counts{};
        // Four equal bad ids would look like a kong if they were counted under a common index such
        // as 0.
        const int hand[] = {tile, tile, tile, tile};
        EXPECT_EQ(MJCountTiles(hand, counts, 0), 0);
        EXPECT_EQ(MJSumInts(counts), 0);
        std::vector<int> out(4, 7);
        EXPECT_EQ(MJCollectSameTiles(hand, tile, out, 4, 0), 0);
        EXPECT_EQ(MJCanPeng(hand, tile, -1, -1, 0, out), 0);
        // The array started out full of 7s, so a refusal still has to leave it cleared.
        EXPECT_EQ(out, (std::vector<int>{-1, -1, -1, -1}));
    }
    // Bad joker faces are no jokers and break nothing.
    const auto hand = Hand({Suit(0, 2), Suit(0, 4)});
    std::vector<int> out(32);
    for (int face : {200, 152, INT_MIN}) {
        // Flags 0x5 activate jokers and the substitute face, so the bad face is really looked at.
        // The 2 and the 4 must survive that and still take the 3.
        EXPECT_EQ(MJCanChi(hand, Suit(0, 3), face, face, 0x5, out), MJ_CHI) << face;
    }
}

TEST(TileRules, CountingAndCollecting) {
    const int ids[] = {Suit(0, 1), -1, Suit(0, 1, 2), 200, Honour(7), Suit(0, 1, 3)};
    MJCountTable counts{};
    counts[1] = 5;  // not cleared first
    // Three copies of index 1 and one red dragon count, while -1 and 200 are passed over. The
    // return value covers this call alone, but the table accumulates: 5 + 3 = 8 at index 1, and 8
    // + 1 = 9 in total. Callers need a zeroed table for a fresh count.
    EXPECT_EQ(MJCountTiles(ids, counts, 0), 4);
    EXPECT_EQ(counts[1], 8);
    EXPECT_EQ(counts[37], 1);
    EXPECT_EQ(MJSumInts(counts), 9);

    std::vector<int> out(8, -1);
    // The tile searched for is not in the list itself; its other copies match by face. The limit
    // of 2 stops the search before the third copy, so the first two in hand order are returned.
    EXPECT_EQ(MJCollectSameTiles(ids, Suit(0, 1, 1), out, 2, 0), 2);
    EXPECT_EQ(out, Out({Suit(0, 1), Suit(0, 1, 2)}, 8));
    std::vector<int> small(1, -1);
    EXPECT_EQ(MJCollectByIndex(ids, 1, small, 4, 0), 1);  // bounded by the out array
    EXPECT_EQ(MJCollectByIndex(ids, 1, out, -3, 0), 0);
    EXPECT_EQ(MJCollectByIndex(ids, 64, out, 4, 0), 0);

    std::vector<int> ints = {1, 2, 3};
    MJFillInvalid(ints);
    EXPECT_EQ(ints, (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(MJSumInts({}), 0);
}

TEST(TileRules, PungAndKongWithTheJokerGate) {
    const int jokerFace = Suit(0, 1);  // face 1 of the first suit
    const auto two = Hand({Suit(0, 1, 2), Suit(1, 1), Suit(0, 1, 3)});
    const auto three = Hand({Suit(0, 1, 0), Suit(0, 1, 2), Suit(2, 9), Suit(0, 1, 3)});
    const int discard = Suit(0, 1, 1);  // id 9
    // A discard with a joker's face cannot be claimed while jokers are active, unless 0x8 lets the
    // joker stand for its own face. The other rows each remove one condition of that refusal: the
    // active bit, the matching face, or any joker face at all.
    struct Case {
        unsigned flags;
        int j1;
        int peng, gang;
    } cases[] = {
        {0, jokerFace, MJ_PENG, MJ_GANG},  // jokers inactive
        {kProductFlags, jokerFace, 0, 0},
        {kProductFlags | 0x8, jokerFace, MJ_PENG, MJ_GANG},
        {kProductFlags, Suit(0, 2), MJ_PENG, MJ_GANG},  // another joker face
        {kProductFlags, -1, MJ_PENG, MJ_GANG},
    };
    std::vector<int> out(32);
    for (const auto& c : cases) {
        EXPECT_EQ(MJCanPeng(two, discard, c.j1, -1, c.flags, out), c.peng) << std::hex << c.flags;
        EXPECT_EQ(out, c.peng ? Out({Suit(0, 1, 2), Suit(0, 1, 3)}) : Out({})) << std::hex << c.flags;
        // Two matching tiles make a pung but no kong, which needs three in hand beside the
        // discard. The output must be empty again although the pung has just filled it.
        EXPECT_EQ(MJCanGang(two, discard, c.j1, -1, c.flags, out), 0);
        EXPECT_EQ(out, Out({}));
        EXPECT_EQ(MJCanGang(three, discard, c.j1, -1, c.flags, out), c.gang) << std::hex << c.flags;
        EXPECT_EQ(out, c.gang ? Out({Suit(0, 1, 0), Suit(0, 1, 2), Suit(0, 1, 3)}) : Out({}));
    }
    EXPECT_EQ(MJCanPeng(Hand({Suit(0, 1, 2)}), discard, -1, -1, 0, out), 0);
    EXPECT_EQ(out, Out({}));
}

struct ChiCase {
    const char* what;
    std::vector<int> hand;
    int tile;
    unsigned flags;
    int j1, j2;
    int result;
};

TEST(TileRules, ChowTable) {
    const int j5 = Suit(0, 5);  // a joker face: value 5 of the first suit
    // With 0x20, three different winds make a run in any combination, as east, south and north do,
    // and so do the three dragons. Some flag combinations refuse even a plain 1 2 3: 0x100, 0x4 or
    // 0x8 without 0x1, and 0x20 together with 0x4. Flags 0xD combine 0x1, 0x4 and 0x8, and there
    // the joker no longer serves as its own face, although it does with 0x9.
    const ChiCase cases[] = {
        {"1 with 2 3", {Suit(1, 2), Suit(1, 3)}, Suit(1, 1), 0, -1, -1, MJ_CHI},
        {"1 with 2 4", {Suit(1, 2), Suit(1, 4)}, Suit(1, 1), 0, -1, -1, 0},
        {"2 with 1 3", {Suit(1, 1), Suit(1, 3)}, Suit(1, 2), 0, -1, -1, MJ_CHI},
        {"2 with 3 4", {Suit(1, 3), Suit(1, 4)}, Suit(1, 2), 0, -1, -1, MJ_CHI},
        {"5 with 3 4", {Suit(2, 3), Suit(2, 4)}, Suit(2, 5), 0, -1, -1, MJ_CHI},
        {"5 with 4 6", {Suit(2, 4), Suit(2, 6)}, Suit(2, 5), 0, -1, -1, MJ_CHI},
        {"5 with 6 7", {Suit(2, 6), Suit(2, 7)}, Suit(2, 5), 0, -1, -1, MJ_CHI},
        {"5 with 3 7", {Suit(2, 3), Suit(2, 7)}, Suit(2, 5), 0, -1, -1, 0},
        {"3 with 1 2", {Suit(0, 1), Suit(0, 2)}, Suit(0, 3), 0, -1, -1, MJ_CHI},
        {"7 with 8 9", {Suit(0, 8), Suit(0, 9)}, Suit(0, 7), 0, -1, -1, MJ_CHI},
        {"8 with 7 9", {Suit(1, 7), Suit(1, 9)}, Suit(1, 8), 0, -1, -1, MJ_CHI},
        {"8 with 6 7", {Suit(1, 6), Suit(1, 7)}, Suit(1, 8), 0, -1, -1, MJ_CHI},
        {"9 with 7 8", {Suit(1, 7), Suit(1, 8)}, Suit(1, 9), 0, -1, -1, MJ_CHI},
        {"9 with 8 only", {Suit(1, 8), Suit(1, 8, 1)}, Suit(1, 9), 0, -1, -1, 0},
        {"same values, other suit", {Suit(0, 2), Suit(0, 3)}, Suit(1, 1), 0, -1, -1, 0},
        {"9 then 1 of the next suit", {Suit(0, 8), Suit(1, 1)}, Suit(0, 9), 0, -1, -1, 0},
        {"1 after 8 9 of the suit before", {Suit(0, 8), Suit(0, 9)}, Suit(1, 1), 0, -1, -1, 0},
        {"2 after 9 of the suit before", {Suit(0, 9), Suit(1, 1)}, Suit(1, 2), 0, -1, -1, 0},
        {"9 into the winds", {Suit(2, 8), Honour(1)}, Suit(2, 9), 0x20, -1, -1, 0},
        {"winds without 0x20", {Honour(2), Honour(4)}, Honour(1), 0, -1, -1, 0},
        {"east with south north", {Honour(2), Honour(4)}, Honour(1), 0x20, -1, -1, MJ_CHI},
        {"north with east west", {Honour(1), Honour(3)}, Honour(4), 0x20, -1, -1, MJ_CHI},
        {"east with one wind twice", {Honour(2), Honour(2, 1)}, Honour(1), 0x20, -1, -1, 0},
        {"wind with dragons", {Honour(5), Honour(6)}, Honour(4), 0x20, -1, -1, 0},
        {"dragon with both others", {Honour(6), Honour(7)}, Honour(5), 0x20, -1, -1, MJ_CHI},
        {"dragon with one other", {Honour(6), Honour(1)}, Honour(5), 0x20, -1, -1, 0},
        {"flowers never run", {Flower(2), Flower(3)}, Flower(1), 0x20, -1, -1, 0},
        {"no chow at all", {Suit(1, 2), Suit(1, 3)}, Suit(1, 1), 0x100, -1, -1, 0},
        {"no honour chow either", {Honour(2), Honour(4)}, Honour(1), 0x120, -1, -1, 0},
        {"0x4 without 0x1", {Suit(1, 2), Suit(1, 3)}, Suit(1, 1), 0x4, -1, -1, 0},
        {"0x8 without 0x1", {Suit(1, 2), Suit(1, 3)}, Suit(1, 1), 0x8, -1, -1, 0},
        {"0x20 with 0x4", {Suit(1, 2), Suit(1, 3)}, Suit(1, 1), 0x25, -1, -1, 0},
        {"product flags", {Suit(1, 2), Suit(1, 3)}, Suit(1, 1), kProductFlags, j5, -1, MJ_CHI},
        // Jokers never help a chow.
        {"2 and a joker for 3", {Suit(0, 2), Suit(0, 5, 1)}, Suit(0, 3), 0x1, j5, -1, 0},
        {"joker face 2 taken out", {Suit(0, 2), Suit(0, 4, 1)}, Suit(0, 3), 0x1, j5, Suit(0, 4), 0},
        {"2 4 beside a joker", {Suit(0, 2), Suit(0, 4), Suit(0, 5, 1)}, Suit(0, 3), 0x1, j5, -1, MJ_CHI},
        {"4 and a joker for 3", {Suit(0, 4), Suit(0, 5, 2)}, Suit(0, 3), 0x1, j5, -1, 0},
        {"joker as its own face", {Suit(0, 4), Suit(0, 5, 2)}, Suit(0, 3), 0x9, j5, -1, MJ_CHI},
        {"discarded joker", {Suit(0, 4), Suit(0, 6)}, Suit(0, 5, 3), 0x1, j5, -1, 0},
        {"discarded joker, own face", {Suit(0, 4), Suit(0, 6)}, Suit(0, 5, 3), 0x9, j5, -1, MJ_CHI},
        {"jokers inactive", {Suit(0, 4), Suit(0, 5, 2)}, Suit(0, 3), 0x0, j5, -1, MJ_CHI},
        // The substitute face (red dragon) plays joker face 1.
        {"substitute in hand", {Suit(0, 4), Honour(7)}, Suit(0, 3), 0x5, j5, -1, MJ_CHI},
        {"substitute discarded", {Suit(0, 3), Suit(0, 4)}, Honour(7, 1), 0x5, j5, -1, MJ_CHI},
        {"substitute without 0x4", {Suit(0, 4), Honour(7)}, Suit(0, 3), 0x1, j5, -1, 0},
        {"the joker's own face is gone", {Suit(0, 4), Suit(0, 5, 1)}, Suit(0, 3), 0xD, j5, -1, 0},
    };
    std::vector<int> out(32);
    for (const auto& c : cases) {
        MJCountTable counts{};
        MJCountTiles(c.hand, counts, c.flags);
        // Jokers are taken out and the substitute is moved to another face while a chow is tested.
        // None of that may show in the table passed in, which the caller may use for further
        // tests.
        const MJCountTable before = counts;
        EXPECT_EQ(MJTestChi(counts, c.tile, c.j1, c.j2, c.flags), c.result) << c.what;
        EXPECT_EQ(counts, before) << c.what << ": the caller's table changed";
        EXPECT_EQ(MJCanChi(Hand({}), c.tile, c.j1, c.j2, c.flags, out), 0) << c.what;
        // Refused cases go through the version that takes a hand as well, to show that both agree.
        // The pairs written for accepted chows are checked in the next test.
        if (c.result == 0) {
            std::vector<int> hand = c.hand;
            hand.resize(32, -1);
            EXPECT_EQ(MJCanChi(hand, c.tile, c.j1, c.j2, c.flags, out), 0) << c.what;
            EXPECT_EQ(out, Out({})) << c.what;
        }
    }
}

TEST(TileRules, ChowCandidatePairsInHandOrder) {
    const int n4 = Suit(1, 4), n2 = Suit(1, 2), n5 = Suit(1, 5), n4b = Suit(1, 4, 1), n1 = Suit(1, 1);
    // The empty place and the id 200 stand between real tiles, so the search has to step over them
    // and not stop there. The second 4 is a separate candidate, which is why 2 and 4 appear twice
    // in the result, once with each copy.
    const auto hand = Hand({n4, n2, -1, n5, 200, n4b, n1});
    std::vector<int> out(32);
    EXPECT_EQ(MJCanChi(hand, Suit(1, 3), -1, -1, 0, out), MJ_CHI);
    // (4,2) (4,5) (2,5)x (2,4') (2,1) (5,4') ... each pair kept, a's id first.
    EXPECT_EQ(out, Out({n4, n2, n4, n5, n2, n4b, n2, n1, n5, n4b}));

    // Pairs that do not fit are not written.
    std::vector<int> five(5, 7);
    EXPECT_EQ(MJCanChi(hand, Suit(1, 3), -1, -1, 0, five), MJ_CHI);
    // Two pairs fill four places. The third needs two and finds one, so the last place is set to
    // -1 and no half pair is left behind.
    EXPECT_EQ(five, (std::vector<int>{n4, n2, n4, n5, -1}));
    std::vector<int> none;
    // The answer does not depend on room for the pairs: an empty array still gets MJ_CHI.
    EXPECT_EQ(MJCanChi(hand, Suit(1, 3), -1, -1, 0, none), MJ_CHI);

    EXPECT_EQ(MJCanChi(hand, Suit(1, 3), -1, -1, 0x100, out), 0);
    EXPECT_EQ(out, Out({}));
}

TEST(TileRules, ConcealedKongTakesTheLowestIndexAndSkipsJokers) {
    // The fives come first in the hand and the two faces alternate, so finding the threes shows
    // that the index decides, not the position.
    const auto hand = Hand({Suit(0, 5, 0), Suit(0, 3, 0), Suit(0, 5, 1), Suit(0, 3, 1), Suit(0, 5, 2), Suit(0, 3, 2),
                            Suit(0, 5, 3), Suit(0, 3, 3), Suit(2, 9)});
    const auto threes = Out({Suit(0, 3, 0), Suit(0, 3, 1), Suit(0, 3, 2), Suit(0, 3, 3)});
    const auto fives = Out({Suit(0, 5, 0), Suit(0, 5, 1), Suit(0, 5, 2), Suit(0, 5, 3)});
    std::vector<int> out(32);
    EXPECT_EQ(MJFindConcealedGangNoJoker(hand, -1, -1, 0, out), MJ_GANG);
    EXPECT_EQ(out, threes);
    // The tile argument plays no part.
    EXPECT_EQ(MJFindConcealedGang(hand, Suit(2, 9), -1, -1, 0, out), MJ_GANG);
    EXPECT_EQ(out, threes);

    const int jokerThree = Suit(0, 3, 1);
    // The joker face is another copy of the 3, so all four threes drop out and the fives are next.
    // Flag 0x8, in 0x9, brings the threes back, and with both faces as jokers nothing is left.
    EXPECT_EQ(MJFindConcealedGangNoJoker(hand, jokerThree, -1, 0x1, out), MJ_GANG);
    EXPECT_EQ(out, fives);
    EXPECT_EQ(MJFindConcealedGangNoJoker(hand, jokerThree, -1, 0x9, out), MJ_GANG);
    EXPECT_EQ(out, threes);
    EXPECT_EQ(MJFindConcealedGangNoJoker(hand, jokerThree, Suit(0, 5), 0x1, out), 0);
    EXPECT_EQ(out, Out({}));

    // Exactly four: an index held five times is no kong.
    MJCountTable counts{};
    counts[7] = 5;
    counts[9] = 4;
    int index = -1;
    EXPECT_EQ(MJTestConcealedGang(counts, -1, -1, -1, 0, index), MJ_GANG);
    EXPECT_EQ(index, 9);
    counts[9] = 3;
    EXPECT_EQ(MJTestConcealedGang(counts, -1, -1, -1, 0, index), 0);
    // A failed search resets the index from the earlier 9 to 0, so a stale kong cannot be read
    // from it.
    EXPECT_EQ(index, 0);
}

TEST(TileRules, BackWallPlaces) {
    int counter = 0, skipped = 9;
    std::vector<int> places;
    for (int i = 0; i < 6; ++i) places.push_back(MJBackWallPlace(0, -1, 144, counter, skipped));
    // The wall is taken from the back in stacks of two, the lower place of each stack first. From
    // start 0 the first stack is -2 and -1, which wrap to 142 and 143, and the next is 140 and
    // 141.
    EXPECT_EQ(places, (std::vector<int>{142, 143, 140, 141, 138, 139}));
    EXPECT_EQ(skipped, 0);
    EXPECT_EQ(counter, 6);

    // The turned-up joker's place is passed over.
    counter = 0;
    // Counter 0 leads to 50 - 2 = 48, the place to pass over, so 49 is taken and the counter moves
    // on by two. The next call therefore starts a new stack at 50 - 4 = 46.
    EXPECT_EQ(MJBackWallPlace(50, 48, 144, counter, skipped), 49);
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(MJBackWallPlace(50, 48, 144, counter, skipped), 46);
    EXPECT_EQ(skipped, 0);
    // Passing over the last place wraps to the first.
    counter = 1;
    // Passing over means one place forward, (143 + 1) % 144 = 0, and not the place 140 to which
    // counter 2 would lead.
    EXPECT_EQ(MJBackWallPlace(0, 143, 144, counter, skipped), 0);
    EXPECT_EQ(skipped, 1);

    // No server value leads outside the wall.
    const int starts[] = {0, 143, 144, 1000, -1, -500, INT_MIN, INT_MAX};
    const int counters[] = {0, 1, 300, -7, INT_MAX - 1, INT_MAX, INT_MIN};
    for (int start : starts) {
        for (int first : counters) {
            counter = first;
            for (int i = 0; i < 4; ++i) {
                // The start is also the place to pass over, which brings the skip into some of
                // these cases. Four calls in a row carry a counter near INT_MAX across the end of
                // the int range.
                const int place = MJBackWallPlace(start, start, 144, counter, skipped);
                EXPECT_GE(place, 0) << start << "/" << first;
                EXPECT_LT(place, 144) << start << "/" << first;
            }
        }
    }
    counter = 0;
    // A wall without tiles has no place to give, and a remainder by 0 would be undefined, so the
    // answer is -1.
    EXPECT_EQ(MJBackWallPlace(10, -1, 0, counter, skipped), -1);
    EXPECT_EQ(MJBackWallPlace(10, -1, -144, counter, skipped), -1);

    EXPECT_EQ(MJCapWallCount(-5, 144), 0);
    EXPECT_EQ(MJCapWallCount(10, 144), 10);
    EXPECT_EQ(MJCapWallCount(INT_MAX, 144), 144);
    // With a negative wall size the cap is 0, not the negative size.
    EXPECT_EQ(MJCapWallCount(5, -1), 0);
}

// Gives the fixed sequence 0, 7, 14 and so on, and counts both kinds of call, so a test can tell
// whether a source was used at all.
class CountingRandom : public platform::RandomSource {
public:
    int seeds = 0, draws = 0;
    void Seed(std::uint32_t) override { ++seeds; }
    int Next() override { return draws++ * 7; }
};

TEST(TileRules, RandomRange) {
    CountingRandom random;
    platform::SetRandom(&random);
    // Equal ends leave nothing to choose, so the source is not touched and its sequence does not
    // advance.
    EXPECT_EQ(MJRandom(3, 3), 3);
    EXPECT_EQ(random.draws + random.seeds, 0);
    // Multiples of 7 leave the remainders 0, 3, 2, 1 when divided by the four possible values, so
    // reducing them by remainder would reach both ends of the range.
    for (int i = 0; i < 20; ++i) {
        const int value = MJRandom(2, 5);
        EXPECT_GE(value, 2);
        EXPECT_LE(value, 5);
    }
    EXPECT_EQ(random.seeds, 0) << "an installed source keeps the sequence it was given";
    // With the ends reversed the first one is returned.
    EXPECT_EQ(MJRandom(9, 4), 9);
    // The span of this range does not fit an int. Every int lies inside it, so there is no value
    // to check, and the call only has to get through without overflow.
    const int wide = MJRandom(INT_MIN, INT_MAX);
    (void)wide;
    // The global pointer refers to a local object and must be withdrawn before that object goes
    // out of scope.
    platform::SetRandom(nullptr);
    EXPECT_EQ(random.seeds, 0);
}

}  // namespace
