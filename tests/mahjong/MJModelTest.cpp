// The table model: tile faces, seats, places in a hand, the choice state
// and clearing the table.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "mahjong/table/MJGame2.h"
#include "tests/mahjong/FakeMJHost.h"
#include "tests/mahjong/TileIds.h"

namespace {

// Counts the hook calls that clearing and the choice state make.
class ModelGame : public CMJGame2 {
public:
    using CMJGame2::CMJGame2;
    // Keeps the order of the hooks, which the clearing test compares as a whole.
    std::vector<std::string> calls;
    void FlushPendingTexts() override { calls.push_back("flush"); }
    void ReleaseBindingPicture(MJBIND&) override {
        // A run of releases is kept as one entry, since their number depends on the bindings. A
        // release after another hook would still show as a new entry.
        if (calls.empty() || calls.back() != "release") calls.push_back("release");
    }
    void LayoutWall() override { calls.push_back("wall"); }
    void RebindTileControls() override { calls.push_back("rebind"); }
    // Fewer than the wall array's 168 places, so a test can see where the filled part of the wall
    // ends.
    int GetTileCount() override { return 144; }
};

struct Model : ::testing::Test {
    // Declared ahead of game because the game is built from it.
    FakeMJHost host;
    ModelGame game{host, host.engine, host.resources};
    auto& Hand(int seat) { return game.m_mjHand[static_cast<std::size_t>(seat)]; }
    // Starts at place 1 by default, as place 0 is kept for a drawn tile. Flags not set here keep
    // their earlier values, so tests set raised or locked afterwards.
    void Stand(int seat, std::vector<int> ids, int first = 1) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            MJTILE& t = Hand(seat)[first + i];
            t.nId = ids[i];
            t.bInUse = t.bStanding = 1;
        }
    }
};

