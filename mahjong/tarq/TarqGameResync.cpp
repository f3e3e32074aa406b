// The product's rebuild of the table after the server sent it again: the
// layer's rebuild, then the product's panels, and the server told that the
// player is back at the table.
#include "mahjong/table/MJGameHost.h"
#include "mahjong/tarq/TarqGame.h"

void CTarqGame::ResyncTable() {
    CMJGame2::ResyncTable();
    ShowBaseStake();
    DrawJokerFrame();
    ShowOperateBar(0);
    if (!Host().IsLookOn()) {
        if (IMJConnection* conn = ConnectionFor(MJ_REQ_BACK_AT_TABLE))
            StatusOf(MJ_REQ_BACK_AT_TABLE, conn->SendLeaveReturn(MJ_BACK_AT_TABLE));
    }
    ShowTurnOptions();
}
