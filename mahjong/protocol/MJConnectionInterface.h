// IMJConnection: the mahjong requests as the game object sends them. The
// mahjong game-server connection implements it; the game reaches it through
// its host, and tests put a recorder in its place. Each sender fixes the
// request code, the body length and whether it waits for the reply, and
// returns as its comment says. `text` receives the framework's error text,
// which the mahjong layer does not show.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "mahjong/protocol/MJRequest.h"

class IMJConnection {
public:
    virtual ~IMJConnection() = default;

    using Body = std::span<const std::uint8_t>;
    using GangClaimReply = std::array<std::uint8_t, MJ_LEN_GANG_CLAIM_REPLY>;

    // Not waited for; 1 when the request went out.
    virtual int RequestLookOn() = 0;
    virtual int AnswerLookOn(int watcherUserId, int allow) = 0;
    virtual int SendPass(std::string& text, Body body) = 0;
    // Waited for: the reply code, 0 when the request failed.
    virtual int SendWin(std::string& text, Body body) = 0;
    // Waited for (229045, 229047 or 229049): 1 when the server answered 10,
    // with the reply record filled; the reply code is stored either way.
    virtual int SendGangExec(std::string& text, std::uint32_t code, Body body, MJDRAWREPLY& reply,
                             int& replyCode) = 0;
    virtual int SendPengExec(std::string& text, int& replyCode, Body body) = 0;
    virtual int SendChiExec(std::string& text, Body body, int& replyCode) = 0;
    // Not waited for.
    virtual int SendChiClaim(std::string& text, Body body) = 0;
    virtual int SendPengClaim(std::string& text, Body body) = 0;
    // Waited for: 1 when the server answered 10.
    virtual int SendGangClaim(std::string& text, Body body, GangClaimReply& reply) = 0;
    // Waited for: the reply code, 10100 when the request failed.
    virtual int SendDiscardGetCode(std::string& text, Body body) = 0;
    // Not waited for.
    virtual int SendDiscardNoCheck(std::string& text, Body body) = 0;
    // Waited for: 1 when a tile came back; 229101 leaves -1 in the tile field.
    virtual int SendDraw(std::string& text, Body body, MJDRAWREPLY& reply) = 0;
    // Not waited for.
    virtual int SendDrawNoCheck(std::string& text, Body body) = 0;
    // As SendDraw.
    virtual int SendFlower(std::string& text, Body body, MJDRAWREPLY& reply) = 0;
    // Not waited for; builds its own body.
    virtual int SendLeaveReturn(int kind) = 0;
};
