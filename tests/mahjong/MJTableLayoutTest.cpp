// The table geometry and the tile placement on the model: the regions at
// both screen sizes, the place offsets, every meld on every side from every
// giver, the hand side of melds, the opened hands at the end and the redraw
// by part.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "mahjong/table/MJGame2.h"
#include "mahjong/rules/MJTableLayout.h"
#include "platform/ByteFields.h"
#include "tests/mahjong/FakeMJHost.h"
#include "tests/mahjong/TileIds.h"

namespace {

// The defaults of MJTABLESCENE stand for the large table. The fixed numbers in the tests below,
// such as the hand bottom at 768 - 4, depend on them.
MJTABLESCENE Large() { return {}; }
MJTABLESCENE Small() {
    MJTABLESCENE scene;
    scene.nWidth = 800;
    scene.nHeight = 600;
    scene.bSmall = 1;
    return scene;
}

// The edges are half-open, so regions that only touch do not count: wall 0 ends at x 406, exactly
// where the centre box starts, and the two lie apart.
bool Overlap(const MJRECT& a, const MJRECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Putting all four edges in one string lets a single comparison check a whole rectangle and makes
// a failure print every edge.
std::string Show(const MJRECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST(MJTableLayout, RegionsOfTheLargeTable) {
    const MJTABLESCENE s = Large();
    // The box is 212 by 120. The clock is 65 square, 10 in from the left and centred in height
    // with rounding down: (120 - 65) / 2 = 27, so its top is 294 + 27 = 321. The info panel starts
    // 10 after the clock and runs to the box's right edge.
    EXPECT_EQ(Show(MJCenterBoxRect(s)), "406,294-618,414");
    EXPECT_EQ(Show(MJClockRect(s)), "416,321-481,386");
    EXPECT_EQ(Show(MJInfoPanelRect(s)), "491,294-618,414");
    EXPECT_EQ(Show(MJWallRect(s, 0)), "384,274-406,528");
    EXPECT_EQ(Show(MJWallRect(s, 1)), "312,258-618,294");
    EXPECT_EQ(Show(MJWallRect(s, 3)), "406,414-712,450");
    // The local hand area: 14 own tiles and a gap of 12, a tile and 10.
    const MJRECT hand = MJHandAreaRect(s, 3);
    // Each own tile takes 54 pixels: 14 * 54 + 12 = 768. It equals the screen height used two
    // lines below only by coincidence.
    EXPECT_EQ(hand.right - hand.left, 768);
    EXPECT_EQ(hand.bottom - hand.top, 87);
    EXPECT_EQ(hand.bottom, 768 - 4);
    EXPECT_EQ(MJTableMargin(s), 30);
    EXPECT_EQ(MJTableMargin(Small()), 10);
}

TEST(MJTableLayout, PlacesInsideTheirRegions) {
    const MJTABLESCENE s = Large();
    // x and y count from the top left corner of the side's hand area, not from the screen.
    struct Row {
        int side, place, x, y;
    };
    // The local hand runs right to left; the drawn tile 12 pixels further right.
    for (const Row& r : {Row{3, 1, 648, 10}, Row{3, 13, 0, 10}, Row{3, 0, 714, 10}, Row{0, 1, 0, 339},
                         Row{0, 0, 0, 377}, Row{1, 1, 36, 0}, Row{1, 0, 0, 0}, Row{2, 1, 30, 38}, Row{2, 0, 30, 0}}) {
        // Side and place share one number in the failure trace: 313 is side 3, place 13.
        SCOPED_TRACE(r.side * 100 + r.place);
        // On sides 0 and 3 the drawn tile at place 0 lies at the far end of the area, on sides 1
        // and 2 at its origin. For side 3 it is 13 * 54 + 12 = 714, while place 1 is 12 * 54 =
        // 648.
        const MJPOINT p = MJHandPlacePos(s, r.side, r.place);
        EXPECT_EQ(p.x, r.x);
        EXPECT_EQ(p.y, r.y);
    }
    // Filled by the place functions as a second result, the drawing order that goes with the
    // position.
    int z = 0;
    // The tenth discard ends the first row; the eleventh starts the second.
    MJPOINT p = MJDiscardPlacePos(3, 9, z);
    // Index 9 is the tenth tile of a row with a step of 26: 9 * 26 = 234. Its order is 100 + 9, so
    // on this side later discards are drawn over earlier ones.
    EXPECT_EQ(p.x, 234);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(z, 109);
    p = MJDiscardPlacePos(3, 10, z);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 25);
    EXPECT_EQ(z, 110);
    p = MJDiscardPlacePos(1, 10, z);
    // Side 1 fills its rows from the right, so the eleventh discard starts the second row at 234.
    // Its order falls with the index instead of rising: 100 - 10 = 90.
    EXPECT_EQ(p.x, 234);
    EXPECT_EQ(z, 90);
    p = MJFlowerPlacePos(1, 0, z);
    // The first flower of side 1 is also the rightmost: 7 * 26 = 182 leaves room for seven more to
    // its left.
    EXPECT_EQ(p.x, 182);
    EXPECT_EQ(z, 1000);

    // Every place of every kind lies inside its region.
    for (const MJTABLESCENE& scene : {Large(), Small()}) {
        for (int side = 0; side < 4; ++side) {
            SCOPED_TRACE(side);
            const MJRECT d = MJDiscardAreaRect(scene, side);
            // With ten to a row on the local side, 36 discards reach into a fourth row. The tile
            // size is added to each offset, because the far edge of the last tile must still fit.
            for (int i = 0; i < 36; ++i) {
                const MJPOINT q = MJDiscardPlacePos(side, i, z);
                const MJSIZE size = MJLaidTileSize(side);
                EXPECT_LE(q.x + size.cx, d.right - d.left) << i;
                EXPECT_LE(q.y + size.cy, d.bottom - d.top) << i;
                EXPECT_GE(q.x, 0);
                EXPECT_GE(q.y, 0);
            }
            const MJRECT f = MJFlowerAreaRect(scene, side);
            for (int i = 0; i < 8; ++i) {
                const MJPOINT q = MJFlowerPlacePos(side, i, z);
                EXPECT_LE(q.x + MJLaidTileSize(side).cx, f.right - f.left) << i;
                EXPECT_LE(q.y + MJLaidTileSize(side).cy, f.bottom - f.top) << i;
            }
            // Length is measured along the hand and thickness across it. Odd sides run
            // horizontally and even sides vertically, which is why the checks below swap x and y
            // by side % 2.
            const int a = MJHandAreaLength(scene, side), b = MJHandAreaThickness(scene, side);
            for (int i = 0; i < 14; ++i) {
                const MJPOINT q = MJHandPlacePos(scene, side, i);
                // Only the local hand has a tile size that depends on the scene; the other sides
                // use a standing tile chosen by side.
                const MJSIZE size = side == 3 ? MJOwnTileSize(scene) : MJStandingTileSize(side);
                EXPECT_LE(side % 2 ? q.x + size.cx : q.y + size.cy, a) << i;
                EXPECT_LE(side % 2 ? q.y + size.cy : q.x + size.cx, b) << i;
                EXPECT_GE(side % 2 ? q.x : q.y, 0) << i;
            }
        }
    }
}

TEST(MJTableLayout, RegionsLieInsideTheSceneAndApart) {
    for (const MJTABLESCENE& scene : {Large(), Small()}) {
        SCOPED_TRACE(scene.nWidth);
        // The names are more than labels for failures: the pair check below recognises walls by
        // the prefix "wall", so renaming those entries would change which pairs are compared.
        std::vector<std::pair<std::string, MJRECT>> regions = {{"box", MJCenterBoxRect(scene)}};
        for (int side = 0; side < 4; ++side) {
            const std::string n = std::to_string(side);
            regions.push_back({"wall" + n, MJWallRect(scene, side)});
            regions.push_back({"hand" + n, MJHandAreaRect(scene, side)});
            regions.push_back({"discards" + n, MJDiscardAreaRect(scene, side)});
            regions.push_back({"flowers" + n, MJFlowerAreaRect(scene, side)});
        }
        const MJRECT screen{0, 0, scene.nWidth, scene.nHeight};
        // Each region is first checked against the screen and then against the later ones only, so
        // every pair is compared once. Clock and info panel are left out of the list because they
        // lie inside the box and would count as overlapping it.
        for (std::size_t i = 0; i < regions.size(); ++i) {
            const MJRECT& r = regions[i].second;
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= screen.right && r.bottom <= screen.bottom)
                << regions[i].first << " " << Show(r);
            for (std::size_t j = i + 1; j < regions.size(); ++j)
                // The four walls meet at the corners of the square they form.
                if (regions[i].first.rfind("wall", 0) != 0 || regions[j].first.rfind("wall", 0) != 0) {
                    // Reached unless both regions are walls. On the large table walls 0 and 1 do
                    // share a corner, x 384 to 406 and y 274 to 294, but a wall must still keep
                    // clear of hands, discards, flowers and the box.
                    EXPECT_FALSE(Overlap(r, regions[j].second)) << regions[i].first << " " << Show(r) << " / "
                                                                << regions[j].first << " " << Show(regions[j].second);
                }
        }
        // The clock and the info panel sit inside the centre box, side by side.
        const MJRECT box = MJCenterBoxRect(scene), clock = MJClockRect(scene), info = MJInfoPanelRect(scene);
        EXPECT_TRUE(clock.left > box.left && clock.bottom < box.bottom && !Overlap(clock, info));
    }
}

// ---- Melds on the model ---------------------------------------------------------

std::vector<std::uint8_t> Meld(int giverChair, std::initializer_list<int> ids) {
    // Ids that a test does not give stay 0 in the body. The 64 bytes hold at most eleven ids after
    // the giver's chair.
    std::vector<std::uint8_t> body(64, 0);
    (void)platform::WriteI32(body, 16, giverChair);
    // The ids follow directly after the four bytes of the giver's chair. The sixth lands at 20 + 5
    // * 4 = 40, the field that carries the replacement tile in the added kong test.
    std::size_t offset = 20;
    for (int id : ids) {
        (void)platform::WriteI32(body, offset, id);
        offset += 4;
    }
    return body;
}

// Replaces the drawing and layout steps with entries in a log, so the tests see the order of the
// steps while the placement code of CMJGame2 runs on the real model.
class LayoutGame : public CMJGame2 {
public:
    using CMJGame2::CMJGame2;
    // Seat, side or kind is appended to the step's name. Tests that compare the log clear it
    // first, so that calls made during set-up do not count.
    std::vector<std::string> calls;
    // 144 tiles give each of the four chairs 36 wall places; the start of a side's wall is derived
    // from this.
    int GetTileCount() override { return 144; }
    int GetFlowerCount() override { return 8; }
    void RedrawBackground() override { calls.push_back("background"); }
    void BindWallTiles() override { calls.push_back("wall"); }
    void UpdateHand(int seat) override { calls.push_back("hand" + std::to_string(seat)); }
    void LayoutDiscards(int seat) override { calls.push_back("discards" + std::to_string(seat)); }
    void LayoutFlowers(int seat) override { calls.push_back("flowers" + std::to_string(seat)); }
    void LayoutCurrentTile(int seat) override { calls.push_back("current" + std::to_string(seat)); }
    void DrawClock() override { calls.push_back("clock"); }
    void DrawNamePlate(int side) override { calls.push_back("plate" + std::to_string(side)); }
    void RedrawBindingsOfKind(int kind) override { calls.push_back("redraw" + std::to_string(kind)); }
    void ScrollToSceneBottom() override { calls.push_back("scroll"); }
    void LayoutSystemButtons() override { calls.push_back("buttons"); }
    void ReleaseAllBindings() override { calls.push_back("release"); }
    void InvalidateTable() override { calls.push_back("invalidate"); }
};

// Own chair 2: chair 3 is seat 0, chair 0 seat 1, chair 1 seat 2.
struct Layout : ::testing::Test {
    // Must stay declared before game: members are built in declaration order, and game is
    // constructed from host and its parts.
    FakeMJHost host;
    LayoutGame game{host, host.engine, host.resources};
    // Also lays out the wall, which the wall test reads without any further call.
    void SetUp() override { game.ClearTable(); }
    // Place 0 is the drawn tile and the standing row begins at place 1. Melds are stored from
    // place 17 downwards in groups of four: 17 to 14, 13 to 10, 9 to 6 and 5 to 2. A pung or chow
    // leaves the lowest place of its group for a fourth tile. The reference lets tests change the
    // model directly.
    auto& Hand(int seat) { return game.m_mjHand[static_cast<std::size_t>(seat)]; }
    // The local hand with real faces from place 1.
    void Stand(std::vector<int> ids) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            MJTILE& t = Hand(3)[1 + i];
            t.nId = ids[i];
            t.bInUse = t.bStanding = 1;
        }
    }
    // Marks places 1 to 13 as held without giving them faces, as for a hand whose tiles are
    // unknown.
    void ShowAll(int seat) {
        for (int i = 1; i < 14; ++i) Hand(seat)[i].bInUse = 1;
    }
    // A laid tile's face in table coordinates: the row's step along it,
    // the face across it (the depth lies under the next tile).
    MJRECT Face(int seat, const MJTILE& t) {
        int x = 0, y = 0;
        game.GetHandOrigin(seat, x, y);
        // Turning a tile swaps its face between 26 by 25 and 33 by 21. Which of the two is upright
        // depends on whether the side runs horizontally or vertically.
        const bool cross = t.nState != MJUprightState(seat);
        const int w = seat % 2 ? (cross ? 33 : 26) : (cross ? 26 : 33);
        const int h = seat % 2 ? (cross ? 21 : 25) : (cross ? 25 : 21);
        return {x + t.x, y + t.y, x + t.x + w, y + t.y + h};
    }
};