TEST(MJTileFaces, ValuesPicturesCopiesAndGroups) {
    struct Row {
        int id, value, picture, group;
    };
    // The rows sit on the edges of the id ranges: three suits of 36, honours from 108, flowers
    // from 136 and a last group from 144 to 151. In a suit the value is the offset modulo 9 plus
    // 1, so 35 gives 9. Ids from 152 up have value 0 and group -1, but negative ids report group
    // 0, so the group alone does not prove a tile valid. Picture 46 is shared by 148 to 151 and by
    // ids without a face.
    const Row rows[] = {
        {0, 1, 0, 0},     {35, 9, 8, 0},    {36, 1, 9, 1},    {71, 9, 17, 1},  {72, 1, 18, 2},
        {107, 9, 26, 2},  {108, 1, 27, 3},  {135, 7, 33, 3},  {136, 1, 34, 4}, {143, 8, 41, 4},
        {144, 1, 42, 5},  {147, 4, 45, 5},  {148, 5, 46, 5},  {151, 8, 46, 5}, {152, 0, 46, -1},
        {199, 0, 46, -1}, {200, 0, 46, -1}, {201, 0, 46, -1}, {-1, 0, 46, 0},  {-7, 0, 46, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(CMJGame::GetTileValue(r.id), r.value);
        EXPECT_EQ(CMJGame::GetTileImageIndex(r.id), r.picture);
        EXPECT_EQ(CMJGame::GetTileGroup(r.id), r.group);
    }

    // The formula first = shape * 36 + value - 1: these ids go on the wire.
    std::array<int, 4> copies{-1, -1, -1, -1};
    // Id 40 is value 5 of the second suit: 1 * 36 + 5 - 1 = 40, with copies 9 apart. Honours lie 7
    // apart, so 120 is value 6 and its list starts at 113, not at the id passed in.
    CMJGame::GetTileCopies(40, copies);
    EXPECT_EQ(copies, (std::array<int, 4>{40, 49, 58, 67}));
    CMJGame::GetTileCopies(120, copies);
    EXPECT_EQ(copies, (std::array<int, 4>{113, 120, 127, 134}));
    // Reset because a flower has a single copy and an id without a face has none; old entries
    // would look like copies.
    copies = {-1, -1, -1, -1};
    CMJGame::GetTileCopies(Flower(3), copies);
    EXPECT_EQ(copies, (std::array<int, 4>{Flower(3), -1, -1, -1}));
    copies = {-1, -1, -1, -1};
    CMJGame::GetTileCopies(200, copies);
    EXPECT_EQ(copies, (std::array<int, 4>{-1, -1, -1, -1}));
    std::array<int, 3> others{};
    CMJGame::GetOtherCopies(58, others);
    EXPECT_EQ(others, (std::array<int, 3>{40, 49, 67}));
    // The array still holds 40, 49 and 67 here, so the call itself has to write the -1 entries.
    CMJGame::GetOtherCopies(Flower(1), others);
    EXPECT_EQ(others, (std::array<int, 3>{-1, -1, -1}));
}

TEST_F(Model, SortKeyTakesTheSubstituteAsJokerFace1) {
    host.info.Set(136, Suit(1, 5));  // joker face 1
    host.info.Set(124, 0);
    // A key is the group times 10 plus the value: the joker face gives 1 * 10 + 5 = 15, while the
    // honour's own key is 3 * 10 + 7 = 37. The word at 124 switches the substitution off when it
    // is 1.
    EXPECT_EQ(game.GetTileSortKey(Honour(7)), 15);
    EXPECT_EQ(game.GetTileVoiceNumber(Honour(7)), 15);
    host.info.Set(124, 1);
    EXPECT_EQ(game.GetTileSortKey(Honour(7)), 37);
    EXPECT_EQ(game.GetTileSortKey(Suit(2, 3)), 23);
}

// Seats of every chair, for every own chair, with four and three players.
TEST_F(Model, SeatMapsForEveryOwnChair) {
    struct Row {
        int players, own;
        std::array<int, 4> seatOfChair;  // -1: no seat; on three chairs none is seat 1
    };
    // The own chair is at seat 3 in every row. With four players the seat is (chair - own + 3)
    // modulo 4. With three, the next chair takes seat 0 and the previous one seat 2.
    const Row rows[] = {
        {4, 0, {3, 0, 1, 2}},  {4, 1, {2, 3, 0, 1}},  {4, 2, {1, 2, 3, 0}},  {4, 3, {0, 1, 2, 3}},
        {3, 0, {3, 0, 2, -1}}, {3, 1, {2, 3, 0, -1}}, {3, 2, {0, 2, 3, -1}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.players << " players, own chair " << r.own);
        game.m_nPlayerCount = r.players;
        host.chairNo = r.own;
        for (int chair = 0; chair < r.players; ++chair) {
            const int seat = game.ChairToSeat(chair);
            EXPECT_EQ(seat, r.seatOfChair[static_cast<std::size_t>(chair)]) << "chair " << chair;
            if (seat >= 0) {
                // The way back must give the same chair, or a message sent for a seat would name
                // another player.
                EXPECT_EQ(game.SeatToChair(seat), chair);
            }
        }
    }
    EXPECT_EQ(game.SeatToChair(4), -1);
    EXPECT_EQ(game.ChairToSeat(-1), -1);
    // With no players there is nothing to wrap around, so the answer is -1 and not a division by
    // zero.
    game.m_nPlayerCount = 0;
    EXPECT_EQ(game.NextChair(1), -1);
}

TEST_F(Model, TurnOrderWithFourAndThreePlayers) {
    // Starts at the local seat and feeds each result back in; four steps show the full circle and,
    // with three players, the wrap as well.
    auto run = [&] {
        std::vector<int> order{3};
        for (int i = 0; i < 4; ++i) order.push_back(game.NextTurnSeat(order.back()));
        return order;
    };
    // Play passes to the next lower seat. With three players seat 1 is skipped in both directions,
    // so after 2 comes 0 and before 0 comes 2.
    EXPECT_EQ(run(), (std::vector<int>{3, 2, 1, 0, 3}));
    EXPECT_EQ(game.PrevTurnSeat(0), 1);
    game.m_nPlayerCount = 3;
    EXPECT_EQ(run(), (std::vector<int>{3, 2, 0, 3, 2}));
    EXPECT_EQ(game.PrevTurnSeat(0), 2);
    EXPECT_EQ(game.PrevTurnSeat(3), 0);
    EXPECT_EQ(game.OppositeChair(2), 0);
    EXPECT_EQ(game.PrevChair(0), 2);
    EXPECT_EQ(game.NextChair(2), 0);
}

TEST_F(Model, TileRecordsByKind) {
    // The wall belongs to no seat, so seat 9 is ignored. The current tile likewise ignores its
    // place, while the other kinds need a valid seat and place.
    EXPECT_EQ(game.GetTileRecord(MJKIND_WALL, 9, 167), &game.m_mjWall[167]);
    EXPECT_EQ(game.GetTileRecord(MJKIND_WALL, 0, 168), nullptr);
    // Standing and laid tiles are records of one 32-place hand array, so the kind does not change
    // which record a place gives.
    EXPECT_EQ(game.GetTileRecord(MJKIND_STANDING, 2, 5), &Hand(2)[5]);
    EXPECT_EQ(game.GetTileRecord(MJKIND_LAID, 2, 31), &Hand(2)[31]);
    EXPECT_EQ(game.GetTileRecord(MJKIND_LAID, 4, 1), nullptr);
    EXPECT_EQ(game.GetTileRecord(MJKIND_FLOWER, 1, 35), &game.m_mjFlower[1][35]);
    EXPECT_EQ(game.GetTileRecord(MJKIND_DISCARD, 0, 36), nullptr);
    EXPECT_EQ(game.GetTileRecord(MJKIND_CURRENT, 3, 99), &game.m_mjCurrent[3]);
    EXPECT_EQ(game.GetTileRecord(MJKIND_FREE, 0, 0), nullptr);
    EXPECT_EQ(game.GetTileRecord(7, 0, 0), nullptr);
}

TEST_F(Model, SetHandTilesFromAList) {
    // Place 0 empty: from place 1; a -1 frees the current place.
    std::vector<int> ids(32, -1);
    ids[1] = 7, ids[2] = 8;
    // The first id is -1: it frees place 1 without moving on, and 7 then fills that same place.
    Hand(3)[1].bInUse = 1;
    game.SetHandTiles(3, ids);
    EXPECT_EQ(Hand(3)[0].bInUse, 0);
    EXPECT_EQ(Hand(3)[1].nId, 7);
    EXPECT_EQ(Hand(3)[2].nId, 8);
    EXPECT_EQ(Hand(3)[3].bInUse, 0);

    // Place 0 in use: from place 0.
    Hand(1)[0].bInUse = 1;
    game.SetHandTiles(1, std::vector<int>{5, 6});
    EXPECT_EQ(Hand(1)[0].nId, 5);
    EXPECT_EQ(Hand(1)[1].nId, 6);

    // A server list of 32 ids stops at the concealed hand's last place.
    std::vector<int> many(32);
    for (int i = 0; i < 32; ++i) many[static_cast<std::size_t>(i)] = i;
    game.SetHandTiles(0, many);
    // Place 1 takes id 0, so place 13 ends with id 12 and the other 19 ids are dropped. Going on
    // would overwrite the laid groups from place 14.
    EXPECT_EQ(Hand(0)[13].nId, 12);
    EXPECT_EQ(Hand(0)[14].bInUse, 0);
    game.SetHandTiles(7, many);  // no such seat: nothing
}

TEST_F(Model, DealFromTheTableRecord) {
    host.chairNo = 1;
    // Every seat starts as if it had drawn, so the deal must actively free place 0 wherever it is
    // not that seat's turn.
    for (auto& hand : game.m_mjHand) hand[0].bInUse = 1;
    host.info.Set(56, 0x100);  // the turn chair has drawn
    host.info.Set(52, 2);      // chair 2: seat 0
    // The own tiles are consecutive words from offset 212. Twenty ids, 50 to 69, are more than the
    // places can take, so the cut at place 13 shows.
    for (int i = 0; i < 32; ++i) host.info.Set(212 + 4 * static_cast<std::size_t>(i), i < 20 ? 50 + i : -1);
    game.DealFromRecord();
    EXPECT_EQ(Hand(0)[0].bInUse, 1);
    EXPECT_EQ(Hand(0)[0].bStanding, 1);
    for (int seat : {1, 2}) EXPECT_EQ(Hand(seat)[0].bInUse, 0);
    // The local hand, not the turn's, from place 1, never past place 13:
    // place 0 stays free, or the hand would seem to have drawn.
    EXPECT_EQ(Hand(3)[0].bInUse, 0);
    EXPECT_EQ(Hand(3)[1].nId, 50);
    EXPECT_EQ(Hand(3)[13].nId, 62);
    EXPECT_EQ(Hand(3)[13].bStanding, 1);
    EXPECT_EQ(Hand(3)[14].bInUse, 0);
    // The turn's own hand fills place 0 too.
    host.info.Set(52, 1);
    game.DealFromRecord();
    EXPECT_EQ(Hand(3)[0].nId, 50);
    EXPECT_EQ(Hand(3)[0].bStanding, 1);
    // One place more is filled than before, so the same list now ends with 63 instead of 62.
    EXPECT_EQ(Hand(3)[13].nId, 63);

    // An onlooker gets as many unknown faces as his chair's count.
    FakeMJHost watcherHost;
    ModelGame watcher(watcherHost, watcherHost.engine, watcherHost.resources);
    watcherHost.lookOn = 1;
    watcherHost.chairNo = 2;
    // The tile counts are one word per chair from offset 196, which puts chair 2 at 196 + 2 * 4.
    watcherHost.info.Set(196 + 8, 13);
    watcherHost.info.Set(52, 0);
    watcherHost.info.Set(56, 0x100);  // chair 0 is seat 1
    watcher.DealFromRecord();
    auto& hand = watcher.m_mjHand[3];
    EXPECT_EQ(hand[0].bInUse, 0);
    EXPECT_EQ(hand[1].nId, 200);
    EXPECT_EQ(hand[13].nId, 200);
    EXPECT_EQ(hand[14].bInUse, 0);
    EXPECT_EQ(watcher.m_mjHand[1][0].bInUse, 1);
    watcherHost.info.Set(196 + 8, 99999);  // a count beyond the hand
    watcher.DealFromRecord();
    EXPECT_EQ(hand[13].nId, 200);
    EXPECT_EQ(hand[14].bInUse, 0);
}

TEST_F(Model, FindAndRemoveHandTiles) {
    Stand(3, {10, 11, 12, 13, 14});
    Hand(3)[5].nId = 11;  // the id twice: the higher place
    EXPECT_EQ(game.FindHandTile(3, 11), 5);
    EXPECT_EQ(game.FindHandTile(3, 99), -1);
    Hand(3)[5].nId = 14;

    // The tile 13 at place 4 is the locked one. Once 11 leaves place 2, the tiles above move down
    // and 13 must be found at place 3 with its lock.
    Hand(3)[3].bLocked = 0, Hand(3)[4].bLocked = 1, Hand(3)[5].bLocked = 0;
    Hand(3)[2].bRaised = 1;
    game.RemoveHandTile(3, 11);
    std::vector<int> row;
    for (int i = 1; i <= 5; ++i) row.push_back(Hand(3)[i].bInUse ? Hand(3)[i].nId : -1);
    EXPECT_EQ(row, (std::vector<int>{10, 12, 13, 14, -1}));
    // The raised mark belonged to the removed tile and must not pass to 12, which moves into its
    // place.
    EXPECT_EQ(Hand(3)[2].bRaised, 0);
    EXPECT_EQ(Hand(3)[3].bLocked, 1);  // the locked flag moved with its tile
    EXPECT_EQ(Hand(3)[4].bLocked, 0);
    EXPECT_EQ(Hand(3)[5].bStanding, 0);

    // Place 0 only frees place 0.
    Stand(3, {30}, 0);
    // The drawn tile lies apart from the row, so nothing moves down when it goes.
    game.RemoveHandTile(3, 30);
    EXPECT_EQ(Hand(3)[0].bInUse, 0);
    EXPECT_EQ(Hand(3)[1].nId, 10);
    game.RemoveHandTile(3, 99);  // absent: nothing
    EXPECT_EQ(Hand(3)[4].nId, 14);
}

TEST_F(Model, StandingTileQueries) {
    Stand(3, {Suit(0, 1), Suit(0, 1, 1), Suit(1, 2), Honour(5)});
    // Tiles of laid groups are in use but not standing, so counts[22] below must stay 0.
    Hand(3)[15].nId = Suit(2, 2), Hand(3)[15].bInUse = 1;  // a meld: not standing
    Hand(3)[3].bRaised = 1;
    MJCountTable counts{};
    EXPECT_EQ(game.CountStandingTiles(counts), 4);
    // The table is indexed by group times 10 plus value: two tiles of face 1, then 12, and 35 for
    // the fifth honour.
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(counts[12], 1);
    EXPECT_EQ(counts[35], 1);
    EXPECT_EQ(counts[22], 0);

    std::vector<int> out(32, 77);
    // Writes from index 2 and leaves out exactly the given id, so its second copy stays in the
    // list. The result is the next free index: 2 + 3 = 5.
    EXPECT_EQ(game.ListStandingTiles(out, 2, Suit(0, 1)), 5);
    EXPECT_EQ(out[1], 77);
    EXPECT_EQ(out[2], Suit(0, 1, 1));
    EXPECT_EQ(out[4], Honour(5));
    // With one tile raised that tile alone is listed, and the entry after it is -1 to mark the
    // end.
    EXPECT_EQ(game.ListSelectableTiles(out), 1);
    EXPECT_EQ(out[0], Suit(1, 2));
    EXPECT_EQ(out[1], -1);
    EXPECT_EQ(game.AnyTileRaised(), 1);
    // Raising one tile lowers the one raised before, so a single tile stays picked.
    game.RaiseHandTile(3, 1);
    EXPECT_EQ(Hand(3)[3].bRaised, 0);
    EXPECT_EQ(Hand(3)[1].bRaised, 1);
    EXPECT_EQ(game.GetSeatStandingTiles(3, out), 4);
    EXPECT_EQ(game.GetLastStandingPlace(3), 4);
    EXPECT_EQ(game.IsSeatToDiscard(3), 0);
    Hand(3)[4].bLocked = 1;
    // Unlocking also lowers the tile at place 1 that was raised above.
    game.UnlockHand();
    EXPECT_EQ(Hand(3)[4].bLocked, 0);
    EXPECT_EQ(game.AnyTileRaised(), 0);
}

TEST_F(Model, SortHandKeepsFacesTogetherAndJokersLast) {
    host.info.Set(136, Suit(0, 5));  // joker face 1
    host.info.Set(120, 0);           // jokers apart
    // Bit 0x1 of the rule flags, with the word at 120 set to 0, is the case in which jokers are
    // sorted behind the rest.
    struct FlagsGame : ModelGame {
        using ModelGame::ModelGame;
        unsigned GetRuleFlags() override { return 0x1; }
    } jokerGame(host, host.engine, host.resources);
    auto& hand = jokerGame.m_mjHand[3];
    const std::vector<int> ids = {Suit(0, 5), Suit(1, 1), Suit(0, 5, 1), Honour(2), Suit(1, 1, 1), Suit(0, 2)};
    // Only ids are set, as sorting goes by the given range of places and not by the in-use flag.
    for (std::size_t i = 0; i < ids.size(); ++i) hand[1 + i].nId = ids[i];
    jokerGame.SortHand(3, 1, 6);
    std::vector<int> sorted;
    for (int i = 1; i <= 6; ++i) sorted.push_back(hand[static_cast<std::size_t>(i)].nId);
    // Keys fall from left to right: 32, 11, 11, 2. The joker face has key 5 and would come before
    // the 2, but jokers go last. Copies of a face keep the lower id first.
    EXPECT_EQ(sorted, (std::vector<int>{Honour(2), Suit(1, 1), Suit(1, 1, 1), Suit(0, 2), Suit(0, 5), Suit(0, 5, 1)}));
    jokerGame.SortHand(3, 2, 2);  // a single place: nothing
    EXPECT_EQ(hand[2].nId, Suit(1, 1));
}

TEST_F(Model, ChoiceStateRebindsOnlyOnChange) {
    // The state is 0 already, so setting it again must not rebuild the controls.
    game.SetChoiceState(0);
    EXPECT_TRUE(game.calls.empty());
    game.SetChoiceState(3);
    EXPECT_EQ(game.GetChoiceState(), 3);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"rebind"}));
    game.SetClockPos(4);
    EXPECT_EQ(game.KX_GetPointTo(), 4);
    EXPECT_TRUE(host.logs.empty());
    // An odd target lies between two seats. It is logged but still returned, so callers have to
    // cope with it.
    game.m_nClockTarget = 5;
    EXPECT_EQ(game.KX_GetPointTo(), 5);
    EXPECT_EQ(host.logs, (std::vector<std::string>{"Error:KX_GetPointTo():nPointTo%2==1"}));
}

