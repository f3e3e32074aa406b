/*
 * Stores the messages a control emits and keeps its bound entity's hit-testable word in step. A
 * code of 0 marks an empty slot, which is how lookups and HasMessages read the table.
 */
#include "engine/ControlRec.h"

#include "engine/EngineEntity.h"

std::uint32_t CONTROLREC::SetMessage(std::uint32_t slot, std::uint32_t code, std::uint32_t target, EngineData data) {
    if (slot >= kControlSlots) return 0;
    if (!pMessages) pMessages = std::make_unique<std::array<ENGINEMSG, kControlSlots>>();
    ENGINEMSG& m = (*pMessages)[slot];
    std::uint32_t old = m.nCode;
    m = ENGINEMSG{code, std::move(data), target};
    if (pEntity) {
        if (slot != 0) {
            // A nonzero word already set is kept, not overwritten with 1.
            if (!pEntity->GetHitTestable()) pEntity->SetHitTestableWord(1);
        } else if (!HasMessages()) {
            pEntity->SetHitTestableWord(0);
        }
    }
    return old;
}

const ENGINEMSG* CONTROLREC::GetMessageSlot(std::uint32_t slot) const {
    if (!bEnabled || !pMessages || slot >= kControlSlots) return nullptr;
    const ENGINEMSG& m = (*pMessages)[slot];
    return m.nCode ? &m : nullptr;
}

bool CONTROLREC::HasMessages() const {
    if (!pMessages) return false;
    for (const ENGINEMSG& m : *pMessages)
        if (m.nCode) return true;
    return false;
}

// Despite the name, this reports the hit-testable word, or 0 with no entity bound.
std::int32_t CONTROLREC::GetEntityVisible() const { return pEntity ? pEntity->GetHitTestable() : 0; }

void CONTROLREC::Enable(bool on) {
    // The flag changes first, so the object sees the new state while it handles the message.
    bEnabled = on ? 1 : 0;
    SendMessage(on ? 70 : 69);
}

void CONTROLREC::Reset() {
    nId = 0;
    nParent = 0;
    if (pEntity) {
        pEntity->SetHitTestableWord(0);
        pEntity->SetControlId(0);
    }
    pEntity = nullptr;
    // Must come before nFlags is cleared, because it reads CTRL_OWNS_USERDATA to decide on the
    // release.
    FreeUserData();
    nEntityId = 0;
    nFlags = 0;
}

void CONTROLREC::FreeUserData() {
    if (nFlags & CTRL_OWNS_USERDATA) userData.Release();
    userData = EngineData{};
}
