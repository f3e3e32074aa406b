// The objects behind controls: the base's forwarding and hover upkeep,
// picture buttons, canvas buttons and the self-removing message-box button,
// driven through real controls and the mouse manager.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/AdvancedButton.h"
#include "engine/CanvasEntity.h"
#include "engine/MouseState.h"
#include "engine/SelfRemovingButton.h"
#include "engine/StateControl.h"
#include "tests/engine/core/ControlFixture.h"

namespace enginetest {
namespace {

constexpr std::uint32_t kVkReturn = 0x0D;
constexpr std::uint32_t kVkEscape = 0x1B;

// Sends a message with a mouse state (key down `key`) to the control.
int Send(CONTROLREC* rec, std::uint32_t code, std::uint32_t key = 0) {
    // The message owns the state, so the test keeps no pointer to it. The result is the control's
    // own answer, with no queue in between.
    auto state = std::make_unique<MOUSESTATE>();
    state->nKeyDown = key;
    ENGINEMSG m{code, EngineData::Own(std::move(state)), 0};
    return rec->Send(m);
}

using ControlsTest = ControlTest;

TEST_F(ControlsTest, ControlMessagesAreAddressedToTheControlItself) {
    auto* c = AddControlObject<CEngineControl>(*system);
    CONTROLREC* rec = system->GetControl(c->GetControlId());
    // Code 0 stores the slot's own number, so slot 5 holds code 5. The record's own SetMessage
    // differs: there code 0 empties the slot.
    c->SetMessage(5, 0, {});
    ASSERT_NE(rec->GetMessageSlot(5), nullptr);
    EXPECT_EQ(rec->GetMessageSlot(5)->nCode, 5u);
    EXPECT_EQ(rec->GetMessageSlot(5)->nTarget, c->GetControlId());
    c->SetMessage(7, 42, {});
    EXPECT_EQ(rec->GetMessageSlot(7)->nCode, 42u);
    c->SetMessage(30, 1, {});  // beyond the table: nothing
    EXPECT_EQ(rec->GetMessageSlot(30), nullptr);
    // Without an entity every entity call does nothing.
    c->MoveTo(10, 10);
    c->Show();
    EXPECT_EQ(system->GetQueueSize(), 0u);
}

// The mouse manager works from mouse moves, so a control that appears, leaves or comes back under
// a resting cursor would miss its enter or leave. The control queues kResendPositionCommand in
// those cases and stays quiet when the cursor is over it before and after. The rows run in order
// on one control, each starting from the hover state the row before left.
TEST_F(ControlsTest, ChangesUnderAStillCursorAskForTheMousePositionAgain) {
    auto* c = AddControlObject<CEngineControl>(*system);
    CEngineEntity* e = Plain(50, 50, 10, 10, kControlPlane);
    e->Hide();
    e->Redraw();
    c->BindEntity(e);
    c->SetMessage(2, 0, {});  // hit-testable
    // The 10 by 10 box at (50, 50) covers 46 to 54 on each axis, so the cursor at (52, 52) is
    // inside it there and at (53, 50), and outside it at (100, 100).
    mouse->OnMouseMove(52, 52);
    DrainCodes();

    struct Row {
        const char* step;
        bool resend;
    } rows[] = {
        {"show under the cursor", true},  // appears under it: enter is due
        {"pump", false},                  // the resend entered it
        {"move within", false},           // still under it
        {"move away", true},              // left from under it
        {"pump", false},
        {"move back", true},
        {"pump", false},
        {"hide", true},
    };
    for (const Row& r : rows) {
        std::string step = r.step;
        if (step == "show under the cursor") c->Show();
        else if (step == "move within") c->MoveTo(53, 50);
        else if (step == "move away") c->MoveTo(100, 100);
        else if (step == "move back") c->MoveTo(50, 50);
        else if (step == "hide") c->Hide();
        else Pump();
        // Draining empties the queue, so the command found here never reaches a handler; the test
        // calls ResendPosition itself below. Without that call the manager would keep the old
        // hover state and the later rows would start from the wrong one.
        std::vector<std::uint32_t> codes = DrainCodes();
        bool resend = std::count(codes.begin(), codes.end(), kResendPositionCommand) > 0;
        EXPECT_EQ(resend, r.resend) << step;
        if (resend) mouse->ResendPosition();
    }
    // Capture changes always ask.
    c->Show();
    DrainCodes();
    c->SetCapture();
    EXPECT_EQ(DrainCodes().back(), kResendPositionCommand);
    c->ReleaseCapture();
    EXPECT_EQ(DrainCodes().back(), kResendPositionCommand);
}

// The four frames are the four looks: 0 at rest, 1 under the cursor, 2 pressed, 3 disabled.
// Messages 2 and 3 are enter and leave, 4 and 5 press and release, 69 and 70 disable and enable. A
// release goes back to frame 1, not 0, because the cursor is still over the button.
TEST_F(ControlsTest, StateButtonShowsAFramePerMessageAndPlaysItsSounds) {
    auto* b = AddControlObject<CStateControl>(*system);
    b->CreateFromPicture("strip4", 700, EngineData::Int(9), 0);
    CONTROLREC* rec = system->GetControl(b->GetControlId());
    ASSERT_NE(rec, nullptr);
    auto* picture = dynamic_cast<CFrameAnimEntity*>(b->GetEntity());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 4);
    EXPECT_EQ(picture->GetHeight(), 4);
    EXPECT_EQ(picture->GetPlane(), kControlPlane);
    // The text canvas lies over it and follows it.
    CEngineEntity* text = system->GetEntity(b->GetTextEntity());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetParent(), picture);
    // press stays empty, which plays nothing: message 4 below changes the frame without a sound. A
    // number names a sound by id and a string names a file, recorded as id:12 and file:leave.wav.
    CScriptValue press, enter, leave;
    enter.FromInt(12);
    leave.AssignString("leave.wav");
    b->SetSounds(press, enter, leave);

