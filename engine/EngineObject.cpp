/*
 * Carries an engine object's own requests to its system: removal through its control or the
 * extension list, and cursor changes to the mouse control's object, looked up afresh on each call.
 */
#include "engine/EngineObject.h"

#include "engine/EngineSystem.h"

std::uint32_t CEngineObject::GetControlId() const { return m_nControlId; }

void CEngineMember::Remove() {
    CEngineSystem* system = m_pSystem;
    if (!system) return;
    if (m_nControlId && system->GetControl(m_nControlId)) system->DeleteControl(m_nControlId);
    else system->RemoveExtObject(this);
}

CEngineMember* CEngineMember::MouseManager() const {
    if (!m_pSystem) return nullptr;
    CONTROLREC* rec = m_pSystem->GetControl(m_pSystem->GetMouseControl());
    auto* manager = rec ? dynamic_cast<CEngineMember*>(rec->pObject) : nullptr;
    // The mouse control's own object gets null here; otherwise a forwarding cursor method it left
    // unreplaced would call itself without end.
    return manager != this ? manager : nullptr;
}

void CEngineMember::SetSystemCursor(int cursorId) {
    if (CEngineMember* m = MouseManager()) m->SetSystemCursor(cursorId);
}

void CEngineMember::SetResourceCursor(std::string_view key) {
    if (CEngineMember* m = MouseManager()) m->SetResourceCursor(key);
}
