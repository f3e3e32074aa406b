/*
 * Checks how a finished hand is turned into the settlement dialog's texts and what closing the
 * dialog does. Two tests feed CResultDlg from a source that reads a byte record filled by the
 * test, once with a winner and once drawn. The last one goes through CTarqSettlement, where the
 * end of a hand in the game opens the dialog and the figures come from the game information.
 * Values are written at fixed byte offsets before the dialog is shown, since showing it is what
 * reads them.
 */
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "client/ReportListCtrl.h"
#include "mahjong/tarq/TarqGame.h"
#include "mahjong/tarq/ui/ResultDlg.h"
#include "mahjong/tarq/ui/TarqSettlement.h"
#include "platform/ui/QtText.h"
#include "tests/client/QtTestApp.h"
#include "tests/mahjong/FakeMJHost.h"
#include "tests/mahjong/ui/ResultsTestSupport.h"

namespace {

using platform::ui::FromGbk;

// Stands in for the game: the test edits `record` and `entries` directly, and `closed` counts how
// often the dialog reported its closing.
class Source : public ISettlementSource {
public:
    std::vector<std::uint8_t> record = std::vector<std::uint8_t>(1676, 0);
    std::vector<std::vector<std::uint8_t>> entries;
    bool silver = true;
    int closed = 0;
    SETTLEMENT ReadSettlementRecord() override {
        // The views are rebuilt at each read and own nothing; they point into `entries`, which
        // must not change during the call.
        std::vector<std::span<const std::uint8_t>> views(entries.begin(), entries.end());
        return ReadSettlement(record, views);
    }
    bool IsSilverTable() override { return silver; }
    void OnSettlementClosed() override { ++closed; }
};

// One player's entry of 172 bytes: the chair at 0, the first item's value at 12 and the total at
// 140, with the rest zero.
std::vector<std::uint8_t> Entry(int chair, int fan0, int total) {
    std::vector<std::uint8_t> e(172, 0);
    platform::WriteI32(e, 0, chair);
    platform::WriteI32(e, 12, fan0);
    platform::WriteI32(e, 140, total);
    return e;
}

QString Cell(CReportListCtrl* list, int row, int column) {
    auto* item = list->item(row, column);
    // A cell without an item reads as empty text, so a missing cell fails the comparison and does
    // not crash the test.
    return item ? item->text() : QString();
}

}  // namespace

TEST(ResultDlg, ShowsTheHandAndTheClickedPlayersItems) {
    TestApp();
    ResultsApp app;
    Source source;
    platform::WriteI32(source.record, 16, 1);  // dealer
    // Silver by chair stands at 320 and points by chair at 288: chair 1 gains the 60 and 6 that
    // chair 0 loses.
    SetChairs(source.record, 320, {-60, 60, 0, 0});
    SetChairs(source.record, 288, {-6, 6, 0, 0});
    SetChairs(source.record, 660, {0, 5, 0, 0});
    // Offset 676 names the chair shown with 放冲 and 680 the one shown with 胡, here 0 and 1.
    platform::WriteI32(source.record, 676, 0);
    platform::WriteI32(source.record, 680, 1);
    platform::WriteI32(source.record, 0, 1 << 24);
    platform::WriteI32(source.record, 544, 250);
    platform::WriteI32(source.record, 1652, 5);
    std::string names = "清一色|门清";
    // The names are one string split at the bar; the first belongs to the first value of the
    // entry. The -3 stored there is displayed as 3番.
    std::copy(names.begin(), names.end(), source.record.begin() + 1360);
    source.entries = {Entry(1, -3, 3), Entry(0, 0, 0)};

    CResultDlg dlg(&app, &source);
    dlg.ShowResult(nullptr);
    auto* players = dlg.PlayerList();
    ASSERT_EQ(players->rowCount(), 4);
    EXPECT_EQ(Cell(players, 1, 0), FromGbk("南家(庄)"));
    EXPECT_EQ(Cell(players, 1, 1), FromGbk("60两"));
    EXPECT_EQ(Cell(players, 0, 2), FromGbk("-6分"));
    EXPECT_EQ(Cell(players, 1, 3), FromGbk("胡"));
    EXPECT_EQ(Cell(players, 0, 3), FromGbk("放冲"));
    // Before any click the details are those of chair 1. The 40台 agree with a 5 doubled three
    // times, once for each 番.
    EXPECT_EQ(dlg.Summary()->text(), FromGbk("总共40台(3番)\n\n\n赢60两6分"));
    EXPECT_EQ(dlg.NextBase()->text(), FromGbk("下一局基础银：\n250 两"));
    EXPECT_EQ(Cell(dlg.ItemList(), 0, 0), FromGbk("底数"));
    EXPECT_EQ(Cell(dlg.ItemList(), 3, 0), FromGbk("清一色"));
    EXPECT_EQ(Cell(dlg.ItemList(), 3, 1), FromGbk("3番"));

    // Clicking a row shows that player; clicking no row changes nothing.
    dlg.OnItemClick(0);
    EXPECT_EQ(dlg.SelectedName()->text(), FromGbk("东家"));
    EXPECT_EQ(dlg.Summary()->text(), FromGbk("总共0台(0番)\n\n\n输60两6分"));
    dlg.OnItemClick(-1);
    EXPECT_EQ(dlg.SelectedName()->text(), FromGbk("东家"));
}

