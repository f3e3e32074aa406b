// The engine's message box with its buttons: OK and Cancel placed under the
// text, following the box, and a click that sends its code and removes the
// box with both buttons.
#include <gtest/gtest.h>

#include "engine/AdvancedButton.h"
#include "engine/ButtonFrame.h"
#include "engine/CanvasEntity.h"
#include "engine/SelfRemovingButton.h"
#include "tests/engine/game/GameFixture.h"

namespace enginetest {
namespace {

class MessageBoxTest : public GameFixture {
protected:
    void SetUp() override {
        Start(400, 300);
        target = AddListener(heard);
    }
    CEngineEntity* Box() {
        for (const auto& [id, e] : game.GetSystemObject().Entities())
            if (e->GetKind() == ENTITY_CANVAS && !e->GetParent()) return e.get();
        return nullptr;
    }
    std::vector<CEngineEntity*> Buttons(CEngineEntity* box) {
        std::vector<CEngineEntity*> out;
        for (const ENTITYLINK& link : box->GetLinks()) out.push_back(link.pChild);
        return out;
    }
    void Click(const CEngineEntity* e) {
        game.OnMouseMove(0, e->GetX(), e->GetY());
        game.OnLButtonDown(0, e->GetX(), e->GetY());
        game.OnLButtonUp(0, e->GetX(), e->GetY());
        game.PumpEvents();
    }

    std::vector<std::uint32_t> heard;
    std::uint32_t target = 0;
};

TEST_F(MessageBoxTest, FlagsNineShowOkAndCancelAndCancelRemovesEverything) {
    const std::size_t controlsBefore = game.GetSystemObject().Controls().size();
    game.ShowMessage("question", MSGBOX_OK | MSGBOX_CANCEL, 1000, 200, 150, 50, 20, 701, 702, target);
    CEngineEntity* box = Box();
    ASSERT_NE(box, nullptr);
    std::vector<CEngineEntity*> buttons = Buttons(box);
    ASSERT_EQ(buttons.size(), 2u);
    const int s = game.GetFontSize();
    const auto* canvas = static_cast<CCanvasEntity*>(box);
    const int w = int(canvas->Data()->px.nWidth);
    EXPECT_EQ(buttons[0]->GetX(), box->GetLeft() + w / 3);
    EXPECT_EQ(buttons[1]->GetX(), box->GetLeft() + 2 * w / 3);
    // A short text still leaves room for both buttons side by side.
    EXPECT_GE(buttons[0]->GetLeft(), box->GetLeft());
    EXPECT_LE(buttons[0]->GetRight(), buttons[1]->GetLeft());
    EXPECT_LE(buttons[1]->GetRight(), box->GetRight());
    for (CEngineEntity* b : buttons) {
        EXPECT_EQ(b->GetY(), box->GetBottom() - s);
        EXPECT_EQ(b->GetWidth(), 3 * s);
        EXPECT_EQ(b->GetHeight(), 2 * s);
        EXPECT_EQ(b->GetLayer(), box->GetLayer() + 1);
        EXPECT_TRUE(b->IsShown());
    }
    EXPECT_EQ(box->GetLinks()[0].nFlags, kMessageBoxButtonFollow);
    for (int i = 0; i < 12; ++i) NextFrame();
    EXPECT_DOUBLE_EQ(box->GetAlpha(), 1.0);

    // The box follows a drag: its buttons move with it.
    const int oldX = buttons[1]->GetX();
    game.MoveEntityBy(box, 5, 0);
    EXPECT_EQ(buttons[1]->GetX(), oldX + 5);

    Click(buttons[1]);
    EXPECT_EQ(heard, (std::vector<std::uint32_t>{702}));
    EXPECT_TRUE(game.GetSystemObject().Entities().empty());
    EXPECT_EQ(game.GetSystemObject().Controls().size(), controlsBefore);
    // Nothing of the paused fade-out is left to run on the gone box.
    for (int i = 0; i < 5; ++i) NextFrame();
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(MessageBoxTest, FlagOneAloneShowsOneCentredOkButton) {
    game.ShowMessage("note", MSGBOX_OK, 1000, 200, 150, 50, 20, 701, 702, target);
    CEngineEntity* box = Box();
    ASSERT_NE(box, nullptr);
    std::vector<CEngineEntity*> buttons = Buttons(box);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->GetX(), box->GetX());
    for (int i = 0; i < 12; ++i) NextFrame();
    Click(buttons[0]);
    EXPECT_EQ(heard, (std::vector<std::uint32_t>{701}));
    EXPECT_TRUE(game.GetSystemObject().Entities().empty());
}

TEST_F(MessageBoxTest, GroupCommandResetsTheBarsPictureButtons) {
    BUTTONFRAME* bar = game.CreateButtonFrame(2, nullptr);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->IsCreated());
    // A picture button in slot 0 whose slot 3 reports back; a canvas button
    // in slot 1 that the reset leaves alone.
    CFrameAnimEntity* pic = game.CreatePictureEntity(4, 50, 50, 0, 0, 0, 10, 10, "b", 0x123456);
    CONTROLREC* picRec = game.RequestControl(pic->GetId(), 0x90);
    picRec->SetMessage(3, 801, target);
    picRec->Enable(false);
    bar->OnButton(0, picRec);
    CSelfRemovingButton* other = game.CreateButtonControl(0, 0, 80, 50, 10, 10, true);
    other->GetControl()->SetMessage(3, 802, target);
    bar->OnButton(1, other->GetControl());
    heard.clear();

    game.GetSystemObject().PostMessage(67, EngineData::Borrow(bar));
    game.PumpEvents();
    EXPECT_EQ(pic->GetBackColor(), 0u);
    EXPECT_TRUE(picRec->bEnabled);
    EXPECT_EQ(heard, (std::vector<std::uint32_t>{801}));

    // A bar that has gone is not touched.
    std::uint32_t barControl = bar->GetControlId();
    game.GetSystemObject().DeleteControl(barControl);
    game.ResetGroup(bar);
}

}  // namespace
}  // namespace enginetest
