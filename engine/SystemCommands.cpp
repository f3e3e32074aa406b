/*
 * Carries out numbered engine commands on the entities and controls of the system.
 * RunSystemCommand first tries to read the message data as a mouse state and logs data of an
 * unsuitable type. It then switches on the code, and the small helpers find the entity concerned
 * and do nothing when there is none. Work that needs more than the engine system is passed to the
 * hooks.
 */
#include "engine/SystemCommands.h"

#include <cstdio>
#include <string>

#include "engine/EngineSystem.h"
#include "engine/MouseState.h"

namespace {

// The control's entity named in the mouse state, or null.
CEngineEntity* StateEntity(CEngineSystem& system, const MOUSESTATE* state) {
    if (!state) return nullptr;
    // Goes from control id to record to entity id to entity. Either lookup can come up empty, so
    // callers must accept null.
    CONTROLREC* rec = system.GetControl(state->nControl);
    return rec ? system.GetEntity(rec->nEntityId) : nullptr;
}

void Feedback(CEngineEntity* e, double alpha) {
    if (!e) return;
    e->SetAlpha(alpha);
    e->Redraw();
}

template <class T, class Map>
bool Holds(const Map& map, const T* p) {
    // Only addresses are compared, so p is not read. That lets a pointer from a message be checked
    // against the live objects before it is used.
    for (const auto& [id, v] : map)
        if (&*v == p) return true;
    return false;
}

// Data of another type than the command reads is logged and ignored.
void LogMismatch(CEngineSystem& system, std::uint32_t code) {
    char line[80];
    std::snprintf(line, sizeof line, "系统命令%u的数据类型不符", code);
    system.Log(line);
}

// Must list each code whose case uses the mouse state; a code left out here would ignore wrong
// data without a log line.
bool ReadsMouseState(std::uint32_t code) {
    return (code >= 35 && code <= 45) || code == 82 || code == 83 || code == 86;
}

// Command 43 (a button's click) runs the control's action message; when it
// cannot, the click would vanish, so it leaves one line. A state of another
// type has had its line already.
void RunControlAction(CEngineSystem& system, const MOUSESTATE* state, bool mismatchLogged) {
    if (!state) {
        if (!mismatchLogged) system.Log("系统命令43缺少鼠标状态，动作未执行");
        return;
    }
    char line[96];
    CONTROLREC* rec = system.GetControl(state->nControl);
    // The checks run from the control to its entity to its action, so the log names the first
    // thing that is missing. A null action is reported as disabled or as having no message,
    // depending on bEnabled.
    const ENGINEMSG* action = rec ? rec->GetMessageSlot(kActionSlot) : nullptr;
    if (!rec) {
        std::snprintf(line, sizeof line, "系统命令43的控件%u不存在，动作未执行", state->nControl);
    } else if (!system.GetEntity(rec->nEntityId)) {
        std::snprintf(line, sizeof line, "系统命令43的控件%u未与实体绑定，动作未执行", state->nControl);
    } else if (!action) {
        std::snprintf(line, sizeof line, "系统命令43的控件%u%s，动作未执行", state->nControl,
                      rec->bEnabled ? "没有动作消息" : "已禁用");
    } else {
        system.DispatchMessage(*action, 0);
        return;
    }
    system.Log(line);
}

}  // namespace

