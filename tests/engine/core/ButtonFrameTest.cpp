// The button bar: its layout from a three-piece frame, its slots, resizing
// in both modes and fading with the pointer.
#include <gtest/gtest.h>

#include "engine/AdvancedButton.h"
#include "engine/ButtonFrame.h"
#include "engine/MouseState.h"
#include "tests/engine/core/ControlFixture.h"

namespace enginetest {
namespace {

class ButtonFrameTest : public ControlTest {
protected:
    // Odd widths everywhere: left 5, right 7, middle 9, all 3 high.
    BUTTONFRAME::FramePictures Pictures(int left = 5, int right = 7, int middle = 9) {
        const std::uint32_t key = keys["strip3.pps"];
        return {PICTUREFRAME{key, 0, 0, left, 3, nullptr, kNoColor},
                PICTUREFRAME{key, 0, 4, right, 3, nullptr, kNoColor},
                PICTUREFRAME{key, 0, 8, middle, 3, nullptr, kNoColor}};
    }
    BUTTONFRAME* Bar(int slots, std::uint32_t flags = 0) {
        auto* bar = AddControlObject<BUTTONFRAME>(*system);
        auto pictures = Pictures();
        bar->Create(slots, &pictures, flags);
        return bar;
    }
    CAdvancedButton* Button(std::uint32_t code) {
        auto* b = AddControlObject<CAdvancedButton>(*system);
        b->Create(0, code, EngineData{}, 0, 0, 6, 6, true);
        return b;
    }
    CONTROLREC* Rec(CEngineControl* c) { return system->GetControl(c->GetControlId()); }
    int X(std::uint32_t entity) { return system->GetEntity(entity)->GetX(); }
};

TEST_F(ButtonFrameTest, PiecesAndSlotsAreLaidOutFromTheLeftEdge) {
    BUTTONFRAME* bar = Bar(3);
    CAdvancedButton* b = Button(1);
    bar->OnButton(1, Rec(b));
    bar->MoveTo(100, 50);
    // 3 x 9 + 7 + 5 = 39 wide; its left edge is 100 - 20 = 80.
    EXPECT_EQ(bar->GetWidth(), 39);
    EXPECT_EQ(bar->GetHeight(), 3);
    EXPECT_EQ(X(bar->GetPiece(0)), 83);  // 80 + 3
    EXPECT_EQ(X(bar->GetPiece(2)), 90);  // 85 + 5
    EXPECT_EQ(X(bar->GetPiece(3)), 99);
    EXPECT_EQ(X(bar->GetPiece(4)), 108);
    EXPECT_EQ(X(bar->GetPiece(1)), 116);  // 112 + 4
    EXPECT_EQ(bar->Slot(0).x, -10);
    EXPECT_EQ(bar->Slot(1).x, -1);
    EXPECT_EQ(bar->Slot(2).x, 8);
    EXPECT_EQ(b->GetEntity()->GetX(), 99);
    EXPECT_EQ(b->GetEntity()->GetY(), 50);
    EXPECT_EQ(b->GetEntity()->GetLayer(), bar->GetBar()->GetLayer() + 2);
    EXPECT_EQ(system->GetEntity(bar->GetPiece(0))->GetLayer(), bar->GetBar()->GetLayer() + 1);
    // Showing the bar shows its pieces and buttons.
    bar->Show();
    EXPECT_TRUE(system->GetEntity(bar->GetPiece(3))->IsShown());
    // A wanted slot size is given to the button.
    bar->SetSlotSize(1, 8, 4);
    EXPECT_EQ(bar->Reposition(), 1);
    EXPECT_EQ(b->GetEntity()->GetWidth(), 8);
}

TEST_F(ButtonFrameTest, SlotsKeepTheirOccupantsByControlId) {
    BUTTONFRAME* bar = Bar(3);
    CAdvancedButton *a = Button(1), *b = Button(2);
    EXPECT_EQ(bar->OnButton(3, Rec(a)), nullptr);
    EXPECT_TRUE(host.Logged("BUTTONFRAME::OnButton()错误,一个越界的请求"));
    EXPECT_EQ(bar->OnButton(0, Rec(a)), nullptr);
    EXPECT_EQ(bar->OnButton(0, Rec(a)), Rec(a));  // already there
    // A replacement hands back the old button, still linked to the bar.
    EXPECT_EQ(bar->OnButton(0, Rec(b)), Rec(a));
    EXPECT_EQ(a->GetEntity()->GetParent(), bar->GetBar());
    EXPECT_EQ(bar->GetButton(0), Rec(b));
    EXPECT_EQ(bar->OffButton(0), Rec(b));
    EXPECT_EQ(b->GetEntity()->GetParent(), nullptr);
    EXPECT_EQ(bar->OffButton(0), nullptr);
    EXPECT_EQ(bar->GetButton(-1), nullptr);
    EXPECT_TRUE(host.Logged("BUTTONFRAME::GetButton错误,一个越界的请求"));
    EXPECT_EQ(bar->OffButton(7), nullptr);
    EXPECT_TRUE(host.Logged("BUTTONFRAME::OffButton()错误,一个越界的请求"));
    // A button deleted elsewhere empties its slot.
    bar->OnButton(2, Rec(b));
    system->DeleteControl(b->GetControlId());
    EXPECT_EQ(bar->GetButton(2), nullptr);
    EXPECT_EQ(bar->Slot(2).nControl, 0u);
    // The bar's own messages need a created bar.
    auto* bare = AddControlObject<BUTTONFRAME>(*system);
    EXPECT_EQ(bare->SetMessage(2, 2, 0u), 0);
    EXPECT_TRUE(host.Logged("按键框控件设定错误，框体尚未初始化"));
    EXPECT_EQ(bar->SetMessage(2, 2, bar->GetControlId()), 1);
}

TEST_F(ButtonFrameTest, ResizeDeletesOrKeepsTheButtonsThatFindNoSlot) {
    for (int mode : {1, 0}) {
        BUTTONFRAME* bar = Bar(5);
        std::vector<CAdvancedButton*> buttons;
        for (int i = 0; i < 5; ++i) {
            buttons.push_back(Button(std::uint32_t(10 + i)));
            bar->OnButton(i, Rec(buttons.back()));
        }
        const std::uint32_t id0 = buttons[0]->GetControlId(), id3 = buttons[3]->GetControlId(),
                            id4 = buttons[4]->GetControlId();
        EXPECT_EQ(bar->Resize(-1, nullptr, mode), -1);
        EXPECT_EQ(bar->Resize(5, nullptr, mode), -1);
        EXPECT_EQ(bar->Resize(3, nullptr, mode), 2) << mode;
        EXPECT_EQ(bar->GetWidth(), 3 * 9 + 12);
        EXPECT_EQ(bar->Reposition(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(bar->GetButton(i), Rec(buttons[std::size_t(i)]));
        EXPECT_NE(system->GetEntity(bar->GetPiece(4)), nullptr);  // left, right and three middles
        if (mode == 1) {
            EXPECT_EQ(system->GetControl(id3), nullptr);
            EXPECT_EQ(system->GetControl(id4), nullptr);
        } else {
            // Alive and unlinked: deleting the bar leaves them.
            ASSERT_NE(system->GetControl(id3), nullptr);
            EXPECT_EQ(buttons[3]->GetEntity()->GetParent(), nullptr);
            system->DeleteControl(bar->GetControlId());
            EXPECT_NE(system->GetControl(id3), nullptr);
            EXPECT_NE(system->GetControl(id4), nullptr);
            EXPECT_EQ(system->GetControl(id0), nullptr);  // linked ones go with it
        }
    }
    // New pictures alone are a change too; a bar rebuilt while shown and
    // faded keeps its look in the new pieces.
    BUTTONFRAME* bar = Bar(2);
    bar->Show();
    bar->SetAlpha(0.3);
    auto wider = Pictures(5, 7, 11);
    EXPECT_EQ(bar->Resize(-1, &wider, 0), 0);
    EXPECT_EQ(bar->GetWidth(), 2 * 11 + 12);
    for (int i = 0; i < 4; ++i) {
        CEngineEntity* piece = system->GetEntity(bar->GetPiece(i));
        ASSERT_NE(piece, nullptr);
        EXPECT_TRUE(piece->IsShown());
        EXPECT_DOUBLE_EQ(piece->GetAlpha(), 0.3);
    }
}

TEST_F(ButtonFrameTest, AFadingBarOpensUnderThePointerAndClosesWhenItLeaves) {
    BUTTONFRAME* bar = Bar(2, BARFLAG_FADE | BARFLAG_REFRESH_ENABLES);
    bar->SetMessage(2, 2, bar->GetControlId());
    bar->SetMessage(3, 3, bar->GetControlId());
    CAdvancedButton *a = Button(1), *b = Button(2);
    bar->OnButton(0, Rec(a));
    bar->OnButton(1, Rec(b));
    bar->MoveTo(80, 60);
    bar->Show();
    bar->SetAlpha(0.0);
    Pump();

    // In: the fade runs to 1.0 and its end enables the buttons.
    mouse->OnMouseMove(80, 60);
    Pump();
    EXPECT_TRUE(bar->IsOpen());
    std::uint32_t t = 0;
    for (int i = 0; i < 5; ++i) Tick(t += 40);
    const double midway = bar->GetBar()->GetAlpha();
    EXPECT_GT(midway, 0.0);
    EXPECT_LT(midway, 1.0);
    EXPECT_DOUBLE_EQ(a->GetEntity()->GetAlpha(), midway);  // the buttons follow the bar

    // Out before the fade-in ends: it is cancelled and the fade-out starts
    // from where it was, with the buttons disabled at once.
    mouse->OnMouseMove(150, 110);
    Pump();
    EXPECT_FALSE(bar->IsOpen());
    EXPECT_FALSE(Rec(a)->bEnabled);
    EXPECT_FALSE(Rec(b)->bEnabled);
    Tick(t += 40);
    EXPECT_LT(bar->GetBar()->GetAlpha(), midway);
    for (int i = 0; i < 30; ++i) Tick(t += 40);
    EXPECT_DOUBLE_EQ(bar->GetBar()->GetAlpha(), 0.0);
    EXPECT_FALSE(system->HasObjectApply(bar->GetBar()->GetId()));

    // In again, to the end: the completion refresh enables both.
    mouse->OnMouseMove(80, 60);
    Pump();
    for (int i = 0; i < 30; ++i) Tick(t += 40);
    EXPECT_DOUBLE_EQ(bar->GetBar()->GetAlpha(), 1.0);
    EXPECT_TRUE(Rec(a)->bEnabled);
    EXPECT_TRUE(Rec(b)->bEnabled);
}

}  // namespace
}  // namespace enginetest
