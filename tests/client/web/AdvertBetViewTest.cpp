#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <memory>
#include <string>

#include "client/ReportListCtrl.h"
#include "client/web/AdvertBetView.h"
#include "client/web/AdvertHtmlCtrl.h"
#include "tests/client/QtTestApp.h"

namespace {

// The pane with its two rotation conditions in the test's hands.
class TestPane : public CAdvertBetView {
public:
    TestPane() : CAdvertBetView(nullptr) {
        m_tabWidths = {40, 50};
        m_tabTitles = {"", ""};
        m_nTabHeight = 24;
        m_selColor = Qt::red;
        m_unselColor = Qt::blue;
    }
    bool loaded = false, inside = false;
    int resets = 0;
    void SetSelected(int i) { m_nSelTab = i; }
    void ResetRounds() override { ++resets; }

protected:
    bool IsCursorInPane() const override { return inside; }
    bool IsPageLoaded() const override { return loaded; }
};

}  // namespace

TEST(AdvertBetView, TabGeometryAndHitTest) {
    TestApp();
    TestPane pane;
    EXPECT_EQ(pane.TabStart(0), 12);
    EXPECT_EQ(pane.TabStart(1), 64);
    for (int selected : {0, 1}) {
        SCOPED_TRACE(selected);
        pane.SetSelected(selected);
        // In the overlap of both trapezoids: the first tab's hit shape ends at 54 there.
        EXPECT_EQ(pane.HitTestTab({60, 20}), 1);
        EXPECT_EQ(pane.HitTestTab({20, 10}), 0);
        EXPECT_EQ(pane.HitTestTab({95, 10}), 1);
        // Below the strip, on the list: the current tab stays.
        EXPECT_EQ(pane.HitTestTab({30, 100}), selected);
    }
    // Without tabs nothing is hit.
    CAdvertBetView empty(nullptr);
    EXPECT_EQ(empty.HitTestTab({5, 5}), -1);
}

TEST(AdvertBetView, SelectedTabIsDrawnLastInItsColour) {
    TestApp();
    TestPane pane;
    QImage image(140, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        pane.DrawTabs(p);
    }
    EXPECT_EQ(image.pixelColor(30, 12), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(90, 12), QColor(Qt::red));
    // The overlap belongs to the selected tab on top.
    EXPECT_EQ(image.pixelColor(60, 20), QColor(Qt::red));
    pane.SetSelected(0);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        pane.DrawTabs(p);
    }
    EXPECT_EQ(image.pixelColor(30, 12), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(56, 20), QColor(Qt::red));
}

TEST(AdvertBetView, HoverRotationAndGoingBack) {
    TestApp();
    TestPane pane;
    pane.OnMouseMove({20, 10});  // the page tab: no timer
    EXPECT_EQ(pane.GetSelectedTab(), 0);
    EXPECT_FALSE(pane.IsRotationTimerRunning());

    pane.OnMouseMove({90, 10});
    EXPECT_EQ(pane.GetSelectedTab(), 1);
    EXPECT_TRUE(pane.IsRotationTimerRunning());
    EXPECT_EQ(pane.GetRotationCount(), 2);
    pane.OnMouseMove({92, 12});  // within the same tab: nothing changes
    EXPECT_EQ(pane.GetRotationCount(), 2);

    // A page that never loads keeps the board up, the timer running.
    pane.OnRotationTimer();
    EXPECT_EQ(pane.GetSelectedTab(), 1);
    EXPECT_TRUE(pane.IsRotationTimerRunning());
    // Loaded, but the mouse is over the pane: still the board.
    pane.loaded = true;
    pane.inside = true;
    pane.OnRotationTimer();
    EXPECT_EQ(pane.GetSelectedTab(), 1);
    pane.inside = false;
    pane.OnRotationTimer();
    EXPECT_EQ(pane.GetSelectedTab(), 0);
    EXPECT_FALSE(pane.IsRotationTimerRunning());

    // Two more hovers re-arm the timer; the fourth does not.
    for (int i = 0; i < 2; ++i) {
        pane.OnMouseMove({20, 10});
        pane.OnMouseMove({90, 10});
        EXPECT_TRUE(pane.IsRotationTimerRunning());
        pane.OnRotationTimer();
    }
    EXPECT_EQ(pane.GetRotationCount(), 0);
    pane.OnMouseMove({20, 10});
    pane.OnMouseMove({90, 10});
    EXPECT_EQ(pane.GetSelectedTab(), 1);
    EXPECT_FALSE(pane.IsRotationTimerRunning());
    // A tick while the page tab is up only stops the timer.
    pane.OnMouseMove({20, 10});
    pane.OnRotationTimer();
    EXPECT_FALSE(pane.IsRotationTimerRunning());
}

