// The engine's buttons and button bars as games create them, the bar reset
// of command 67, the message box's buttons, and the script object.
#include "engine/ButtonFrame.h"
#include "engine/EngineControl.h"
#include "engine/EngineGame.h"
#include "engine/EngineScriptHost.h"
#include "engine/SelfRemovingButton.h"
#include "script/ScriptEngine.h"

// Returns null if the button could not be added. Create takes target before code, the reverse of
// the order here; both have the same type, so the compiler would not catch a swap.
CSelfRemovingButton* CEngineGame::CreateButtonControl(std::uint32_t code, std::uint32_t target, int x, int y, int width,
                                                      int height, bool shown, EngineData data) {
    auto* button = AddControlObject<CSelfRemovingButton>(m_system);
    if (!button) return nullptr;
    button->Create(target, code, std::move(data), x, y, width, height, shown);
    return button;
}

BUTTONFRAME* CEngineGame::CreateButtonFrame(int slots, const std::array<PICTUREFRAME, 3>* pictures) {
    auto* bar = AddControlObject<BUTTONFRAME>(m_system);
    if (!bar) return nullptr;
    bar->Create(slots, pictures, 0);
    return bar;
}

// Puts the bar's single-picture buttons back to an enabled state with back colour 0.
void CEngineGame::ResetGroup(BUTTONFRAME* bar) {
    // The bar may have gone with its control; only a live one is touched.
    if (!bar || !m_system.HasExtObject(bar)) return;
    for (int i = 0; i < bar->GetSlotCount(); ++i) {
        CONTROLREC* button = bar->GetButton(i);
        // Empty slots, buttons without an entity and other kinds are skipped. The kind test must
        // come first, as the static_cast below checks nothing itself.
        if (!button || !button->pEntity || button->pEntity->GetKind() != BIT_SINGLE) continue;
        auto* picture = static_cast<CFrameAnimEntity*>(button->pEntity);
        picture->SetBackColor(0);
        picture->Redraw();
        button->Enable(true);
        // A button with a message in slot 3 also has it dispatched, after the button is enabled
        // again.
        if (const ENGINEMSG* msg = button->GetMessageSlot(3)) m_system.DispatchMessage(*msg, 0);
    }
}

// The message's data carries the bar; ResetGroup itself checks for null and for a bar already
// gone.
int CEngineGame::DoGroupCommand(ENGINEMSG& msg) {
    ResetGroup(msg.data.As<BUTTONFRAME>());
    return 0;
}

// The font size s sets the button's size: 16 gives 48 by 32.
void CEngineGame::AddMessageBoxButton(CEngineEntity& box, int x, int y, int s, std::string_view caption,
                                      std::uint32_t code, std::uint32_t target) {
    CSelfRemovingButton* button = CreateButtonControl(code, target, x, y, 3 * s, 2 * s, false);
    if (!button) return;
    button->SetBackColor(0xffffff, false);
    button->SetBorderColor(0);
    button->FitCaption(caption, 0, 0, 0, true);
    // MessageBox picks the box's layer before it adds buttons, so a box on layer 12345 gets them
    // on 12346, above its text.
    button->SetLayer(box.GetLayer() + 1);
    button->SetRemoveParent(true);
    // The box can be dragged, so its buttons are linked to it to follow.
    if (CEngineEntity* e = button->GetEntity()) LinkEntity(&box, e, kMessageBoxButtonFollow);
}

// The engine's script host: the interpreter, registered with the system
// and handed to the resource manager.
void CEngineGame::CreateScriptObject() {
    CEngineScriptHost* host = CEngineScriptHost::Create(*this);
    // The control's id is kept instead of a pointer, with 0 for no host. GetScriptHost looks it up
    // on each call, so it returns null once the control is gone.
    m_nScriptControl = host ? host->GetControlId() : 0;
}

CEngineScriptHost* CEngineGame::GetScriptHost() {
    CONTROLREC* rec = m_nScriptControl ? m_system.GetControl(m_nScriptControl) : nullptr;
    // The cast also gives null if the control holds an object of another type.
    return rec ? dynamic_cast<CEngineScriptHost*>(rec->pObject) : nullptr;
}

// Without a script engine the count is 0, so ShowSystemInfo needs no check of its own.
std::size_t CEngineGame::GetLoadedScriptCount() const {
    const CScriptEngine* script = GetScriptEngine();
    return script ? script->GetLoadedCount() : 0;
}
std::size_t CEngineGame::GetRunningScriptCount() const {
    const CScriptEngine* script = GetScriptEngine();
    return script ? script->GetRunningCount() : 0;
}
