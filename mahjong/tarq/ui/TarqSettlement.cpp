/*
 * Stands between the game and the settlement dialog: it is the game's view from construction to
 * destruction, and the dialog's source.
 */
#include "mahjong/tarq/ui/TarqSettlement.h"

#include "mahjong/tarq/TarqGameData.h"

CTarqSettlement::CTarqSettlement(CGameApp* app, CTarqGame& game, CTarqGameData& data, QWidget* tableView)
    : m_pApp(app), m_game(game), m_data(data), m_tableView(tableView) {
    m_game.SetSettlementView(this);
}

CTarqSettlement::~CTarqSettlement() {
    // The game lets go of this view before the dialog is deleted.
    m_game.SetSettlementView(nullptr);
    delete m_dialog.data();
}

void CTarqSettlement::ShowSettlement(MJBody) {
    // The record is already in the game information, which the dialog reads.
    if (!m_tableView) return;
    // If the parent window deleted the dialog, the QPointer is null and a new one is made.
    if (!m_dialog) m_dialog = new CResultDlg(m_pApp, this, m_tableView->window());
    m_dialog->ShowResult(m_tableView);
}

SETTLEMENT CTarqSettlement::ReadSettlementRecord() { return ReadSettlement(m_data); }

bool CTarqSettlement::IsSilverTable() { return m_data.IsSilverTable() != 0; }

void CTarqSettlement::OnSettlementClosed() { m_game.OnSettlementClosed(); }
