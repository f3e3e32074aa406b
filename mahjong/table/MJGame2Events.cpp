// CMJGame2's game events: the engine's controls queue them with the game's
// own codes, and the event pump hands them to OnGameEvent, which routes them
// by range. Tile events find their tile through the control under the
// cursor; an event without that data, or whose control binds no tile, ends
// here.

#include <array>

#include "engine/MouseState.h"
#include "mahjong/table/MJGame2.h"
#include "mahjong/table/MJGameHost.h"

int CMJGame2::OnGameEvent(std::uint32_t code, EngineData& data, std::uint32_t target) {
    if (code >= MJ_EVENT_FIRST && code <= MJ_EVENT_LAST_ANIM) return OnAnimEvent(code, data);
    if (code > MJ_EVENT_LAST_ANIM && code <= MJ_EVENT_LAST_TILE) return OnTileEvent(code, data);
    if (code > MJ_EVENT_LAST_TILE && code <= MJ_EVENT_LAST_BUTTON) return OnButtonEvent(code, data);
    if (code > MJ_EVENT_LAST_BUTTON && code <= MJ_EVENT_LAST) return OnTableEvent(code, data);
    return OnExtraEvent(code, data, target);
}

int CMJGame2::OnAnimEvent(std::uint32_t code, EngineData& data) {
    // The dice, the deal and the flower show (data: the seat).
    if (OnHandFlowEvent(code, static_cast<int>(data.AsInt()))) return 1;
    if (code == MJ_EVENT_GANG_TILE || code == MJ_EVENT_FLOWER_TILE)
        if (const MJDRAWREPLY* reply = data.As<MJDRAWREPLY>()) OnReplacementTile(static_cast<int>(code), *reply);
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
        case MJ_EVENT_WATCH_ENTER:
        case MJ_EVENT_WATCH_LEAVE:
            if (Host().IsLookOn()) OnTileHover(*bind, code == MJ_EVENT_WATCH_ENTER);
            break;
        case MJ_EVENT_TILE_ENTER:
        case MJ_EVENT_TILE_LEAVE:
            if (own && !Host().IsLookOn()) OnTileHover(*bind, code == MJ_EVENT_TILE_ENTER);
            break;
        case MJ_EVENT_PENG_CHOICE_CLICK: break;
        case MJ_EVENT_GANG_CHOICE_CLICK:
            if (own) OnGangChoiceClick(*bind);
            break;
        case MJ_EVENT_CHI_CHOICE_CLICK:
            if (own) OnChiChoiceClick(*bind);
            break;
        case MJ_EVENT_DISCARD_CLICK:
            if (own) OnTileClick(*bind);
            break;
        case MJ_EVENT_DRAG_START:
            if (own) OnTileDragStart(*bind);
            break;
        case MJ_EVENT_DRAG_MOVE:
            if (own) OnTileDragMove(*bind, data);
            break;
        case MJ_EVENT_DROP:
            if (own) OnTileDrop(*bind);
            break;
        default: break;
    }
    return 1;
}

int CMJGame2::OnButtonEvent(std::uint32_t code, EngineData& data) {
    if (code == MJ_EVENT_BUTTON_HOVER) {
        OnButtonHover(data);
        return 1;
    }
    // Any action of the player's own ends the count of expired turns.
    m_nTrustee = 0;
    switch (code) {
        case MJ_EVENT_START: OnStart(); break;
        case MJ_EVENT_LOOKON: RequestLookOn(); break;
        case MJ_EVENT_CHI: OnChi(); break;
        case MJ_EVENT_PENG: OnPeng(); break;
        case MJ_EVENT_GANG: OnGang(); break;
        case MJ_EVENT_HU: OnHu(); break;
        case MJ_EVENT_PASS: OnPass(); break;
        case MJ_EVENT_MUSIC: ToggleMusic(); break;
        case MJ_EVENT_SKIN: NextSkinStyle(); break;
        case MJ_EVENT_SORT: OnSort(); break;
        case MJ_EVENT_TRUSTEE:
        case MJ_EVENT_TRUSTEE_CLICK:
        case MJ_EVENT_TRUSTEE_RIGHT_PRESS: ToggleTrustee(); break;
        case MJ_EVENT_SCREENSHOT: SaveScreenshot(); break;
        default: break;
    }
    return 1;
}

int CMJGame2::OnTableEvent(std::uint32_t code, EngineData& data) {
    switch (code) {
        case MJ_EVENT_CLOCK_STEP: OnClockFrame(data); break;
        case MJ_EVENT_CONTROL_LEFT: SetArrowCursor(); break;
        case MJ_EVENT_SKIN_CHANGED: HideNoteBoard(); break;
        case MJ_EVENT_DRAW_FLIGHT_END: OnDrawFlightEnd(); break;
        case MJ_EVENT_DISCARD_FLIGHT_END: OnDiscardFlightEnd(); break;
        case MJ_EVENT_SORT_SWEEP_END: OnSortSweepEnd(); break;
        case MJ_EVENT_JOKER_MARK_END: RemoveJokerMark(); break;
        default: break;
    }
    return 1;
}

void CMJGame2::OnClockFrame(EngineData& data) {
    if (auto* path = data.As<std::array<int, 10>>()) KX_Moveing(path->data());
}
