// The mouse manager driven as the host drives it: moves, buttons, keys and
// the 100 ms tick, each step with the events it must deliver, in order.
// "own:N" is event N through the mouse control; "btn:N" and "b2:N" through
// the controls of two entities.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/MouseManager.h"
#include "tests/engine/core/FakeEngineHost.h"

namespace enginetest {
namespace {

struct Recorder : CEngineMember {
    std::string name;
    std::vector<std::string>* log = nullptr;
    MOUSESTATE last;
    int OnMessage(ENGINEMSG* msg) override {
        if (msg->nCode < 1000) return 1;  // capture and enable notices
        log->push_back(name + ":" + std::to_string(msg->nCode - 1000));
        if (const MOUSESTATE* s = msg->data.As<MOUSESTATE>()) last = *s;
        return 1;
    }
};

std::set<std::uint32_t> AllEvents() {
    std::set<std::uint32_t> s;
    for (std::uint32_t n = 1; n <= 23; ++n) s.insert(n);
    return s;
}
// A button that does not take the drag events, so a drag leaves it.
std::set<std::uint32_t> ButtonEvents() {
    std::set<std::uint32_t> s = AllEvents();
    s.erase(MOUSEEV_LDRAG);
    s.erase(MOUSEEV_RDRAG);
    return s;
}

class MouseTest : public EngineFixture {
protected:
    MouseTest() {
        mouse = static_cast<CMouseManager*>(system->AddExtObject(std::make_unique<CMouseManager>(host, resources)));
        CONTROLREC* own = system->CreateControl();
        system->SetControlObject(own, mouse);
        system->SetMouseControl(own->nId);
        // The game hears the mouse control's events through a listener.
        CONTROLREC* listener = system->CreateControl();
        ownRec = AddRecorder(listener, "own");
        for (std::uint32_t n : AllEvents()) own->SetMessage(n, 1000 + n, listener->nId);
        ownId = own->nId;
    }

    Recorder* AddRecorder(CONTROLREC* rec, const std::string& name) {
        auto* r = static_cast<Recorder*>(system->AddExtObject(std::make_unique<Recorder>()));
        r->name = name;
        r->log = &events;
        system->SetControlObject(rec, r);
        return r;
    }
    // An entity of 10 x 10 centred on (x, y) on the control plane, with a
    // control that sends each of `slots` to a recorder.
    CONTROLREC* Button(const std::string& name, int x, int y, const std::set<std::uint32_t>& slots) {
        CEngineEntity* e = Plain(x, y, 10, 10, kControlPlane);
        CONTROLREC* rec = system->RequestControl(e->GetId(), CTRL_BUTTON);
        AddRecorder(rec, name);
        for (std::uint32_t n : slots) rec->SetMessage(n, 1000 + n, rec->nId);
        return rec;
    }
    CONTROLREC* Button(const std::string& name, int x, int y) { return Button(name, x, y, ButtonEvents()); }

    // Runs one step ("move x y", "ld", "lu", "rd", "ru", "md", "mu",
    // "tick n", "kd key", "ku key", "wheel d", "resend") and returns the
    // events it delivered, space-separated.
    std::string Do(const std::string& step) {
        events.clear();
        std::istringstream in(step);
        std::string op;
        long a = 0, b = 0;
        in >> op >> a >> b;
        if (op == "move") mouse->OnMouseMove(int(a), int(b));
        else if (op == "ld") mouse->OnLButtonDown();
        else if (op == "lu") mouse->OnLButtonUp();
        else if (op == "rd") mouse->OnRButtonDown();
        else if (op == "ru") mouse->OnRButtonUp();
        else if (op == "md") mouse->OnMButtonDown();
        else if (op == "mu") mouse->OnMButtonUp();
        else if (op == "tick")
            for (long i = 0; i < a; ++i) mouse->OnTick();
        else if (op == "kd") mouse->OnKeyDown(std::uint32_t(a), 1, 0);
        else if (op == "ku") mouse->OnKeyUp(std::uint32_t(a), 0);
        else if (op == "wheel") mouse->OnMouseWheel(std::int32_t(a));
        else if (op == "resend") mouse->ResendPosition();
        else if (op == "reset") mouse->Reset();
        else ADD_FAILURE() << "unknown step " << step;
        std::string out;
        for (const auto& e : events) out += (out.empty() ? "" : " ") + e;
        return out;
    }

