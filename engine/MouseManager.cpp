#include "engine/MouseManager.h"

#include <cstdio>

#include "engine/EngineSystem.h"
#include "engine/ResourceManager.h"

CMouseManager::CMouseManager(EngineHost& host, ResourceManager& resources) : m_host(host), m_resources(resources) {
    SetSystemCursor(kCursorArrow);
}

// ---- delivery ---------------------------------------------------------------

int CMouseManager::Send(std::uint32_t controlId, std::uint32_t slot) {
    if (!m_pSystem || !controlId) return 0;
    CONTROLREC* rec = m_pSystem->GetControl(controlId);
    const ENGINEMSG* stored = rec ? rec->GetMessageSlot(slot) : nullptr;
    if (!stored) {
        if (slot == MOUSEEV_CLICK && controlId != GetControlId()) LogLostClick(controlId, rec);
        return 0;
    }
    ENGINEMSG msg = *stored;
    // The copy is owned by the message: freed after delivery whatever the
    // handler answers, or with the queue entry.
    if (msg.data.IsNull()) msg.data = EngineData::Make<MOUSESTATE>(m_state);
    return m_pSystem->DispatchMessage(std::move(msg), 0);
}

int CMouseManager::SendToControl(std::uint32_t controlId, std::uint32_t slot) {
    // While the left (or middle) button holds an entity, only that entity's
    // control hears events, and only while the cursor is over it.
    if (m_state.nPressedEntity && m_state.nPressedEntity != m_state.nEntity) return 0;
    return Send(controlId, slot);
}

void CMouseManager::LogLostClick(std::uint32_t controlId, const CONTROLREC* rec) const {
    // Most events may go unheard; a click is lost only where a handler was
    // meant to take it: a control that is gone or switched off, or a button
    // (it has an action) whose click message was taken away, as a disabled
    // picture button's is. The mouse control's own slots are optional hooks.
    char line[128];
    if (!rec) {
        std::snprintf(line, sizeof line, "鼠标点击未送达：控件%u不存在", controlId);
        m_pSystem->Log(line);
        return;
    }
    const std::uint32_t click = rec->pMessages ? (*rec->pMessages)[MOUSEEV_CLICK].nCode : 0;
    const std::uint32_t action = rec->pMessages ? (*rec->pMessages)[kActionSlot].nCode : 0;
    if (!click && !action) return;  // nothing there takes clicks
    if (!rec->bEnabled) std::snprintf(line, sizeof line, "鼠标点击未送达：控件%u已禁用（动作%u）", controlId, action);
    else std::snprintf(line, sizeof line, "鼠标点击未送达：控件%u没有点击消息（动作%u）", controlId, action);
    m_pSystem->Log(line);
}

bool CMouseManager::HasLiveControlUnder() const {
    return m_pSystem && m_state.nControl && m_pSystem->GetControl(m_state.nControl);
}

// ---- pointer ----------------------------------------------------------------

void CMouseManager::OnMouseMove(int x, int y) {
    if (x != m_state.x || y != m_state.y) {
        m_nClickTimer = kMovedClickTimer;
        m_state.nFlags |= MOUSE_MOVING;
    }
    m_state.dx = x - m_state.x;
    m_state.dy = y - m_state.y;
    m_state.x = x;
    m_state.y = y;

    const std::uint32_t own = GetControlId();
    Send(own, MOUSEEV_MOVE);
    if (m_state.nFlags & MOUSE_LEFT) Send(own, MOUSEEV_LDRAG);
    if (m_state.nFlags & MOUSE_RIGHT) Send(own, MOUSEEV_RDRAG);
    if (m_state.nFlags & MOUSE_HOVERSENT) Send(own, MOUSEEV_HOVERMOVE);

    // A control that handles the drag keeps the cursor: no hit test.
    // The flag is cleared on this exit too, so that a press right after a
    // handled drag still reaches the control.
    const bool moving = (m_state.nFlags & MOUSE_MOVING) != 0;
    bool kept = false;
    if (moving && m_state.nControl) {
        if (m_state.nFlags & MOUSE_RIGHT) kept = SendToControl(m_state.nControl, MOUSEEV_RDRAG) != 0;
        if (!kept && (m_state.nFlags & MOUSE_LEFT)) kept = SendToControl(m_state.nControl, MOUSEEV_LDRAG) != 0;
    }
    if (!kept) EvaluateHit();
    m_state.nFlags &= ~MOUSE_MOVING;
}

