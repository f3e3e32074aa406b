// CMJGame2's table layout on the model: the place coordinates of hands,
// discards, flowers, current tiles and the wall; the melds written into a
// hand (pung, chow and the three kongs) with the hand side of each; the
// opened hands at the end; and the redraw by part and the relayout, which
// reach the pictures through the drawing hooks.
#include <algorithm>
#include <array>

#include "client/core/GameInfo.h"
#include "mahjong/table/MJGame2.h"
#include "mahjong/table/MJGameHost.h"
#include "platform/ByteFields.h"

namespace {

int BodyInt(std::span<const std::uint8_t> body, std::size_t offset) { return platform::ReadI32(body, offset, -1); }

// The groups' top places are 17, 13, 9 and 5: group g's tiles lie at top,
// top-1, top-2 and (a kong's) top-3, so no meld takes a place below 2.
constexpr int kFirstGroupTop = kMJHandScan - 1;
constexpr int kGroupPlaces = 4;
constexpr int kLastGroupTop = kFirstGroupTop - (kMJMeldGroups - 1) * kGroupPlaces;

// Turns a group's top place into its number: 17 gives 0, 13 gives 1 and 5 gives 3.
int GroupOf(int top) { return (kFirstGroupTop - top) / kGroupPlaces; }

// One laid tile of a meld.
void Lay(MJTILE& t, int id, const MJMELDTILE& at, int face, int meld) {
    t.nId = id;
    t.x = at.x;
    t.y = at.y;
    t.nState = at.nState;
    t.nFace = face;
    t.nMeld = meld;
    t.bInUse = 1;
    // Being in use but not standing is what marks a laid tile. The code that moves or opens the
    // concealed row stops at such places. The z-order is not touched here, so it stays that of the
    // place unless the caller changes it.
    t.bStanding = 0;
    t.bRaised = 0;
    t.bLocked = 0;
}

}  // namespace

MJTABLESCENE CMJGame2::GetTableScene() {
    // Works on a copy, so m_mjScene keeps its own values. The stored size is used only until the
    // engine reports a width and a height above zero.
    MJTABLESCENE scene = m_mjScene;
    // Once the engine has a screen, its scene is the table's.
    if (GetSceneWidth() > 0 && GetSceneHeight() > 0) {
        scene.nWidth = GetSceneWidth();
        scene.nHeight = GetSceneHeight();
        scene.bSmall = Host().IsSmallScreen() ? 1 : 0;
    }
    for (int side = 0; side < kMJSeats; ++side) scene.nStacks[static_cast<std::size_t>(side)] = GetStacksPerSide(side);
    if (CGameInfo* info = GetGameInfo()) scene.nPlateHeight = info->GetPlateHeight();
    return scene;
}

// ---- Places ------------------------------------------------------------------

void CMJGame2::GetHandOrigin(int seat, int& x, int& y) {
    const MJRECT r = GetHandAreaRect(seat);
    x = r.left;
    y = r.top;
}

void CMJGame2::LayoutHandPlace(int seat, int place, MJTILE& tile) {
    const MJPOINT p = MJHandPlacePos(GetTableScene(), seat, place);
    tile.x = p.x;
    tile.y = p.y;
}

void CMJGame2::InitDiscardPlaces() {
    for (int seat = 0; seat < kMJSeats; ++seat) {
        auto& row = m_mjDiscard[static_cast<std::size_t>(seat)];
        for (int i = 0; i < kMJDiscardPlaces; ++i) {
            MJTILE& t = row[static_cast<std::size_t>(i)];
            // The reset wipes the place's tile along with its position, so coordinates, side and
            // face are all written again after it. The z-order comes back through the last
            // argument of the position call.
            t = MJTILE{};
            const MJPOINT p = MJDiscardPlacePos(seat, i, t.nZOrder);
            t.x = p.x;
            t.y = p.y;
            t.nSide = seat;
            t.nFace = 1;
        }
    }
}