    struct Row {
        std::uint32_t code;
        std::uint32_t frame;
        const char* sound;
    } rows[] = {
        {2, 1, "id:12"}, {4, 2, ""}, {5, 1, ""}, {3, 0, "file:leave.wav"}, {69, 3, ""}, {70, 0, ""},
    };
    for (const Row& r : rows) {
        sounds.clear();
        EXPECT_EQ(Send(rec, r.code), 1);
        EXPECT_EQ(picture->GetFrame(), r.frame) << r.code;
        EXPECT_EQ(sounds.empty() ? "" : sounds.front(), r.sound) << r.code;
    }
    // Move while held follows the pointer; the text canvas goes along.
    auto state = std::make_unique<MOUSESTATE>();
    state->x = 70;
    state->y = 30;
    ENGINEMSG drag{10, EngineData::Own(std::move(state)), 0};
    rec->Send(drag);
    EXPECT_EQ(picture->GetX(), 70);
    EXPECT_EQ(text->GetX(), 70);
    // The click message goes out with its data.
    Send(rec, 8);
    Pump();
    ASSERT_EQ(game.size(), 1u);
    EXPECT_EQ(game[0].nCode, 700u);
    EXPECT_EQ(game[0].data.AsInt(), 9);
}

// A hot key arrives as message 22 with the key in nKeyDown. It clicks only if the key matches and
// the button is both shown and clickable; each of the last three rows breaks exactly one of these.
TEST_F(ControlsTest, HotKeysClickOnlyAShownClickableButton) {
    auto* b = AddControlObject<CAdvancedButton>(*system);
    b->Create(0, 800, EngineData{}, 50, 50, 20, 10, true);
    b->SetHotKey(kVkReturn);
    b->SetSounds(0, 31, 0);
    CONTROLREC* rec = system->GetControl(b->GetControlId());

    struct Row {
        const char* what;
        std::uint32_t key;
        bool shown, enabled;
        bool clicks;
    } rows[] = {
        {"its key", kVkReturn, true, true, true},
        {"another key", kVkEscape, true, true, false},
        {"hidden", kVkReturn, false, true, false},
        {"disabled", kVkReturn, true, false, false},
    };
    for (const Row& r : rows) {
        if (r.shown) b->Show();
        else b->Hide();
        b->Enable(r.enabled);
        game.clear();
        sounds.clear();
        Send(rec, 22, r.key);
        Pump();
        EXPECT_EQ(game.size(), r.clicks ? 1u : 0u) << r.what;
        EXPECT_EQ(sounds, r.clicks ? std::vector<std::string>{"id:31"} : std::vector<std::string>{}) << r.what;
    }
}

