#include "mahjong/table/draw/MJTableBinding.h"

#include "mahjong/table/MJGame.h"

namespace {

// The laid faces by display state: the captions of "mj_middle2", "mj_middle3",
// "mj_middle0" and "mj_middle1" with their cell sizes.
struct LaidSheet {
    std::string_view caption;
    int width;
    int height;
};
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
    return {s.caption, CMJGame::GetTileImageIndex(tile) * s.width, 0, s.width, s.height};
}

MJPictureCell MJLaidBackPicture(int side) {
    return side == 0 || side == 2 ? kBackAcross : kBackLengthwise;
}

MJHandPicture MJChooseHandPicture(int side, const MJTILE& place, int ownWidth, int ownHeight) {
    MJHandPicture out;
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
            out.cell = {s.caption, 0, 0, s.width, s.height};
        }
        return out;
    }
    out.cell = place.nFace == 1 ? MJLaidFacePicture(place.nState, place.nId) : MJLaidBackPicture(side);
    return out;
}

MJPictureCell MJButtonCell(int eventCode) {
    switch (eventCode) {
    case 210026: return {"碰杠吃胡过", 0 * 40, 0, 40, 40};  // 碰
    case 210027: return {"碰杠吃胡过", 1 * 40, 0, 40, 40};  // 杠
    case 210025: return {"碰杠吃胡过", 2 * 40, 0, 40, 40};  // 吃
    case 210028: return {"碰杠吃胡过", 3 * 40, 0, 40, 40};  // 胡
    case 210029: return {"碰杠吃胡过", 4 * 40, 0, 40, 40};  // 过
    case 210030:
    case 210031:
    case 210032:
    case 210033: return {"BUFF", (eventCode - 210030 + 2) * 30, 0, 30, 30};
    default: return {};
    }
}

MJTileControlMessages MJTileControlMessagesFor(bool lookOn, bool clockAtMe, int choiceState, bool handDrawn) {
    if (lookOn) return {{{2, 210011}, {3, 210012}, {6, 0}, {7, 0}, {8, 0}, {11, 0}}};
    std::uint32_t click = 0;
    if (clockAtMe) {
        switch (choiceState) {
        case 0: click = handDrawn ? 210018 : 0; break;
        case 1: click = 210015; break;
        case 2: click = 210016; break;
        case 3: click = 210017; break;
        default: break;
        }
    }
    return {{{2, 210013}, {3, 210014}, {6, 210019}, {7, 210021}, {8, click}, {11, 210020}}};
}

MJBindVerdict MJCheckBinding(const MJBIND& bind, int record, const MJTILE* place) {
    if (!place || !place->bInUse) return MJBindVerdict::Release;
    const bool inMeld = place->nMeld != kMJMeldNone;
    if (bind.nKind == MJKIND_STANDING && (inMeld || !place->bStanding)) return MJBindVerdict::Release;
    if (bind.nKind == MJKIND_LAID && place->bStanding && !inMeld) return MJBindVerdict::Release;
    if (place->nFace != bind.nFace || place->nState != bind.nState || place->nId != bind.nId ||
        place->bLocked != bind.bLocked || place->nSide != bind.nSeat || place->bRaised != bind.bRaised)
        return MJBindVerdict::Release;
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
    return {100 - fontSize * nameBytes / 4, 25 - fontSize / 2, ready ? 0xFFFFu : 0xFFFFFFu};
}

std::array<int, 4> MJWindMarkSides(int dealerSide) {
    std::array<int, 4> sides{};
    for (int k = 0; k < 4; ++k) sides[static_cast<std::size_t>(k)] = ((dealerSide - k) % 4 + 4) % 4;
    return sides;
}
