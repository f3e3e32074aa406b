// The base game class: side starts, the wall and discard rebuilds, the kong
// takes, the flower choice, the end of a drag, the turn options, voices and
// the list utilities.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "mahjong/table/MJGame2.h"
#include "tests/mahjong/FakeMJHost.h"
#include "tests/mahjong/TileIds.h"

namespace {

// The product's sizes, and a record of the hooks of the drawn table.
class TableGame : public CMJGame2 {
public:
    using CMJGame2::CMJGame2;
    // Hooks append here in call order, so comparing the whole vector checks the order of the calls
    // and also that no other recorded hook ran.
    std::vector<std::string> calls;
    // Answer of HandPlaceAt whatever the point, so a drop is expected to arrive as "move 4"; the
    // point itself is kept in lastX and lastY.
    int placeUnderPoint = 4;
    int lastX = 0, lastY = 0;
    // 144 tiles make 36 places a side with four wall sides and 48 with three. The wall array has
    // 168 places, so 144 to 167 hold no tile in this game.
    int GetTileCount() override { return 144; }
    unsigned GetRuleFlags() override { return 0x81092003; }
    void EnableAllOperateButtons(int on) override { calls.push_back("buttons " + std::to_string(on)); }
    void LayoutSystemButtons() override { calls.push_back("layout"); }
    void ShowSystemButtons(int show) override { calls.push_back("system " + std::to_string(show)); }
    void CheckOwnGang() override { calls.push_back("gang"); }
    void OfferWinOnDraw(int options) override { calls.push_back("win " + std::to_string(options)); }
    void GetCenterBoxRect(MJRECT& out) override { out = {406, 294, 618, 414}; }
    // The left edge equals the place number, which lets a test read from a rectangle which wall
    // place the game asked for.
    void GetWallPlaceRect(int place, MJRECT& out) override { out = {place, 0, place + 17, 27}; }
    void GetHandOrigin(int, int& x, int& y) override { x = 128, y = 671; }
    int HandPlaceAt(int x, int y) override {
        lastX = x, lastY = y;
        return placeUnderPoint;
    }
    void MoveDraggedTile(int place) override { calls.push_back("move " + std::to_string(place)); }
    void ReleaseCapture() override { calls.push_back("release"); }
    // The three meld hooks note only the seat and ignore the body, so a zeroed body is enough to
    // test the dispatch.
    void LayChiMeld(int seat, std::span<const std::uint8_t>) override {
        calls.push_back("chi " + std::to_string(seat));
    }
    void LayPengMeld(int seat, std::span<const std::uint8_t>) override {
        calls.push_back("peng " + std::to_string(seat));
    }
    void LayGangMeld(int seat, std::span<const std::uint8_t>) override {
        calls.push_back("gang " + std::to_string(seat));
    }
};

// The local player sits in chair 2 unless a test changes host.chairNo, and his hand is then seat
// 3. The table is cleared before each test so that the hands and the wall start from a known
// state.
struct GameClass : ::testing::Test {
    FakeMJHost host;
    TableGame game{host, host.engine, host.resources};
    GameClass() {
        host.seatHost.chairNo = host.chairNo;
        game.ClearTable();
    }
    auto& Hand(int seat) { return game.m_mjHand[static_cast<std::size_t>(seat)]; }
    // Lays ids upward from place `first`. The default of 1 leaves place 0 free, because that place
    // holds the drawn tile; pass 0 to lay a drawn tile. Other fields of the tiles keep what
    // ClearTable or earlier steps left in them.
    void Stand(int seat, std::vector<int> ids, int first = 1) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            MJTILE& t = Hand(seat)[first + i];
            t.nId = ids[i];
            t.bInUse = t.bStanding = 1;
        }
    }
    // Lists the free places in ascending order over all 168, so places 144 to 167 come last. A
    // test that cares only about the wall itself cuts the list to its first entries.
    std::vector<int> WallTaken() {
        std::vector<int> taken;
        for (int i = 0; i < 168; ++i) {
            if (!game.m_mjWall[static_cast<std::size_t>(i)].bInUse) taken.push_back(i);
        }
        return taken;
    }
    // `start` is the place where the wall was opened, `backTaken` a number of tiles, but `front` a
    // place: the next tile the front end would take. With start 20 and front 26, places 20 to 25
    // are gone.
    void WallRecord(int start, int jokerPlace, int jokerTile, int backTaken, int front) {
        host.info.Set(128, start);
        host.info.Set(132, jokerPlace);
        host.info.Set(144, jokerTile);
        host.info.Set(148, backTaken);
        host.info.Set(152, front);
    }
    // Half-open: `to` itself is not in the list.
    std::vector<int> Range(int from, int to) {
        std::vector<int> r;
        for (int i = from; i < to; ++i) r.push_back(i);
        return r;
    }
};

