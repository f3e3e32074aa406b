// CMJGame2 on the drawn table under the pointer: the local player's standing
// tile rises while the pointer is over it and sinks when it leaves, unless
// a choice has raised it; a tile picked in a kong or chow choice moves
// between the two rows; an onlooker's tile only brightens. Also the dragged
// tile's picture, the cursors and the picture buttons' hover.

#include <cstddef>

#include "engine/MouseState.h"
#include "mahjong/table/MJGame2.h"
#include "mahjong/table/MJGameHost.h"

namespace {

constexpr int kSoundTile = 29100;
constexpr int kSoundButton = 29011;

}  // namespace

int CMJGame2::GetRaisedY() {
    const MJRECT area = GetHandAreaRect(kMJLocalSeat);
    return area.top + m_nOwnTileHeight / 2;
}

void CMJGame2::OnTileHover(const MJBIND& bind, int enter) {
    CFrameAnimEntity* picture = BindingPicture(bind);
    if (!picture) return;
    if (Host().IsLookOn()) {
        picture->SetAlpha(enter ? 0.8 : 1.0);
    } else if (!bind.bRaised && !(enter && bind.bLocked)) {
        MoveEntityTo(picture, picture->GetX(), enter ? GetRaisedY() : GetNormalY());
    }
    picture->Redraw();
    SetSystemCursor(enter ? kCursorHand : kCursorArrow);
    if (enter || !Host().IsLookOn()) PlayTableSound(kSoundTile, 17);
}

void CMJGame2::ShowTileRaised(const MJBIND& bind, int raised) {
    CFrameAnimEntity* picture = BindingPicture(bind);
    if (!picture) return;
    MoveEntityTo(picture, picture->GetX(), raised ? GetRaisedY() : GetNormalY());
    picture->Redraw();
}

void CMJGame2::RestoreHandPositions() {
    int ox = 0, oy = 0;
    GetHandOrigin(kMJLocalSeat, ox, oy);
    for (int p = 0; p < kMJHandScan; ++p) {
        const MJTILE& t = m_mjHand[kMJLocalSeat][static_cast<std::size_t>(p)];
        if (!t.bInUse || !t.bStanding || t.nMeld != kMJMeldNone) continue;
        if (t.nObject <= 0 || t.nObject >= kMJBindRecords) continue;
        if (CFrameAnimEntity* picture = BindingPicture(m_mjBind[static_cast<std::size_t>(t.nObject)]))
            MoveEntityTo(picture, ox + t.x + m_nOwnTileWidth / 2, oy + t.y + m_nOwnTileHeight / 2);
    }
}

int CMJGame2::GetTilePictureZ(const MJBIND& bind) {
    const CFrameAnimEntity* picture = BindingPicture(bind);
    return picture ? picture->GetLayer() : 0;
}

void CMJGame2::SetTilePictureZ(const MJBIND& bind, int z) {
    if (CFrameAnimEntity* picture = BindingPicture(bind)) {
        picture->SetLayer(z);
        picture->Redraw();
    }
}

void CMJGame2::OnButtonHover(EngineData& data) {
    PlayTableSound(kSoundButton, 1);
    const MOUSESTATE* mouse = data.As<MOUSESTATE>();
    CONTROLREC* rec = mouse && mouse->nControl ? GetSystemObject().GetControl(mouse->nControl) : nullptr;
    if (rec && rec->pEntity) {
        rec->pEntity->SetAlpha(1.0);
        rec->pEntity->Redraw();
    }
}

void CMJGame2::SetWaitCursor(int on) { SetSystemCursor(on ? kCursorWait : kCursorArrow); }

void CMJGame2::SetArrowCursor() { SetSystemCursor(kCursorArrow); }
