/*
 * Runs a button by turning control messages into picture frames, sounds and one stored click
 * message. CreateFromPicture builds the picture and text entities and keeps their ids, and
 * OnMessage later finds the picture again through its id. The default slots send the button's own
 * input back to OnMessage, which dispatches m_click on a click or a matching hot key. Until
 * CreateFromPicture has succeeded there is no picture to switch and no click message set.
 */
#include "engine/StateControl.h"

#include "engine/CanvasEntity.h"
#include "engine/FrameAnimEntity.h"
#include "engine/MouseState.h"
#include "engine/ResPicture.h"

void BindButtonDefaults(CEngineControl& control) {
    for (std::uint32_t code : {2u, 3u, 4u, 5u, 8u}) control.SetMessage(code, code, {});
}

bool IsHotKeyPress(const CEngineControl& control, const ENGINEMSG& msg, std::uint32_t hotKey) {
    // Message data of another type yields null and so counts as no key press. A hot key of 0 means
    // none is set and never matches.
    const MOUSESTATE* state = msg.data.As<MOUSESTATE>();
    const CEngineEntity* e = control.GetEntity();
    return state && hotKey && state->nKeyDown == hotKey && control.IsClickable() && e && e->IsShown();
}

// The qualified name states which ReleaseData runs: inside a destructor, overrides of derived
// classes are no longer reached.
CStateControl::~CStateControl() { CStateControl::ReleaseData(); }

// The click message may own its data block; it goes with the button.
void CStateControl::ReleaseData() { m_click = ENGINEMSG{}; }

void CStateControl::ResetDefaults() { BindButtonDefaults(*this); }

void CStateControl::CreateFromPicture(std::string_view pictureName, std::uint32_t code, EngineData data,
                                      std::uint32_t target) {
    PICTUREFRAME frame = PictureFrameByName(pictureName, 0);
    frame.nBackColor = kNoColor;
    CFrameAnimEntity* picture = NewPicture(kControlPlane, -100000, -100000, frame, pictureName);
    // Without a picture nothing has been stored yet, so the click message stays unset. If only the
    // text canvas fails further down, the button still works, without a text.
    if (!picture) return;
    m_nStateEntity = picture->GetId();
    m_click = ENGINEMSG{code, std::move(data), target};
    BindEntity(picture);
    CCanvasEntity* text = NewCanvas(kControlPlane, picture->GetX(), picture->GetY(), picture->GetWidth(),
                                    picture->GetHeight(), kNoColor, "");
    if (!text) return;
    m_nTextEntity = text->GetId();
    // Linking the text canvas as a child lets it follow when the picture is moved, so OnMessage
    // does not move it separately.
    picture->LinkChild(text, FOLLOW_GROUP_CLIP);
}

void CStateControl::SetFrame(std::uint32_t n) {
    if (!m_pSystem) return;
    // Looking the id up each time means that a picture that has gone is skipped rather than
    // reached through a stale pointer.
    if (auto* picture = m_pSystem->GetEntityAs<CFrameAnimEntity>(m_nStateEntity)) picture->SetFrame(n);
}

void CStateControl::SetSounds(const CScriptValue& press, const CScriptValue& enter, const CScriptValue& leave) {
    m_pressSound = press;
    m_enterSound = enter;
    m_leaveSound = leave;
}

void CStateControl::PlaySound(const CScriptValue& value) const {
    if (!m_pSystem || value.GetType() == CScriptValue::TYPE_NONE || value.Text().empty()) return;
    // Sniffing changes the value's type, so it works on a copy. A text of 12 then plays sound
    // resource 12, while click.wav goes to PlayRelative.
    CScriptValue sniffed = value;
    sniffed.SniffType();
    if (sniffed.GetType() == CScriptValue::TYPE_STRING) m_pSystem->GetSoundManager().PlayRelative(sniffed.Text());
    else PlayResourceSound(sniffed.GetInt());
}

int CStateControl::OnMessage(ENGINEMSG* msg) {
    // Input to a button whose picture has gone is ignored.
    if (!GetEntity()) return 1;
    switch (msg->nCode) {
        case 2:
            PlaySound(m_enterSound);
            SetFrame(1);
            break;
        case 3:
            PlaySound(m_leaveSound);
            SetFrame(0);
            break;
        case 4:
            PlaySound(m_pressSound);
            SetFrame(2);
            break;
        // After a release the button returns to the hot frame, not the normal one; the leave
        // message brings back frame 0.
        case 5: SetFrame(1); break;
        case 10:
            if (const MOUSESTATE* s = msg->data.As<MOUSESTATE>()) MoveTo(s->x, s->y);
            break;
        case 22:
            // A hot key has no press message before it, so the press sound is played here before
            // falling through to the click. Other keys stop at the break.
            if (!IsHotKeyPress(*this, *msg, m_nHotKey)) break;
            PlaySound(m_pressSound);
            [[fallthrough]];
        case 8:
            if (m_pSystem) m_pSystem->DispatchMessage(m_click, 0);
            break;
        case ENGINEMSG_DISABLED: SetFrame(3); break;
        case ENGINEMSG_ENABLED: SetFrame(0); break;
        default: break;
    }
    return 1;
}
