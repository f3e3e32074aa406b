// The table rebuilt from the game data: every meld kind laid as in play with
// the concealed rows below it, and the server's counts and entries held to
// the table's room.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mahjong/tarq/TarqGame.h"
#include "tests/mahjong/FakeMJHost.h"
#include "tests/mahjong/TileIds.h"

namespace {

// Offsets of the meld lists and the flowers in the game data area.
constexpr std::size_t kMelds = 1200;
constexpr std::size_t kListSize = 16 + 4 * 4 * 28;
enum { kPeng, kChi, kGang, kAdded, kConcealed };
constexpr std::size_t kFlowers = 4228;

struct Resync : ::testing::Test {
    FakeMJHost host;
    CTarqGame game{host, host.engine, host.resources};
    Resync() {
        host.seatHost.chairNo = host.chairNo;  // the local player sits in chair 2
        game.ClearTable();
    }
    void Put(std::size_t offset, int v) { ASSERT_TRUE(platform::WriteI32(host.gameData, offset, v)); }
    void Count(int list, int chair, int n) { Put(kMelds + kListSize * list + 4 * chair, n); }
    void Entry(int list, int chair, int i, std::vector<int> words) {
        words.resize(7, 0);
        for (std::size_t k = 0; k < 7; ++k)
            Put(kMelds + kListSize * list + 16 + 112 * chair + 28 * i + 4 * k, words[k]);
    }
    auto& HandOf(int chair) { return game.m_mjHand[static_cast<std::size_t>(game.ChairToSeat(chair))]; }
    // "kind:ids" of the group with this top place, ids sorted; "" when free.
    std::string Group(int chair, int top) {
        std::vector<int> ids;
        int kind = -1;
        for (int p = top; p > top - 4; --p) {
            const MJTILE& t = HandOf(chair)[static_cast<std::size_t>(p)];
            if (!t.bInUse || t.bStanding) continue;
            ids.push_back(t.nId);
            kind = t.nMeld;
        }
        std::sort(ids.begin(), ids.end());
        std::string s = ids.empty() ? "" : std::to_string(kind) + ":";
        for (std::size_t i = 0; i < ids.size(); ++i) s += (i ? "," : "") + std::to_string(ids[i]);
        return s;
    }
    std::vector<int> Standing(int chair) {
        std::vector<int> places;
        for (int p = 0; p < kMJHandScan; ++p) {
            const MJTILE& t = HandOf(chair)[static_cast<std::size_t>(p)];
            if (t.bInUse && t.bStanding) places.push_back(p);
        }
        return places;
    }
};

std::vector<int> Places(int first, int last) {
    std::vector<int> r;
    for (int p = first; p <= last; ++p) r.push_back(p);
    return r;
}

TEST_F(Resync, EveryMeldKindIsLaidWithTheConcealedRowsBelowIt) {
    // Chair 0: a pung from chair 1 and a concealed kong; chair 1: a pung of
    // 1-dots from chair 2 with its fourth tile added; chair 3: a chow; the
    // local chair 2: a kong on chair 3's discard and two pungs, and it has
    // drawn.
    Count(kPeng, 0, 1);
    Entry(kPeng, 0, 0, {1, Suit(1, 5, 0), Suit(1, 5, 1), Suit(1, 5, 2), -1});
    Count(kConcealed, 0, 1);
    Entry(kConcealed, 0, 0, {0, Honour(1, 0), Honour(1, 1), Honour(1, 2), Honour(1, 3)});
    Count(kAdded, 1, 1);
    Entry(kAdded, 1, 0, {2, Suit(0, 1, 0), Suit(0, 1, 1), Suit(0, 1, 2), Suit(0, 1, 3)});
    Count(kChi, 3, 1);
    Entry(kChi, 3, 0, {0, Suit(2, 3), Suit(2, 4), Suit(2, 5), -1});
    Count(kGang, 2, 1);
    Entry(kGang, 2, 0, {3, Suit(0, 9, 0), Suit(0, 9, 1), Suit(0, 9, 2), Suit(0, 9, 3)});
    Count(kPeng, 2, 2);
    Entry(kPeng, 2, 0, {1, Suit(1, 7, 0), Suit(1, 7, 1), Suit(1, 7, 2)});
    Entry(kPeng, 2, 1, {0, Honour(6, 0), Honour(6, 1), Honour(6, 2)});
    const std::vector<int> own = {Suit(1, 1), Suit(1, 2), Suit(1, 3), Honour(5), Suit(0, 4)};
    for (std::size_t i = 0; i < 32; ++i) host.info.Set(212 + 4 * i, i < own.size() ? own[i] : -1);
    host.info.Set(196, 7);
    host.info.Set(200, 10);
    host.info.Set(204, 5);
    host.info.Set(208, 10);
    host.info.Set(52, 2);      // chair 2's turn
    host.info.Set(56, 0x101);  // ... and he has drawn
    host.info.Set(116, 1);     // concealed kongs show their top tile
    Put(kFlowers, Flower(1));
    Put(kFlowers + 4, Flower(5));
    Put(kFlowers + 8, -1);
    Put(kFlowers + 2 * 144, 150);

    game.ResyncTable();

    EXPECT_EQ(Group(0, 17), "1:" + std::to_string(Suit(1, 5, 0)) + "," + std::to_string(Suit(1, 5, 1)) + "," +
                                std::to_string(Suit(1, 5, 2)));
    EXPECT_EQ(Group(0, 13), "0:108,115,122,129");
    EXPECT_EQ(Group(1, 17), "2:0,9,18,27");
    EXPECT_EQ(Group(3, 17), "3:74,75,76");
    // The groups follow the lists: pungs, chows, kongs, added, concealed.
    EXPECT_EQ(Group(2, 17), "1:42,51,60");
    EXPECT_EQ(Group(2, 13), "1:113,120,127");
    EXPECT_EQ(Group(2, 9), "2:8,17,26,35");
    for (int chair : {0, 1, 3}) EXPECT_EQ(Group(chair, 9), "") << chair;
    // The concealed kong's top tile shows its face, the three below do not.
    int faceUp = 0;
    for (int p = 10; p <= 13; ++p) faceUp += HandOf(0)[static_cast<std::size_t>(p)].nFace;
    EXPECT_EQ(faceUp, 1);
    // The added tile lies over the pung's middle tile, 11 pixels higher.
    const auto& added = HandOf(1);
    EXPECT_EQ(added[14].nId, Suit(0, 1, 3));
    EXPECT_EQ(added[14].x, added[16].x);
    EXPECT_EQ(added[14].y, added[16].y - 11);

    EXPECT_EQ(Standing(0), Places(1, 7));
    EXPECT_EQ(Standing(1), Places(1, 10));
    EXPECT_EQ(Standing(3), Places(1, 10));
    // The local player holds his five tiles, the drawn one at place 0.
    EXPECT_EQ(Standing(2), Places(0, 4));
    std::vector<int> held;
    for (int p : Standing(2)) held.push_back(HandOf(2)[static_cast<std::size_t>(p)].nId);
    std::sort(held.begin(), held.end());
    std::vector<int> want = own;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(held, want);

    const auto& flowers = game.m_mjFlower[static_cast<std::size_t>(game.ChairToSeat(0))];
    EXPECT_EQ(flowers[0].nId, Flower(1));
    EXPECT_EQ(flowers[1].nId, Flower(5));
    EXPECT_EQ(flowers[2].bInUse, 0);
    EXPECT_EQ(game.m_mjFlower[static_cast<std::size_t>(game.ChairToSeat(2))][0].nId, 150);
}

TEST_F(Resync, TheServersCountsAndEntriesAreHeldToTheTable) {
    // Chair 0 claims 99 pungs and 3 chows: four pungs are laid, no fifth
    // group, and its count of 13 concealed tiles fits only below them.
    Count(kPeng, 0, 99);
    for (int i = 0; i < 5; ++i) Entry(kPeng, 0, i, {1, Suit(0, i + 1, 0), Suit(0, i + 1, 1), Suit(0, i + 1, 2)});
    Count(kChi, 0, 3);
    for (int i = 0; i < 3; ++i) Entry(kChi, 0, i, {1, Suit(2, 1), Suit(2, 2), Suit(2, 3)});
    host.info.Set(196, 13);
    // Chair 1: entries naming a tile outside the table, himself as the giver
    // of a pung, a stranger as the melder of a concealed kong, and a
    // negative count: nothing is laid.
    Count(kPeng, 1, 2);
    Entry(kPeng, 1, 0, {2, 152, Suit(1, 1), Suit(1, 1, 1)});
    Entry(kPeng, 1, 1, {1, Suit(1, 2), Suit(1, 2, 1), Suit(1, 2, 2)});
    Count(kConcealed, 1, 1);
    Entry(kConcealed, 1, 0, {3, Honour(2), Honour(2, 1), Honour(2, 2), Honour(2, 3)});
    Count(kGang, 1, -5);
    host.info.Set(200, 13);
    // Chair 3: a pung naming a tile chair 0 has laid already, and 40
    // concealed tiles.
    Count(kPeng, 3, 1);
    Entry(kPeng, 3, 0, {0, Suit(0, 1, 0), Suit(2, 9), Suit(2, 9, 1)});
    host.info.Set(208, 40);
    // The local player's list names a tile outside the table: it is left out.
    host.info.Set(212, 500);
    host.info.Set(216, Suit(1, 1));
    host.info.Set(220, -1);
    // Flowers: a list that runs past the table's eight places, and one that
    // starts with a tile that is no flower.
    for (std::size_t i = 0; i < 36; ++i) Put(kFlowers + 144 + 4 * i, Flower(1 + static_cast<int>(i % 8)));
    Put(kFlowers + 3 * 144, Suit(0, 1));
    Put(kFlowers + 3 * 144 + 4, Flower(2));

    game.ResyncTable();

    for (int top : {17, 13, 9, 5}) EXPECT_EQ(Group(0, top).substr(0, 2), "1:") << top;
    EXPECT_EQ(Standing(0), Places(1, 2));
    for (int top : {17, 13, 9, 5}) EXPECT_EQ(Group(1, top), "") << top;
    EXPECT_EQ(Standing(1), Places(1, 13));
    EXPECT_EQ(Standing(3), Places(1, 13));
    EXPECT_EQ(Standing(2), Places(1, 1));
    EXPECT_EQ(HandOf(2)[1].nId, Suit(1, 1));
    int flowersOf1 = 0, flowersOf3 = 0;
    for (const MJTILE& t : game.m_mjFlower[static_cast<std::size_t>(game.ChairToSeat(1))]) flowersOf1 += t.bInUse;
    for (const MJTILE& t : game.m_mjFlower[static_cast<std::size_t>(game.ChairToSeat(3))]) flowersOf3 += t.bInUse;
    EXPECT_EQ(flowersOf1, 8);
    EXPECT_EQ(flowersOf3, 0);
}

}  // namespace