void CMouseManager::EvaluateHit() {
    if (!m_pSystem) return;
    const std::uint32_t hit = m_pSystem->GetDisplay().HitTest(m_state.x, m_state.y);
    m_state.nHitEntity = hit;

    if (m_state.nEntity) {
        // Still the same entity with the same control: only a move. An
        // entity that was given another control since it was entered is
        // left and entered again, so that the new control hears the pointer.
        const CEngineEntity* same = hit == m_state.nEntity ? m_pSystem->GetEntity(hit) : nullptr;
        if (same && same->GetControlId() == m_state.nControl) {
            SendToControl(m_state.nControl, MOUSEEV_MOVE);
            return;
        }
        const std::uint32_t old = m_state.nControl;
        const bool hovered = (m_state.nFlags & MOUSE_HOVERSENT) != 0;
        Send(GetControlId(), MOUSEEV_LEAVE);
        SendToControl(old, MOUSEEV_LEAVE);
        if (hovered) SendToControl(old, MOUSEEV_HOVERMOVE);
        ResetHover();
        m_state.nControl = 0;
    }

    m_state.nEntity = hit;
    if (!hit) return;
    CEngineEntity* entity = m_pSystem->GetEntity(hit);
    if (!entity) return;
    m_state.nControl = entity->GetControlId();
    entity->GetGeometry(m_state.geom);
    if (HasLiveControlUnder()) {
        SendToControl(m_state.nControl, MOUSEEV_ENTER);
        if (m_state.nFlags & MOUSE_MOVING) SendToControl(m_state.nControl, MOUSEEV_MOVE);
    }
}

void CMouseManager::OnLButtonDown() {
    m_state.nFlags |= MOUSE_LEFT;
    const std::uint32_t own = GetControlId();
    const bool doubleClick = m_nClickTimer < m_nDoubleClick;
    if (doubleClick) {
        m_nClickTimer = kMovedClickTimer;
        if (!Send(own, MOUSEEV_DBLCLICK)) Send(own, MOUSEEV_LDOWN);
    } else {
        Send(own, MOUSEEV_LDOWN);
    }
    // Only a press on a control starts the double-click window.
    if (!m_state.nEntity || !HasLiveControlUnder()) return;
    if (doubleClick && SendToControl(m_state.nControl, MOUSEEV_DBLCLICK)) return;
    m_nClickTimer = 0;
    if ((m_state.nFlags & MOUSE_LEFT) && !(m_state.nFlags & MOUSE_MOVING)) {
        SendToControl(m_state.nControl, MOUSEEV_LDOWN);
        m_state.nPressedEntity = m_state.nEntity;
    }
}

void CMouseManager::OnLButtonUp() {
    m_state.nFlags &= ~(MOUSE_LEFT | MOUSE_HOVERSENT);
    const std::uint32_t own = GetControlId();
    Send(own, MOUSEEV_LUP);
    Send(own, MOUSEEV_CLICK);
    if (m_state.nEntity == m_state.nPressedEntity) {
        m_state.nPressedEntity = 0;
        SendToControl(m_state.nControl, MOUSEEV_LUP);
        SendToControl(m_state.nControl, MOUSEEV_CLICK);
    } else {
        ClearHit();
        ResendPosition();
    }
}

void CMouseManager::OnRButtonDown() {
    m_state.nFlags |= MOUSE_RIGHT;
    Send(GetControlId(), MOUSEEV_RDOWN);
    if ((m_state.nFlags & MOUSE_RIGHT) && !(m_state.nFlags & MOUSE_MOVING))
        SendToControl(m_state.nControl, MOUSEEV_RDOWN);
}

void CMouseManager::OnRButtonUp() {
    m_state.nFlags &= ~(MOUSE_RIGHT | MOUSE_HOVERSENT);
    Send(GetControlId(), MOUSEEV_RUP);
    SendToControl(m_state.nControl, MOUSEEV_RUP);
}

void CMouseManager::OnMButtonDown() {
    m_state.nFlags &= ~MOUSE_HOVERSENT;
    m_state.nFlags |= MOUSE_MIDDLE;
    Send(GetControlId(), MOUSEEV_MDOWN);
    if ((m_state.nFlags & MOUSE_MIDDLE) && !(m_state.nFlags & MOUSE_MOVING)) {
        SendToControl(m_state.nControl, MOUSEEV_MDOWN);
        m_state.nPressedEntity = m_state.nEntity;
    }
}

void CMouseManager::OnMButtonUp() {
    m_state.nFlags &= ~(MOUSE_MIDDLE | MOUSE_HOVERSENT);
    Send(GetControlId(), MOUSEEV_MUP);
    // Delivered while the press still holds its entity, then released: a
    // pressed entity that outlived its button would silence every other
    // control until the next left release.
    SendToControl(m_state.nControl, MOUSEEV_MUP);
    m_state.nPressedEntity = 0;
}

