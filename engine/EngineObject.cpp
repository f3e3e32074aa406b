#include "engine/EngineObject.h"

#include "engine/EngineSystem.h"

std::uint32_t CEngineObject::GetControlId() const { return m_nControlId; }

void CEngineMember::Remove() {
    CEngineSystem* system = m_pSystem;
    if (!system) return;
    if (m_nControlId && system->GetControl(m_nControlId)) system->DeleteControl(m_nControlId);
    else system->RemoveExtObject(this);
}
