#include "mahjong/ui/MJConnection.h"

#include <algorithm>

#include "client/GameApp.h"
#include "platform/ByteFields.h"

namespace {

// The length of a discard body: 104 bytes and n tiles, n at +100.
std::size_t DiscardLength(std::span<const std::uint8_t> body) {
    const int n = std::clamp(platform::ReadI32(body, 100), 0, 64);
    return MJ_LEN_DISCARD_HEAD + 4 * static_cast<std::size_t>(n);
}

}  // namespace

CMJConnection::CMJConnection(CGameApp* app, std::function<void()> onNetworkFault)
    : CGameConnection(app), m_onNetworkFault(std::move(onNetworkFault)) {}

bool CMJConnection::Request(std::string& text, std::uint32_t code, std::span<const std::uint8_t> body,
                            int& replyCode, std::vector<std::uint8_t>* replyBody, bool wait) {
    if (code <= MJ_REQ_FIRST_CODE) return CGameConnection::Request(text, code, body, replyCode, replyBody, wait);
    const bool ok = CGameConnection::Request(text, code, body, replyCode, replyBody, wait);
    if (!ok && wait && IsConnected() && m_onNetworkFault) m_onNetworkFault();
    return ok;
}

int CMJConnection::GetRequestTimeout(std::uint32_t code) const {
    if (code == MJ_REQ_DISCARD || code == MJ_REQ_DRAW) return 10;
    return CGameConnection::GetRequestTimeout(code);
}

MJREQUEST CMJConnection::OwnHead() const {
    CGameApp* app = GetApp();
    return {app->GetUserID(), app->GetRoomID(), app->GetTableNo(), app->GetChairNo()};
}

int CMJConnection::Send(std::string& text, std::uint32_t code, Body body, std::size_t length, bool wait,
                        int& replyCode, std::vector<std::uint8_t>* replyBody) {
    std::vector<std::uint8_t> sent(length, 0);
    std::copy_n(body.begin(), std::min(body.size(), length), sent.begin());
    return Request(text, code, sent, replyCode, replyBody, wait) ? 1 : 0;
}

int CMJConnection::SendUnwaited(std::string& text, std::uint32_t code, Body body, std::size_t length) {
    int replyCode = 0;
    return Send(text, code, body, length, false, replyCode, nullptr);
}

int CMJConnection::RequestLookOn() {
    std::string text;
    return SendUnwaited(text, MJ_REQ_LOOKON, MJMakeLookOnRequest(OwnHead()), MJ_LEN_LOOKON);
}

int CMJConnection::AnswerLookOn(int watcherUserId, int allow) {
    std::string text;
    return SendUnwaited(text, MJ_REQ_LOOKON_ANSWER, MJMakeLookOnAnswer(OwnHead(), watcherUserId, allow),
                        MJ_LEN_LOOKON_ANSWER);
}

int CMJConnection::SendPass(std::string& text, Body body) {
    return SendUnwaited(text, MJ_REQ_PASS, body, MJ_LEN_PASS);
}

int CMJConnection::SendWin(std::string& text, Body body) {
    int code = 0;
    std::vector<std::uint8_t> reply;
    const int ok = Send(text, MJ_REQ_WIN, body, MJ_LEN_WIN, true, code, &reply);
    return MJCodeOutcome(ok != 0, code, 0);
}

int CMJConnection::SendGangExec(std::string& text, std::uint32_t code, Body body, MJDRAWREPLY& reply,
                                int& replyCode) {
    int rc = 0;
    std::vector<std::uint8_t> replyBody;
    const int ok = Send(text, code, body, MJ_LEN_MELD, true, rc, &replyBody);
    replyCode = rc;
    return MJGangExecOutcome(ok != 0, rc, replyBody, reply);
}

int CMJConnection::SendPengExec(std::string& text, int& replyCode, Body body) {
    int rc = 0;
    std::vector<std::uint8_t> reply;
    const int ok = Send(text, MJ_REQ_PENG_EXEC, body, MJ_LEN_MELD, true, rc, &reply);
    if (ok) replyCode = rc;
    return MJDoneOutcome(ok != 0, rc);
}

int CMJConnection::SendChiExec(std::string& text, Body body, int& replyCode) {
    int rc = 0;
    std::vector<std::uint8_t> reply;
    const int ok = Send(text, MJ_REQ_CHI_EXEC, body, MJ_LEN_MELD, true, rc, &reply);
    replyCode = rc;
    return MJDoneOutcome(ok != 0, rc);
}

int CMJConnection::SendChiClaim(std::string& text, Body body) {
    return SendUnwaited(text, MJ_REQ_CHI_CLAIM, body, MJ_LEN_MELD);
}

int CMJConnection::SendPengClaim(std::string& text, Body body) {
    return SendUnwaited(text, MJ_REQ_PENG_CLAIM, body, MJ_LEN_MELD);
}

int CMJConnection::SendGangClaim(std::string& text, Body body, GangClaimReply& reply) {
    int code = 0;
    std::vector<std::uint8_t> replyBody;
    const int ok = Send(text, MJ_REQ_GANG_CLAIM, body, MJ_LEN_MELD, true, code, &replyBody);
    return MJGangClaimOutcome(ok != 0, code, replyBody, reply);
}

int CMJConnection::SendDiscardGetCode(std::string& text, Body body) {
    int code = 0;
    std::vector<std::uint8_t> reply;
    const int ok = Send(text, MJ_REQ_DISCARD, body, DiscardLength(body), true, code, &reply);
    return MJCodeOutcome(ok != 0, code, MJ_REPLY_NOT_SENT);
}

int CMJConnection::SendDiscardNoCheck(std::string& text, Body body) {
    return SendUnwaited(text, MJ_REQ_DISCARD, body, DiscardLength(body));
}

int CMJConnection::SendDraw(std::string& text, Body body, MJDRAWREPLY& reply) {
    int code = 0;
    std::vector<std::uint8_t> replyBody;
    const int ok = Send(text, MJ_REQ_DRAW, body, MJ_LEN_DRAW, true, code, &replyBody);
    return MJDrawOutcome(ok != 0, code, replyBody, reply);
}

int CMJConnection::SendDrawNoCheck(std::string& text, Body body) {
    return SendUnwaited(text, MJ_REQ_DRAW, body, MJ_LEN_DRAW);
}

int CMJConnection::SendFlower(std::string& text, Body body, MJDRAWREPLY& reply) {
    int code = 0;
    std::vector<std::uint8_t> replyBody;
    const int ok = Send(text, MJ_REQ_FLOWER, body, MJ_LEN_FLOWER, true, code, &replyBody);
    return MJDrawOutcome(ok != 0, code, replyBody, reply);
}

int CMJConnection::SendLeaveReturn(int kind) {
    std::string text;
    return SendUnwaited(text, MJ_REQ_BACK_AT_TABLE, MJMakeBackAtTable(OwnHead(), kind), MJ_LEN_BACK_AT_TABLE);
}
