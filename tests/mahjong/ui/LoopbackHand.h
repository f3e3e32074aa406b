// What the tests that play whole hands over loopback share: the inbox the
// connection's notifications arrive in, and each mahjong notification
// handed to the game's door.
#pragma once

#include <algorithm>
#include <memory>

#include "mahjong/table/MJGame2.h"
#include "platform/ByteFields.h"
#include "tests/client/Inbox.h"
#include "tests/mahjong/FakeMJHost.h"

// Hands one notification to the game's door as the notification handler
// does, the new hand's record into the game information first;
// returns the winner's chair (-1 for a drawn hand) when it ends the hand,
// else -2.
inline int FeedNotification(CMJGame2& game, FakeMJHost& host, const ZOKMSG& msg) {
    const std::span<const std::uint8_t> b(msg.body);
    const std::uint32_t code = msg.GetCode();
    if (code == MJN_NEW_HAND)
        std::copy_n(b.begin(), std::min(b.size(), host.info.record.size()), host.info.record.begin());
    game.OnTableNotify(code, b);
    return code == MJN_HAND_RESULT ? platform::ReadI32(b, 680) : -2;
}
