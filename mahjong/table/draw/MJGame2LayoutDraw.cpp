// CMJGame2's pictures of the places outside the hands: the wall, the
// discards, the flowers and the current tiles. Each place in use takes a
// picture of the binding pool when it has none; a place that keeps its
// binding is neither framed nor moved again, so a redraw of an unchanged
// table draws nothing. Also the engine's side of the relayout.
#include <algorithm>

#include "engine/EngineDisplay.h"
#include "engine/FrameAnimEntity.h"
#include "mahjong/table/MJGame2.h"

namespace {

// "mj_small0.bmp" holds a cell every 22 pixels, each 23 wide (the cells
// overlap by a pixel); "mj_small1.bmp" one every 17 pixels, each 16 wide.
constexpr int kWallStepAcross = 22;
constexpr int kWallStepLengthwise = 17;

MJPictureCell WallPicture(int side, const MJTILE& t) {
    const MJSIZE size = MJWallTileSize(side);
    const bool across = side == 0 || side == 2;
    if (t.nFace != 1) return {across ? "牌墙背面0" : "牌墙背面1", 0, 0, size.cx, size.cy};
    const int column = CMJGame::GetTileImageIndex(t.nId);
    return {across ? "牌墙正面0" : "牌墙正面1", column * (across ? kWallStepAcross : kWallStepLengthwise), 0, size.cx,
            size.cy};
}

// A discard or a flower: the side's laid face, or its laid back.
MJPictureCell LaidPicture(int side, const MJTILE& t) {
    return t.nFace == 1 ? MJLaidFacePicture(MJUprightState(side), t.nId) : MJLaidBackPicture(side);
}

}  // namespace

bool CMJGame2::BindingShowsPlace(int record, int kind, int seat, int index) const {
    if (record < 1 || record >= kMJBindRecords) return false;
    const MJBIND& bind = m_mjBind[std::size_t(record)];
    return bind.nKind == kind && bind.nIndex == index && (kind == MJKIND_WALL || bind.nSeat == seat);
}

void CMJGame2::DrawPlace(int kind, int seat, int index, MJTILE& place, const MJPictureCell& cell, MJPOINT origin) {
    // A record number the record itself no longer backs is forgotten.
    if (place.nObject && !BindingShowsPlace(place.nObject, kind, seat, index)) place.nObject = 0;
    if (!place.bInUse || place.nObject || cell.empty()) return;
    const int record = AllocEntity();
    if (!record) return;
    MJBIND& bind = m_mjBind[std::size_t(record)];
    CFrameAnimEntity* picture = BindingPicture(bind);
    if (!picture) return;
    MJTakeSnapshot(bind, kind, place.nSide, index, place);
    place.nObject = record;
    // The picture lies one pixel in from the place's corner.
    DrawTilePicture(*picture, cell, origin.x + place.x + 1, origin.y + place.y + 1, place.nZOrder);
}

void CMJGame2::LayoutDiscards(int seat) {
    if (!IsTableCreated() || !ValidSeat(seat)) return;
    CheckBindings();
    const MJRECT r = GetDiscardAreaRect(seat);
    auto& row = m_mjDiscard[std::size_t(seat)];
    for (int i = 0; i < kMJDiscardPlaces; ++i) {
        MJTILE& t = row[std::size_t(i)];
        DrawPlace(MJKIND_DISCARD, seat, i, t, LaidPicture(seat, t), {r.left, r.top});
    }
}

void CMJGame2::LayoutFlowers(int seat) {
    if (!IsTableCreated() || !ValidSeat(seat)) return;
    CheckBindings();
    const MJRECT r = GetFlowerAreaRect(seat);
    auto& row = m_mjFlower[std::size_t(seat)];
    for (int i = 0; i < std::clamp(GetFlowerCount(), 0, kMJFlowerPlaces); ++i) {
        MJTILE& t = row[std::size_t(i)];
        DrawPlace(MJKIND_FLOWER, seat, i, t, LaidPicture(seat, t), {r.left, r.top});
    }
}

void CMJGame2::LayoutCurrentTile(int seat) {
    if (!IsTableCreated() || !ValidSeat(seat)) return;
    CheckBindings();
    const MJTABLESCENE scene = GetTableScene();
    const MJRECT r = GetCurrentTileRect(seat);
    const MJSIZE size = MJOwnTileSize(scene);
    MJTILE& t = m_mjCurrent[std::size_t(seat)];
    const MJPictureCell cell{"正面大图", CMJGame::GetTileImageIndex(t.nId) * size.cx, 0, size.cx, size.cy};
    DrawPlace(MJKIND_CURRENT, seat, 0, t, cell, {r.left, r.top});
}

void CMJGame2::BindWallTiles() {
    if (!IsTableCreated()) return;
    CheckBindings();
    for (int place = 0; place < kMJWallPlaces; ++place) {
        MJTILE& t = m_mjWall[std::size_t(place)];
        if (!t.bInUse || !ValidSeat(t.nSide)) continue;
        const MJRECT r = GetWallRect(t.nSide);
        DrawPlace(MJKIND_WALL, t.nSide, place, t, WallPicture(t.nSide, t), {r.left, r.top});
    }
}

void CMJGame2::ScrollToSceneBottom() {
    VIEWINFO view;
    GetDisplayInfo(view);
    ScrollDisplay(view.scrollX, GetSceneHeight() - view.centerY);
}

void CMJGame2::RedrawBindingsOfKind(int kind) {
    // Records 0 to the tile count less one, as many as the table deals.
    for (int i = 0; i < std::min(GetTileCount(), kMJBindRecords); ++i) {
        const MJBIND& bind = m_mjBind[std::size_t(i)];
        if (bind.nKind != kind) continue;
        if (CFrameAnimEntity* picture = BindingPicture(bind)) picture->Redraw();
    }
}