TEST_F(Layout, LocalPungFromEachGiverAndTheNextGroups) {
    // One expected pung for each giver, listed from left to right.
    struct Row {
        int giverChair;  // 3 left (seat 0), 0 opposite (seat 1), 1 right (seat 2)
        std::vector<int> x;
        std::vector<int> state;
        int claimedSlot;
    };
    // A crosswise tile is 33 wide and an upright one 26. With the giver on the left the steps are
    // 0, 33 and 33 + 26 = 59; with the giver on the right the wide tile comes last and starts at
    // 52. A tile from the opposite side goes in the middle and stays upright.
    const Row rows[] = {
        {3, {0, 33, 59}, {0, 1, 1}, 0},
        {0, {0, 26, 52}, {1, 1, 1}, 1},
        {1, {0, 26, 52}, {1, 1, 2}, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.giverChair);
        game.ClearTable();
        Stand({Suit(0, 1), Suit(0, 1, 1), Suit(1, 5), Suit(1, 6), Suit(2, 9)});
        // The claimed tile comes first in the list, followed by the two from the player's own
        // hand.
        game.LayPengMeld(3, Meld(r.giverChair, {Suit(0, 1, 2), Suit(0, 1), Suit(0, 1, 1)}));
        for (int k = 0; k < 3; ++k) {
            const MJTILE& t = Hand(3)[static_cast<std::size_t>(17 - k)];
            EXPECT_EQ(t.x, r.x[static_cast<std::size_t>(k)]) << k;
            EXPECT_EQ(t.nState, r.state[static_cast<std::size_t>(k)]) << k;
            // The crosswise tile of the local row lies 4 pixels lower.
            EXPECT_EQ(t.y, 25 + (t.nState != 1 ? 4 : 0)) << k;
            EXPECT_EQ(t.nMeld, kMJMeldPeng);
            EXPECT_EQ(t.bStanding, 0);
            EXPECT_EQ(t.nFace, 1);
        }
        // The claimed tile takes the slot that points to its giver and the own tiles fill the
        // others in order. The first own tile is therefore at 17, or at 16 when the claimed one
        // occupies slot 0.
        EXPECT_EQ(Hand(3)[static_cast<std::size_t>(17 - r.claimedSlot)].nId, Suit(0, 1, 2));
        // The two pung tiles left the row; the first standing one moved to place 0.
        EXPECT_EQ(game.FindHandTile(3, Suit(0, 1)), 17 - (r.claimedSlot == 0 ? 1 : 0));
        EXPECT_EQ(Hand(3)[0].bInUse, 1);
        EXPECT_EQ(Hand(3)[0].nId, Suit(1, 5));
        // Of five standing tiles two go into the pung and one moves to place 0, which leaves
        // places 1 and 2.
        EXPECT_EQ(game.GetLastStandingPlace(3), 2);
    }
    // The second and third groups start at 85 and 170.
    Stand({Suit(1, 5), Suit(1, 5, 1), Suit(2, 2), Suit(2, 2, 1), Suit(2, 7)});
    // Stands in for the discard after a meld. The row moves down only into an empty place 0.
    Hand(3)[0].bInUse = 0;
    game.LayChiMeld(3, Meld(0, {Suit(1, 5, 2), Suit(1, 5), Suit(1, 5, 1)}));
    EXPECT_EQ(Hand(3)[13].x, 85);
    EXPECT_EQ(Hand(3)[13].nMeld, kMJMeldChi);
    Hand(3)[0].bInUse = 0;
    game.LayPengMeld(3, Meld(0, {Suit(2, 2, 2), Suit(2, 2), Suit(2, 2, 1)}));
    // Groups are spaced by the widest pung, 26 + 26 + 33 = 85. The chow before this one is upright
    // throughout and only 78 wide, yet the step stays the same.
    EXPECT_EQ(Hand(3)[9].x, 170);
}