    struct Step {
        const char* step;
        const char* expected;
    };
    void Run(const std::vector<Step>& steps) {
        for (const Step& s : steps) EXPECT_EQ(Do(s.step), s.expected) << "step: " << s.step;
    }

    CMouseManager* mouse = nullptr;
    Recorder* ownRec = nullptr;
    std::uint32_t ownId = 0;
    std::vector<std::string> events;
};

TEST_F(MouseTest, PressAndReleaseOnAButtonCarryAStateCopy) {
    Button("btn", 50, 50);
    Run({
        {"move 50 50", "own:1 btn:2 btn:1"},
        {"move 51 50", "own:1 btn:1"},
        {"ld", "own:4 btn:4"},
        {"lu", "own:5 own:8 btn:5 btn:8"},
        {"rd", "own:6 btn:6"},
        {"ru", "own:7 btn:7"},
    });
    EXPECT_EQ(ownRec->last.x, 51);
    EXPECT_EQ(ownRec->last.dx, 1);
    EXPECT_NE(ownRec->last.nEntity, 0u);
    EXPECT_EQ(ownRec->last.geom.x, 50);
}

TEST_F(MouseTest, DragOffSendsNoEnterAndForgetsTheButtonOnRelease) {
    Button("btn", 50, 50);
    Button("b2", 100, 60);
    Run({
        {"move 50 50", "own:1 btn:2 btn:1"},
        {"ld", "own:4 btn:4"},
        // Leaving while pressed: the button hears its leave, b2 no enter.
        {"move 100 60", "own:1 own:10 own:3 btn:3"},
        {"move 101 60", "own:1 own:10"},
        // Released elsewhere: no 5 or 8 for the button; the position is
        // evaluated again and b2 is entered now.
        {"lu", "own:5 own:8 own:1 b2:2"},
        {"move 102 60", "own:1 b2:1"},
    });
    EXPECT_EQ(mouse->State().nPressedEntity, 0u);
}

TEST_F(MouseTest, AControlThatTakesTheDragKeepsTheCursor) {
    Button("btn", 50, 50, AllEvents());
    Run({
        {"move 50 50", "own:1 btn:2 btn:1"},
        {"ld", "own:4 btn:4"},
        {"move 100 60", "own:1 own:10 btn:10"},
        {"lu", "own:5 own:8 btn:5 btn:8"},
        // A press straight after a handled drag still reaches the control.
        {"ld", "own:4 btn:4"},
    });
}

TEST_F(MouseTest, DoubleClicksCountTicksAndRegisterOnlyOnControls) {
    Button("btn", 50, 50);
    Run({
        {"move 50 50", "own:1 btn:2 btn:1"},
        {"ld", "own:4 btn:4"},
        {"lu", "own:5 own:8 btn:5 btn:8"},
        {"tick 3", ""},
        // A control that takes the double click is not pressed by it, so
        // the release counts as one elsewhere: the button is entered again.
        {"ld", "own:9 btn:9"},
        {"lu", "own:5 own:8 own:1 btn:2"},
        // 500 ms is outside the window.
        {"ld", "own:4 btn:4"},
        {"lu", "own:5 own:8 btn:5 btn:8"},
        {"tick 5", ""},
        {"ld", "own:4 btn:4"},
        {"lu", "own:5 own:8 btn:5 btn:8"},
        // A one-pixel move in between.
        {"tick 1", ""},
        {"move 51 50", "own:1 btn:1"},
        {"ld", "own:4 btn:4"},
        {"lu", "own:5 own:8 btn:5 btn:8"},
        // Over empty space both presses are plain.
        {"move 10 10", "own:1 own:3 btn:3"},
        {"ld", "own:4"},
        {"lu", "own:5 own:8"},
        {"tick 3", ""},
        {"ld", "own:4"},
    });
}

TEST_F(MouseTest, AMouseControlWithoutTheDoubleClickGetsAPress) {
    Button("btn", 50, 50);
    system->GetControl(ownId)->SetMessage(MOUSEEV_DBLCLICK, 0, 0);
    Run({
        {"move 50 50", "own:1 btn:2 btn:1"},
        {"ld", "own:4 btn:4"},
        {"lu", "own:5 own:8 btn:5 btn:8"},
        {"tick 3", ""},
        {"ld", "own:4 btn:9"},
    });
}

TEST_F(MouseTest, HoverAfterARestOncePerStay) {
    Button("btn", 50, 50);
    Run({
        {"move 50 50", "own:1 btn:2 btn:1"},
        {"tick 15", ""},
        {"tick 1", "own:12 btn:12"},
        {"tick 5", ""},
        {"move 51 50", "own:1 own:13 btn:1"},
        {"move 52 50", "own:1 own:13 btn:1"},
        {"move 10 10", "own:1 own:13 own:3 btn:3 btn:13"},
        {"move 50 50", "own:1 btn:2 btn:1"},
        {"tick 15", ""},
        {"tick 1", "own:12 btn:12"},
    });
}

TEST_F(MouseTest, AHeldKeyRepeatsFromTheSixthTick) {
    CONTROLREC* focus = Button("btn", 50, 50);
    system->SetFocusControl(focus->nId);
    Run({
        {"kd 65", "own:22 btn:22"},
        {"tick 5", ""},
        {"tick 1", "own:21 btn:21"},
        {"tick 1", "own:21 btn:21"},
    });
    EXPECT_TRUE(mouse->State().nKeyFlags & MOUSE_KEYREPEATED);
    EXPECT_TRUE(ownRec->last.nKeyFlags & MOUSE_KEYREPEATED);
    Run({
        {"ku 65", "own:23 btn:23"},
        {"tick 10", ""},
    });
    EXPECT_EQ(mouse->State().nKeyUp, 65u);
    EXPECT_EQ(mouse->State().nKeyDown, 0u);
    // A new key starts its own delay.
    Run({{"kd 66", "own:22 btn:22"}, {"tick 5", ""}, {"kd 67", "own:22 btn:22"}, {"tick 5", ""}});
}

TEST_F(MouseTest, EnterAndLeaveUnderAStillCursor) {
    Run({{"move 100 60", "own:1"}});
    CONTROLREC* rec = Button("b2", 100, 60);
    Run({{"resend", "own:1 b2:2"}});
    rec->pEntity->MoveTo(20, 20);
    rec->pEntity->Redraw();
    Run({{"resend", "own:1 own:3 b2:3"}});
    rec->pEntity->MoveTo(100, 60);
    rec->pEntity->Redraw();
    Run({{"resend", "own:1 b2:2"}});
    rec->pEntity->Hide();
    rec->pEntity->Redraw();
    Run({{"resend", "own:1 own:3 b2:3"}});
    // No resend while a button is held.
    rec->pEntity->Show();
    rec->pEntity->Redraw();
    Run({{"ld", "own:4"}, {"resend", ""}, {"lu", "own:5 own:8"}, {"resend", "own:1 b2:2"}});
}

// A pool of pictures and controls rebound under a still cursor: the entity
// it is over gets another control, and that control hears the enter and the
// press; the control taken away hears the leave.
TEST_F(MouseTest, AnEntityGivenAnotherControlUnderAStillCursorIsEnteredAgain) {
    CONTROLREC* first = Button("btn", 100, 60);
    Run({{"move 100 60", "own:1 btn:2 btn:1"}});
    CEngineEntity* entity = first->pEntity;
    CONTROLREC* second = system->CreateControl();
    AddRecorder(second, "b2");
    for (std::uint32_t n : ButtonEvents()) second->SetMessage(n, 1000 + n, second->nId);
    system->UnbindControl(first->nId);
    system->BindControl(second, entity, CTRL_BUTTON);
    Run({{"resend", "own:1 own:3 btn:3 b2:2"}, {"ld", "own:4 b2:4"}, {"lu", "own:5 own:8 b2:5 b2:8"}});
}

TEST_F(MouseTest, WheelGoesToTheCaptureHolder) {
    CONTROLREC* holder = Button("btn", 50, 50);
    system->SetCapture(holder->nId);
    Run({
        {"wheel 65536", ""},
        {"wheel 120", "own:17 btn:17"},
        {"wheel -120", "own:18 btn:18"},
    });
}

TEST_F(MouseTest, AMiddleReleaseFreesThePressedEntity) {
    Button("btn", 50, 50);
    Button("b2", 100, 60);
    Run({
        {"move 50 50", "own:1 btn:2 btn:1"},
        {"md", "own:19 btn:19"},
        {"move 100 60", "own:1 own:3 btn:3"},
        {"mu", "own:20"},
        {"rd", "own:6 b2:6"},
        {"ru", "own:7 b2:7"},
    });
}

TEST_F(MouseTest, ResetReleasesButtonsAndLeaves) {
    Button("btn", 50, 50);
    Run({
        {"move 50 50", "own:1 btn:2 btn:1"},
        {"rd", "own:6 btn:6"},
        {"ld", "own:4 btn:4"},
        {"reset", "own:7 btn:7 own:5 own:8 btn:5 btn:8 own:1 own:3 btn:3"},
    });
    EXPECT_EQ(mouse->State().x, -10000);
    EXPECT_EQ(mouse->State().nFlags, 0u);
}

TEST_F(MouseTest, ADestroyedEntityUnderTheCursorIsLeftAlone) {
    CONTROLREC* rec = Button("btn", 50, 50);
    Run({{"move 50 50", "own:1 btn:2 btn:1"}, {"ld", "own:4 btn:4"}});
    system->DestroyEntity(rec->nEntityId);
    Run({{"move 51 50", "own:1 own:10 own:3"}, {"lu", "own:5 own:8 own:1"}, {"tick 20", ""}});
}

// A picture button as the table makes its operation buttons: slot 8 (the
// click) runs system command 43, which queues the action in slot 25; the
// feedback slots go when the button is switched off, the action stays. A
// click that reaches no action leaves exactly one engine log line.
TEST_F(MouseTest, AClickThatReachesNoActionLeavesOneLogLine) {
    constexpr std::uint32_t kPeng = 210026, kFeedback = 35;
    CEngineEntity* picture = Plain(50, 50, 10, 10, kControlPlane);
    CONTROLREC* button = system->RequestControl(picture->GetId(), CTRL_BUTTON);
    const std::string id = std::to_string(button->nId);
    auto feedback = [&](bool on) {
        for (std::uint32_t slot : {MOUSEEV_LEAVE, MOUSEEV_LDOWN, MOUSEEV_LUP, MOUSEEV_CLICK})
            button->SetMessage(slot, on ? slot + kFeedback : 0, 0);
    };
    const std::string lost = "鼠标点击未送达：控件" + id;
    struct Case {
        const char* what;
        bool feedback, enabled, action;
        std::string line;  // the one log line, if any
    } cases[] = {
        {"enabled", true, true, true, ""},
        {"switched off as the table does it", false, true, true, lost + "没有点击消息（动作210026）"},
        {"a disabled control", true, false, true, lost + "已禁用（动作210026）"},
        {"no action behind the click", true, true, false, "系统命令43的控件" + id + "没有动作消息，动作未执行"},
    };
    NoGameHooks hooks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        feedback(c.feedback);
        button->bEnabled = c.enabled ? 1 : 0;
        button->SetMessage(kActionSlot, c.action ? kPeng : 0, 0);
        host.log.clear();
        Do("move 50 50");
        Do("ld");
        Do("lu");
        Do("move 10 10");
        int actions = 0;
        system->PumpMessages([&](ENGINEMSG& m) {
            if (m.nCode == kPeng) return ++actions, 1;
            return RunSystemCommand(*system, m, hooks);
        });
        EXPECT_EQ(actions, c.feedback && c.enabled && c.action ? 1 : 0);
        EXPECT_EQ(host.log, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    }
}

TEST_F(MouseTest, CursorsGoToTheHost) {
    EXPECT_EQ(host.cursor.kind, EngineCursor::Kind::System);
    EXPECT_EQ(host.cursor.systemId, kCursorArrow);
    // Any member asks through the mouse control's object.
    Recorder* other = static_cast<Recorder*>(system->AddExtObject(std::make_unique<Recorder>()));
    other->SetSystemCursor(kCursorHand);
    EXPECT_EQ(host.cursor.systemId, kCursorHand);
    host.cursor = EngineCursor{};
    mouse->ApplyCursor();
    EXPECT_EQ(host.cursor.systemId, kCursorHand);
    mouse->SetResourceCursor("no such cursor");
    EXPECT_EQ(host.cursor.kind, EngineCursor::Kind::Named);
}

}  // namespace
}  // namespace enginetest
