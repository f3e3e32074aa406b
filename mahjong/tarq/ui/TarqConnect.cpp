/*
 * Sends the leave request and its answer, each headed by the player's own ids, and returns only
 * the status, without the reply code.
 */
#include "mahjong/tarq/ui/TarqConnect.h"

int CTarqConnect::SendExitRequest(std::string_view reason) {
    return Send(MJ_REQ_EXIT_REQUEST, MJMakeExitRequest(OwnHead(), reason), MJ_LEN_EXIT_REQUEST, false).nStatus;
}

int CTarqConnect::SendExitAnswer(int requesterUserId, int agree) {
    return Send(MJ_REQ_EXIT_ANSWER, MJMakeExitAnswer(OwnHead(), requesterUserId, agree), MJ_LEN_EXIT_ANSWER, false)
        .nStatus;
}