TEST_F(Layout, EveryMeldOnEverySideFromEveryGiverLiesApart) {
    enum Kind { Peng, Chi, Gang, Concealed, Added };
    for (int seat = 0; seat < 4; ++seat) {
        for (int giverSide = 0; giverSide < 4; ++giverSide) {
            // A seat cannot claim its own discard, so three givers remain for each seat.
            if (giverSide == seat) continue;
            SCOPED_TRACE("seat " + std::to_string(seat) + " giver " + std::to_string(giverSide));
            game.ClearTable();
            ShowAll(seat);
            // Two tiles of the local hand only fill place 0 after a pung.
            if (seat == 3)
                Stand({Suit(1, 1), Suit(1, 2), Suit(0, 1), Suit(0, 1, 1), Suit(0, 2), Suit(0, 2, 1), Suit(0, 2, 2),
                       Suit(0, 3), Suit(0, 3, 1), Suit(0, 4), Suit(0, 4, 1), Suit(0, 4, 2), Suit(0, 4, 3)});
            // The meld body names the giver by chair, while the loops count seats as seen from the
            // local player.
            const int giver = game.SeatToChair(giverSide);
            // Pung, kong on a discard, concealed kong and a pung turned into
            // an added kong: four groups.
            game.LayPengMeld(seat, Meld(giver, {Suit(0, 1, 2), Suit(0, 1), Suit(0, 1, 1)}));
            Hand(seat)[0].bInUse = 0;
            game.LayGangMeld(seat, Meld(giver, {Suit(0, 2, 3), Suit(0, 2), Suit(0, 2, 1), Suit(0, 2, 2), 0, 0, 0}));
            Hand(seat)[0].bInUse = 0;
            // A concealed kong has no giver, hence -1 for the chair.
            game.LayConcealedGang(seat, Meld(-1, {Suit(0, 4), Suit(0, 4, 1), Suit(0, 4, 2), Suit(0, 4, 3)}));
            Hand(seat)[0].bInUse = 0;
            game.LayPengMeld(seat, Meld(giver, {Suit(0, 3, 2), Suit(0, 3), Suit(0, 3, 1)}));
            // The body names only the added tile; its pung has to be found among the melds already
            // laid.
            game.LayAddedGang(seat, Meld(-1, {Suit(0, 3, 3)}));
            // A fifth meld finds no group.
            const auto before = Hand(seat);
            // All four groups are taken, so the snapshot must match byte for byte: neither the
            // melds nor the standing tiles may change.
            game.LayChiMeld(seat, Meld(giver, {Suit(1, 3), Suit(1, 1), Suit(1, 2)}));
            EXPECT_EQ(0, std::memcmp(&before, &Hand(seat), sizeof before));

            // Collects the bottom faces of all four groups, so each new face is compared with its
            // own group and with every earlier one.
            std::vector<MJRECT> faces;
            int x = 0, y = 0;
            game.GetHandOrigin(seat, x, y);
            const MJRECT area = MJHandAreaRect(game.GetTableScene(), seat);
            const int slot = MJClaimedSlot(seat, giverSide);
            for (int g = 0; g < 4; ++g) {
                // Highest place of the group: 17, 13, 9 and 5.
                const int top = 17 - 4 * g;
                // The bottom three and the fourth, by the side's z rule.
                const bool upTop = seat == 1 || seat == 2;
                const bool kong = g != 0;
                // On sides 1 and 2 a kong laid at once keeps its raised tile at the highest place:
                // group 1 has it at 13 over 12, 11 and 10. Group 3 began as a pung that already
                // held the three upper places, so its fourth tile goes to the lowest place on
                // every side.
                std::vector<int> bottom = kong && upTop && g != 3 ? std::vector<int>{top - 1, top - 2, top - 3}
                                                                  : std::vector<int>{top, top - 1, top - 2};
                const int fourth = !kong ? -1 : (upTop && g != 3) ? top : top - 3;
                for (int k = 0; k < 3; ++k) {
                    const MJTILE& t = Hand(seat)[static_cast<std::size_t>(bottom[static_cast<std::size_t>(k)])];
                    EXPECT_EQ(t.bInUse, 1);
                    const bool cross = t.nState != MJUprightState(seat);
                    // The giver's end lies crosswise, except on a concealed kong.
                    EXPECT_EQ(cross, g != 2 && slot != 1 && k == slot) << g << " " << k;
                    const MJRECT f = Face(seat, t);
                    EXPECT_TRUE(f.left >= area.left && f.top >= area.top && f.right <= area.right &&
                                f.bottom <= area.bottom)
                        << g << " " << k << " " << Show(f) << " in " << Show(area);
                    // Only bottom tiles take part here. The fourth tile covers the middle one on
                    // purpose and is checked separately below.
                    for (const MJRECT& other : faces) EXPECT_FALSE(Overlap(f, other)) << g << " " << k;
                    faces.push_back(f);
                }
                if (fourth < 0) continue;
                const MJTILE& top4 = Hand(seat)[static_cast<std::size_t>(fourth)];
                const MJTILE& middle = Hand(seat)[static_cast<std::size_t>(bottom[1])];
                EXPECT_EQ(top4.x, middle.x) << g;
                // The fourth tile has the same x as the middle one and is raised by 11 pixels on
                // every side.
                EXPECT_EQ(top4.y, middle.y - 11) << g;
                // The fourth is drawn over the group.
                for (int b : bottom) EXPECT_GT(top4.nZOrder, Hand(seat)[static_cast<std::size_t>(b)].nZOrder) << g;
            }
            // Kinds and faces: the concealed kong's bottom face down.
            EXPECT_EQ(Hand(seat)[17].nMeld, kMJMeldPeng);
            // The index picks a bottom tile of the kong: 12 on sides 1 and 2, where 13 is the
            // raised one, and 13 on the others.
            EXPECT_EQ(Hand(seat)[13 - (seat == 1 || seat == 2 ? 1 : 0)].nMeld, kMJMeldGang);
            EXPECT_EQ(Hand(seat)[9 - (seat == 1 || seat == 2 ? 1 : 0)].nFace, 0);
            // The face-down tiles carry no meld kind, so code that looks for a concealed kong
            // cannot rely on any one tile of the group.
            EXPECT_EQ(Hand(seat)[9 - (seat == 1 || seat == 2 ? 1 : 0)].nMeld, kMJMeldNone);
            // The added tile took the place the pung had left free, 5 - 3 = 2.
            EXPECT_EQ(Hand(seat)[2].nMeld, kMJMeldGang);
            EXPECT_EQ(Hand(seat)[2].nId, Suit(0, 3, 3));
            // Whatever the hand side, the seat holds a tile to discard.
            EXPECT_EQ(Hand(seat)[0].bInUse, 1);
        }
    }
}