void CMJGame2::InitFlowerPlaces() {
    const int count = std::clamp(GetFlowerCount(), 0, kMJFlowerPlaces);
    for (int seat = 0; seat < kMJSeats; ++seat) {
        auto& row = m_mjFlower[static_cast<std::size_t>(seat)];
        for (int i = 0; i < kMJFlowerPlaces; ++i) {
            MJTILE& t = row[static_cast<std::size_t>(i)];
            t = MJTILE{};
            t.nSide = seat;
            t.nFace = 1;
            // Places past the flower count are cleared as well, but they get no position.
            if (i >= count) continue;
            const MJPOINT p = MJFlowerPlacePos(seat, i, t.nZOrder);
            t.x = p.x;
            t.y = p.y;
        }
    }
}

void CMJGame2::ClearCurrentTiles() {
    for (int seat = 0; seat < kMJSeats; ++seat) {
        MJTILE& t = m_mjCurrent[static_cast<std::size_t>(seat)];
        t = MJTILE{};
        t.nSide = seat;
        t.nZOrder = 3000;
    }
}

void CMJGame2::LayoutWall() {
    // Clears the tiles too, not just the coordinates, so whatever the wall held has to be put back
    // after this call.
    m_mjWall.fill(MJTILE{});
    const MJTABLESCENE scene = GetTableScene();
    for (int side = 0; side < std::min(m_nWallSides, kMJSeats); ++side) {
        const int first = GetSideStartPlace(side);
        const int stacks = GetStacksPerSide(side);
        for (int i = 0; i < stacks; ++i) {
            // A stack takes two neighbouring places. On a side that starts at place 34, stack 2
            // has b = 38 and owns places 38 and 39, the second being the lower tile.
            const int b = first + 2 * i;
            for (int lower = 0; lower < 2; ++lower) {
                if (b + lower < 0 || b + lower >= kMJWallPlaces) continue;
                MJTILE& t = m_mjWall[static_cast<std::size_t>(b + lower)];
                const MJPOINT p = MJWallPlacePos(scene, side, i, lower, b, t.nZOrder);
                t.x = p.x;
                t.y = p.y;
                t.nSide = side;
            }
        }
    }
}

void CMJGame2::GetWallPlaceRect(int place, MJRECT& out) {
    out = {};
    for (int side = 0; side < std::min(m_nWallSides, kMJSeats); ++side) {
        const int first = GetSideStartPlace(side);
        // A side owns the places from its first up to, but not including, first plus twice its
        // stacks: start 34 with 17 stacks covers 34 to 67. If no side owns the place, the
        // rectangle stays empty.
        if (place < first || place >= first + 2 * GetStacksPerSide(side) || place >= kMJWallPlaces) continue;
        const MJTILE& t = m_mjWall[static_cast<std::size_t>(place)];
        const MJRECT r = GetWallRect(side);
        const MJSIZE size = MJWallTileSize(side);
        // The picture lies one pixel in from the place's corner.
        out.left = r.left + t.x + 1;
        // Wall tiles store their position relative to the side's rectangle, so its corner is added
        // to get table coordinates.
        out.top = r.top + t.y + 1;
        out.right = out.left + size.cx;
        out.bottom = out.top + size.cy;
        return;
    }
}

// ---- Hand side of a meld --------------------------------------------------------

void CMJGame2::TakeMeldTiles(int seat, std::span<const std::uint8_t> body) {
    if (!ValidSeat(seat)) return;
    auto& hand = Hand(seat);
    // A visible hand loses the two named tiles, and FillDrawnPlace then moves one of the rest to
    // place 0. In a hidden hand the ids cannot be looked up, so places are freed from the end of
    // the row.
    if (IsHandVisible(seat)) {
        RemoveHandTile(seat, BodyInt(body, 24));
        RemoveHandTile(seat, BodyInt(body, 28));
        FillDrawnPlace(seat);
    } else {
        const int last = GetLastStandingPlace(seat);
        // Three places are freed although the meld takes two hand tiles, because place 0 is marked
        // in use just below. Thirteen tiles become 10 + 1 = 11, the same as 13 - 2 in a visible
        // hand.
        for (int p = last; p > last - 3 && p >= 0; --p)
            hand[static_cast<std::size_t>(p)].bInUse = hand[static_cast<std::size_t>(p)].bStanding = 0;
    }
    // Either way the seat now holds a tile to discard, as after a draw.
    hand[0].bInUse = 1;
    hand[0].bStanding = 1;
}