TEST_F(GameClass, SideStartsWithFourAndThreeWallSides) {
    // 144 tiles, 18 stacks a side.
    const std::array<std::array<int, 4>, 4> fourSides = {{
        {0, 36, 72, 108},
        {36, 72, 108, 0},
        {72, 108, 0, 36},
        {108, 0, 36, 72},
    }};
    // The expected start is (own + side) % 4 * 36. For own 2 and side 3 that is 5 % 4 = 1, so
    // place 36. The chair is changed on the host between calls, so the game has to read it afresh.
    for (int own = 0; own < 4; ++own) {
        host.chairNo = own;
        for (int side = 0; side < 4; ++side) {
            EXPECT_EQ(game.GetSideStartPlace(side),
                      fourSides[static_cast<std::size_t>(own)][static_cast<std::size_t>(side)])
                << "own " << own << " side " << side;
        }
    }
    // Three wall sides of 24 stacks.
    game.m_nWallSides = 3;
    // A side now spans 48 places, so the real starts are 0, 48 and 96. The value 0 is also the
    // answer for a side without a wall: each of the first three rows has one such extra 0, and the
    // row for chair 3 is all 0.
    const std::array<std::array<int, 4>, 4> threeSides = {{
        {0, 0, 48, 96},
        {48, 0, 96, 0},
        {96, 0, 0, 48},
        {0, 0, 0, 0},
    }};
    for (int own = 0; own < 4; ++own) {
        host.chairNo = own;
        for (int side = 0; side < 4; ++side) {
            EXPECT_EQ(game.GetSideStartPlace(side),
                      threeSides[static_cast<std::size_t>(own)][static_cast<std::size_t>(side)])
                << "own " << own << " side " << side;
        }
    }
}

TEST_F(GameClass, RestoreWallTakesBothEnds) {
    // No tile taken: the front end is still at the start.
    WallRecord(20, -1, -1, 0, 20);
    // Front equal to start has to mean that nothing was taken, not that the front end went once
    // round the whole wall.
    game.RestoreWall();
    EXPECT_TRUE(WallTaken() == Range(144, 168));

    // The front end took 20-25, the back end 18, 19, 16, 17 (the lower tile
    // of each stack first).
    WallRecord(20, -1, -1, 4, 26);
    game.RestoreWall();
    // Four places from the back end and six from the front end join into one run around the start
    // at 20.
    std::vector<int> expected = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
    for (int i = 144; i < 168; ++i) expected.push_back(i);
    EXPECT_EQ(WallTaken(), expected);
}

TEST_F(GameClass, RestoreWallPassesOverTheJokerInsideTheBackEnd) {
    // The joker stands at 142, start-2 for a start at 0: the back end passes
    // over it to 143, which moves the counter two steps, then takes 140.
    WallRecord(0, 142, Suit(1, 3), 3, 0);
    game.RestoreWall();
    std::vector<int> taken = WallTaken();
    // The list is sorted, so its first two entries are enough: if 141, 142 or a place below 140
    // were taken too, it would show up here.
    taken.resize(2);
    EXPECT_EQ(taken, (std::vector<int>{140, 143}));
    EXPECT_EQ(game.m_mjWall[141].bInUse, 1);
    EXPECT_EQ(game.m_mjWall[142].bInUse, 1);
    EXPECT_EQ(game.m_mjWall[142].nId, Suit(1, 3));
    EXPECT_EQ(game.m_mjWall[142].nFace, 1);
    MJRECT r;
    game.GetJokerTileRect(r);
    // The fake rectangle starts at its place number, so 142 is the joker's place, and 142 + 17
    // gives the right edge.
    EXPECT_EQ(r.left, 142);
    EXPECT_EQ(r.right, 159);

    // A count of 1: the skip carries the counter from 0 to 2, past the
    // count; the rebuild still ends, having taken 143.
    game.ClearTable();
    // The counter jumps over the value 1, so a loop that waited for it to equal the count would
    // not stop here.
    WallRecord(0, 142, Suit(1, 3), 1, 0);
    game.RestoreWall();
    taken = WallTaken();
    taken.resize(1);
    EXPECT_EQ(taken, (std::vector<int>{143}));
    // Place 140 would be the next one taken, so finding it in use shows that the walk ended after
    // the skip.
    EXPECT_EQ(game.m_mjWall[140].bInUse, 1);
}

