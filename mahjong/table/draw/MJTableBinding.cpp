/*
 * Turns a tile's side, face and state into a picture cell, an event code into a button cell, and
 * the player's situation into mouse messages, from constant tables and without state of its own.
 * Two functions work as a pair: MJTakeSnapshot copies a place's look into a record when it is
 * drawn, and MJCheckBinding later compares the place with that copy to decide whether the picture
 * may stay. A field that alters the picture must be handled in both, or its change goes unnoticed.
 */
#include "mahjong/table/draw/MJTableBinding.h"

#include "engine/MouseManager.h"
#include "mahjong/protocol/MJGameCodes.h"
#include "mahjong/table/MJGame.h"

namespace {

// The laid faces by display state: the captions of "mj_middle2", "mj_middle3",
// "mj_middle0" and "mj_middle1" with their cell sizes.
struct LaidSheet {
    std::string_view caption;
    int width;
    int height;
};
// Indexed by display state, so the order matters: the digit in the caption is the state plus 2,
// modulo 4.
constexpr LaidSheet kLaidFaces[] = {
    {"正面中图2", 33, 32},
    {"正面中图3", 26, 36},
    {"正面中图0", 33, 32},
    {"正面中图1", 26, 36},
};

// Another side's standing tiles: back to the viewer, and the display state
// its open tiles take.
struct SideSheet {
    std::string_view caption;
    int width;
    int height;
    int openState;
};
// Indexed by sides 0 to 2; the local seat, 3, is answered before this table is read. Each
// openState leads to the laid sheet with the side's own digit: side 1 takes state 3, which is
// 正面中图1.
constexpr SideSheet kStanding[] = {
    {"侧面0", 19, 49, 2},
    {"侧面1", 26, 37, 3},
    {"侧面2", 19, 49, 0},
};

constexpr MJPictureCell kBackAcross{"背面0", 0, 0, 33, 32};
constexpr MJPictureCell kBackLengthwise{"背面1", 0, 0, 26, 36};

}  // namespace

MJPictureCell MJLaidFacePicture(int state, int tile) {
    if (state < 0 || state > 3) return {};
    const LaidSheet& s = kLaidFaces[state];
    // Cells lie side by side in one row: image index 5 in state 1 starts at x = 5 * 26 = 130.
    return {s.caption, CMJGame::GetTileImageIndex(tile) * s.width, 0, s.width, s.height};
}

MJPictureCell MJLaidBackPicture(int side) { return side == 0 || side == 2 ? kBackAcross : kBackLengthwise; }

MJHandPicture MJChooseHandPicture(int side, const MJTILE& place, int ownWidth, int ownHeight) {
    MJHandPicture out;
    // An unknown side gives an empty cell without bad, so UpdateHand skips that place instead of
    // stopping.
    if (side < 0 || side > 3) return out;
    if (place.bStanding) {
        if (side == kMJLocalSeat) {
            out.cell = {"正面大图", CMJGame::GetTileImageIndex(place.nId) * ownWidth, 0, ownWidth, ownHeight};
            out.ownTile = true;
            return out;
        }
        const SideSheet& s = kStanding[side];
        if (place.nFace == 0) {
            out.bad = true;
        } else if (place.nFace == 1) {
            out.cell = MJLaidFacePicture(s.openState, place.nId);
        } else {
            // Any face other than 0 and 1 shows the side's standing back, which has a single cell,
            // so the tile's id has no influence.
            out.cell = {s.caption, 0, 0, s.width, s.height};
        }
        return out;
    }
    out.cell = place.nFace == 1 ? MJLaidFacePicture(place.nState, place.nId) : MJLaidBackPicture(side);
    return out;
}

MJPictureCell MJButtonCell(int eventCode) {
    switch (eventCode) {
        case MJ_EVENT_PENG: return {"碰杠吃胡过", 0 * 40, 0, 40, 40};
        case MJ_EVENT_GANG: return {"碰杠吃胡过", 1 * 40, 0, 40, 40};
        case MJ_EVENT_CHI: return {"碰杠吃胡过", 2 * 40, 0, 40, 40};
        case MJ_EVENT_HU: return {"碰杠吃胡过", 3 * 40, 0, 40, 40};
        case MJ_EVENT_PASS: return {"碰杠吃胡过", 4 * 40, 0, 40, 40};
        // 音乐, 换肤, 排序 and 托管: cells 2 to 5 of the strip.
        case MJ_EVENT_MUSIC:
        case MJ_EVENT_SKIN:
        case MJ_EVENT_SORT:
        // Relies on the four codes being consecutive in this order: an offset of 2 from
        // MJ_EVENT_MUSIC gives cell 4, at x = 120.
        case MJ_EVENT_TRUSTEE: return {"BUFF", (eventCode - static_cast<int>(MJ_EVENT_MUSIC) + 2) * 30, 0, 30, 30};
        default: return {};
    }
}

