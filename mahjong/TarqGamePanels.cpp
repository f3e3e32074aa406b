// CTarqGame's information panel and dice display, laid out by
// TarqTableLayout and drawn through the hooks of the product's table.

#include <cstddef>

#include "client/GameInfo.h"
#include "mahjong/MJGameHost.h"
#include "mahjong/TarqGame.h"

// Counts the wall places still in use, stopping at the smaller of the tile count and the wall
// array's size.
int CTarqGame::CountWallTiles() {
    int n = 0;
    for (int p = 0; p < GetTileCount() && p < kMJWallPlaces; ++p) n += m_mjWall[static_cast<std::size_t>(p)].bInUse ? 1 : 0;
    return n;
}

namespace {

// Sets silver on every path; without game information it is false and the stake is 0.
int BaseStake(CGameInfo* info, bool& silver) {
    silver = info && info->IsSilverTable();
    if (!info) return 0;
    return silver ? info->GetStakeSilver() : info->GetStakePoints();
}

}  // namespace

void CTarqGame::DrawInfoPanel() {
    PlaceWindMarks();
    bool silver = false;
    const int stake = BaseStake(GetGameInfo(), silver);
    const MJRECT panel = MJInfoPanelRect(GetTableScene());
    DrawPanelCanvas(TarqInfoPanelItems(stake, silver, CountWallTiles(), panel.bottom - panel.top), TarqInfoPanelPos(panel));
}

// Draws the same panel as DrawInfoPanel but passes -1 instead of a wall count, after showing the
// dice unless the table is small.
void CTarqGame::ShowBaseStake() {
    PlaceWindMarks();
    if (!GetTableScene().bSmall) ShowDicePanel(1);
    bool silver = false;
    const int stake = BaseStake(GetGameInfo(), silver);
    const MJRECT panel = MJInfoPanelRect(GetTableScene());
    DrawPanelCanvas(TarqInfoPanelItems(stake, silver, -1, panel.bottom - panel.top), TarqInfoPanelPos(panel));
}

// Seat -1 with an empty list is drawn when the dice are hidden or the dealer's seat is not valid.
// Missing game information also gives seat -1, so the GetDice call below depends on ValidSeat
// refusing it.
void CTarqGame::ShowDicePanel(int show) {
    CGameInfo* info = GetGameInfo();
    const int seat = info ? ChairToSeat(info->GetDealerChair()) : -1;
    if (!show || !ValidSeat(seat)) {
        DrawDiceCanvas(-1, {});
        return;
    }
    int dice[4] = {};
    info->GetDice(dice);
    DrawDiceCanvas(seat, TarqDiceItems(dice[0], dice[1]));
}