// Alpha stands for the state: 0.8 at rest, 1.0 under the cursor, 0.3 pressed or disabled. A
// message sets it at once; a refresh works it out again from the stored state, or from
// clickability alone while the button is hidden.
TEST_F(ControlsTest, AdvancedButtonAlphaFollowsItsState) {
    auto* b = AddControlObject<CAdvancedButton>(*system);
    b->Create(0, 800, EngineData{}, 50, 50, 20, 10, true);
    CONTROLREC* rec = system->GetControl(b->GetControlId());
    CEngineEntity* canvas = b->GetEntity();
    EXPECT_DOUBLE_EQ(canvas->GetAlpha(), 0.8);  // the resting look

    // Messages: each sets its alpha at once.
    struct Msg {
        std::uint32_t code;
        double alpha;
    } msgs[] = {{2, 1.0}, {4, 0.3}, {5, 1.0}, {3, 0.8}, {69, 0.3}, {70, 0.8}};
    for (const Msg& m : msgs) {
        Send(rec, m.code);
        EXPECT_DOUBLE_EQ(canvas->GetAlpha(), m.alpha) << m.code;
    }

    // Refresh: a hidden button rests by clickability, a shown one by state.
    struct Row {
        bool shown;
        bool clickable;
        std::uint32_t enterCodes[2];  // messages sent before the refresh
        double alpha;
    } rows[] = {
        {false, true, {2, 0}, 0.8},   {false, false, {2, 0}, 0.3}, {true, true, {4, 0}, 0.3},  // pressed
        {true, true, {2, 0}, 1.0},                                                             // hot
        {true, true, {2, 3}, 0.8},                                                             // left again
        {true, false, {70, 69}, 0.3},                                                          // disabled
    };
    for (const Row& r : rows) {
        Send(rec, 5);
        // Writes slot 8 in the record instead of calling Enable, which would also send 69 or 70
        // and change the state the row sets up. Code 0 empties the slot and makes the button
        // unclickable.
        rec->SetMessage(8, r.clickable ? 8 : 0, b->GetControlId());
        // Sent in order, with 0 as padding: {2, 3} enters and leaves, so the refresh gives 0.8,
        // and {70, 69} enables and disables, so it gives 0.3. In the two hidden rows the refresh
        // passes over the enter, and slot 8 decides between 0.8 and 0.3.
        for (std::uint32_t code : r.enterCodes)
            if (code) Send(rec, code);
        if (r.shown) canvas->Show();
        else canvas->Hide();
        // 0.5 belongs to no state, so the value read afterwards must have been written by the
        // refresh.
        canvas->SetAlpha(0.5);
        Send(rec, ENGINEMSG_REFRESH);
        EXPECT_DOUBLE_EQ(canvas->GetAlpha(), r.alpha) << r.shown << r.clickable << r.enterCodes[0];
    }
    // A hidden refresh also clears the hot state.
    Send(rec, 70);
    Send(rec, 2);
    canvas->Hide();
    b->Refresh();
    EXPECT_EQ(b->GetState().nState, ADVBTN_NORMAL);
}

