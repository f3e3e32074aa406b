/*
 * Checks how a form pane fits into a splitter cell, which sizes it records and how its window id
 * passes messages on, using a pane that logs what its overrides receive.
 */
#include <gtest/gtest.h>

#include <vector>

#include "client/FlatSplitterWnd.h"
#include "client/GameDoc.h"
#include "client/GameFormView.h"
#include "tests/client/QtTestApp.h"

namespace {

struct Pane : CGameFormView {
    Pane() : CGameFormView(nullptr, 147) {}
    std::vector<std::uint32_t> messages;
    std::vector<bool> sizes;
    std::int64_t OnMessage(platform::ui::Message& m) override {
        messages.push_back(m.message);
        return 7;
    }
    void OnSize(int, int, bool changed) override { sizes.push_back(changed); }
};

}  // namespace

TEST(GameFormView, OverlapsItsSplitterCellByOnePixel) {
    TestApp();
    CFlatSplitterWnd splitter(1, 2);
    auto* left = new Pane;
    auto* right = new Pane;
    splitter.SetPane(0, 0, left);
    splitter.SetPane(0, 1, right);
    splitter.SetColumnInfo(0, 100, 10);
    splitter.resize(302, 202);
    splitter.RecalcLayout();
    // Taking one pixel off each side leaves the cell: 100 by 200 at (1, 1), the column width set
    // above. The right pane ends at 105 + 197 = 302, the splitter's full width.
    EXPECT_EQ(left->geometry(), QRect(0, 0, 102, 202));
    EXPECT_EQ(right->geometry(), QRect(105, 0, 197, 202));
}

TEST(GameFormView, RecordsNonEmptySizesAndTakesItsMessages) {
    TestApp();
    Pane pane;
    EXPECT_EQ(pane.GetTemplateId(), 147);
    pane.resize(120, 80);
    pane.show();
    pane.resize(120, 80);  // no change
    pane.resize(0, 50);    // empty: not recorded
    EXPECT_EQ(pane.GetLastWidth(), 120);
    EXPECT_EQ(pane.GetLastHeight(), 80);
    EXPECT_EQ(pane.sizes, (std::vector<bool>{true, false}));

    // The result is the 7 from OnMessage. The log then holds this message alone, so the resizing
    // and showing above did not pass through OnMessage.
    EXPECT_EQ(platform::ui::SendMessage(pane.GetWindowId(), 0x85B1), 7);
    EXPECT_EQ(pane.messages, std::vector<std::uint32_t>{0x85B1});
    pane.ShowPane(false);
    EXPECT_FALSE(pane.isVisible());
    pane.ShowPane(true);
    EXPECT_TRUE(pane.isVisible());

    platform::ui::WindowId id = pane.GetWindowId();
    {
        // The id outlives its pane here, to show that destroying the pane also ends the id.
        Pane gone;
        id = gone.GetWindowId();
    }
    EXPECT_FALSE(platform::ui::IsWindow(id));
    EXPECT_TRUE(CGameDoc().OnNewDocument());
}
