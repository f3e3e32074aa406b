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

    int Record(const char* name, std::uint32_t code, Body body) {
        sent.push_back({name, code, {body.begin(), body.end()}});
        return result;
    }
    int RequestLookOn() override { return Record("RequestLookOn", MJ_REQ_LOOKON, {}); }
    int AnswerLookOn(int, int) override { return Record("AnswerLookOn", MJ_REQ_LOOKON_ANSWER, {}); }
    int SendPass(std::string&, Body b) override { return Record("SendPass", MJ_REQ_PASS, b); }
    int SendWin(std::string&, Body b) override { return Record("SendWin", MJ_REQ_WIN, b) ? replyCode : 0; }
    int SendGangExec(std::string&, std::uint32_t code, Body b, MJDRAWREPLY& r, int& rc) override {
        r = reply;
        rc = replyCode;
        return Record("SendGangExec", code, b);
    }
    int SendPengExec(std::string&, int& rc, Body b) override {
        rc = replyCode;
        return Record("SendPengExec", MJ_REQ_PENG_EXEC, b);
    }
    int SendChiExec(std::string&, Body b, int& rc) override {
        rc = replyCode;
        return Record("SendChiExec", MJ_REQ_CHI_EXEC, b);
    }
    int SendChiClaim(std::string&, Body b) override { return Record("SendChiClaim", MJ_REQ_CHI_CLAIM, b); }
    int SendPengClaim(std::string&, Body b) override { return Record("SendPengClaim", MJ_REQ_PENG_CLAIM, b); }
    int SendGangClaim(std::string&, Body b, GangClaimReply&) override {
        return Record("SendGangClaim", MJ_REQ_GANG_CLAIM, b);
    }
    int SendDiscardGetCode(std::string&, Body b) override {
        return Record("SendDiscardGetCode", MJ_REQ_DISCARD, b) ? replyCode : 10100;
    }
    int SendDiscardNoCheck(std::string&, Body b) override { return Record("SendDiscardNoCheck", MJ_REQ_DISCARD, b); }
    int SendDraw(std::string&, Body b, MJDRAWREPLY& r) override {
        r = reply;
        return Record("SendDraw", MJ_REQ_DRAW, b);
    }
    int SendDrawNoCheck(std::string&, Body b) override { return Record("SendDrawNoCheck", MJ_REQ_DRAW, b); }
    int SendFlower(std::string&, Body b, MJDRAWREPLY& r) override {
        r = reply;
        return Record("SendFlower", MJ_REQ_FLOWER, b);
    }
    int SendLeaveReturn(int) override { return Record("SendLeaveReturn", MJ_REQ_BACK_AT_TABLE, {}); }
};