void CMJGame2::TakeAddedGangTile(int seat, std::span<const std::uint8_t> body) {
    if (!ValidSeat(seat)) return;
    auto& hand = Hand(seat);
    if (IsHandVisible(seat)) {
        // The added tile may have been the drawn one or one from the row. It is removed by id and
        // the row closed up before place 0 receives the replacement tile from offset 40.
        RemoveHandTile(seat, BodyInt(body, 20));
        CompactHand(seat);
        hand[0].nId = BodyInt(body, 40);
        hand[0].nFace = 1;
    }
    // In a hidden hand this is all that changes: one tile went to the pung and one was drawn for
    // it, so the number of concealed tiles stays the same.
    hand[0].bInUse = 1;
    hand[0].bStanding = 1;
}

void CMJGame2::FillDrawnPlace(int seat) {
    if (!ValidSeat(seat)) return;
    auto& hand = Hand(seat);
    // A drawn tile already there is kept, and the row does not move.
    if (hand[0].bInUse) return;
    hand[0].bInUse = 1;
    hand[0].bStanding = 1;
    // Place 0 takes its look from place 1, since the tile it is about to receive comes from there.
    hand[0].nFace = hand[1].nFace;
    hand[0].nState = hand[1].nState;
    // The standing row moves one place down; a free place ends it (free
    // places of a fresh hand are still marked standing).
    int p = 1;
    for (; p < kMJConcealed + 1 && hand[static_cast<std::size_t>(p)].bInUse &&
           hand[static_cast<std::size_t>(p)].bStanding;
         ++p) {
        // Only the tile and its lock move. Coordinates belong to the place and stay behind.
        hand[static_cast<std::size_t>(p - 1)].nId = hand[static_cast<std::size_t>(p)].nId;
        hand[static_cast<std::size_t>(p - 1)].bLocked = hand[static_cast<std::size_t>(p)].bLocked;
    }
    // The last place of the row has passed its tile on and is freed. With tiles in places 1 to 5
    // the loop ends at p = 6, the ids now lie in 0 to 4, and place 5 becomes free. If place 1 was
    // empty, p is still 1 and nothing is freed.
    if (p > 1) hand[static_cast<std::size_t>(p - 1)].bInUse = hand[static_cast<std::size_t>(p - 1)].bStanding = 0;
    if (seat == kMJLocalSeat) OfferFlowerChoice();
}

// ---- Melds ------------------------------------------------------------------------

int CMJGame2::FindFreeGroup(int seat) {
    if (!ValidSeat(seat)) return -1;
    auto& hand = Hand(seat);
    for (int top = kFirstGroupTop; top >= kLastGroupTop; top -= kGroupPlaces) {
        // Looking at the top place is enough, because every meld, whatever its side or kind, puts
        // a tile there.
        if (!hand[static_cast<std::size_t>(top)].bInUse) return top;
    }
    return -1;
}

namespace {

// The three bottom places of a group in the order first, middle, last, and
// the place of a kong's fourth tile: it takes the place with the highest
// z-order, the last on sides 0 and 3 and the top one on sides 1 and 2.
struct GroupPlaces {
    std::array<int, 3> bottom;
    int fourth;
};

GroupPlaces KongPlaces(int side, int top) {
    // With top 17, sides 1 and 2 get the bottom places 16, 15, 14 and the fourth tile in 17; the
    // other sides get 17, 16, 15 and the fourth in 14.
    if (side == 1 || side == 2) return {{top - 1, top - 2, top - 3}, top};
    return {{top, top - 1, top - 2}, top - 3};
}

}  // namespace

void CMJGame2::LayPengMeld(int seat, std::span<const std::uint8_t> body) { LayRowMeld(seat, body, kMJMeldPeng); }

