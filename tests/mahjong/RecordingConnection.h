// A mahjong connection that records every request the game sends and
// answers as scripted: `result` for the connection's own outcome, `replyCode`
// for the server's code and `reply` for the record of a draw, a flower or a
// kong execution.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mahjong/protocol/MJConnectionInterface.h"

// Records what the builders send and answers as scripted.
class RecordingConnection : public IMJConnection {
public:
    struct Sent {
        std::string sender;
        std::uint32_t code = 0;
        std::vector<std::uint8_t> body;
    };
    std::vector<Sent> sent;
    int result = 1;
    int replyCode = 10;
    MJDRAWREPLY reply;

    MJSendResult Record(const char* name, std::uint32_t code, Body body, int status) {
        sent.push_back({name, code, {body.begin(), body.end()}});
        return {status, replyCode, {}};
    }
    // A sender whose status is the connection's own outcome.
    MJSendResult Record(const char* name, std::uint32_t code, Body body) { return Record(name, code, body, result); }
    MJSendResult RequestLookOn() override { return Record("RequestLookOn", MJ_REQ_LOOKON, {}); }
    MJSendResult AnswerLookOn(int, int) override { return Record("AnswerLookOn", MJ_REQ_LOOKON_ANSWER, {}); }
    MJSendResult SendPass(Body b) override { return Record("SendPass", MJ_REQ_PASS, b); }
    MJSendResult SendWin(Body b) override { return Record("SendWin", MJ_REQ_WIN, b, result ? replyCode : 0); }
    MJSendResult SendGangExec(std::uint32_t code, Body b, MJDRAWREPLY& r) override {
        r = reply;
        return Record("SendGangExec", code, b);
    }
    MJSendResult SendPengExec(Body b) override { return Record("SendPengExec", MJ_REQ_PENG_EXEC, b); }
    MJSendResult SendChiExec(Body b) override { return Record("SendChiExec", MJ_REQ_CHI_EXEC, b); }
    MJSendResult SendChiClaim(Body b) override { return Record("SendChiClaim", MJ_REQ_CHI_CLAIM, b); }
    MJSendResult SendPengClaim(Body b) override { return Record("SendPengClaim", MJ_REQ_PENG_CLAIM, b); }
    MJSendResult SendGangClaim(Body b, GangClaimReply&) override {
        return Record("SendGangClaim", MJ_REQ_GANG_CLAIM, b);
    }
    MJSendResult SendDiscardGetCode(Body b) override {
        return Record("SendDiscardGetCode", MJ_REQ_DISCARD, b, result ? replyCode : MJ_REPLY_NOT_SENT);
    }
    MJSendResult SendDiscardNoCheck(Body b) override { return Record("SendDiscardNoCheck", MJ_REQ_DISCARD, b); }
    MJSendResult SendDraw(Body b, MJDRAWREPLY& r) override {
        r = reply;
        return Record("SendDraw", MJ_REQ_DRAW, b);
    }
    MJSendResult SendDrawNoCheck(Body b) override { return Record("SendDrawNoCheck", MJ_REQ_DRAW, b); }
    MJSendResult SendFlower(Body b, MJDRAWREPLY& r) override {
        r = reply;
        return Record("SendFlower", MJ_REQ_FLOWER, b);
    }
    MJSendResult SendLeaveReturn(int) override { return Record("SendLeaveReturn", MJ_REQ_BACK_AT_TABLE, {}); }
};