TEST_F(Layout, AddedKongNeedsAPungOfItsFace) {
    Stand({Suit(0, 2), Suit(0, 3), Suit(1, 1), Suit(1, 1, 1), Suit(2, 5)});
    // A chow whose claimed first tile is a 1 of the first suit.
    game.LayChiMeld(3, Meld(1, {Suit(0, 1), Suit(0, 2), Suit(0, 3)}));
    const auto before = Hand(3);
    // The added tile has the same face as the chow's claimed tile. A search by face alone would
    // turn the chow into a kong, so the kind of the meld must match too.
    game.LayAddedGang(3, Meld(-1, {Suit(0, 1, 1)}));
    EXPECT_EQ(0, std::memcmp(&before, &Hand(3), sizeof before));
    Hand(3)[0].bInUse = 0;
    game.LayPengMeld(3, Meld(1, {Suit(1, 1, 2), Suit(1, 1), Suit(1, 1, 1)}));
    // Puts the fourth copy on place 0, as if it had just been drawn.
    Hand(3)[0].nId = Suit(1, 1, 3);
    game.LayAddedGang(3, Meld(-1, {Suit(1, 1, 3), 0, 0, 0, 0, Suit(2, 8)}));
    // The pung is the second group, places 13 to 11, so the added tile goes to 10.
    EXPECT_EQ(Hand(3)[10].nId, Suit(1, 1, 3));
    EXPECT_EQ(Hand(3)[10].nMeld, kMJMeldGang);
    // The tiles of the former pung change their kind as well, not just the added one.
    EXPECT_EQ(Hand(3)[12].nMeld, kMJMeldGang);
    // The replacement tile arrives at place 0.
    EXPECT_EQ(Hand(3)[0].nId, Suit(2, 8));
    EXPECT_EQ(Hand(3)[0].bInUse, 1);
}