TEST_F(ControlsTest, AdvancedButtonDrawsItsBackgroundBorderAndCaption) {
    auto* b = AddControlObject<CAdvancedButton>(*system);
    b->Create(0, 800, EngineData{}, 50, 50, 40, 20, true);
    auto* canvas = dynamic_cast<CCanvasEntity*>(b->GetEntity());
    b->Refresh();
    EXPECT_EQ(canvas->PixelAt(20, 10), 0u);  // no background
    // Colours are given with red in the low byte, as in a Windows COLORREF, while PixelAt returns
    // alpha, red, green and blue from the top down: 0x0000FF comes back as 0xFFFF0000.
    b->SetBorderColor(0x0000FF);
    b->SetBackColor(0x00FF00, true);
    EXPECT_EQ(canvas->PixelAt(0, 0), 0xFFFF0000u);    // red border
    EXPECT_EQ(canvas->PixelAt(20, 10), 0xFF00FF00u);  // green fill
    PICTUREFRAME blue{keys["strip3.pps"], 0, 8, 4, 4, nullptr, kNoColor};
    b->SetBackPicture(blue, 0.0, 1.0, true);
    EXPECT_EQ(canvas->PixelAt(20, 10) & 0xFFFFFF, 0x0000FFu);  // the picture stretched over it
    b->SetBorderColor(kNoColor);
    b->SetBackColor(0x000000, false);
    b->SetStyleColor(0xFFFFFF, false);
    b->FitCaption("OK", 0, 0, 0, true);
    EXPECT_EQ(b->GetState().caption, "OK");
    int lit = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) lit += (canvas->PixelAt(x, y) & 0xFFFFFF) != 0;
    EXPECT_GT(lit, 20);
}

TEST_F(ControlsTest, LookAndUserDataTravelAsSizedBlocks) {
    auto* a = AddControlObject<CAdvancedButton>(*system);
    a->Create(0, 800, EngineData{}, 50, 50, 20, 10, true);
    auto* b = AddControlObject<CAdvancedButton>(*system);
    b->Create(0, 900, EngineData{}, 90, 50, 20, 10, true);
    a->SetCaption(3, 4, "甲", false);
    a->SetBackColor(0x123456, false);
    CONTROLREC* ra = system->GetControl(a->GetControlId());
    CONTROLREC* rb = system->GetControl(b->GetControlId());

    // The block lives on the test's stack and is lent with Borrow, so the message never frees it,
    // whatever the handler answers. The get fills look from the first button and the set copies it
    // into the second; caption and fill colour arrive, position and canvas do not.
    ADVBUTTONSTATE look;
    ENGINEMSG get{ADVBTN_GETSTATE, EngineData::Borrow(&look), 0};
    EXPECT_EQ(ra->Send(get), 0);
    EXPECT_EQ(look.caption, "甲");
    ENGINEMSG set{ADVBTN_SETSTATE, EngineData::Borrow(&look), 0};
    EXPECT_EQ(rb->Send(set), 0);
    EXPECT_EQ(b->GetState().caption, "甲");
    EXPECT_EQ(b->GetState().crFill, 0x123456u);
    // The look does not carry the canvas: each button keeps its own.
    EXPECT_EQ(b->GetEntity()->GetX(), 90);
    EXPECT_NE(a->GetEntity(), b->GetEntity());

    // Two bytes are offered for five: the vector is resized to the stored size, so out ends equal
    // to in, with no 0xEE left.
    std::vector<std::uint8_t> in{1, 2, 3, 4, 5}, out(2, 0xEE);
    ENGINEMSG put{ADVBTN_SETUSERDATA, EngineData::Borrow(&in), 0};
    EXPECT_EQ(ra->Send(put), 0);
    // A block shorter than the user data grows to it instead of overflowing.
    ENGINEMSG take{ADVBTN_GETUSERDATA, EngineData::Borrow(&out), 0};
    EXPECT_EQ(ra->Send(take), 0);
    EXPECT_EQ(out, in);
    // A block of the wrong type is left alone.
    int wrong = 7;
    ENGINEMSG bad{ADVBTN_GETUSERDATA, EngineData::Borrow(&wrong), 0};
    ra->Send(bad);
    EXPECT_EQ(wrong, 7);
}

// A message box: a canvas with two self-removing buttons as owned children.
class MessageBoxTest : public ControlTest {
protected:
    // x is a position on the plane, not inside the box. The link makes the button's entity an
    // owned child, so it goes when the box goes, and SetRemoveParent(true) makes a click on the
    // button take the box with it.
    CSelfRemovingButton* AddButton(CEngineEntity* box, std::uint32_t code, int x) {
        auto* b = AddControlObject<CSelfRemovingButton>(*system);
        b->Create(0, code, EngineData{}, x, 60, 20, 10, true);
        b->SetRemoveParent(true);
        box->LinkChild(b->GetEntity(), FOLLOW_GROUP_SIZE);
        return b;
    }
};