TEST(ResultDlg, DrawnHandAndClosing) {
    TestApp();
    ResultsApp app;
    Source source;
    source.silver = false;
    // With -1 as both chairs nobody won, so the summary is 和局 and no items are listed.
    platform::WriteI32(source.record, 680, -1);
    platform::WriteI32(source.record, 676, -1);
    CResultDlg dlg(&app, &source);
    dlg.ShowResult(nullptr);
    EXPECT_EQ(dlg.Summary()->text(), FromGbk("和局"));
    EXPECT_EQ(dlg.ItemList()->rowCount(), 0);
    EXPECT_TRUE(dlg.NextBase()->text().isEmpty());
    EXPECT_TRUE(dlg.isVisible());

    // The close box acts as "确定": the table is reset and the dialog hidden.
    dlg.close();
    EXPECT_EQ(source.closed, 1);
    EXPECT_FALSE(dlg.isVisible());
    dlg.ShowResult(nullptr);
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    // Each showing adds one close, whether it ended by the close box or the button.
    EXPECT_EQ(source.closed, 2);
    EXPECT_FALSE(dlg.isVisible());
}

// The product's settlement in the window: one dialog, made at the first
// hand end and shown again at the next, whose 确定 resets the game's table.
TEST(TarqSettlement, OneDialogForEveryHandAndItsCloseResetsTheTable) {
    TestApp();
    ResultsApp app;
    FakeMJHost host;
    CTarqGame game{host, host.engine, host.resources};
    ResultsInfo data(host.seatHost);
    QWidget table;
    table.resize(800, 600);
    table.show();
    std::vector<std::uint8_t> record(MJ_LEN_ROUND_RECORD, 0);
    {
        // Scoped so that the settlement is destroyed before the last hand end below, which the
        // game must survive.
        CTarqSettlement settlement(&app, game, data, &table);
        EXPECT_EQ(settlement.Dialog(), nullptr);
        data.SetResult({-30, -30, -30, 90}, {-3, -3, -3, 9});
        // Sets the table flags to a value other than 0, so that the 0 after the click shows a real
        // reset.
        host.info.Set(56, 1);
        game.OnHandEnd(record);
        CResultDlg* dialog = settlement.Dialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        // The record passed to the game is all zeros, so a 9 can only have come from `data`.
        EXPECT_EQ(Cell(dialog->PlayerList(), 3, 2), FromGbk("9分")) << "read from the game information";
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(host.info.GetTableFlags(), 0) << "the table was reset";

        data.SetResult({0, 0, 0, 0}, {1, 2, 3, -6});
        game.OnHandEnd(record);
        EXPECT_EQ(settlement.Dialog(), dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(Cell(dialog->PlayerList(), 3, 2), FromGbk("-6分"));
    }
    game.OnHandEnd(record);  // the window is gone: nothing shows, nothing breaks
}