MJTileControlMessages MJTileControlMessagesFor(bool lookOn, bool clockAtMe, int choiceState, bool handDrawn) {
    if (lookOn)
        return {{{MOUSEEV_ENTER, MJ_EVENT_WATCH_ENTER},
                 {MOUSEEV_LEAVE, MJ_EVENT_WATCH_LEAVE},
                 {MOUSEEV_RDOWN, 0},
                 {MOUSEEV_RUP, 0},
                 {MOUSEEV_CLICK, 0},
                 {MOUSEEV_RDRAG, 0}}};
    // Stays 0, so the click sends nothing, when the clock points elsewhere or the choice state is
    // not listed.
    std::uint32_t click = 0;
    if (clockAtMe) {
        switch (choiceState) {
            case MJ_CHOICE_NONE: click = handDrawn ? MJ_EVENT_DISCARD_CLICK : 0; break;
            case MJ_CHOICE_PENG: click = MJ_EVENT_PENG_CHOICE_CLICK; break;
            case MJ_CHOICE_GANG: click = MJ_EVENT_GANG_CHOICE_CLICK; break;
            case MJ_CHOICE_CHI: click = MJ_EVENT_CHI_CHOICE_CLICK; break;
            default: break;
        }
    }
    return {{{MOUSEEV_ENTER, MJ_EVENT_TILE_ENTER},
             {MOUSEEV_LEAVE, MJ_EVENT_TILE_LEAVE},
             {MOUSEEV_RDOWN, MJ_EVENT_DRAG_START},
             {MOUSEEV_RUP, MJ_EVENT_DROP},
             {MOUSEEV_CLICK, click},
             {MOUSEEV_RDRAG, MJ_EVENT_DRAG_MOVE}}};
}

MJBindVerdict MJCheckBinding(const MJBIND& bind, int record, const MJTILE* place) {
    if (!place || !place->bInUse) return MJBindVerdict::Release;
    const bool inMeld = place->nMeld != kMJMeldNone;
    // A standing tile that is laid down or joins a meld gives up its record, as does a laid one
    // that stands again outside a meld.
    if (bind.nKind == MJKIND_STANDING && (inMeld || !place->bStanding)) return MJBindVerdict::Release;
    if (bind.nKind == MJKIND_LAID && place->bStanding && !inMeld) return MJBindVerdict::Release;
    if (place->nFace != bind.nFace || place->nState != bind.nState || place->nId != bind.nId ||
        place->bLocked != bind.bLocked || place->nSide != bind.nSeat || place->bRaised != bind.bRaised)
        return MJBindVerdict::Release;
    // Reached only when the look matches in full, so Duplicate means a correct picture whose place
    // names another record or none.
    return place->nObject != record ? MJBindVerdict::Duplicate : MJBindVerdict::Keep;
}

void MJTakeSnapshot(MJBIND& bind, int kind, int seat, int index, const MJTILE& place) {
    bind.nKind = kind;
    bind.nSeat = seat;
    bind.nIndex = index;
    bind.nId = place.nId;
    bind.nFace = place.nFace;
    bind.bLocked = place.bLocked;
    bind.bRaised = place.bRaised;
    bind.nState = place.nState;
}

MJPlateText MJNamePlateText(int fontSize, int nameBytes, bool ready) {
    // Centres the text on the plate, counting half the font size as the width of a byte: size 16
    // with 8 bytes is 64 wide, so x = 100 - 32 = 68 and y = 25 - 8 = 17.
    return {100 - fontSize * nameBytes / 4, 25 - fontSize / 2, ready ? 0xFFFFu : 0xFFFFFFu};
}

std::array<int, 4> MJWindMarkSides(int dealerSide) {
    std::array<int, 4> sides{};
    // The remainder of a negative number is negative in C++, so 4 is added before the second
    // modulo. Dealer side 1 gives 1, 0, 3, 2.
    for (int k = 0; k < 4; ++k) sides[static_cast<std::size_t>(k)] = ((dealerSide - k) % 4 + 4) % 4;
    return sides;
}
