// The settlement at the end of a hand, and the table's reset when the player
// closes it.
#include "client/core/GameInfo.h"
#include "client/core/SeatPlates.h"
#include "mahjong/table/MJGameHost.h"
#include "mahjong/tarq/TarqGame.h"

void CTarqGame::ShowSettlement(MJBody record) {
    if (m_pSettlementView) m_pSettlementView->ShowSettlement(record);
}

void CTarqGame::OnSettlementClosed() {
    // A hand that started while the settlement stood open keeps its table.
    if (Host().IsGameRunning() || m_bPlaying) return;
    if (CGameInfo* info = Host().GetGameInfo()) info->SetTableFlags(0);
    ClearTable();
    if (CSeatPlates* plates = Host().GetSeatPlates()) {
        plates->SetDealerFlags(0);
        plates->SetReadyFlags(0);
    }
    HideInfoAndClock();
    ShowDicePanel(0);
    RefreshTable(MJ_REFRESH_ALL);
    HideJokerFrame();
    if (Host().IsLookOn()) return;
    EnableTrusteeButton(1);
    ShowSystemButtons(0);
    ShowStartControl();
}