TEST_F(GameClass, RestoreWallStaysInsideTheWallWhateverTheServerSays) {
    // A joker place outside the wall is not written; counts beyond the wall
    // or negative ones end, and every place touched lies in the wall.
    const std::array<int, 4> badCounts = {-5, 144, 1000000, 0x7fffffff};
    // The largest int is among the counts so that a walk bounded only by the count, and not by the
    // wall, would show itself by running on and on.
    for (int count : badCounts) {
        SCOPED_TRACE(count);
        game.ClearTable();
        // Start, joker place and front end are all outside the wall at once. No tile may end up
        // face up, since the joker has no valid place to be written to.
        WallRecord(-7, 100000, Suit(0, 1), count, -3);
        game.RestoreWall();
        for (const auto& tile : game.m_mjWall) EXPECT_NE(tile.nFace, 1);
        EXPECT_EQ(WallTaken().size(), 168u);  // the front end never met -3
    }
    game.ClearTable();
    // With the joker's place below 0 there is nothing to pass over, so a count of 2 takes the
    // stack just before the start, places 142 and 143.
    WallRecord(0, -9, Suit(0, 1), 2, 0);
    game.RestoreWall();
    std::vector<int> taken = WallTaken();
    taken.resize(2);
    EXPECT_EQ(taken, (std::vector<int>{142, 143}));
    // Filled with ones so that a call that left the rectangle untouched would fail; without a
    // joker on the wall it has to come back emptied.
    MJRECT r{1, 1, 1, 1};
    game.GetJokerTileRect(r);
    EXPECT_EQ(r.right, 0);
}

TEST_F(GameClass, RestoreDiscardsFromTheGameData) {
    host.chairNo = 0;  // chair 1 is seat 0
    // Each chair has a list of 36 ids, 144 bytes long, from 3636 on; the four counts follow at
    // 4212, which is 3636 + 4 * 144.
    auto put = [&](std::size_t offset, int v) { ASSERT_TRUE(platform::WriteI32(host.gameData, offset, v)); };
    put(4212 + 4, 3);
    put(3636 + 144 + 0, 40);
    put(3636 + 144 + 4, 41);
    put(3636 + 144 + 8, -1);  // the list ends before the count
    put(4212 + 8, 500);       // a count beyond the 36 places
    // Writes 37 ids, one more than a list holds: the last, 136, falls on the first slot of chair
    // 3's list. The rebuild has to stop at place 35, which holds 100 + 35 = 135.
    for (std::size_t i = 0; i < 37; ++i) put(3636 + 288 + 4 * i, 100 + static_cast<int>(i));
    game.RestoreDiscards();
    EXPECT_EQ(game.m_mjDiscard[0][0].nId, 40);
    EXPECT_EQ(game.m_mjDiscard[0][1].bInUse, 1);
    EXPECT_EQ(game.m_mjDiscard[0][2].bInUse, 0);
    EXPECT_EQ(game.GetLastDiscardPlace(0), 1);
    EXPECT_EQ(game.GetLastDiscardPlace(1), 35);  // chair 2, opposite
    EXPECT_EQ(game.m_mjDiscard[1][35].nId, 135);
    EXPECT_EQ(game.GetLastDiscardPlace(3), -1);

    // A game data area cut short reads as empty lists.
    host.gameData.resize(3700);
    TableGame other(host, host.engine, host.resources);
    other.RestoreDiscards();
    EXPECT_EQ(other.GetLastDiscardPlace(0), -1);
}

TEST_F(GameClass, FlowerChoiceLocksEverythingButFlowers) {
    Stand(3, {Suit(0, 1), Flower(2), Suit(1, 1), Flower(5)});
    // Both tiles start in the state opposite to the expected one: a raised suit tile that must be
    // lowered and locked, and a locked flower that must be unlocked.
    Hand(3)[1].bRaised = 1;
    Hand(3)[2].bLocked = 1;
    EXPECT_EQ(game.OfferFlowerChoice(), 2);
    EXPECT_EQ(Hand(3)[1].bLocked, 1);
    EXPECT_EQ(Hand(3)[1].bRaised, 0);
    EXPECT_EQ(Hand(3)[2].bLocked, 0);
    EXPECT_EQ(Hand(3)[3].bLocked, 1);
    EXPECT_EQ(Hand(3)[4].bLocked, 0);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"buttons 0"}));

    // Without flowers: 0, every standing tile unlocked, the buttons as they were.
    game.calls.clear();
    // The flowers turn into suit tiles in place while tiles 1 and 3 are still locked from the
    // first call, so the second call has to release those locks itself.
    Hand(3)[2].nId = Suit(2, 2);
    Hand(3)[4].nId = Suit(2, 3);
    EXPECT_EQ(game.OfferFlowerChoice(), 0);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(Hand(3)[i].bLocked, 0);
    EXPECT_TRUE(game.calls.empty());
}

