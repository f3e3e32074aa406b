// A picture button whose states are the frames of one picture: 0 normal,
// 1 hot, 2 pressed, 3 disabled. A text canvas of the same size follows the
// picture. Sounds are script values: a number is a sound resource id, a
// text a file under the sound folder.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/EngineControl.h"
#include "script/ScriptValue.h"

class CStateControl : public CEngineControl {
public:
    ~CStateControl() override;
    void ReleaseData() override;
    int OnMessage(ENGINEMSG* msg) override;
    // Enter, leave, press, release and click come back to the object.
    void ResetDefaults() override;

    // Makes the picture entity from frame 0 of the named picture (parked
    // off screen, hidden, on the control plane), binds it, and lays a text
    // canvas of its size over it. The click sends {code, data, target}.
    virtual void CreateFromPicture(std::string_view pictureName, std::uint32_t code, EngineData data,
                                   std::uint32_t target);
    virtual void SetFrame(std::uint32_t n);

    void SetSounds(const CScriptValue& press, const CScriptValue& enter, const CScriptValue& leave);
    void SetText(const CScriptValue& text) { m_text = text; }
    const CScriptValue& GetText() const { return m_text; }
    void SetHotKey(std::uint32_t key) { m_nHotKey = key; }
    std::uint32_t GetHotKey() const { return m_nHotKey; }
    std::uint32_t GetTextEntity() const { return m_nTextEntity; }
    // A value without type plays nothing; a text that is not a number is
    // a file under the sound folder; a nonzero number a sound resource.
    void PlaySound(const CScriptValue& value) const;

private:
    std::uint32_t m_nTextEntity = 0;
    std::uint32_t m_nStateEntity = 0;
    CScriptValue m_enterSound, m_leaveSound, m_pressSound;
    CScriptValue m_text;
    ENGINEMSG m_click;
    std::uint32_t m_nHotKey = 0;
};

// The default messages of buttons: slots 2, 3, 4, 5 and 8 of the own
// control carry codes 2, 3, 4, 5 and 8 back to the control itself.
void BindButtonDefaults(CEngineControl& control);
// Whether a key-down message is the control's hot key: the key matches, the
// control is clickable and its entity is shown.
bool IsHotKeyPress(const CEngineControl& control, const ENGINEMSG& msg, std::uint32_t hotKey);
