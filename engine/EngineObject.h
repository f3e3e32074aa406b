// The roots of every engine object and the engine's message record.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/EngineData.h"

class CEngineSystem;
struct CONTROLREC;

// One engine message. Code 0 means no message and is never queued; target
// is a control id, 0 for none.
struct ENGINEMSG {
    std::uint32_t nCode = 0;
    EngineData data;
    std::uint32_t nTarget = 0;
};

class CEngineObject {
public:
    virtual ~CEngineObject() = default;
    virtual void ReleaseData() {}
    virtual void Destroy() {}
    // Nonzero: the message was handled and its owned data may be freed.
    virtual int OnMessage(ENGINEMSG* msg) {
        (void)msg;
        return 1;
    }
    virtual void SetSystem(CEngineSystem* system) { m_pSystem = system; }
    virtual void ResetDefaults() {}

    std::uint32_t GetControlId() const;
    CEngineSystem* GetSystem() const { return m_pSystem; }
    // Set by the system when it binds the object to a control.
    void SetControlId(std::uint32_t id) { m_nControlId = id; }

protected:
    CEngineSystem* m_pSystem = nullptr;
    // The own control, by id: the record lives in the system's registry.
    std::uint32_t m_nControlId = 0;
};

class CEngineMember : public CEngineObject {
public:
    // Deletes the object through the system: its control (which removes the
    // object too), or the object from the extension list. The object may be
    // gone when this returns.
    virtual void Remove();
    // Forward to the object of the system's mouse control (the mouse
    // manager, which replaces them); nothing when there is none.
    virtual void SetSystemCursor(int cursorId);
    virtual void SetResourceCursor(std::string_view key);

private:
    CEngineMember* MouseManager() const;
};
