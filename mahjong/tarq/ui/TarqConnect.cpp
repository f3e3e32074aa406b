#include "mahjong/tarq/ui/TarqConnect.h"

int CTarqConnect::SendExitRequest(std::string_view reason) {
    std::string text;
    return SendUnwaited(text, MJ_REQ_EXIT_REQUEST, MJMakeExitRequest(OwnHead(), reason), MJ_LEN_EXIT_REQUEST);
}

int CTarqConnect::SendExitAnswer(int requesterUserId, int agree) {
    std::string text;
    return SendUnwaited(text, MJ_REQ_EXIT_ANSWER, MJMakeExitAnswer(OwnHead(), requesterUserId, agree),
                        MJ_LEN_EXIT_ANSWER);
}