TEST_F(GameClass, DropDraggedTileOnlyWhileDragging) {
    // Without a drag the capture is still released, but no tile is moved and the drop is not
    // marked.
    game.DropDraggedTile(0, 500, 700);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"release"}));
    EXPECT_EQ(game.m_mjDrag.bDropped, 0);

    game.calls.clear();
    game.m_mjDrag.bDragging = 1;
    game.m_mjDrag.nGrabOffsetX = 20;
    EXPECT_EQ(game.DropDraggedTile(0, 500, 700), 0);
    // The point is made relative to the hand's origin and, across, to where the tile was grabbed:
    // x is 500 - 128 - 20 - 1 = 351 and y is 700 - 671 = 29.
    EXPECT_EQ(game.lastX, 500 - 128 - 20 - 1);
    EXPECT_EQ(game.lastY, 700 - 671);
    // The tile is moved before the capture is released, and the place comes from HandPlaceAt.
    EXPECT_EQ(game.calls, (std::vector<std::string>{"move 4", "release"}));
    EXPECT_EQ(game.m_mjDrag.bDragging, 0);
    EXPECT_EQ(game.m_mjDrag.bDropped, 1);
}

TEST_F(GameClass, KongTakesOnShownAndHiddenHands) {
    MJMeldBody body{};
    auto put = [&](std::size_t offset, int v) { (void)platform::WriteI32(body, offset, v); };
    // The words at 20 to 32 name the four tiles of the kong and the one at 40 the replacement. The
    // copy at 20 is not in the row: for the exposed kong it is absent from the hand, for the
    // concealed one it is the drawn tile.
    put(20, Suit(0, 7, 3));
    put(24, Suit(0, 7));
    put(28, Suit(0, 7, 1));
    put(32, Suit(0, 7, 2));
    put(40, Honour(1));

    // Shown (the local hand): the three tiles out, the replacement at place 0.
    Stand(3, {Suit(1, 9), Suit(0, 7), Suit(0, 7, 1), Suit(0, 7, 2), Suit(0, 1)});
    game.TakeExposedGangTiles(3, body);
    std::vector<int> left;
    for (int i = 1; i < 14; ++i) {
        if (Hand(3)[i].bInUse) left.push_back(Hand(3)[i].nId);
    }
    EXPECT_EQ(left, (std::vector<int>{Suit(1, 9), Suit(0, 1)}));
    EXPECT_EQ(Hand(3)[0].nId, Honour(1));
    EXPECT_EQ(Hand(3)[0].nFace, 1);
    EXPECT_EQ(Hand(3)[0].nState, 1);
    EXPECT_EQ(Hand(3)[0].bStanding, 1);

    // Hidden (seat 1 shows only backs): its last three standing places go.
    for (int i = 1; i <= 13; ++i) Hand(1)[i].bInUse = 1;
    game.TakeExposedGangTiles(1, body);
    EXPECT_EQ(game.GetLastStandingPlace(1), 10);
    EXPECT_EQ(Hand(1)[0].bInUse, 1);
    EXPECT_EQ(Hand(1)[0].nId, 200);

    // Concealed, shown: four out, the drawn tile sorted into the row first.
    game.ClearTable();
    Stand(3, {Suit(1, 9), Suit(0, 7), Suit(0, 7, 1), Suit(0, 7, 2), Suit(0, 1)});
    // The fourth copy is the drawn tile at place 0. It has to leave that place before the
    // replacement is put there, or the two would collide.
    Stand(3, {Suit(0, 7, 3)}, 0);
    game.TakeConcealedGangTiles(3, body);
    left.clear();
    for (int i = 1; i < 14; ++i) {
        if (Hand(3)[i].bInUse) left.push_back(Hand(3)[i].nId);
    }
    EXPECT_EQ(left, (std::vector<int>{Suit(1, 9), Suit(0, 1)}));
    EXPECT_EQ(Hand(3)[0].nId, Honour(1));

    // A hand with fewer than three standing places touches nothing below 0.
    game.ClearTable();
    // With a single tile standing, the take frees place 1 and must then stop; the replacement
    // still arrives at place 0.
    for (int i = 0; i < 14; ++i) Hand(2)[i].bInUse = 0;
    Hand(2)[1].bInUse = 1;
    game.TakeConcealedGangTiles(2, body);
    EXPECT_EQ(Hand(2)[1].bInUse, 0);
    EXPECT_EQ(Hand(2)[0].bInUse, 1);
    game.TakeExposedGangTiles(4, body);  // no such seat
}

