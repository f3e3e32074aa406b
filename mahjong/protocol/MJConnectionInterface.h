// IMJConnection: the mahjong requests as the game object sends them. The
// mahjong game-server connection implements it; the game reaches it through
// its host, and tests put a recorder in its place. Each sender fixes the
// request code, the body length and whether it waits for the reply, takes
// its arguments in one order (the request code where it has several, the
// body, then what the reply fills) and returns one MJSendResult.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "mahjong/protocol/MJRequest.h"

// What a sender makes of its request: the answer its callers use (nStatus,
// as the sender's comment says), the server's reply code (0 when none came
// or the sender keeps none) and the framework's error text (empty when the
// request went through), which the mahjong layer only logs.
struct [[nodiscard]] MJSendResult {
    int nStatus = 0;
    int nReplyCode = 0;
    std::string text;
};

class IMJConnection {
public:
    virtual ~IMJConnection() = default;

    using Body = std::span<const std::uint8_t>;
    using GangClaimReply = std::array<std::uint8_t, MJ_LEN_GANG_CLAIM_REPLY>;

    // Not waited for; status 1 when the request went out.
    virtual MJSendResult RequestLookOn() = 0;
    virtual MJSendResult AnswerLookOn(int watcherUserId, int allow) = 0;
    virtual MJSendResult SendPass(Body body) = 0;
    // Waited for: status the reply code, 0 when the request failed.
    virtual MJSendResult SendWin(Body body) = 0;
    // Waited for (229045, 229047 or 229049): status 1 when the server
    // answered 10, with the reply record filled; the reply code either way.
    virtual MJSendResult SendGangExec(std::uint32_t code, Body body, MJDRAWREPLY& reply) = 0;
    // Waited for: status 1 when the server answered 10; the reply code only
    // when the request went through.
    virtual MJSendResult SendPengExec(Body body) = 0;
    // As SendPengExec, the reply code also after a failed request.
    virtual MJSendResult SendChiExec(Body body) = 0;
    // Not waited for.
    virtual MJSendResult SendChiClaim(Body body) = 0;
    virtual MJSendResult SendPengClaim(Body body) = 0;
    // Waited for: status 1 when the server answered 10.
    virtual MJSendResult SendGangClaim(Body body, GangClaimReply& reply) = 0;
    // Waited for: status the reply code, 10100 when the request failed.
    virtual MJSendResult SendDiscardGetCode(Body body) = 0;
    // Not waited for.
    virtual MJSendResult SendDiscardNoCheck(Body body) = 0;
    // Waited for: status 1 when a tile came back; 229101 leaves -1 in the
    // tile field.
    virtual MJSendResult SendDraw(Body body, MJDRAWREPLY& reply) = 0;
    // Not waited for.
    virtual MJSendResult SendDrawNoCheck(Body body) = 0;
    // As SendDraw.
    virtual MJSendResult SendFlower(Body body, MJDRAWREPLY& reply) = 0;
    // Not waited for; builds its own body.
    virtual MJSendResult SendLeaveReturn(int kind) = 0;
};
