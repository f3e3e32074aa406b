// CTarqConnect: the product's game-server connection, the one the
// application holds. To the mahjong requests it adds the leave request
// between players and its answer, both sent without waiting.
#pragma once

#include <string_view>

#include "mahjong/ui/MJConnection.h"

class CTarqConnect : public CMJConnection {
public:
    using CMJConnection::CMJConnection;

    // Request 400006: asks the other players to let this one leave; the
    // reason (GBK) is cut to 63 bytes. 1 when it went out.
    virtual int SendExitRequest(std::string_view reason);
    // Request 400007: answers another player's leave request (agree 1 or 0).
    virtual int SendExitAnswer(int requesterUserId, int agree);
};
