// CResultDlg: the settlement, dialog 274 "麻将". A modeless dialog over the
// table at the end of every hand: the four players with their silver and
// points and how the hand ended for each, and, for the player clicked in the
// list (first the winner), the items of the hand in 台 and 番 with a summary.
// Closing it, by "确定", its close box or Escape, resets the table for the
// next hand and hides it; it is shown again at the next hand's end.
#pragma once

#include <QDialog>

#include "mahjong/tarq/Settlement.h"

class CGameApp;
class CReportListCtrl;
class QLabel;
class QPushButton;

// Where the settlement comes from and what closing it does: the product's
// game, which holds the game information.
class ISettlementSource {
public:
    virtual ~ISettlementSource() = default;
    // The hand-result record and its entries, read.
    virtual SETTLEMENT ReadSettlementRecord() = 0;
    virtual bool IsSilverTable() = 0;
    // The table reset after the settlement (CTarqGame::OnSettlementClosed).
    virtual void OnSettlementClosed() = 0;
};

inline constexpr int kResultDialogId = 274;

class CResultDlg : public QDialog {
public:
    CResultDlg(CGameApp* app, ISettlementSource* source, QWidget* parent = nullptr);

    // Fills the dialog from the source and shows it, centred on the table view.
    void ShowResult(QWidget* tableView);
    // The item list and the summary of one chair.
    void FillResult(int chair);
    void OnItemClick(int row);
    void OnOK();

    CReportListCtrl* PlayerList() const { return m_playerList; }
    CReportListCtrl* ItemList() const { return m_itemList; }
    QLabel* Summary() const { return m_summary; }
    QLabel* NextBase() const { return m_nextBase; }
    QLabel* SelectedName() const { return m_name; }
    QPushButton* OkButton() const { return m_ok; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void AddPlayerRows();

    CGameApp* m_pApp;
    ISettlementSource* m_pSource;
    SETTLEMENT m_result;
    QLabel* m_avatar = nullptr;               // 1033
    QLabel* m_name = nullptr;                 // 1090
    QLabel* m_summary = nullptr;              // 1091
    QLabel* m_nextBase = nullptr;             // 1096
    CReportListCtrl* m_itemList = nullptr;    // 1092
    CReportListCtrl* m_playerList = nullptr;  // 1093
    QPushButton* m_ok = nullptr;
};