TEST_F(GameClass, CompactHandSortsTheDrawnTileIn) {
    host.info.Set(120, 0);
    Stand(3, {Suit(2, 9), Suit(1, 5), Suit(0, 3)});
    Stand(3, {Suit(1, 7)}, 0);
    // The row runs from high ids to low: 80, 40, 2. The drawn 42 goes in at place 2, and 40 and 2
    // move up to places 3 and 4. Place 0 is left free with the id 200.
    game.CompactHand(3);
    std::vector<int> row;
    for (int i = 1; i <= 4; ++i) row.push_back(Hand(3)[i].nId);
    EXPECT_EQ(row, (std::vector<int>{Suit(2, 9), Suit(1, 7), Suit(1, 5), Suit(0, 3)}));
    EXPECT_EQ(Hand(3)[0].bInUse, 0);
    EXPECT_EQ(Hand(3)[0].nId, 200);
    EXPECT_EQ(Hand(3)[4].bStanding, 1);
    game.CompactHand(3);  // place 0 empty: nothing
    EXPECT_EQ(Hand(3)[5].bInUse, 0);
}

TEST_F(GameClass, MeldDispatchAndTurnOptions) {
    MJMeldBody body{};
    game.PlaceChiMeld(1, body);
    game.PlacePengMeld(3, body);
    game.PlaceExposedGangMeld(0, body);
    // Seats 4 and -1 lie outside 0 to 3 and must not reach a hook, so they leave no entry in the
    // record.
    game.PlacePengMeld(4, body);
    game.PlaceChiMeld(-1, body);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"chi 1", "peng 3", "gang 0"}));

    // The local player's turn: the flower choice, the own kong and the win offer.
    game.calls.clear();
    host.chairNo = 2;
    host.info.Set(52, 2);
    // The options word goes to OfferWinOnDraw unchanged, hence "win 8".
    host.info.Set(60, 8);
    game.ShowTurnOptions();
    EXPECT_EQ(game.calls, (std::vector<std::string>{"layout", "buttons 0", "system 1", "gang", "win 8"}));
    // Another chair's turn; an onlooker.
    game.calls.clear();
    // The word at 60 still holds 8, so it is the turn alone that keeps the kong check and the win
    // offer away.
    host.info.Set(52, 3);
    game.ShowTurnOptions();
    EXPECT_EQ(game.calls, (std::vector<std::string>{"layout", "buttons 0", "system 1"}));
    game.calls.clear();
    host.info.Set(52, 2);
    // The turn is back on chair 2, yet an onlooker gets neither offer, and the system buttons are
    // hidden rather than shown.
    host.lookOn = 1;
    game.ShowTurnOptions();
    EXPECT_EQ(game.calls, (std::vector<std::string>{"layout", "buttons 0", "system 0"}));
}

TEST_F(GameClass, DiceRectangleInTheCentreBox) {
    MJRECT r;
    // The dice area keeps the box's full width and is inset vertically: 294 + 11 = 305 at the top
    // and 414 - 10 = 404 at the bottom.
    game.GetDiceRect(r);
    EXPECT_EQ(r.left, 406);
    EXPECT_EQ(r.top, 305);
    EXPECT_EQ(r.right, 618);
    EXPECT_EQ(r.bottom, 404);
}

