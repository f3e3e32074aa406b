/*
 * Computes where things on the mahjong table go, using only the scene values and a side number,
 * and keeps no state between calls. Regions build on one another: the centre box is placed from
 * the screen size, the walls hang on the box and the discard areas on the walls, while the hand
 * areas are placed from the screen edges and carry the flower areas, current tiles, wind marks and
 * name plates. The place functions then give offsets inside a region, so a caller adds the
 * region's own corner to them. Changing a size here therefore shifts whatever is derived from it
 * further down.
 */
#include "mahjong/rules/MJTableLayout.h"

namespace {

bool ValidSide(int side) { return side >= 0 && side < 4; }

MJRECT Rect(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

int Pick(const MJTABLESCENE& scene, int small, int large) { return scene.bSmall ? small : large; }

// An unknown side counts as having no stacks, so MJWallRect may ask before its switch has rejected
// the side.
int Stacks(const MJTABLESCENE& scene, int side) {
    return ValidSide(side) ? scene.nStacks[static_cast<std::size_t>(side)] : 0;
}

// Sides 0-2 hold the other players' standing tiles: 16 steps of 26 and a
// gap of 10 along the edge, a standing tile of 26 plus 23 across it.
constexpr int kOtherHandLength = (kMJConcealed + 2) * 26 + 10;
constexpr int kOtherHandThickness = 26 + 23;

// Meld rows: two upright tiles and one crosswise make a group.
constexpr int kRowUpright = 26, kRowCrosswise = 33;                  // sides 1 and 3, along the row
constexpr int kColumnUpright = 21, kColumnCrosswise = 25;            // sides 0 and 2, along the column
constexpr int kRowGroup = 2 * kRowUpright + kRowCrosswise;           // 85
constexpr int kColumnGroup = 2 * kColumnUpright + kColumnCrosswise;  // 67
// A laid tile is 11 pixels longer than the step to its neighbour: 32 high against a step of 21 in
// a column, and 36 against 25 in a row. Neighbours in a column overlap by this much, and the last
// one needs it as extra room.
constexpr int kLaidDepth = 11;

}  // namespace

MJSIZE MJOwnTileSize(const MJTABLESCENE& scene) { return scene.bSmall ? MJSIZE{42, 60} : MJSIZE{54, 77}; }
MJSIZE MJLaidTileSize(int side) { return side % 2 == 0 ? MJSIZE{33, 32} : MJSIZE{26, 36}; }
MJSIZE MJStandingTileSize(int side) { return side % 2 == 0 ? MJSIZE{19, 49} : MJSIZE{26, 37}; }
MJSIZE MJWallTileSize(int side) { return side % 2 == 0 ? MJSIZE{23, 22} : MJSIZE{16, 27}; }

int MJTableMargin(const MJTABLESCENE& scene) { return Pick(scene, 10, 30); }

// The box is raised above the screen's middle by the table margin. On a large 1024 by 768 scene it
// runs from 406, 294 to 618, 414.
MJRECT MJCenterBoxRect(const MJTABLESCENE& scene) {
    return Rect(scene.nWidth / 2 - 106, scene.nHeight / 2 - 60 - MJTableMargin(scene), 212, 120);
}

MJRECT MJClockRect(const MJTABLESCENE& scene) {
    const MJRECT box = MJCenterBoxRect(scene);
    return Rect(box.left + 10, box.top + (120 - 65) / 2, 65, 65);
}

MJRECT MJInfoPanelRect(const MJTABLESCENE& scene) {
    const MJRECT box = MJCenterBoxRect(scene);
    return {MJClockRect(scene).right + 10, box.top, box.right, box.bottom};
}

// Each wall is anchored to one corner of the centre box and grows from there with its stack count:
// side 0 downwards, side 1 to the left, side 2 upwards, side 3 to the right. With the box at 406,
// 294 and 18 stacks, side 0 spans 274 to 528 vertically.
MJRECT MJWallRect(const MJTABLESCENE& scene, int side) {
    const MJRECT box = MJCenterBoxRect(scene);
    const int a = Stacks(scene, side);
    switch (side) {
        case 0: return {box.left - 22, box.top - 20, box.left, box.top - 20 + 13 * a + 20};
        case 1: return {box.right - 17 * a, box.top - 36, box.right, box.top};
        case 2: return {box.right, box.bottom - 13 * a, box.right + 22, box.bottom + 20};
        case 3: return {box.left, box.bottom, box.left + 17 * a, box.bottom + 36};
        default: return {};
    }
}

// For the local seat the length follows the tile width, which gives 768 on a large screen and 600
// on a small one. Any other side value, even an unknown one, gets the fixed 426.
int MJHandAreaLength(const MJTABLESCENE& scene, int side) {
    return side == kMJLocalSeat ? kMJConcealed * MJOwnTileSize(scene).cx + 12 : kOtherHandLength;
}

int MJHandAreaThickness(const MJTABLESCENE& scene, int side) {
    return side == kMJLocalSeat ? MJOwnTileSize(scene).cy + 10 : kOtherHandThickness;
}

MJRECT MJHandAreaRect(const MJTABLESCENE& scene, int side) {
    if (!ValidSide(side)) return {};
    const int w = scene.nWidth, h = scene.nHeight;
    const int a = MJHandAreaLength(scene, side), b = MJHandAreaThickness(scene, side);
    const int c = w / 2 - a / 2;
    // On a small screen the hands keep 10 pixels from the edge; on a large
    // one they keep clear of the system-button bar.
    const int edge = scene.bSmall ? 10 : scene.nBarHeight + 4;
    // The side columns sit above the middle, by 26 pixels on a small screen and 40 on a large one.
    // At height 768 on a large screen the top is 384 - 213 - 40 = 131.
    const int columnTop = scene.bSmall ? h / 2 - a / 2 - 16 - 10 : h / 2 - a / 2 - 10 - 30;
    switch (side) {
        case 0: return {edge, columnTop, edge + b, columnTop + a};
        case 1: return {c, edge, c + a, edge + b};
        case 2: return {w - edge - b, columnTop, w - edge, columnTop + a};
        default: return {c, h - edge - b, c + a, h - edge};
    }
}

// Uses just those wall edges that don't depend on the stack count, so a shrinking wall leaves the
// discards where they are. The sizes hold two rows of ten laid tiles: 66 is 2 * 33, 221 is 10 * 21
// + 11, 260 is 10 * 26 and 61 is 25 + 36.
MJRECT MJDiscardAreaRect(const MJTABLESCENE& scene, int side) {
    const MJRECT rw = MJWallRect(scene, side);
    const int g = Pick(scene, 2, 10);
    const int inset = Pick(scene, 22, 30);
    switch (side) {
        case 0: return Rect(rw.left - g - 66, rw.top + inset, 66, 221);
        case 1: return Rect(rw.right - g - 260, rw.top - g - 61, 260, 61);
        case 2: return Rect(rw.right + g, rw.bottom - inset - 221, 66, 221);
        case 3: return Rect(rw.left + g, rw.bottom + g, 260, 61);
        default: return {};
    }
}

// The strip of eight places touches the inner edge of the hand area. On a small screen only the
// coordinate along that edge is replaced, so the strip stays against the hand.
MJRECT MJFlowerAreaRect(const MJTABLESCENE& scene, int side) {
    const MJRECT r = MJHandAreaRect(scene, side);
    constexpr int kColumn = 8 * kColumnUpright + kLaidDepth;  // 179
    constexpr int kRow = 8 * kRowUpright;                     // 208
    MJRECT out;
    switch (side) {
        case 0: out = Rect(r.right, r.top, 33, kColumn); break;
        case 1: out = Rect(r.right - kRow, r.bottom, kRow, 36); break;
        case 2: out = Rect(r.left - 33, r.bottom - kColumn, 33, kColumn); break;
        case 3: out = Rect(r.left, r.top - 36, kRow, 36); break;
        default: return {};
    }
    if (!scene.bSmall) return out;
    // On a small screen the far edge follows the neighbouring discard area.
    switch (side) {
        case 0: out = Rect(out.left, MJDiscardAreaRect(scene, 1).top, 33, kColumn); break;
        case 1: out = Rect(MJDiscardAreaRect(scene, 2).right - kRow, out.top, kRow, 36); break;
        case 2: out = Rect(out.left, MJDiscardAreaRect(scene, 3).bottom - kColumn, 33, kColumn); break;
        // This is side 3, since unknown sides have already returned from the first switch.
        default: out = Rect(MJDiscardAreaRect(scene, 0).left, out.top, kRow, 36); break;
    }
    return out;
}

// The tile has the local player's tile size on all four sides. It is centred along the hand area
// and stands nPlateHeight pixels inward from it.
MJRECT MJCurrentTileRect(const MJTABLESCENE& scene, int side) {
    if (!ValidSide(side)) return {};
    const MJRECT r = MJHandAreaRect(scene, side);
    const MJSIZE t = MJOwnTileSize(scene);
    const int a = MJHandAreaLength(scene, side);
    const int gap = scene.nPlateHeight;
    switch (side) {
        case 0: return Rect(r.right + gap, r.top + (a - t.cy) / 2, t.cx, t.cy);
        case 1: return Rect(r.left + (a - t.cx) / 2, r.bottom + gap, t.cx, t.cy);
        case 2: return Rect(r.left - gap - t.cx, r.top + (a - t.cy) / 2, t.cx, t.cy);
        default: return Rect(r.left + (a - t.cx) / 2, r.top - gap - t.cy, t.cx, t.cy);
    }
}

MJPOINT MJWindMarkPos(const MJTABLESCENE& scene, int side) {
    if (!ValidSide(side)) return {};
    const MJRECT r = MJHandAreaRect(scene, side);
    const int mx = r.left + (r.right - r.left) / 2, my = r.top + (r.bottom - r.top) / 2;
    switch (side) {
        case 0: return {r.right + 35, my};
        case 1: return {mx, r.bottom + 35};
        case 2: return {r.left - 35, my};
        default: return {mx, r.top - 35};
    }
}

MJPOINT MJNamePlateCentre(const MJTABLESCENE& scene, int side) {
    if (!ValidSide(side)) return {};
    const MJRECT r = MJHandAreaRect(scene, side);
    // The halves are rounded one by one, so the middle can differ by a pixel from the one in
    // MJWindMarkPos: edges 3 and 8 give 3 + 4 - 1 = 6 here, but 3 + 2 = 5 there.
    const int mx = r.left + r.right / 2 - r.left / 2, my = r.top + r.bottom / 2 - r.top / 2;
    // Outside the hand area on a large screen, inside it on a small one.
    if (scene.bSmall) {
        switch (side) {
            case 0: return {r.right + 5, my};
            case 1: return {mx, r.bottom + 5};
            case 2: return {r.left - 5, my};
            default: return {mx, r.top - 5};
        }
    }
    switch (side) {
        case 0: return {r.left - 25, my};
        case 1: return {mx, r.top - 25};
        case 2: return {r.right + 25, my};
        default: return {mx, r.bottom + 25};
    }
}

// Place 0 is set apart from the others by a small gap. For the local side on a large screen place
// 0 is at x 714, place 1 at 648 and place 13 at 0: steps of 54, with 12 extra before the drawn
// tile.
MJPOINT MJHandPlacePos(const MJTABLESCENE& scene, int side, int i) {
    const int a = MJHandAreaLength(scene, side), b = MJHandAreaThickness(scene, side);
    const int tw = MJOwnTileSize(scene).cx;
    switch (side) {
        case 0: return i == 0 ? MJPOINT{0, a - 23 - 26} : MJPOINT{0, a - 12 - 26 * (i + 1) - 23};
        case 1: return i == 0 ? MJPOINT{0, 0} : MJPOINT{26 * i + 10, 0};
        case 2: return i == 0 ? MJPOINT{b - 19, 0} : MJPOINT{b - 19, 26 * i + 12};
        case 3: return i == 0 ? MJPOINT{a - tw, 10} : MJPOINT{a - 12 - tw * (i + 1), 10};
        default: return {};
    }
}

MJPOINT MJDiscardPlacePos(int side, int place, int& z) {
    // Rows of ten, ten, nine (laid over the first two half a tile in) and seven.
    const int row = place < 10 ? 0 : place < 20 ? 1 : place < 29 ? 2 : 3;
    const int k = row == 0 ? place : row == 1 ? place - 10 : row == 2 ? place - 20 : place - 29;
    // Side and row are folded into one case number. The row stays within 0 to 3, so an unknown
    // side can't land on another side's case. Side 3, place 23 gives row 2 and k 3, hence case 14
    // with x 26 * 3 + 13 = 91.
    switch (side * 4 + row) {
        case 0: z = 100 + k; return {33, 21 * k};
        case 1: z = 110 + k; return {0, 21 * k};
        case 2: z = 200 + k; return {16, 21 * k + 6};
        case 3: z = 300; return {16, 21 * (k + 1) - 4};
        case 4: z = 100 - k; return {26 * (9 - k), 25};
        case 5: z = 90 - k; return {26 * (9 - k), 0};
        case 6: z = 200; return {26 * (9 - k) - 13, 8};
        case 7: z = 300; return {26 * (8 - k), 0};
        // Sides 1 and 2 fill from the far end, so their factor counts down. On the two column
        // sides z still grows with y in the first two rows, because the laid tiles overlap
        // downwards.
        case 8: z = 100 - k; return {0, 21 * (9 - k)};
        case 9: z = 90 - k; return {33, 21 * (9 - k)};
        case 10: z = 200 - k; return {16, 21 * (8 - k) + 4};
        case 11: z = 300; return {16, 21 * (7 - k) + 4};
        case 12: z = 100 + k; return {26 * k, 0};
        case 13: z = 110 + k; return {26 * k, 25};
        case 14: z = 200; return {26 * k + 13, 8};
        case 15: z = 300; return {26 * k + 26, 0};
        default: z = 0; return {};
    }
}

// Place 0 is at the start of the strip on sides 0 and 3 and at its far end on sides 1 and 2. On
// side 1 place 0 has x 182 and place 7 has x 0.
MJPOINT MJFlowerPlacePos(int side, int i, int& z) {
    switch (side) {
        case 0: z = 1000 + i; return {0, 21 * i};
        case 1: z = 1000 - i; return {26 * (7 - i), 0};
        case 2: z = 1000 - i; return {0, 21 * (7 - i)};
        case 3: z = 1000 + i; return {26 * i, 0};
        default: z = 0; return {};
    }
}

// Stack numbers run clockwise round the table: side 0 from the bottom up, side 1 left to right,
// side 2 top to bottom, side 3 right to left. An upper tile's z is 200 above that of its lower
// tile. On sides 1 and 3 b has no effect.
MJPOINT MJWallPlacePos(const MJTABLESCENE& scene, int side, int i, int lower, int b, int& z) {
    const MJRECT r = MJWallRect(scene, side);
    switch (side) {
        case 0: {
            z = lower ? 1200 - b : 1400 - b;
            // Taking the 20 off the wall's height leaves 13 per stack, so with 18 stacks, stack 0
            // is at 221 and stack 17 at 0.
            const int upper = (r.bottom - r.top) - 20 - 13 * (i + 1);
            return {0, lower ? upper + 9 : upper};
        }
        case 1: z = lower ? 1000 : 1200; return {17 * i, lower ? 10 : 0};
        case 2: z = lower ? 1200 + b : 1400 + b; return {0, lower ? 13 * i + 10 : 13 * i};
        case 3: z = lower ? 1400 : 1600; return {(r.right - r.left) - 17 * (i + 1), lower ? 10 : 0};
        default: z = 0; return {};
    }
}

MJPOINT MJOpenedPlacePos(const MJTABLESCENE& scene, int side, int p) {
    const int a = MJHandAreaLength(scene, side), b = MJHandAreaThickness(scene, side);
    switch (side) {
        case 0: return {0, a - 30 - 21 * (p + 1)};
        case 1: return {26 * p + 10, 11};
        case 2: return {b - 33, 21 * p + 19};
        case 3: return {a - 12 - 26 * (p + 5), (b - 36) / 2};
        default: return {};
    }
}

// Keeps the tile clear of opened place 1, which is 40 pixels away on sides 0 and 2, 36 on side 1
// and 38 on side 3.
MJPOINT MJWinningTilePos(const MJTABLESCENE& scene, int side) {
    const int a = MJHandAreaLength(scene, side), b = MJHandAreaThickness(scene, side);
    switch (side) {
        case 0: return {0, a - 32};
        case 1: return {0, 11};
        case 2: return {b - 33, 0};
        case 3: return {a - 130, (b - 36) / 2};
        default: return {};
    }
}

int MJUprightState(int side) {
    static constexpr int kStates[4] = {2, 3, 0, 1};
    return ValidSide(side) ? kStates[side] : 0;
}

// Givers are counted onwards from the side, modulo 4. For side 3, giver 0 yields slot 0, giver 1
// slot 1 and giver 2 slot 2.
int MJClaimedSlot(int side, int giverSide) {
    if (!ValidSide(side) || !ValidSide(giverSide) || side == giverSide) return -1;
    if (giverSide == (side + 1) % 4) return 0;
    if (giverSide == (side + 2) % 4) return 1;
    return 2;
}

// Lays three tiles from the side's starting end, adding up the extents already used. For side 3 on
// a large screen, group 1 with slot 0 crosswise has x 85, 118 and 144, and group 2 starts at 170.
// An unknown side returns zeroed tiles, but g is not checked.
std::array<MJMELDTILE, 3> MJMeldRow(const MJTABLESCENE& scene, int side, int g, int crosswise) {
    // Crosswise display states of the first and the last slot, by side.
    static constexpr int kCrossFirst[4] = {1, 2, 3, 0};
    static constexpr int kCrossLast[4] = {3, 0, 1, 2};
    std::array<MJMELDTILE, 3> out{};
    if (!ValidSide(side)) return out;
    const int a = MJHandAreaLength(scene, side), b = MJHandAreaThickness(scene, side);
    int run = 0;  // the extent of the tiles laid so far along the row
    for (int k = 0; k < 3; ++k) {
        // The middle slot stays upright even when crosswise is 1, so such a row looks the same as
        // one with -1.
        const bool cross = k == crosswise && k != 1;
        MJMELDTILE& t = out[static_cast<std::size_t>(k)];
        t.nState = !cross ? MJUprightState(side) : k == 0 ? kCrossFirst[side] : kCrossLast[side];
        const int along = side % 2 == 0 ? (cross ? kColumnCrosswise : kColumnUpright)
                                        : (cross ? kRowCrosswise : kRowUpright);
        switch (side) {
            case 0:
                t.x = 0;
                t.y = kColumnGroup * g + run;
                break;
            case 1:
                // Sides 1 and 2 lay from the far end, so the tile's own extent has to be
                // subtracted too in order to reach its top-left corner.
                t.x = a - kRowGroup * g - run - along;
                t.y = 11;
                break;
            // A crosswise tile of the right side lies 7 pixels further right.
            case 2:
                t.x = b - 33 + (cross ? kRowCrosswise - kRowUpright : 0);
                // The extra depth makes the first tile end exactly at the hand's end: with a
                // length of 426 it starts at 394 and is 32 high.
                t.y = a - kColumnGroup * g - kLaidDepth - run - along;
                break;
            // ... and one of the local side 4 pixels lower.
            default:
                t.x = kRowGroup * g + run;
                t.y = (b - kLaidDepth - 25) / 2 + (cross ? kColumnCrosswise - kColumnUpright : 0);
                break;
        }
        run += along;
    }
    return out;
}

// The lift is upwards on the screen for all sides, and the tile takes the upright state that the
// middle slot has.
MJMELDTILE MJKongTop(int side, const MJMELDTILE& middle) {
    return {middle.x, middle.y - kLaidDepth, MJUprightState(side)};
}