TEST_F(Layout, AHiddenHandGivesUpItsLastStandingPlaces) {
    // Without known faces the two own tiles cannot be looked up by id, so the row is shortened
    // from its end instead.
    ShowAll(1);
    // From chair 1, seat 2, the top side's left-hand neighbour: the first tile.
    game.LayPengMeld(1, Meld(1, {Suit(0, 5), Suit(0, 5, 1), Suit(0, 5, 2)}));
    // Thirteen standing tiles lose two to the pung and one to place 0: 13 - 2 - 1 = 10.
    EXPECT_EQ(game.GetLastStandingPlace(1), 10);
    EXPECT_EQ(Hand(1)[0].bInUse, 1);
    EXPECT_EQ(Hand(1)[0].bStanding, 1);
    EXPECT_EQ(Hand(1)[17].nId, Suit(0, 5));
    EXPECT_EQ(Hand(1)[17].nState, 2);
}

TEST_F(Layout, FillDrawnPlaceMovesTheRowDown) {
    for (int i = 1; i <= 3; ++i) {
        Hand(1)[i].nId = Suit(0, i);
        Hand(1)[i].bInUse = 1;
    }
    // A lock on the middle tile shows whether the other fields travel with the id; it must end up
    // at place 1.
    Hand(1)[2].bLocked = 1;
    game.FillDrawnPlace(1);
    EXPECT_EQ(Hand(1)[0].nId, Suit(0, 1));
    EXPECT_EQ(Hand(1)[0].nFace, 2);
    EXPECT_EQ(Hand(1)[1].nId, Suit(0, 2));
    EXPECT_EQ(Hand(1)[1].bLocked, 1);
    EXPECT_EQ(Hand(1)[2].nId, Suit(0, 3));
    // The last place is cleared after the move, otherwise the tile at place 2 would exist twice.
    EXPECT_EQ(Hand(1)[3].bInUse, 0);
    EXPECT_EQ(Hand(1)[3].bStanding, 0);
    // Nothing while place 0 holds a tile.
    const auto before = Hand(1);
    game.FillDrawnPlace(1);
    EXPECT_EQ(0, std::memcmp(&before, &Hand(1), sizeof before));
}

