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

    int RequestLookOn() override;
    int AnswerLookOn(int watcherUserId, int allow) override;
    int SendPass(std::string& text, Body body) override;
    int SendWin(std::string& text, Body body) override;
    int SendGangExec(std::string& text, std::uint32_t code, Body body, MJDRAWREPLY& reply, int& replyCode) override;
    int SendPengExec(std::string& text, int& replyCode, Body body) override;
    int SendChiExec(std::string& text, Body body, int& replyCode) override;
    int SendChiClaim(std::string& text, Body body) override;
    int SendPengClaim(std::string& text, Body body) override;
    int SendGangClaim(std::string& text, Body body, GangClaimReply& reply) override;
    int SendDiscardGetCode(std::string& text, Body body) override;
    int SendDiscardNoCheck(std::string& text, Body body) override;
    int SendDraw(std::string& text, Body body, MJDRAWREPLY& reply) override;
    int SendDrawNoCheck(std::string& text, Body body) override;
    int SendFlower(std::string& text, Body body, MJDRAWREPLY& reply) override;
    int SendLeaveReturn(int kind) override;

protected:
    // The head of the application's own ids.
    MJREQUEST OwnHead() const;
    // Sends a body cut or zero-padded to the request's length; 1 when it
    // went out (and, waiting, when the reply came).
    int Send(std::string& text, std::uint32_t code, Body body, std::size_t length, bool wait, int& replyCode,
             std::vector<std::uint8_t>* replyBody);
    int SendUnwaited(std::string& text, std::uint32_t code, Body body, std::size_t length);

private:
    std::function<void()> m_onNetworkFault;
};