void CMJGame2::LayChiMeld(int seat, std::span<const std::uint8_t> body) { LayRowMeld(seat, body, kMJMeldChi); }

void CMJGame2::LayRowMeld(int seat, std::span<const std::uint8_t> body, int meld) {
    // Checked before any tile is taken, so that a seat with no free group keeps its hand whole.
    if (FindFreeGroup(seat) < 0) return;
    TakeMeldTiles(seat, body);
    // The group is looked up again because taking the hand tiles has freed places in the meantime.
    const int top = FindFreeGroup(seat);
    if (top < 0) return;
    // Offset 16 holds the giver's chair, which decides the slot of the claimed tile. A claim in
    // the middle slot passes -1 to the row layout, the value LayConcealedGang uses for a row that
    // has no claimed tile.
    const int slot = MJClaimedSlot(seat, ChairToSeat(BodyInt(body, 16)));
    const auto row = MJMeldRow(GetTableScene(), seat, GroupOf(top), slot == 1 ? -1 : slot);
    // The claimed tile at the giver's end; the two hand tiles, in body
    // order, in the other slots.
    const int claimed = slot < 0 ? 0 : slot;
    std::array<int, 3> ids{};
    // Offset 20 is the claimed tile, 24 and 28 are the two from the hand. With slot 2 the row from
    // first to last becomes 24, 28, 20; with slot 0 or an unknown giver it is 20, 24, 28.
    ids[static_cast<std::size_t>(claimed)] = BodyInt(body, 20);
    int next = 24;
    for (int k = 0; k < 3; ++k) {
        if (k == claimed) continue;
        ids[static_cast<std::size_t>(k)] = BodyInt(body, static_cast<std::size_t>(next));
        next += 4;
    }
    auto& hand = Hand(seat);
    for (int k = 0; k < 3; ++k)
        Lay(hand[static_cast<std::size_t>(top - k)], ids[static_cast<std::size_t>(k)], row[static_cast<std::size_t>(k)],
            1, meld);
}

void CMJGame2::LayGangMeld(int seat, std::span<const std::uint8_t> body) {
    if (FindFreeGroup(seat) < 0) return;
    TakeExposedGangTiles(seat, body);
    const int top = FindFreeGroup(seat);
    if (top < 0) return;
    const int slot = MJClaimedSlot(seat, ChairToSeat(BodyInt(body, 16)));
    const auto row = MJMeldRow(GetTableScene(), seat, GroupOf(top), slot == 1 ? -1 : slot);
    const GroupPlaces places = KongPlaces(seat, top);
    auto& hand = Hand(seat);
    // The three hand tiles at offsets 24, 28 and 32 form the bottom row. The claimed tile at
    // offset 20 goes on top, placed from the middle tile's position.
    for (int k = 0; k < 3; ++k)
        Lay(hand[static_cast<std::size_t>(places.bottom[static_cast<std::size_t>(k)])],
            BodyInt(body, 24 + 4 * static_cast<std::size_t>(k)), row[static_cast<std::size_t>(k)], 1, kMJMeldGang);
    Lay(hand[static_cast<std::size_t>(places.fourth)], BodyInt(body, 20), MJKongTop(seat, row[1]), 1, kMJMeldGang);
}

void CMJGame2::LayConcealedGang(int seat, MJBody body) {
    if (FindFreeGroup(seat) < 0) return;
    TakeConcealedGangTiles(seat, body);
    const int top = FindFreeGroup(seat);
    if (top < 0) return;
    const auto row = MJMeldRow(GetTableScene(), seat, GroupOf(top), -1);
    const GroupPlaces places = KongPlaces(seat, top);
    auto& hand = Hand(seat);
    // The bottom tiles are laid with face 0 and without a meld mark. Being in use but not standing
    // is then the only sign that they are laid, and FindStandingConcealedGang relies on it.
    for (int k = 0; k < 3; ++k)
        Lay(hand[static_cast<std::size_t>(places.bottom[static_cast<std::size_t>(k)])],
            BodyInt(body, 24 + 4 * static_cast<std::size_t>(k)), row[static_cast<std::size_t>(k)], 0, kMJMeldNone);
    CGameInfo* info = GetGameInfo();
    int face = info ? info->GetConcealedKongFace() : 0;
    // The local player sees the top tile of his own kong whatever the table's setting says. For
    // other seats, and when looking on, the setting decides.
    if (seat == kMJLocalSeat && !Host().IsLookOn()) face = 1;
    Lay(hand[static_cast<std::size_t>(places.fourth)], BodyInt(body, 20), MJKongTop(seat, row[1]), face, kMJMeldNone);
}