TEST_F(GameClass, VoicesFromTheSeatFolders) {
    host.seatHost.voices0 = {"0girl"};
    host.seatHost.seats[2] = {1001, 0, "me"};
    // Gives the plates their voice folders from the seats. Chair 2 is the local player, so his
    // folder is on plate 3; the check that it is not empty keeps the comparisons below from
    // passing without any folder.
    host.plates.SetupSeats();
    const std::string folder = host.plates.GetPlate(3)->strVoicePath;
    ASSERT_FALSE(folder.empty());
    game.PlayTileVoice(3, Suit(1, 2));
    game.PlayActionVoice(3, game.GetActionVoice(11));
    game.PlayActionVoice(3, game.GetActionVoice(14));
    EXPECT_EQ(host.sounds, (std::vector<std::string>{folder + "12.wav", folder + "hu1.wav", folder + ".wav"}));
    // When the host is silent nothing is played, so the count stays at the three sounds from
    // before.
    host.silent = 1;
    game.PlayTileVoice(3, Suit(1, 2));
    EXPECT_EQ(host.sounds.size(), 3u);
    EXPECT_EQ(game.GetPlayerVoicePath(7), "");

    // Codes come in pairs, the even one ending in 0. The kong has three pairs, 2 to 7, which share
    // gang0 but differ in the odd code: gang1 for 3, gang2 for 5 and 7.
    const char* names[] = {"peng0", "peng1", "gang0", "gang1", "gang0", "gang2", "gang0",
                           "gang2", "chi0",  "chi1",  "hu0",   "hu1",   "hua0",  "hua1"};
    for (int code = 0; code < 14; ++code) EXPECT_EQ(game.GetActionVoice(code), names[code]);
    EXPECT_EQ(game.GetActionVoice(-1), "");
}

TEST(MJGameLists, FilterAboveAndIdLists) {
    struct Row {
        std::vector<int> in;
        int n, threshold;
        std::vector<int> out;
        int count;
    };
    const Row rows[] = {
        {{3, 0, 5, 0}, 4, 0, {3, 5, 0, 0}, 2},
        {{0, 0, 0}, 3, 0, {0, 0, 0}, 0},
        {{7, 1, 9, 2}, 4, 2, {7, 9, 2, 2}, 2},
        {{4, 0, 6, 0}, 2, 0, {4, 0, 6, 0}, 1},  // only the first n entries
        {{4, 0}, 9, 0, {4, 0}, 1},              // n beyond the array
        {{4, 0}, -3, 0, {4, 0}, 0},
    };
    // Entries strictly above the threshold move to the front in their order, and the rest of the
    // first n places are filled with the threshold. {7, 1, 9, 2} with threshold 2 keeps 7 and 9
    // and becomes {7, 9, 2, 2}. The filter works in place, hence the copy.
    for (const auto& r : rows) {
        auto v = r.in;
        EXPECT_EQ(FilterAbove(v, r.n, r.threshold), r.count);
        EXPECT_EQ(v, r.out);
    }
    std::vector<int> list = {5, -1, 5, 7};
    // Every copy of the id becomes -1 and the others keep their places, so the list does not
    // shrink; counting then skips the -1 entries.
    CMJGame::RemoveIdFromList(list, 5);
    EXPECT_EQ(list, (std::vector<int>{-1, -1, -1, 7}));
    EXPECT_EQ(CMJGame::CountValidIds(list), 1);
    CMJGame::ClearIdList(list);
    EXPECT_EQ(CMJGame::CountValidIds(list), 0);
}

TEST_F(GameClass, OtherSeatsAndHandIdWrites) {
    int a = 9, b = 9;
    // The answer is the two seats among 0 to 2 other than the one given. The order matters: seat 0
    // gives 2 before 1. Seat 3 gives 0 and 1, the same as seat 2.
    game.GetOtherSeats(0, a, b);
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(2, 1));
    game.GetOtherSeats(1, a, b);
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(0, 2));
    game.GetOtherSeats(2, a, b);
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(0, 1));
    game.GetOtherSeats(3, a, b);
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(0, 1));

    std::vector<int> ids(40, 7);
    ids[0] = -1;
    // The leading -1 is skipped, which leaves 39 ids for places 1 to 31: 31 are written, the rest
    // dropped, and place 0 is not touched.
    EXPECT_EQ(game.WriteHandIdsFrom1(1, ids), 31);
    EXPECT_EQ(Hand(1)[31].nId, 7);
    EXPECT_EQ(Hand(1)[0].nId, 200);
    // Ids are packed without gaps: skipping both -1 entries puts 3 at place 0 and 4 at place 1.
    EXPECT_EQ(game.WriteHandIds(0, std::vector<int>{-1, 3, -1, 4}), 2);
    EXPECT_EQ(Hand(0)[0].nId, 3);
    EXPECT_EQ(Hand(0)[1].nId, 4);
    EXPECT_EQ(game.IsHandVisible(0), 1);
    EXPECT_EQ(game.WriteHandIds(5, ids), 0);
}

}  // namespace
