// The geometry of the mahjong table: the tile sizes, the regions of the
// table (centre box, clock, info panel, walls, the four hand areas, discard
// and flower areas, current tiles, wind markers, name plates) and the
// offsets of every tile place inside its region. Everything is computed
// afresh from the scene, so a resize followed by a relayout moves it all.
//
// Sides: 0 the left edge, 1 the top, 2 the right, 3 the bottom (the local
// player). A place's x and y are the offsets of its tile's top-left corner
// inside the region of its kind. Divisions by 2 round toward zero.
#pragma once

#include <array>

#include "mahjong/rules/MJRecords.h"

// What the geometry depends on.
struct MJTABLESCENE {
    int nWidth = 1024;
    int nHeight = 768;
    int bSmall = 0;                              // a screen below 601 pixels high
    int nBarHeight = 0;                          // height of the system-button bar
    int nPlateHeight = 24;                       // the gap between a hand area and its current tile
    std::array<int, 4> nStacks{18, 18, 18, 18};  // wall stacks per side
};

struct MJPOINT {
    int x = 0;
    int y = 0;
};

struct MJSIZE {
    int cx = 0;
    int cy = 0;
};

// Tile sizes.
MJSIZE MJOwnTileSize(const MJTABLESCENE& scene);  // 54 × 77, 42 × 60 on a small screen
MJSIZE MJLaidTileSize(int side);                  // 33 × 32 (sides 0, 2), 26 × 36 (sides 1, 3)
MJSIZE MJStandingTileSize(int side);              // 19 × 49 (sides 0, 2), 26 × 37 (side 1)
MJSIZE MJWallTileSize(int side);                  // 23 × 22 (sides 0, 2), 16 × 27 (sides 1, 3)

// Regions. An unknown side gives an empty rectangle.
int MJTableMargin(const MJTABLESCENE& scene);
MJRECT MJCenterBoxRect(const MJTABLESCENE& scene);
MJRECT MJClockRect(const MJTABLESCENE& scene);
MJRECT MJInfoPanelRect(const MJTABLESCENE& scene);
MJRECT MJWallRect(const MJTABLESCENE& scene, int side);
// Length (along the edge) and thickness of a side's hand area.
int MJHandAreaLength(const MJTABLESCENE& scene, int side);
int MJHandAreaThickness(const MJTABLESCENE& scene, int side);
MJRECT MJHandAreaRect(const MJTABLESCENE& scene, int side);
MJRECT MJDiscardAreaRect(const MJTABLESCENE& scene, int side);
MJRECT MJFlowerAreaRect(const MJTABLESCENE& scene, int side);
MJRECT MJCurrentTileRect(const MJTABLESCENE& scene, int side);
MJPOINT MJWindMarkPos(const MJTABLESCENE& scene, int side);
MJPOINT MJNamePlateCentre(const MJTABLESCENE& scene, int side);

// Place offsets inside their regions.
// A concealed hand place 0-13 (0 the drawn tile).
MJPOINT MJHandPlacePos(const MJTABLESCENE& scene, int side, int place);
// A discard place 0-35 with its z-order.
MJPOINT MJDiscardPlacePos(int side, int place, int& zorder);
// A flower place 0-7 with its z-order.
MJPOINT MJFlowerPlacePos(int side, int place, int& zorder);
// Stack i of a side: its upper tile (lower = 0) or lower tile (lower = 1),
// with b = the upper tile's wall place, for the z-order.
MJPOINT MJWallPlacePos(const MJTABLESCENE& scene, int side, int stack, int lower, int b, int& zorder);
// An opened hand place p at the hand's end (p >= 1), and the winning tile's
// place 0 shown apart.
MJPOINT MJOpenedPlacePos(const MJTABLESCENE& scene, int side, int place);
MJPOINT MJWinningTilePos(const MJTABLESCENE& scene, int side);

// Melds. A group g (0-3) of a side holds three laid tiles in a row, the
// claimed one crosswise at the giver's end; a kong's fourth lies on top of
// the middle one.
inline constexpr int kMJMeldGroups = 4;
// The upright display state of a side's laid tiles: 2, 3, 0, 1.
int MJUprightState(int side);
// Where the claimed tile of a pung or chow lies in its group (0 first,
// 1 middle, 2 last), by the giver's side: the left-hand neighbour gives the
// first, the opposite side the middle, the right-hand neighbour the last.
// -1 when the giver is the side itself or unknown.
int MJClaimedSlot(int side, int giverSide);

struct MJMELDTILE {
    int x = 0;
    int y = 0;
    int nState = 0;  // display state
};
// The three tiles of group g in the order first, middle, last; `crosswise`
// is the slot (0-2) lying across the row, or -1 for none.
std::array<MJMELDTILE, 3> MJMeldRow(const MJTABLESCENE& scene, int side, int group, int crosswise);
// The fourth tile of a kong over a middle tile.
MJMELDTILE MJKongTop(int side, const MJMELDTILE& middle);