void CMJGame2::LayAddedGang(int seat, MJBody body) {
    if (!ValidSeat(seat)) return;
    const int tile = BodyInt(body, 20);
    const int key = GetTileSortKey(tile);
    auto& hand = Hand(seat);
    // Only a pung can take the fourth tile: a chow may start with the same
    // face.
    int top = -1;
    for (int t = kFirstGroupTop; t >= kLastGroupTop; t -= kGroupPlaces) {
        const MJTILE& first = hand[static_cast<std::size_t>(t)];
        if (first.bInUse && first.nMeld == kMJMeldPeng && GetTileSortKey(first.nId) == key) {
            top = t;
            break;
        }
    }
    // Leaves before the hand is touched, so without a matching pung no tile is lost.
    if (top < 0) return;
    TakeAddedGangTile(seat, body);
    // The pung's tiles stay where they lie and only change their mark. That keeps
    // ListSelectableTiles and HoldsPungOf from meeting them as a pung again.
    for (int k = 0; k < 3; ++k) hand[static_cast<std::size_t>(top - k)].nMeld = kMJMeldGang;
    const MJTILE& middle = hand[static_cast<std::size_t>(top - 1)];
    // The pung already fills top to top - 2, so the fourth tile goes to top - 3 on each side,
    // unlike the kongs laid in one go through KongPlaces.
    MJTILE& fourth = hand[static_cast<std::size_t>(top - 3)];
    Lay(fourth, tile, MJKongTop(seat, {middle.x, middle.y, 0}), 1, kMJMeldGang);
    // On these two sides the place with the highest z-order is the top one, which a pung tile
    // occupies. The fourth tile is lifted one above it, or it would be drawn underneath.
    if (seat == 1 || seat == 2) fourth.nZOrder = hand[static_cast<std::size_t>(top)].nZOrder + 1;
}

// ---- The hand's end -----------------------------------------------------------------

void CMJGame2::OpenHand(int seat, std::span<const int> ids, int withPlace0) {
    if (!ValidSeat(seat)) return;
    auto& hand = Hand(seat);
    const int first = withPlace0 ? 0 : 1;
    // The opened tiles never overwrite a laid meld.
    int end = first;
    // Finds the first laid tile and uses its place as the exclusive limit for the opened ones.
    // Place 0 is exempt, because a winning tile shown there is also in use without standing.
    while (end < kMJConcealed &&
           !(end > 0 && hand[static_cast<std::size_t>(end)].bInUse && !hand[static_cast<std::size_t>(end)].bStanding))
        ++end;
    int count = 0;
    for (int id : ids) {
        // Empty entries are skipped without leaving a gap, and ids that would reach the limit are
        // dropped.
        if (id == -1) continue;
        if (first + count >= end) break;
        hand[static_cast<std::size_t>(first + count)].nId = id;
        ++count;
    }
    // With no usable id the hand stays as it was, place 0 included.
    if (count == 0) return;
    SortHand(seat, first, first + count - 1);
    // This runs over the melds as well, so the tiles of a concealed kong that were laid face down
    // are turned up at the end.
    for (int p = first; p < kMJHandScan; ++p) hand[static_cast<std::size_t>(p)].nFace = 1;
    const MJTABLESCENE scene = GetTableScene();
    // Five ids fill places 0 to 4 with place 0 and 1 to 5 without it, so the last opened place is
    // 4 or 5. The loop starts at 1 because place 0 is handled separately below.
    const int last = withPlace0 ? count - 1 : count;
    for (int p = 1; p <= last; ++p) {
        MJTILE& t = hand[static_cast<std::size_t>(p)];
        const MJPOINT at = MJOpenedPlacePos(scene, seat, p);
        t.x = at.x;
        t.y = at.y;
        t.nState = MJUprightState(seat);
        t.bInUse = 1;
        t.bStanding = 0;
        t.bRaised = 0;
    }
    // The rest of the concealed row has gone into the opened places.
    for (int p = last + 1; p < end; ++p) {
        MJTILE& t = hand[static_cast<std::size_t>(p)];
        // Only places still standing are freed. Without this, tiles of the old row would remain
        // beside the opened ones when fewer ids came than the row had places.
        if (t.bStanding) t.bInUse = t.bStanding = 0;
    }
    if (withPlace0) {
        ShowWinningTile(seat, hand[0].nId);
    } else {
        hand[0].bInUse = hand[0].bStanding = 0;
    }
}