void CMouseManager::OnMouseWheel(std::int32_t delta) {
    if ((std::uint32_t(delta) & 0xFFFF) == 0) return;
    const std::uint32_t event = (delta & 0x8000) ? MOUSEEV_WHEELDOWN : MOUSEEV_WHEELUP;
    Send(GetControlId(), event);
    if (m_pSystem)
        if (std::uint32_t holder = m_pSystem->GetCaptureControl()) SendToControl(holder, event);
}

// ---- keys and the tick --------------------------------------------------------

void CMouseManager::OnKeyDown(std::uint32_t key, std::uint32_t repeat, std::uint32_t keyFlags) {
    m_state.nKeyFlags = keyFlags;
    m_state.nKeyDown = key;
    if (m_state.nKeyUp == key) m_state.nKeyUp = 0;
    m_state.nRepeat = repeat;
    m_nKeyCounter = 0;
    Send(GetControlId(), MOUSEEV_KEYDOWN);
    if (m_pSystem) SendToControl(m_pSystem->GetFocusControl(), MOUSEEV_KEYDOWN);
}

void CMouseManager::OnKeyUp(std::uint32_t key, std::uint32_t keyFlags) {
    m_state.nKeyFlags = keyFlags;
    m_state.nKeyUp = key;
    if (m_state.nKeyDown == key) m_state.nKeyDown = 0;
    m_nKeyCounter = 0;
    Send(GetControlId(), MOUSEEV_KEYUP);
    if (m_pSystem) SendToControl(m_pSystem->GetFocusControl(), MOUSEEV_KEYUP);
}

void CMouseManager::OnTick() {
    // The timer only has to tell "inside the window" from "long ago"; it
    // stops growing at the value a move gives it, so it never wraps.
    if (m_nClickTimer < kMovedClickTimer) m_nClickTimer += kTick;

    if (m_state.nEntity) {
        m_nHoverCounter += kTick;
        if (m_nHoverDelay < m_nHoverCounter && !(m_state.nFlags & MOUSE_HOVERSENT)) {
            m_state.nFlags |= MOUSE_HOVERSENT;
            Send(GetControlId(), MOUSEEV_HOVER);
            SendToControl(m_state.nControl, MOUSEEV_HOVER);
        }
    }

    if (m_state.nKeyDown) {
        m_nKeyCounter += kTick;
        if (m_nKeyCounter > m_nDoubleClick) {
            m_state.nKeyFlags |= MOUSE_KEYREPEATED;
            Send(GetControlId(), MOUSEEV_KEYREPEAT);
            if (m_pSystem) SendToControl(m_pSystem->GetFocusControl(), MOUSEEV_KEYREPEAT);
        }
    }
}

// ---- resets -------------------------------------------------------------------

void CMouseManager::Reset() {
    if (m_state.nFlags & MOUSE_RIGHT) OnRButtonUp();
    if (m_state.nFlags & MOUSE_LEFT) OnLButtonUp();
    OnMouseMove(-10000, -10000);
}

void CMouseManager::ResendPosition() {
    if (m_state.nFlags & (MOUSE_LEFT | MOUSE_RIGHT)) return;
    OnMouseMove(m_state.x, m_state.y);
}

void CMouseManager::ResetControl() {
    if (m_pSystem)
        if (CONTROLREC* rec = m_pSystem->GetControl(GetControlId())) {
            // The record stays registered, so it keeps its id.
            const std::uint32_t id = rec->nId;
            rec->Reset();
            rec->nId = id;
        }
    ResendPosition();
}

void CMouseManager::ClearHit() {
    m_state.nEntity = 0;
    m_state.nControl = 0;
    m_state.nPressedEntity = 0;
}

void CMouseManager::ResetHover() {
    m_nHoverCounter = 0;
    m_state.nFlags &= ~MOUSE_HOVERSENT;
}

// ---- cursors --------------------------------------------------------------------

void CMouseManager::SetSystemCursor(int cursorId) {
    m_cursor = EngineCursor{EngineCursor::Kind::System, cursorId, 0};
    m_bCustomCursor = true;
    ApplyCursor();
}

void CMouseManager::SetResourceCursor(std::string_view key) {
    m_cursor = EngineCursor{EngineCursor::Kind::Named, 0, m_resources.GetNamedValue(key)};
    m_bCustomCursor = true;
    ApplyCursor();
}

void CMouseManager::ApplyCursor() {
    if (m_bCustomCursor) m_host.SetCursor(m_cursor);
}
