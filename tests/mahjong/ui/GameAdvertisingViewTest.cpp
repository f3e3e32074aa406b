#include <gtest/gtest.h>

#include <QTableWidgetItem>
#include <QTest>

#include "client/GameMessages.h"
#include "client/ReportListCtrl.h"
#include "client/web/AdvertHtmlCtrl.h"
#include "mahjong/tarq/ui/GameAdvertisingView.h"
#include "platform/ui/QtText.h"
#include "tests/client/QtTestApp.h"
#include "tests/mahjong/ui/ResultsTestSupport.h"

namespace {

QString Cell(CReportListCtrl* list, int row, int column) {
    auto* item = list->item(row, column);
    return item ? item->text() : QString();
}

}  // namespace

TEST(GameAdvertisingView, BoardRunsFromEntryOverSeveralHands) {
    TestApp();
    ResultsApp app;
    FakeSeatHost host;
    ResultsInfo info(host);
    info.SetHand(0, true);
    SetChairs(info.GetGameData(), 5060, {100, -50, 0, -50});  // silver totals at entry
    SetChairs(info.GetGameData(), 5044, {10, -5, 0, -5});     // silver of the last hand
    SetChairs(info.GetGameData(), 5028, {7, 7, 7, 7});        // points: not shown on a silver table

    CGameAdvertisingView pane(&app, &info);
    pane.resize(300, 200);
    pane.OnInitialUpdate();
    EXPECT_EQ(pane.GetTabHeight(), 24);
    EXPECT_EQ(pane.GetSelectedTab(), 1);
    EXPECT_EQ(pane.GetRotationSeconds(), 10);
    EXPECT_EQ(pane.GetRotationCount(), 3);
    EXPECT_EQ(pane.GetSelectedColor(), ToQColor(4947761));
    EXPECT_EQ(pane.GetUnselectedColor(), ToQColor(4220204));

    platform::ui::SendMessage(pane.GetWindowId(), WM_GAMEENTERED, 0, 0,
                              std::make_shared<std::string>("http://127.0.0.1/advert.htm"));
    CReportListCtrl* list = pane.GetList();
    ASSERT_EQ(list->columnCount(), 3);
    ASSERT_EQ(list->rowCount(), 4);
    EXPECT_TRUE(pane.IsRotationTimerRunning());
    EXPECT_EQ(Cell(list, 0, 0), platform::ui::FromGbk("东家"));
    EXPECT_EQ(Cell(list, 0, 1), "100");
    EXPECT_EQ(Cell(list, 1, 2), "-5");

    // Two hands: the totals run on, the last column shows the hand.
    for (auto [hand, silver] : {std::pair{1, std::array{-20, 20, 0, 0}}, {2, std::array{5, 5, -10, 0}}}) {
        info.SetHand(hand, true);
        info.SetResult(silver, {1, 1, 1, 1});
        pane.AddRoundColumn();
    }
    EXPECT_EQ(pane.GetSeatTotal(0), 85);
    EXPECT_EQ(pane.GetSeatTotal(1), -25);
    EXPECT_EQ(Cell(list, 0, 1), "85");
    EXPECT_EQ(Cell(list, 0, 2), "5");
    EXPECT_EQ(Cell(list, 2, 2), "-10");
    EXPECT_EQ(pane.GetRoundCount(), 2u);

    // Hand number 0 adds nothing; totals near the int range stay in it.
    info.SetHand(0, true);
    pane.AddRoundColumn();
    EXPECT_EQ(pane.GetRoundCount(), 2u);
    info.SetHand(3, true);
    info.SetResult({2147483647, 0, 0, 0}, {});
    pane.AddRoundColumn();
    pane.AddRoundColumn();
    EXPECT_EQ(pane.GetSeatTotal(0), 2147483647);

    // A player leaving clears the rounds and his row.
    pane.RemovePlayerRow(app.Seat(3));
    EXPECT_EQ(list->rowCount(), 3);
    EXPECT_EQ(pane.GetRoundCount(), 0u);
    EXPECT_EQ(Cell(list, 0, 1), "0");
    // A re-added player moves to the bottom, once.
    pane.AddPlayerRow(app.Seat(0));
    EXPECT_EQ(list->rowCount(), 3);
    EXPECT_EQ(Cell(list, 2, 0), platform::ui::FromGbk("东家"));
    pane.AddPlayerRow(PLAYERINFO{});
    EXPECT_EQ(list->rowCount(), 3);
}

TEST(GameAdvertisingView, PointsTableAndTheShownControl) {
    TestApp();
    ResultsApp app;
    FakeSeatHost host;
    ResultsInfo info(host);
    info.SetHand(0, false);
    SetChairs(info.GetGameData(), 5028, {3, 2, 1, 0});
    SetChairs(info.GetGameData(), 5060, {9, 9, 9, 9});
    CGameAdvertisingView pane(&app, &info);
    pane.resize(300, 200);
    pane.OnInitialUpdate();
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    pane.OnGameEntered("");
    EXPECT_EQ(Cell(pane.GetList(), 0, 1), "3");
    EXPECT_TRUE(pane.GetList()->isVisible());
    EXPECT_FALSE(pane.GetPage()->isVisible());
    // Hovering over the page tab shows the page once the pane paints.
    pane.OnMouseMove({20, 10});
    pane.repaint();
    EXPECT_EQ(pane.GetSelectedTab(), 0);
    EXPECT_FALSE(pane.GetList()->isVisible());
    EXPECT_TRUE(pane.GetPage()->isVisible());
}

// The frame posts the pane its game-entered message, so seats and hand
// results may come before the board has its columns.
TEST(GameAdvertisingView, SeatsAndHandsBeforeTheBoardIsSetUpCountOnceItIs) {
    TestApp();
    ResultsApp app;
    FakeSeatHost host;
    ResultsInfo info(host);
    info.SetHand(0, true);
    SetChairs(info.GetGameData(), 5060, {100, -50, 0, -50});
    SetChairs(info.GetGameData(), 5044, {10, -5, 0, -5});

    CGameAdvertisingView pane(&app, &info);
    pane.resize(300, 200);
    pane.AddPlayerRow(app.Seat(0));  // before the list exists
    pane.OnInitialUpdate();
    pane.AddPlayerRow(app.Seat(1));  // the list has no columns yet
    EXPECT_EQ(pane.GetList()->rowCount(), 0);
    info.SetHand(1, true);
    info.SetResult({-20, 20, 0, 0}, {});
    pane.AddRoundColumn();
    pane.OnGameEntered("");
    CReportListCtrl* list = pane.GetList();
    ASSERT_EQ(list->rowCount(), 4);
    EXPECT_EQ(pane.GetSeatTotal(0), 80);
    EXPECT_EQ(Cell(list, 0, 1), "80");
    EXPECT_EQ(Cell(list, 0, 2), "-20");
    EXPECT_EQ(Cell(list, 1, 1), "-30");
    EXPECT_EQ(Cell(list, 2, 2), "0");

    // A reset before entry (a seat emptied) leaves the entry's figures out.
    CGameAdvertisingView reset(&app, &info);
    reset.resize(300, 200);
    reset.OnInitialUpdate();
    reset.RemovePlayerRow(app.Seat(3));
    reset.OnGameEntered("");
    EXPECT_EQ(reset.GetSeatTotal(0), 0);
    EXPECT_EQ(Cell(reset.GetList(), 0, 1), "0");
}
