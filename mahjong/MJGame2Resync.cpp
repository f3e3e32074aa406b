// The table rebuilt from the game information after the server sent it
// again (a resync after a network fault, a watcher or a returning player).
// Every count and id comes from the server: the hands are filled through
// SetHandTiles, which never writes past the concealed hand.
#include <algorithm>
#include <array>

#include "client/GameInfo.h"
#include "mahjong/MJGame2.h"
#include "mahjong/MJGameHost.h"

void CMJGame2::ResyncTable() {
    RestoreWall();
    RestoreDiscards();
    CGameInfo* info = GetGameInfo();
    if (!info) return;

    const int drawnSeat = info->HasTurnDrawn() ? ChairToSeat(info->GetTurnChair()) : -1;
    const int end = ScanCount(GetHandSize());
    const int players = std::clamp(m_nPlayerCount, 0, kMJSeats);
    for (int chair = 0; chair < players; ++chair) {
        const int seat = ChairToSeat(chair);
        if (!ValidSeat(seat)) continue;
        auto& hand = Hand(seat);
        hand[0].bInUse = seat == drawnSeat ? 1 : 0;
        hand[0].bStanding = hand[0].bInUse;
        if (seat == kMJLocalSeat) continue;
        for (int place = 1; place < end; ++place) {
            hand[static_cast<std::size_t>(place)].bInUse = 1;
            hand[static_cast<std::size_t>(place)].bStanding = 1;
        }
    }

    // The local hand: its ids, or faces it does not see for an onlooker.
    std::array<int, kMJIdList> ids;
    const int count = ReadOwnTiles(*info, ids);
    SetHandTiles(kMJLocalSeat, std::span<const int>(ids.data(), static_cast<std::size_t>(count)));
    OnSort();
}