TEST_F(Layout, OpenedHandsAndTheWinningTileApart) {
    // The -1 stands for no tile and takes up no place, so three tiles remain.
    const std::vector<int> ids = {Suit(0, 1), -1, Suit(2, 9), Suit(1, 5)};
    // Without place 0: places 1..3, sorted, laid at the hand's end.
    game.OpenHand(3, ids, 0);
    // Sorted from the largest key down, with the largest at place 1.
    EXPECT_EQ(Hand(3)[1].nId, Suit(2, 9));
    EXPECT_EQ(Hand(3)[3].nId, Suit(0, 1));
    EXPECT_EQ(Hand(3)[1].x, 768 - 12 - 26 * 6);
    // 51 / 2 rounds down to 25, the same height at which the upright tiles of local melds lie.
    EXPECT_EQ(Hand(3)[1].y, (87 - 36) / 2);
    EXPECT_EQ(Hand(3)[1].nState, 1);
    EXPECT_EQ(Hand(3)[1].bStanding, 0);
    EXPECT_EQ(Hand(3)[4].bInUse, 0);
    EXPECT_EQ(Hand(3)[0].bInUse, 0);
    // With place 0: the largest key goes apart at place 0.
    game.ClearTable();
    game.OpenHand(0, ids, 1);
    EXPECT_EQ(Hand(0)[0].nId, Suit(2, 9));
    // The separate tile is at 394 and the next one at 426 - 30 - 42 = 354. That is 40 apart
    // against a face height of 21, which keeps it visibly away from the row.
    EXPECT_EQ(Hand(0)[0].y, 426 - 32);
    EXPECT_EQ(Hand(0)[0].bStanding, 0);
    EXPECT_EQ(Hand(0)[1].nId, Suit(1, 5));
    EXPECT_EQ(Hand(0)[1].y, 426 - 30 - 21 * 2);
    EXPECT_EQ(Hand(0)[2].nId, Suit(0, 1));
    EXPECT_EQ(Hand(0)[3].bInUse, 0);
    // An empty list changes nothing.
    const auto before = Hand(2);
    // A list holding only -1 counts as empty.
    game.OpenHand(2, std::vector<int>{-1, -1}, 0);
    EXPECT_EQ(0, std::memcmp(&before, &Hand(2), sizeof before));
    game.ShowWinningTile(1, Suit(1, 1));
    EXPECT_EQ(Hand(1)[0].x, 0);
    EXPECT_EQ(Hand(1)[0].y, 11);
    EXPECT_EQ(Hand(1)[0].nState, 3);
}