TEST_F(MessageBoxTest, AClickRemovesTheBoxAndBothButtons) {
    auto* box = static_cast<CCanvasEntity*>(system->CreateEntity(ENTITY_CANVAS, "", 60, 50, 80, 40, 0.0, 1, 1, 1.0));
    box->Setup(80, 40, 0, 0x808080);
    box->AttachToPlane(&system->GetDisplay(), kControlPlane);
    CSelfRemovingButton* ok = AddButton(box, 501, 40);
    CSelfRemovingButton* cancel = AddButton(box, 502, 80);
    // Ids are read before the click. Afterwards the box and the buttons are gone, and reading them
    // through the pointers would touch freed memory.
    const std::uint32_t boxId = box->GetId(), okId = ok->GetEntity()->GetId(), cancelId = cancel->GetEntity()->GetId();
    const std::uint32_t okCtl = ok->GetControlId(), cancelCtl = cancel->GetControlId();

    ClickAt(80, 60);  // on Cancel
    ASSERT_EQ(game.size(), 1u);
    EXPECT_EQ(game[0].nCode, 502u);
    for (std::uint32_t id : {boxId, okId, cancelId}) EXPECT_EQ(system->GetEntity(id), nullptr) << id;
    EXPECT_EQ(system->GetControl(okCtl), nullptr);
    EXPECT_EQ(system->GetControl(cancelCtl), nullptr);
    EXPECT_FALSE(system->HasExtObject(ok));
    EXPECT_FALSE(system->HasExtObject(cancel));
    // The cursor over the empty place finds nothing to send to.
    mouse->OnMouseMove(81, 60);
    Pump();
    EXPECT_EQ(game.size(), 1u);
}

TEST_F(MessageBoxTest, WithoutTheRemoveFlagOnlyTheButtonGoes) {
    CEngineEntity* box = Plain(60, 50, 80, 40, kControlPlane);
    CSelfRemovingButton* ok = AddButton(box, 501, 40);
    ok->SetRemoveParent(false);
    const std::uint32_t okId = ok->GetEntity()->GetId();
    ClickAt(40, 60);
    EXPECT_EQ(game.size(), 1u);
    EXPECT_EQ(system->GetEntity(okId), nullptr);
    EXPECT_EQ(system->GetEntity(box->GetId()), box);
}

TEST_F(ControlsTest, AButtonWhoseEntityIsGoneIgnoresInput) {
    // Bound without owning: destroying the entity leaves the object behind.
    auto* a = AddControlObject<CAdvancedButton>(*system);
    a->Create(0, 800, EngineData{}, 50, 50, 20, 10, true);
    CONTROLREC* ra = system->GetControl(a->GetControlId());
    // Clears the ownership flags, so destroying the entity only unbinds the control. With
    // CTRL_ENTITY_OWNS set the object would go too, leaving nothing to send to.
    ra->nFlags = 0;
    auto* s = AddControlObject<CStateControl>(*system);
    s->CreateFromPicture("strip4", 700, {}, 0);
    CONTROLREC* rs = system->GetControl(s->GetControlId());
    rs->nFlags = 0;
    // Both get the hot key while they are whole, and every message below carries it, so message 22
    // would click if a button did not first ask for its entity.
    a->SetHotKey(kVkReturn);
    s->SetHotKey(kVkReturn);
    system->DestroyEntity(a->GetEntity()->GetId());
    system->DestroyEntity(s->GetEntity()->GetId());
    ASSERT_TRUE(system->HasExtObject(a));
    ASSERT_TRUE(system->HasExtObject(s));
    for (CONTROLREC* rec : {ra, rs})
        for (std::uint32_t code : {2u, 3u, 4u, 5u, 8u, 10u, 14u, 22u, 69u, 70u}) Send(rec, code, kVkReturn);
    Pump();
    EXPECT_TRUE(game.empty());
    a->MoveTo(1, 1);
    a->Show();
    a->Refresh();
    EXPECT_EQ(system->GetQueueSize(), 0u);
}

}  // namespace
}  // namespace enginetest
