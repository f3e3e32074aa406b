// The binding of tile places to the fixed pools of tile pictures (337) and
// tile controls (31): taking and giving back records, drawing a hand, the
// tile controls' messages and the check that lets an unchanged place keep
// its picture, so a redraw frames and places only what changed.
#include <cstdio>

#include "mahjong/table/MJGame2.h"
#include "mahjong/table/MJGameHost.h"

namespace {

constexpr std::uint32_t kNoColour = 0xFF00FF;
constexpr int kTileControls = 31;
// The clock position of the local seat (seat 3 × 2).
constexpr int kClockAtLocal = 6;

}  // namespace

// Null when the id gives no entity or one that is not a CFrameAnimEntity; callers test the result
// before they draw with it.
CFrameAnimEntity* CMJGame2::BindingPicture(const MJBIND& bind) const {
    return dynamic_cast<CFrameAnimEntity*>(GetEntity(std::uint32_t(bind.nEntity)));
}

// Slots run from 1 to 31, so an nControl of 0, meaning no control, gives null here. An unfilled
// slot with id 0 gives null too, which lets callers pass a binding's nControl unchecked.
CONTROLREC* CMJGame2::TileControl(int index) {
    if (index < 1 || index > kTileControls) return nullptr;
    const std::uint32_t id = m_nTileControls[std::size_t(index)];
    return id ? GetSystemObject().GetControl(id) : nullptr;
}

int CMJGame2::AllocEntity() {
    // Record 0 is skipped because 0 in a place's nObject means no binding. The returned record is
    // not reserved: it stays free until MJTakeSnapshot sets its kind, so a second call before that
    // gives the same number.
    for (int i = 1; i < kMJBindRecords; ++i)
        if (m_mjBind[std::size_t(i)].nKind == MJKIND_FREE) return i;
    LogLine("实体请求错误，已无空闲实体!");
    return 0;
}

int CMJGame2::AllocControl() {
    // A control counts as taken while it has an entity, so it too stays available until
    // BindControl succeeds.
    for (int i = 1; i <= kTileControls; ++i) {
        CONTROLREC* rec = TileControl(i);
        if (rec && !rec->pEntity) return i;
    }
    LogLine("控件请求错误，已无空闲实体!");
    return 0;
}

void CMJGame2::BindTileControl(MJBIND* bind) {
    if (!bind) {
        LogLine("麻将牌控件设置错误，一个为空的麻将结构!");
        return;
    }
    CONTROLREC* rec = TileControl(bind->nControl);
    if (!rec || !rec->pEntity) {
        LogLine("麻将牌控件设置错误，麻将控件未绑定!");
        return;
    }
    // No data of their own: the mouse manager then attaches its state, from
    // whose control under the cursor the event finds this binding again.
    const MJTileControlMessages messages = MJTileControlMessagesFor(
        Host().IsLookOn() != 0, KX_GetPointTo() == kClockAtLocal, m_nChoiceState, IsSeatToDiscard(kMJLocalSeat) != 0);
    // All six slots are written, those with code 0 included, so a click meaning from an earlier
    // choice state cannot linger.
    for (const MJControlMessage& m : messages) rec->SetMessage(m.slot, m.code, 0);
}

// The messages depend on the clock, the choice state and whether the hand has drawn, which can
// change while a tile keeps its binding. An onlooker's messages depend on none of these, so there
// is nothing to refresh.
void CMJGame2::RebindControls() {
    if (Host().IsLookOn()) return;
    for (MJBIND& bind : m_mjBind)
        if (bind.nKind != MJKIND_FREE && bind.nControl) BindTileControl(&bind);
}

void CMJGame2::ReleaseBindingPicture(MJBIND& bind) {
    // The control is found through nControl, so it must be unbound before that number is cleared.
    if (CONTROLREC* rec = TileControl(bind.nControl); rec && rec->pEntity) UnbindControl(rec->nId);
    bind.nControl = 0;
    if (CFrameAnimEntity* picture = BindingPicture(bind)) {
        // UpdateHand may have tinted and faded this picture for a locked tile or a joker; the next
        // place to take the record must start plain.
        picture->SetAlpha(1.0);
        picture->SetBackColor(kNoColour);
        ShowEntity(picture, false);
    }
}

// Frees the record but leaves nEntity, so the record keeps its picture for the next use. With a
// null place, only the record's side of the link is cut.
void CMJGame2::ReleaseBinding(MJTILE* place, MJBIND& bind) {
    if (place) place->nObject = 0;
    bind.nKind = MJKIND_FREE;
    bind.nId = kMJUnknownTile;
    ReleaseBindingPicture(bind);
}

void CMJGame2::ReleaseAllBindings() {
    for (int i = 1; i < kMJBindRecords; ++i) {
        MJBIND& bind = m_mjBind[std::size_t(i)];
        if (bind.nKind != MJKIND_FREE) ReleaseBinding(GetTileRecord(bind.nKind, bind.nSeat, bind.nIndex), bind);
    }
}