TEST_F(Layout, WallPlacesFollowTheSidesStarts) {
    // Own chair 2: side 0's wall starts at chair 2's stacks, 2 × 36 = 72.
    EXPECT_EQ(game.GetSideStartPlace(0), 72);
    // The two tiles of a stack have neighbouring place numbers, with the upper one first.
    const MJTILE& upper = game.m_mjWall[72];
    const MJTILE& lower = game.m_mjWall[73];
    EXPECT_EQ(upper.nSide, 0);
    // Works out to 221 within side 0's wall area; the lower tile is 9 further down, at 230.
    EXPECT_EQ(upper.y, 13 * 18 + 20 - 20 - 13);
    EXPECT_EQ(lower.y, upper.y + 9);
    // The upper tile gets 1328 and the lower one 1128, so the upper is drawn over it. Both use the
    // upper tile's place number.
    EXPECT_EQ(upper.nZOrder, 1400 - 72);
    EXPECT_EQ(lower.nZOrder, 1200 - 72);
    MJRECT r;
    game.GetWallPlaceRect(72, r);
    // The rectangle is in table coordinates: the wall area starts at 384,274, so this tile covers
    // 385,496 to 408,518.
    EXPECT_EQ(Show(r), "385," + std::to_string(274 + upper.y + 1) + "-408," + std::to_string(274 + upper.y + 23));
    // Place 500 lies beyond the 144 wall places and yields an all-zero rectangle.
    game.GetWallPlaceRect(500, r);
    EXPECT_EQ(Show(r), "0,0-0,0");
    // Every wall place in play belongs to one side.
    for (int place = 0; place < 144; ++place)
        EXPECT_GE(game.m_mjWall[static_cast<std::size_t>(place)].nZOrder, 1000) << place;
}

TEST_F(Layout, RedrawByPartAndRelayout) {
    game.calls.clear();
    game.RefreshTable(5);
    // Kind 5 lays out the discards of all four seats before its bindings are redrawn, so the
    // redraw sees the new positions.
    EXPECT_EQ(game.calls, (std::vector<std::string>{"discards0", "discards1", "discards2", "discards3", "redraw5"}));
    game.calls.clear();
    game.Relayout();
    // The order matters: old bindings are released before background, wall and tiles are laid out
    // again, and the table is invalidated last, once everything is in place. Hands and name plates
    // run 1, 2, 3, 0, while discards, flowers and current tiles run from 0 to 3.
    const std::vector<std::string> expected = {
        "scroll",   "buttons",  "release",   "background", "wall",      "hand1",     "hand2",
        "hand3",    "hand0",    "discards0", "discards1",  "discards2", "discards3", "flowers0",
        "flowers1", "flowers2", "flowers3",  "current0",   "current1",  "current2",  "current3",
        "clock",    "plate1",   "plate2",    "plate3",     "plate0",    "invalidate"};
    EXPECT_EQ(game.calls, expected);
}

}  // namespace