TEST(AdvertBetView, WithoutAWebViewThePaneShowsANoticeAndGoesOn) {
    TestApp();
    TestPane pane;
    pane.resize(300, 200);
    pane.OnInitialUpdate();
    ASSERT_NE(pane.GetPage(), nullptr);
    ASSERT_NE(pane.GetList(), nullptr);
    EXPECT_EQ(pane.GetPage()->WebView(), nullptr);  // offscreen: no browser
    EXPECT_EQ(pane.GetPage()->geometry(), QRect(0, 24, 300, 176));
    EXPECT_EQ(pane.GetList()->geometry(), QRect(0, 24, 300, 176));
    EXPECT_TRUE(pane.GetPage()->IsAllowedListEnabled());
    platform::ui::SendMessage(pane.GetWindowId(), WM_ADVERTTEXT, 0, 0,
                              std::make_shared<std::string>("http://127.0.0.1/"));
    EXPECT_FALSE(pane.GetPage()->IsLoaded());

    // Removing a player without a row still clears the rounds.
    PLAYERINFO nobody;
    pane.RemovePlayerRow(nobody);
    EXPECT_EQ(pane.resets, 1);
}

TEST(AdvertHtmlCtrl, FailedAndLoadedFlags) {
    TestApp();
    {
        CAdvertHtmlCtrl ctrl(nullptr, {});
        // The lobby's schemes are taken as commands: cancelled, not failed.
        EXPECT_TRUE(ctrl.OnBeforeNavigate("VNLOLD://a.example/", true));
        EXPECT_FALSE(ctrl.IsFailed());
        // Whitelist off: ordinary addresses pass.
        EXPECT_FALSE(ctrl.OnBeforeNavigate("http://a.example/", true));
        ctrl.OnNavigateComplete("about:blank");
        EXPECT_FALSE(ctrl.IsLoaded());
        ctrl.OnNavigateComplete("");
        EXPECT_FALSE(ctrl.IsLoaded());
        ctrl.OnNavigateComplete("http://a.example/");
        EXPECT_TRUE(ctrl.IsLoaded());
    }
    {
        CAdvertHtmlCtrl ctrl(nullptr, {});
        ctrl.OnBeforeNavigate("res://ieframe.dll/NavCancl.htm", true);
        EXPECT_TRUE(ctrl.IsFailed());
        ctrl.OnNavigateComplete("http://a.example/");
        EXPECT_FALSE(ctrl.IsLoaded());  // a failed page never counts as loaded
    }
    {
        CAdvertHtmlCtrl ctrl(nullptr, {});
        bool cancel = true;
        ctrl.OnNavigateError("http://a.example/", "", 404, cancel);
        EXPECT_TRUE(ctrl.IsFailed());
        EXPECT_FALSE(cancel);  // the error is never cancelled
    }
    {
        // Whitelist on without a file: only javascript: passes.
        CAdvertHtmlCtrl ctrl(nullptr, {});
        ctrl.EnableAllowedList(true);
        EXPECT_TRUE(ctrl.OnBeforeNavigate("http://a.example/", true));
        EXPECT_FALSE(ctrl.OnBeforeNavigate("javascript:void(0)", false));
    }
}
