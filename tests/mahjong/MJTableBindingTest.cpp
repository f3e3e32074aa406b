// The drawn table's data: which picture a hand place shows, what a tile
// control sends, the binding check, the button cells, the name plate text
// and the wind markers.
#include <gtest/gtest.h>

#include "mahjong/table/draw/MJTableBinding.h"

namespace {

// The place is marked in use because the binding check releases the record of an unused place,
// whatever its other fields hold.
MJTILE Place(int side, int standing, int face, int state, int id) {
    MJTILE t;
    t.nSide = side;
    t.bStanding = standing;
    t.nFace = face;
    t.nState = state;
    t.nId = id;
    t.bInUse = 1;
    return t;
}

TEST(MJTableBinding, HandPictureBySideStandingFaceAndState) {
    // Tile 36 is circles 1: picture column 9.
    struct Row {
        int side, standing, face, state;
        // A cell is caption, source x, source y, width and height. Column 9 starts at 9 * 54 =
        // 486, 9 * 33 = 297 or 9 * 26 = 234, depending on the picture's tile width.
        MJPictureCell want;
    } rows[] = {
        {0, 1, 2, 2, {"侧面0", 0, 0, 19, 49}},
        {1, 1, 2, 3, {"侧面1", 0, 0, 26, 37}},
        {2, 1, 2, 0, {"侧面2", 0, 0, 19, 49}},
        // Another side's hand laid open standing shows its laid face.
        {0, 1, 1, 0, {"正面中图0", 297, 0, 33, 32}},
        {1, 1, 1, 0, {"正面中图1", 234, 0, 26, 36}},
        {2, 1, 1, 3, {"正面中图2", 297, 0, 33, 32}},
        // The own tiles, on the 1024 sheet, whatever the face word.
        {3, 1, 2, 0, {"正面大图", 486, 0, 54, 77}},
        {3, 1, 1, 1, {"正面大图", 486, 0, 54, 77}},
        // Laid face down: the back of the side's orientation.
        {0, 0, 0, 2, {"背面0", 0, 0, 33, 32}},
        {1, 0, 0, 3, {"背面1", 0, 0, 26, 36}},
        {2, 0, 0, 0, {"背面0", 0, 0, 33, 32}},
        {3, 0, 0, 2, {"背面1", 0, 0, 26, 36}},
        // Laid face up: by the place's display state.
        {0, 0, 1, 1, {"正面中图3", 234, 0, 26, 36}},
        {1, 0, 1, 0, {"正面中图2", 297, 0, 33, 32}},
        {2, 0, 1, 3, {"正面中图1", 234, 0, 26, 36}},
        {3, 0, 1, 2, {"正面中图0", 297, 0, 33, 32}},
        // A display state that no layout makes draws nothing.
        {3, 0, 1, 7, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "side " << r.side << " standing " << r.standing << " face " << r.face
                                        << " state " << r.state);
        MJHandPicture p = MJChooseHandPicture(r.side, Place(r.side, r.standing, r.face, r.state, 36), 54, 77);
        EXPECT_EQ(p.cell, r.want);
        // An empty cell alone is no error: the row with state 7 draws nothing, yet must not be
        // flagged bad.
        EXPECT_FALSE(p.bad);
        // Only a standing tile of side 3 counts as an own tile; once laid it uses the shared
        // pictures like the others.
        EXPECT_EQ(p.ownTile, r.side == 3 && r.standing == 1);
    }
}

TEST(MJTableBinding, OwnTilesFollowTheScreenAndUnknownFacesShowTheBack) {
    // The source x scales with the tile width passed in: column 9 at width 42 is 9 * 42 = 378.
    EXPECT_EQ(MJChooseHandPicture(3, Place(3, 1, 2, 0, 36), 42, 60).cell, (MJPictureCell{"正面大图", 378, 0, 42, 60}));
    // An id with no face of its own falls back to column 46, the back, so the source x stays
    // inside the sheet.
    EXPECT_EQ(MJChooseHandPicture(3, Place(3, 1, 2, 0, 200), 54, 77).cell.srcX, 46 * 54);
    EXPECT_EQ(MJLaidFacePicture(0, 160).srcX, 46 * 33);
}

TEST(MJTableBinding, AnotherSidesStandingTileFaceDownIsAnError) {
    for (int side = 0; side < 3; ++side) {
        MJHandPicture p = MJChooseHandPicture(side, Place(side, 1, 0, 0, 40), 54, 77);
        EXPECT_TRUE(p.bad) << side;
        EXPECT_TRUE(p.cell.empty());
    }
    // Side 3 is exempt because its standing tiles show their picture whatever nFace says.
    EXPECT_FALSE(MJChooseHandPicture(3, Place(3, 1, 0, 0, 40), 54, 77).bad);
}

TEST(MJTableBinding, ButtonCells) {
    EXPECT_EQ(MJButtonCell(210026), (MJPictureCell{"碰杠吃胡过", 0, 0, 40, 40}));
    // The cells do not follow the code order: 210026 is at 0, 210025 at 80 and 210029 at 160.
    EXPECT_EQ(MJButtonCell(210025).srcX, 80);
    EXPECT_EQ(MJButtonCell(210029), (MJPictureCell{"碰杠吃胡过", 160, 0, 40, 40}));
    EXPECT_EQ(MJButtonCell(210030), (MJPictureCell{"BUFF", 60, 0, 30, 30}));
    // The BUFF cells are 30 wide and start at 60 for 210030, so 210033 lies at 60 + 3 * 30 = 150.
    EXPECT_EQ(MJButtonCell(210033).srcX, 150);
    EXPECT_TRUE(MJButtonCell(210034).empty());
    EXPECT_EQ(MJButtonCell(0), MJPictureCell{});
}

std::uint32_t Code(const MJTileControlMessages& m, std::uint32_t slot) {
    for (const MJControlMessage& s : m)
        if (s.slot == slot) return s.code;
    // Zero is also the code of a slot that sends nothing, so a missing slot has to fail here or it
    // would pass for a silent one.
    ADD_FAILURE() << "no slot " << slot;
    return 0;
}

TEST(MJTableBinding, TileControlMessages) {
    // The other arguments are those that give a player 210018 in slot 8, so the zeros below come
    // from watching alone.
    const auto watcher = MJTileControlMessagesFor(true, true, 0, true);
    EXPECT_EQ(Code(watcher, 2), 210011u);
    EXPECT_EQ(Code(watcher, 3), 210012u);
    for (std::uint32_t slot : {6u, 7u, 8u, 11u}) EXPECT_EQ(Code(watcher, slot), 0u) << slot;

    const auto player = MJTileControlMessagesFor(false, false, 1, true);
    EXPECT_EQ(Code(player, 2), 210013u);
    EXPECT_EQ(Code(player, 3), 210014u);
    EXPECT_EQ(Code(player, 6), 210019u);
    EXPECT_EQ(Code(player, 7), 210021u);
    EXPECT_EQ(Code(player, 11), 210020u);
    EXPECT_EQ(Code(player, 8), 0u) << "the clock points elsewhere";

    struct Row {
        int state;
        bool drawn;
        std::uint32_t click;
    } rows[] = {{0, true, 210018},  {0, false, 0},      {1, false, 210015},
                {2, false, 210016}, {3, false, 210017}, {4, true, 0}};
    // State 0 sends its click only with a drawn tile, states 1 to 3 send theirs without one, and
    // state 4 sends nothing even with one.
    for (const Row& r : rows)
        EXPECT_EQ(Code(MJTileControlMessagesFor(false, true, r.state, r.drawn), 8), r.click) << r.state;
}

TEST(MJTableBinding, BindingCheckReleasesOnEveryChangedSnapshotField) {
    MJTILE place = Place(1, 1, 2, 3, 40);
    place.nObject = 7;
    MJBIND bind;
    MJTakeSnapshot(bind, MJKIND_STANDING, 1, 5, place);
    EXPECT_EQ(MJCheckBinding(bind, 7, &place), MJBindVerdict::Keep);
    // The place names record 7 as its picture, so record 8 with the same snapshot is a second
    // picture of one place.
    EXPECT_EQ(MJCheckBinding(bind, 8, &place), MJBindVerdict::Duplicate);
    EXPECT_EQ(MJCheckBinding(bind, 7, nullptr), MJBindVerdict::Release);

    using Change = void (*)(MJTILE&);
    const Change changes[] = {
        [](MJTILE& t) { t.bInUse = 0; },  [](MJTILE& t) { t.nFace = 1; },           [](MJTILE& t) { t.nState = 0; },
        [](MJTILE& t) { t.nId = 41; },    [](MJTILE& t) { t.bLocked = 1; },         [](MJTILE& t) { t.nSide = 2; },
        [](MJTILE& t) { t.bRaised = 1; }, [](MJTILE& t) { t.nMeld = kMJMeldPeng; }, [](MJTILE& t) { t.bStanding = 0; },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        // Each change starts from a fresh copy, so a release can come only from the one field
        // changed.
        MJTILE changed = place;
        changes[i](changed);
        EXPECT_EQ(MJCheckBinding(bind, 7, &changed), MJBindVerdict::Release) << "change " << i;
    }
    // A laid record goes when its place stands outside a meld, and stays
    // for a standing tile of a meld (a concealed kong's open tiles).
    MJTILE laid = place;
    MJTakeSnapshot(bind, MJKIND_LAID, 1, 5, laid);
    EXPECT_EQ(MJCheckBinding(bind, 7, &laid), MJBindVerdict::Release);
    laid.nMeld = kMJMeldGang;
    // The snapshot is taken again because nMeld is itself compared; against the old one the place
    // would be released for the changed meld.
    MJTakeSnapshot(bind, MJKIND_LAID, 1, 5, laid);
    EXPECT_EQ(MJCheckBinding(bind, 7, &laid), MJBindVerdict::Keep);
}

TEST(MJTableBinding, NamePlateAndWindMarkers) {
    const MJPlateText ready = MJNamePlateText(16, 8, true);
    // Eight bytes at size 16 take 8 * 8 = 64 pixels; centred on a 200 by 50 plate that gives x =
    // (200 - 64) / 2 = 68 and y = (50 - 16) / 2 = 17.
    EXPECT_EQ(ready.x, 68);
    EXPECT_EQ(ready.y, 17);
    // Red is the low byte here, so 0xFFFF is yellow.
    EXPECT_EQ(ready.colour, 0xFFFFu);
    EXPECT_EQ(MJNamePlateText(16, 8, false).colour, 0xFFFFFFu);

    // The sides start at the one given and count down modulo 4: 2, 1, 0, then 3.
    EXPECT_EQ(MJWindMarkSides(2), (std::array<int, 4>{2, 1, 0, 3}));
    EXPECT_EQ(MJWindMarkSides(0), (std::array<int, 4>{0, 3, 2, 1}));
}

}  // namespace