// Uses place 0 for the winning tile and lays it open at its own spot, apart from the row.
void CMJGame2::ShowWinningTile(int seat, int tile) {
    if (!ValidSeat(seat)) return;
    MJTILE& t = Hand(seat)[0];
    const MJPOINT at = MJWinningTilePos(GetTableScene(), seat);
    t.nId = tile;
    t.x = at.x;
    t.y = at.y;
    t.nState = MJUprightState(seat);
    t.nFace = 1;
    t.bInUse = 1;
    t.bStanding = 0;
    t.bRaised = 0;
}

// ---- Redraw and relayout ---------------------------------------------------------------

// A single part's pictures are those of the places of its kind.
static_assert(MJ_REFRESH_WALL == MJKIND_WALL && MJ_REFRESH_HANDS == MJKIND_STANDING &&
              MJ_REFRESH_FLOWERS == MJKIND_FLOWER && MJ_REFRESH_DISCARDS == MJKIND_DISCARD &&
              MJ_REFRESH_CURRENT == MJKIND_CURRENT);

void CMJGame2::RefreshTable(int part) {
    const int players = std::clamp(m_nPlayerCount, 0, kMJSeats);
    const bool all = part == MJ_REFRESH_ALL;
    if (all) RedrawBackground();
    if (all || part == MJ_REFRESH_WALL) BindWallTiles();
    // Hands and name plates are done for the chairs in play only, while discards, flowers and
    // current tiles are laid out for all four seats, so an empty seat's places are brought up to
    // date too.
    if (all || part == MJ_REFRESH_HANDS)
        for (int chair = 0; chair < players; ++chair)
            if (ValidSeat(ChairToSeat(chair))) UpdateHand(ChairToSeat(chair));
    if (all || part == MJ_REFRESH_DISCARDS)
        for (int seat = 0; seat < kMJSeats; ++seat) LayoutDiscards(seat);
    if (all || part == MJ_REFRESH_FLOWERS)
        for (int seat = 0; seat < kMJSeats; ++seat) LayoutFlowers(seat);
    if (all || part == MJ_REFRESH_CURRENT)
        for (int seat = 0; seat < kMJSeats; ++seat) LayoutCurrentTile(seat);
    if (all) {
        DrawClock();
        for (int chair = 0; chair < players; ++chair)
            if (ValidSeat(ChairToSeat(chair))) DrawNamePlate(ChairToSeat(chair));
        return;
    }
    // A single part is laid out first and its pictures redrawn afterwards, so they take the new
    // positions. The part number serves directly as the kind, which the assertion above
    // guarantees.
    if (part >= MJKIND_WALL && part <= MJKIND_CURRENT) RedrawBindingsOfKind(part);
}

void CMJGame2::Relayout() {
    ScrollToSceneBottom();
    LayoutSystemButtons();
    // The old bindings go before the full refresh, which binds the wall and updates the hands
    // anew. Released after it, the new bindings would be lost.
    ReleaseAllBindings();
    RefreshTable(MJ_REFRESH_ALL);
    InvalidateTable();
}