int RunSystemCommand(CEngineSystem& system, ENGINEMSG& msg, SystemCommandHooks& hooks) {
    const std::uint32_t code = msg.nCode;
    const MOUSESTATE* state = msg.data.As<MOUSESTATE>();
    // Empty and integer data do not count as a wrong type. Command 37 with an integer therefore
    // does nothing and logs nothing, while with a string it logs a mismatch.
    const bool other = !msg.data.IsNull() && msg.data.GetKind() != EngineData::Kind::Integer;
    const bool mismatch = other && ((ReadsMouseState(code) && !state) ||
                                    ((code == 85 || code == 88) && !msg.data.As<std::string>()));
    // Logging does not end the command. The switch still runs, and the null state or string makes
    // the case do nothing.
    if (mismatch) LogMismatch(system, code);
    switch (code) {
        case 37:
        case 40: Feedback(StateEntity(system, state), 1.0); return 1;
        case 38: Feedback(StateEntity(system, state), 0.8); return 1;
        case 39: Feedback(StateEntity(system, state), 0.3); return 1;
        // The mismatch flag prevents a second line: string data has been logged above, whereas
        // empty data gets the missing-state line from RunControlAction.
        case 43: RunControlAction(system, state, mismatch); return 1;
        case 45:
            if (CEngineEntity* e = StateEntity(system, state)) {
                // Moves by the state's offsets, so repeated messages add up; command 83 instead
                // sets a position worked out from the state's point.
                e->MoveBy(state->dx, state->dy);
                e->Redraw();
            }
            return 1;
        case 66:
        case 68: return 0;
        case 67: hooks.ResetButtonBar(msg); return 0;
        case 82:
            if (state) {
                char line[64];
                std::snprintf(line, sizeof line, "MousePoint:(%d,%d)\r\n", state->x, state->y);
                system.Host().AddChatLine(line);
                std::snprintf(line, sizeof line, "GetObject:%u\r\n", state->nControl);
                system.Host().AddChatLine(line);
            }
            return 1;
        case 83:
            if (CEngineEntity* e = StateEntity(system, state)) {
                int x = 0, y = 0;
                e->MapPoint(x, y, state->x, state->y);
                e->MoveTo(x, y);
                e->Redraw();
            }
            return 1;
        case 84: hooks.ResendMousePosition(); return 0;
        case 85:
            if (const std::string* key = msg.data.As<std::string>()) hooks.SetResourceCursor(*key);
            return 0;
        case 86:
            // The state alone is not enough: its control must still exist, or the hook is not
            // called.
            if (state && system.GetControl(state->nControl)) hooks.EdgeScroll(*state);
            return 1;
        case 81:
        case 87: return 0;
        case 88:
            if (const std::string* text = msg.data.As<std::string>())
                hooks.ShowMessage(*text, 1, 1000, -1000, -1000, 100, 80);
            return 1;
        // For 91 and 92 the hook's result is returned unchanged.
        case 91: return hooks.OnSystemCommand91(msg);
        case 92: return hooks.OnSystemCommand92(msg);
        case 93:
            // The object is used only if the system still lists it, so a message that outlives its
            // object has no effect.
            if (CEngineMember* m = msg.data.As<CEngineMember>(); m && system.HasExtObject(m)) m->Remove();
            return 0;
        case 94: {
            // The target may be given as an id or as an entity pointer. A pointer counts only when
            // Holds finds it among the live entities, and an id of 0 destroys nothing.
            std::uint32_t id = std::uint32_t(msg.data.AsInt());
            if (CEngineEntity* e = msg.data.As<CEngineEntity>(); e && Holds(system.Entities(), e)) id = e->GetId();
            if (id) system.DestroyEntity(id);
            return 0;
        }
        case 95: {
            std::uint32_t id = std::uint32_t(msg.data.AsInt());
            if (CONTROLREC* rec = msg.data.As<CONTROLREC>()) {
                // The record is found by its address, which gives the id to delete without reading
                // the record. If no control matches, the id read from the data stays in force.
                for (const auto& [cid, c] : system.Controls())
                    if (&c == rec) id = cid;
            }
            if (id) system.DeleteControl(id);
            return 0;
        }
        default: break;
    }
    // Codes 35 to 65 without a case of their own are accepted quietly: 41 just returns 1, while 70
    // also returns 1 but goes to the gated log first.
    if (code >= 35 && code <= 65) return 1;
    char line[80];
    std::snprintf(line, sizeof line, "警告：一个未响应的系统回调命令:%u", code);
    hooks.GatedLog(line);
    return 1;
}
