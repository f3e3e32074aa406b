// One control: the binding of an entity to the object that handles its
// input, and the table of messages the control emits per mouse event.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/EngineObject.h"

class CEngineEntity;

// Control flags.
inline constexpr std::uint32_t CTRL_OWNS_ENTITY = 0x10;    // deleting the control destroys the entity
inline constexpr std::uint32_t CTRL_OWNS_USERDATA = 0x20;  // user data freed with the control
inline constexpr std::uint32_t CTRL_ENTITY_OWNS = 0x80;    // destroying the entity deletes the control
inline constexpr std::uint32_t CTRL_BUTTON = 0x90;

inline constexpr std::uint32_t kControlSlots = 30;
// Slot 25 holds the control's action message (dispatched by command 43).
inline constexpr std::uint32_t kActionSlot = 25;

struct CONTROLREC {
    std::uint32_t nFlags = 0;
    std::uint32_t nParent = 0;
    std::uint32_t bEnabled = 1;
    std::unique_ptr<std::array<ENGINEMSG, kControlSlots>> pMessages;  // made on the first SetMessage
    std::uint32_t nId = 0;
    std::uint32_t nEntityId = 0;
    CEngineEntity* pEntity = nullptr;  // the bound entity; cleared whenever the entity goes
    CEngineObject* pObject = nullptr;  // owned by the system's extension list
    EngineData userData;               // freed with the control when CTRL_OWNS_USERDATA is set

    // Slot 30 or above: 0, nothing changed. Otherwise stores the message and
    // returns the slot's old code; keeps the entity's hit-testable word in
    // step with the table.
    std::uint32_t SetMessage(std::uint32_t slot, std::uint32_t code, std::uint32_t target, EngineData data = {});
    std::uint32_t SetMessageEx(std::uint32_t slot, std::uint32_t base, std::uint32_t target, EngineData data = {}) {
        return SetMessage(slot, slot + base, target, std::move(data));
    }
    // The slot's message, or null when disabled, without a table or empty.
    const ENGINEMSG* GetMessageSlot(std::uint32_t slot) const;
    bool HasMessages() const;
    bool IsClickable() const { return bEnabled && GetMessageSlot(8) != nullptr; }
    std::int32_t GetEntityVisible() const;
    // Stores the flag and sends 70 (enabled) or 69 (disabled) to the object.
    void Enable(bool on);
    int Send(ENGINEMSG& msg) const { return pObject ? pObject->OnMessage(&msg) : 0; }
    int SendMessage(std::uint32_t code, EngineData data = {}) const {
        ENGINEMSG m{code, std::move(data), 0};
        return Send(m);
    }
    // Clears id and parent, unbinds the entity, frees owned user data,
    // clears entity id and flags.
    void Reset();
    void FreeUserData();
};
