// CTarqSettlement: the settlement of the product's game in the main window.
// At the end of a hand the game hands it the hand just ended; the dialog is
// made on the first hand end and then only hidden and shown again, centred
// on the table pane. It reads the hand from the game information, and its
// close resets the game's table.
#pragma once

#include <QPointer>

#include "mahjong/tarq/TarqGame.h"
#include "mahjong/tarq/ui/ResultDlg.h"

class CGameApp;
class CTarqGameData;

class CTarqSettlement : public CTarqGame::ISettlementView, public ISettlementSource {
public:
    // `tableView` is the dialog's parent and the pane it is centred on.
    CTarqSettlement(CGameApp* app, CTarqGame& game, CTarqGameData& data, QWidget* tableView);
    ~CTarqSettlement() override;

    void ShowSettlement(MJBody record) override;
    SETTLEMENT ReadSettlementRecord() override;
    bool IsSilverTable() override;
    void OnSettlementClosed() override;

    // The dialog once a hand has ended, else null.
    CResultDlg* Dialog() const { return m_dialog.data(); }

private:
    CGameApp* m_pApp;
    CTarqGame& m_game;
    CTarqGameData& m_data;
    QPointer<QWidget> m_tableView;
    QPointer<CResultDlg> m_dialog;
};
