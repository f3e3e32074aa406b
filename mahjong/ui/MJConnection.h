// CMJConnection: the game-server connection of the mahjong layer. It adds
// the mahjong requests to the framework's connection: every sender fixes the
// request code, the body length and whether the client waits for the reply,
// and makes of the reply what its caller needs (IMJConnection).
//
// A request that is not sent (no connection, a failed send) is reported as
// not sent, whether or not it waits. A waited request that fails while the
// socket still stands (a time-out) also runs the application's network-fault
// handling; on a closed socket the frame's disconnection handling takes over.
//
// It sits with the Qt side of the mahjong layer because the framework's
// connection waits for replies through the user-interface layer.
#pragma once

#include <functional>
#include <string_view>

#include "client/GameConnection.h"
#include "mahjong/protocol/MJConnectionInterface.h"

class CMJConnection : public CGameConnection, public IMJConnection {
public:
    // onNetworkFault is the mahjong application's recovery (it may send
    // framework requests through this connection).
    CMJConnection(CGameApp* app, std::function<void()> onNetworkFault);

    bool Request(std::string& text, std::uint32_t code, std::span<const std::uint8_t> body, int& replyCode,
                 std::vector<std::uint8_t>* replyBody, bool wait) override;
    int GetRequestTimeout(std::uint32_t code) const override;

    MJSendResult RequestLookOn() override;
    MJSendResult AnswerLookOn(int watcherUserId, int allow) override;
    MJSendResult SendPass(Body body) override;
    MJSendResult SendWin(Body body) override;
    MJSendResult SendGangExec(std::uint32_t code, Body body, MJDRAWREPLY& reply) override;
    MJSendResult SendPengExec(Body body) override;
    MJSendResult SendChiExec(Body body) override;
    MJSendResult SendChiClaim(Body body) override;
    MJSendResult SendPengClaim(Body body) override;
    MJSendResult SendGangClaim(Body body, GangClaimReply& reply) override;
    MJSendResult SendDiscardGetCode(Body body) override;
    MJSendResult SendDiscardNoCheck(Body body) override;
    MJSendResult SendDraw(Body body, MJDRAWREPLY& reply) override;
    MJSendResult SendDrawNoCheck(Body body) override;
    MJSendResult SendFlower(Body body, MJDRAWREPLY& reply) override;
    MJSendResult SendLeaveReturn(int kind) override;

protected:
    // The head of the application's own ids.
    MJREQUEST OwnHead() const;
    // Sends a body cut or zero-padded to the request's length: status 1 when
    // it went out (and, waiting, when the reply came), with the reply code,
    // the reply body when asked for, and the error text.
    MJSendResult Send(std::uint32_t code, Body body, std::size_t length, bool wait,
                      std::vector<std::uint8_t>* replyBody = nullptr);

private:
    std::function<void()> m_onNetworkFault;
};
