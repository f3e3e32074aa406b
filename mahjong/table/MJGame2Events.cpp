// CMJGame2's game events: the engine's controls queue them with the game's
// own codes, and the event pump hands them to OnGameEvent, which routes them
// by range. Tile events find their tile through the control under the
// cursor; an event without that data, or whose control binds no tile, ends
// here.

#include <array>

#include "engine/MouseState.h"
#include "mahjong/table/MJGame2.h"
#include "mahjong/table/MJGameHost.h"

namespace {

// Event codes of the mahjong game.
enum : std::uint32_t {
    kFirstEvent = 210001,
    kLastAnimEvent = 210009,
    kLastTileEvent = 210022,
    kLastButtonEvent = 210038,
    kLastTableEvent = 210061,

    kDiceEnd = 210002,
    kDealSeat = 210003,
    kDealEnd = 210004,
    kFlowerSeat = 210005,
    kFlowerShowEnd = 210006,

    kWatchEnter = 210011,
    kWatchLeave = 210012,
    kTileEnter = 210013,
    kTileLeave = 210014,
    kPengChoiceClick = 210015,
    kGangChoiceClick = 210016,
    kChiChoiceClick = 210017,
    kDiscardClick = 210018,
    kDragStart = 210019,
    kDragMove = 210020,
    kDrop = 210021,

    kStart = 210023,
    kLookOn = 210024,
    kChi = 210025,
    kPeng = 210026,
    kGang = 210027,
    kHu = 210028,
    kPass = 210029,
    kMusic = 210030,
    kSkin = 210031,
    kSort = 210032,
    kTrustee = 210033,
    kTrusteeClick = 210034,
    kTrusteeRightPress = 210035,
    kButtonHover = 210036,
    kScreenshot = 210037,

    kClockFrame = 210040,
    kControlLeft = 210052,
    kSkinChanged = 210054,
    kDrawFlightEnd = 210056,
    kDiscardFlightEnd = 210057,
    kSortSweepEnd = 210058,
    kJokerMarkEnd = 210060,
};

}  // namespace

int CMJGame2::OnGameEvent(std::uint32_t code, EngineData& data, std::uint32_t target) {
    if (code >= kFirstEvent && code <= kLastAnimEvent) return OnAnimEvent(code, data);
    if (code > kLastAnimEvent && code <= kLastTileEvent) return OnTileEvent(code, data);
    if (code > kLastTileEvent && code <= kLastButtonEvent) return OnButtonEvent(code, data);
    if (code > kLastButtonEvent && code <= kLastTableEvent) return OnTableEvent(code, data);
    return OnExtraEvent(code, data, target);
}

int CMJGame2::OnAnimEvent(std::uint32_t code, EngineData& data) {
    const int seat = static_cast<int>(data.AsInt());
    switch (code) {
    case kDiceEnd: StartDealAnimation(); break;
    case kDealSeat: if (ValidSeat(seat)) OnDealSeat(seat); break;
    case kDealEnd: RevealFlowers(); break;
    case kFlowerSeat: if (ValidSeat(seat)) OnRevealSeat(seat); break;
    case kFlowerShowEnd:
        OnAfterDeal();
        ReleaseDealHold();
        break;
    case MJ_EVENT_GANG_TILE:
    case MJ_EVENT_FLOWER_TILE:
        if (const MJDRAWREPLY* reply = data.As<MJDRAWREPLY>()) OnReplacementTile(static_cast<int>(code), *reply);
        break;
    default: break;
    }
    return 1;
}

MJBIND* CMJGame2::FindBindingByControl(std::uint32_t control) {
    if (control == 0) return nullptr;
    for (std::size_t i = 1; i < m_mjBind.size(); ++i) {
        MJBIND& bind = m_mjBind[i];
        if (bind.nKind == MJKIND_FREE || bind.nControl <= 0) continue;
        // The binding holds the tile control's number; the engine names the
        // control by its id (the number itself while no controls exist).
        const std::uint32_t number = static_cast<std::uint32_t>(bind.nControl);
        const std::uint32_t id = number < m_nTileControls.size() && m_nTileControls[number] ? m_nTileControls[number]
                                                                                             : number;
        if (id == control) return &bind;
    }
    return nullptr;
}

int CMJGame2::OnTileEvent(std::uint32_t code, EngineData& data) {
    const MOUSESTATE* mouse = data.As<MOUSESTATE>();
    MJBIND* bind = mouse ? FindBindingByControl(mouse->nControl) : nullptr;
    if (!bind || bind->nEntity == 0 || !GetTileRecord(bind->nKind, bind->nSeat, bind->nIndex)) return 1;
    // Only the local player's own standing tiles take his input.
    const bool own = bind->nKind == MJKIND_STANDING && bind->nSeat == kMJLocalSeat;
    switch (code) {
    case kWatchEnter:
    case kWatchLeave:
        if (Host().IsLookOn()) OnTileHover(*bind, code == kWatchEnter);
        break;
    case kTileEnter:
    case kTileLeave:
        if (own && !Host().IsLookOn()) OnTileHover(*bind, code == kTileEnter);
        break;
    case kPengChoiceClick: break;
    case kGangChoiceClick: if (own) OnGangChoiceClick(*bind); break;
    case kChiChoiceClick: if (own) OnChiChoiceClick(*bind); break;
    case kDiscardClick: if (own) OnTileClick(*bind); break;
    case kDragStart: if (own) OnTileDragStart(*bind); break;
    case kDragMove: if (own) OnTileDragMove(*bind, data); break;
    case kDrop: if (own) OnTileDrop(*bind); break;
    default: break;
    }
    return 1;
}

int CMJGame2::OnButtonEvent(std::uint32_t code, EngineData& data) {
    if (code == kButtonHover) {
        OnButtonHover(data);
        return 1;
    }
    // Any action of the player's own ends the count of expired turns.
    m_nTrustee = 0;
    switch (code) {
    case kStart: OnStart(); break;
    case kLookOn: RequestLookOn(); break;
    case kChi: OnChi(); break;
    case kPeng: OnPeng(); break;
    case kGang: OnGang(); break;
    case kHu: OnHu(); break;
    case kPass: OnPass(); break;
    case kMusic: ToggleMusic(); break;
    case kSkin: NextSkinStyle(); break;
    case kSort: OnSort(); break;
    case kTrustee:
    case kTrusteeClick:
    case kTrusteeRightPress: ToggleTrustee(); break;
    case kScreenshot: SaveScreenshot(); break;
    default: break;
    }
    return 1;
}

int CMJGame2::OnTableEvent(std::uint32_t code, EngineData& data) {
    switch (code) {
    case kClockFrame: OnClockFrame(data); break;
    case kControlLeft: SetArrowCursor(); break;
    case kSkinChanged: HideNoteBoard(); break;
    case kDrawFlightEnd: OnDrawFlightEnd(); break;
    case kDiscardFlightEnd: OnDiscardFlightEnd(); break;
    case kSortSweepEnd: OnSortSweepEnd(); break;
    case kJokerMarkEnd: RemoveJokerMark(); break;
    default: break;
    }
    return 1;
}

void CMJGame2::OnClockFrame(EngineData& data) {
    if (auto* path = data.As<std::array<int, 10>>()) KX_Moveing(path->data());
}
