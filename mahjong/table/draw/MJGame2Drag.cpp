// CMJGame2's drag of a standing tile within the local hand, and the start of
// the game when the table is entered. The dragged picture's position and
// depth go through hooks; without a drawn table the model keeps the centre.

#include <cstddef>

#include "client/core/GameInfo.h"
#include "client/core/SeatPlates.h"
#include "engine/MouseState.h"
#include "mahjong/table/MJGame2.h"
#include "mahjong/table/MJGameHost.h"

namespace {

constexpr int kDragZOrder = 2900;

}  // namespace

bool CMJGame2::MayDrag(const MJBIND& bind) {
    if (Host().IsLookOn() || m_nChoiceState != MJ_CHOICE_NONE || bind.bLocked) return false;
    if (bind.nIndex < 0 || bind.nIndex >= kMJHandScan) return false;
    return !m_mjHand[kMJLocalSeat][static_cast<std::size_t>(bind.nIndex)].bLocked;
}

void CMJGame2::OnTileDragStart(const MJBIND& bind) {
    if (!MayDrag(bind) || m_mjDrag.bDragging || AnyTileRaised()) return;
    const MJTILE& t = m_mjHand[kMJLocalSeat][static_cast<std::size_t>(bind.nIndex)];
    m_mjDrag.nId = t.nId;
    m_mjDrag.bJokerMark = t.bJokerMark;
    m_mjDrag.nPlace = bind.nIndex;
    m_mjDrag.nZOrder = GetTilePictureZ(bind);
    m_mjDrag.bDragging = 1;
    // Without a drawn table the picture stands at the centre of its place.
    const MJSIZE size = MJOwnTileSize(GetTableScene());
    int ox = 0, oy = 0;
    GetHandOrigin(kMJLocalSeat, ox, oy);
    m_mjDragPicture = {ox + t.x + size.cx / 2, oy + t.y + size.cy / 2};
    SetTilePictureZ(bind, kDragZOrder);
}

void CMJGame2::OnTileDragMove(const MJBIND& bind, EngineData& data) {
    if (!MayDrag(bind) || !m_mjDrag.bDragging) return;
    if (bind.nIndex != m_mjDrag.nPlace) {
        // The pointer went over another tile: the drag ends unmade.
        RestoreHandPositions();
        m_mjDrag.bDragging = 0;
        return;
    }
    const MOUSESTATE* mouse = data.As<MOUSESTATE>();
    if (!mouse) return;
    const MJRECT area = GetHandAreaRect(kMJLocalSeat);
    if (mouse->x >= area.left && mouse->x < area.right && mouse->y >= area.top && mouse->y < area.bottom) {
        SetTilePictureX(bind, mouse->x);
    } else {
        OnTileDrop(bind);
    }
}

void CMJGame2::OnTileDrop(const MJBIND& bind) {
    if (!MayDrag(bind) || !m_mjDrag.bDragging) return;
    int x = 0, y = 0;
    GetTilePictureCenter(bind, x, y);
    const MJRECT area = GetHandAreaRect(kMJLocalSeat);
    SetTilePictureZ(bind, m_mjDrag.nZOrder);
    DropHandTile(HandPlaceAt(x - area.left, y - area.top));
    m_mjDrag.bDragging = 0;
}

int CMJGame2::HandPlaceAt(int x, int y) {
    const MJTABLESCENE scene = GetTableScene();
    const MJSIZE size = MJOwnTileSize(scene);
    const MJRECT area = GetHandAreaRect(kMJLocalSeat);
    if (y < 0 || y >= area.bottom - area.top) return -1;
    for (int p = 0; p < kMJHandScan; ++p) {
        const MJTILE& t = m_mjHand[kMJLocalSeat][static_cast<std::size_t>(p)];
        if (t.bInUse && t.bStanding && x >= t.x && x < t.x + size.cx) return p;
    }
    return -1;
}

void CMJGame2::GetTilePictureCenter(const MJBIND& bind, int& x, int& y) {
    if (const CFrameAnimEntity* picture = BindingPicture(bind)) {
        x = picture->GetX();
        y = picture->GetY();
        return;
    }
    x = m_mjDragPicture.x;
    y = m_mjDragPicture.y;
}

void CMJGame2::SetTilePictureX(const MJBIND& bind, int x) {
    m_mjDragPicture.x = x;
    if (CFrameAnimEntity* picture = BindingPicture(bind)) {
        MoveEntityTo(picture, x, picture->GetY());
        picture->Redraw();
    }
}

void CMJGame2::OnGameStart() {
    Host().WriteLog("游戏开始!...");
    CSeatPlates* plates = Host().GetSeatPlates();
    if (plates) plates->SetupSeats();
    CGameInfo* info = GetGameInfo();
    const bool onlooker = Host().IsLookOn() != 0;
    const bool handRunning = info && info->IsHandRunning();
    if ((Host().HasGameData() || onlooker) && handRunning) {
        ResyncTable();
        if (plates) plates->RefreshPlates();
    }
    // A player is back in his hand only when his data came with the entry
    // and the hand still runs; entering between hands, even with the
    // table's data, he starts the next one himself.
    if (!onlooker && !(Host().HasGameData() && handRunning)) {
        if (Host().IsRandomSeatTable() && !Host().IsRelaunched()) {
            if (!Host().IsGameRunning()) ShowWaitTableBanner();
        } else {
            ShowStartControl();
        }
    }
    if (onlooker) ShowLookOnControl();
    RefreshTable(MJ_REFRESH_ALL);
    if (IsMusicOn()) ToggleMusic();
}