TEST_F(Model, ClearTableInItsOrder) {
    game.m_mjWall[150].bInUse = 1;
    game.m_mjDiscard[2][7].bInUse = 1;
    game.m_mjDiscard[2][7].x = 55;
    game.m_mjFlower[1][0].bInUse = 1;
    game.m_mjCurrent[0].bInUse = 1;
    game.m_mjBind[5] = {9, MJKIND_DISCARD, 2, 7, 1, 0, 40, 0, 12, 0};
    game.m_nClockSeconds = 9;
    game.m_bClaimWindow = 1;
    game.m_nChoiceState = 2;
    game.m_bClockMoving = 1;
    Hand(3)[16].bInUse = 1;

    game.ClearTable();
    // The whole list is compared: texts are flushed, then binding pictures released, then the wall
    // laid out. There is no rebind, although the choice state drops from 2 to 0; clearing does not
    // go through the hook that SetChoiceState uses.
    EXPECT_EQ(game.calls, (std::vector<std::string>{"flush", "release", "wall"}));
    EXPECT_EQ(game.m_mjBind[5].nKind, 0);
    EXPECT_EQ(game.m_mjBind[5].nControl, 0);
    EXPECT_EQ(game.m_mjBind[5].nId, 200);
    // The wall is filled up to the game's tile count of 144, so 143 is the last place in use and
    // the old tile at 150 is gone.
    EXPECT_EQ(game.m_mjWall[143].bInUse, 1);
    EXPECT_EQ(game.m_mjWall[144].bInUse, 0);
    EXPECT_EQ(game.m_mjWall[150].bInUse, 0);
    for (int seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE(seat);
        EXPECT_EQ(Hand(seat)[0].nId, 200);
        // Places 0 to 13 are marked as standing even while empty, and 14 and up are for laid
        // groups. The local hand gets face 1, the other seats face 2.
        EXPECT_EQ(Hand(seat)[13].bStanding, 1);
        EXPECT_EQ(Hand(seat)[13].nFace, seat == 3 ? 1 : 2);
        EXPECT_EQ(Hand(seat)[14].bStanding, 0);
        EXPECT_EQ(Hand(seat)[17].nSide, seat);
        EXPECT_EQ(Hand(seat)[0].bInUse, 0);
    }
    // The order runs down from 2400 for seat 0, up from 2400 for seats 1 and 2, and down from 2800
    // for the local hand: 2800 - 5 = 2795. Overlapping tiles are drawn wrongly if a direction
    // changes.
    EXPECT_EQ(Hand(0)[5].nZOrder, 2395);
    EXPECT_EQ(Hand(1)[5].nZOrder, 2405);
    EXPECT_EQ(Hand(2)[17].nZOrder, 2417);
    EXPECT_EQ(Hand(3)[5].nZOrder, 2795);
    EXPECT_EQ(Hand(3)[16].bInUse, 0);
    EXPECT_EQ(game.m_mjDiscard[2][7].bInUse, 0);
    // The discard places are laid out afresh: the right side's eighth.
    EXPECT_EQ(game.m_mjDiscard[2][7].x, 0);
    EXPECT_EQ(game.m_mjDiscard[2][7].y, 42);
    EXPECT_EQ(game.m_mjFlower[1][0].bInUse, 0);
    EXPECT_EQ(game.m_mjCurrent[0].bInUse, 0);
    EXPECT_EQ(game.GetClockSeconds(), 0);
    EXPECT_EQ(game.IsClaimWindow(), 0);
    EXPECT_EQ(game.GetChoiceState(), 0);
    EXPECT_EQ(game.m_bClockMoving, 0);
    EXPECT_EQ(game.IsHandVisible(3), 0);
}

TEST_F(Model, ClockAccessors) {
    game.SetClockSeconds(3);
    game.TickClock();
    EXPECT_EQ(game.GetClockSeconds(), 2);
    game.m_bDiscardPhase = 1;
    EXPECT_EQ(game.IsDiscardPhase(), 1);
    // Resetting ends the discard phase too, so a later count-down does not play the sounds of the
    // last seconds by mistake.
    game.ResetClock();
    EXPECT_EQ(game.IsDiscardPhase(), 0);
}

}  // namespace
