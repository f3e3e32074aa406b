// What the tests that play whole hands over loopback share: the inbox the
// connection's notifications arrive in, and the routing of each mahjong
// notification to the game's handler.
#pragma once

#include <algorithm>
#include <memory>

#include "mahjong/table/MJGame2.h"
#include "platform/ByteFields.h"
#include "tests/client/Inbox.h"
#include "tests/mahjong/FakeMJHost.h"

// Hands one notification to the game as the notification handler would;
// returns the winner's chair (-1 for a drawn hand) when it ends the hand,
// else -2.
inline int FeedNotification(CMJGame2& game, FakeMJHost& host, const ZOKMSG& msg) {
    const std::span<const std::uint8_t> b(msg.body);
    switch (const std::uint32_t code = msg.GetCode()) {
        case MJN_NEW_HAND:
            std::copy_n(b.begin(), std::min(b.size(), host.info.record.size()), host.info.record.begin());
            game.OnNewHand();
            break;
        case MJN_DEAL: game.OnDealTiles(b); break;
        case MJN_DISCARD: game.OnDiscard(b); break;
        case MJN_DRAWN: game.OnTileDrawn(b); break;
        case MJN_COUNTDOWN_END: game.OnCountdownEnd(b); break;
        case MJN_PENG_CLAIMED: game.OnPengClaimed(b); break;
        case MJN_CHI_CLAIMED: game.OnChiClaimed(b); break;
        case MJN_GANG_CLAIMED: game.OnGangClaimed(b); break;
        case MJN_PENG_PLACED: game.OnPengPlaced(b); break;
        case MJN_CHI_PLACED: game.OnChiPlaced(b); break;
        case MJN_GANG_PLACED:
        case MJN_CONCEALED_GANG:
        case MJN_ADDED_GANG: game.OnGangPlaced(code, b); break;
        case MJN_FLOWER: game.OnFlower(b); break;
        case MJN_HAND_RESULT:
            game.OnHandEnd(b);
            return platform::ReadI32(b, 680);
        default: break;
    }
    return -2;
}