// Runs ahead of drawing: a changed place loses its record and gets nObject 0, which is what makes
// the drawing loops frame it again. It goes through the records of every kind and seat, so one
// call also returns pictures that other areas no longer need.
void CMJGame2::CheckBindings() {
    for (int i = 1; i < kMJBindRecords; ++i) {
        MJBIND& bind = m_mjBind[std::size_t(i)];
        if (bind.nKind == MJKIND_FREE) continue;
        MJTILE* place = GetTileRecord(bind.nKind, bind.nSeat, bind.nIndex);
        switch (MJCheckBinding(bind, i, place)) {
            case MJBindVerdict::Keep: break;
            case MJBindVerdict::Release:
                // Only a place that names this record lets go of it.
                ReleaseBinding(place && place->nObject == i ? place : nullptr, bind);
                break;
            case MJBindVerdict::Duplicate: {
                char line[128];
                std::snprintf(line, sizeof line, "麻将实体绑定错误，一个重复的可用绑定:mj->nObject:%d,i:%d\r\n",
                              int(place->nObject), i);
                LogLine(line);
                break;
            }
        }
    }
}

void CMJGame2::DrawTilePicture(CFrameAnimEntity& picture, const MJPictureCell& cell, int x, int y, int layer) {
    picture.Setup(PictureKey(cell.caption), cell.srcX, cell.srcY, cell.width, cell.height, kNoColour);
    picture.SetSize(cell.width, cell.height);
    picture.SetLayer(layer);
    // x and y are the top-left corner, while the move is given the middle: a 33 by 32 cell at 100,
    // 50 moves to 116, 66.
    MoveEntityTo(&picture, x + cell.width / 2, y + cell.height / 2);
    ShowEntity(&picture, true);
    ++m_nTileDraws;
}

bool CMJGame2::BindingShows(int record, int seat, int place) const {
    if (record < 1 || record >= kMJBindRecords) return false;
    const MJBIND& bind = m_mjBind[std::size_t(record)];
    // Either hand kind is accepted, since the caller only asks whether the record still belongs to
    // this place; CheckBindings has already compared standing with laid.
    return (bind.nKind == MJKIND_STANDING || bind.nKind == MJKIND_LAID) && bind.nSeat == seat && bind.nIndex == place;
}

void CMJGame2::UpdateHand(int seat) {
    if (!m_bTableCreated || !ValidSeat(seat)) return;
    CheckBindings();
    int originX = 0, originY = 0;
    GetHandOrigin(seat, originX, originY);
    auto& hand = Hand(seat);
    for (int p = 0; p < kMJHandScan; ++p) {
        MJTILE& place = hand[std::size_t(p)];
        // A record number the record itself no longer backs is forgotten.
        if (place.nObject && !BindingShows(place.nObject, seat, p)) place.nObject = 0;
        if (!place.bInUse || place.nObject) continue;
        const MJHandPicture picture = MJChooseHandPicture(place.nSide, place, m_nOwnTileWidth, m_nOwnTileHeight);
        if (picture.bad) {
            char line[96];
            std::snprintf(line, sizeof line, "错误的游戏数据，%d号位手上的麻将nFace不能为0", int(place.nSide));
            LogLine(line);
            break;
        }
        // A laid open tile whose display state is outside 0 to 3 has no cell; it is passed over
        // before a record is asked for.
        if (picture.cell.empty()) continue;
        const int record = AllocEntity();
        // With the pool used up, later places would fail as well. Those left out keep nObject 0
        // and are tried again at the next update.
        if (!record) break;
        MJBIND& bind = m_mjBind[std::size_t(record)];
        CFrameAnimEntity* entity = BindingPicture(bind);
        if (!entity) continue;
        // The snapshot marks the record as used, so it comes only after the picture is known to
        // exist. It stores nSide as the seat, which must equal the seat of this hand, or
        // BindingShows would disown the record at the next update.
        MJTakeSnapshot(bind, place.bStanding ? MJKIND_STANDING : MJKIND_LAID, place.nSide, p, place);
        place.nObject = record;
        // A tile picked in a choice stays in the raised row when redrawn.
        const int raise = seat == kMJLocalSeat && place.bStanding && place.bRaised ? GetNormalY() - GetRaisedY() : 0;
        DrawTilePicture(*entity, picture.cell, originX + place.x, originY + place.y - raise, place.nZOrder);
        if (seat == kMJLocalSeat) {
            // Locked is tested first, so a locked joker gets the locked look.
            if (place.bLocked) {
                entity->SetBackColor(0);
                entity->SetAlpha(0.6);
            } else if (IsJoker(place.nId)) {
                entity->SetBackColor(0x120AF5);
                entity->SetAlpha(0.7);
            }
            entity->Redraw();
        }
        if (picture.ownTile) {
            const int control = AllocControl();
            if (control && BindControl(TileControl(control), entity, 0)) {
                // BindTileControl looks the control up through this number and refuses one without
                // an entity, hence bind, store, then set messages. If no control is free, the tile
                // is still drawn but answers no mouse.
                bind.nControl = control;
                BindTileControl(&bind);
            }
        }
    }
    // Tiles that kept their binding were skipped by the loop, so their messages are refreshed
    // here.
    if (seat == kMJLocalSeat) RebindControls();
}
