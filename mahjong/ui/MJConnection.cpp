/*
 * Sends the mahjong requests. They all pass through Send, which brings the body to the length of
 * its request and puts the outcome into an MJSendResult. Calls that do not wait leave nStatus at 1
 * or 0 as Request reported it. Calls that wait give the status, the reply code and sometimes the
 * reply body to an outcome function, whose result replaces nStatus.
 */
#include "mahjong/ui/MJConnection.h"

#include <algorithm>

#include "client/GameApp.h"
#include "platform/ByteFields.h"

namespace {

// The length of a discard body: 104 bytes and n tiles, n at +100.
std::size_t DiscardLength(std::span<const std::uint8_t> body) {
    // The count is clamped before it sizes anything: 3 tiles give 104 + 12 = 116 bytes, -1 counts
    // as 0 and 100 as 64, so the length stays between 104 and 360.
    const int n = std::clamp(platform::ReadI32(body, 100), 0, 64);
    return MJ_LEN_DISCARD_HEAD + 4 * static_cast<std::size_t>(n);
}

}  // namespace

CMJConnection::CMJConnection(CGameApp* app, std::function<void()> onNetworkFault)
    : CGameConnection(app), m_onNetworkFault(std::move(onNetworkFault)) {}

bool CMJConnection::Request(std::string& text, std::uint32_t code, std::span<const std::uint8_t> body, int& replyCode,
                            std::vector<std::uint8_t>* replyBody, bool wait) {
    // Codes up to and including MJ_REQ_FIRST_CODE belong to the base class and never raise the
    // fault callback.
    if (code <= MJ_REQ_FIRST_CODE) return CGameConnection::Request(text, code, body, replyCode, replyBody, wait);
    const bool ok = CGameConnection::Request(text, code, body, replyCode, replyBody, wait);
    // A fault is a waited request that failed although the connection still stands. A lost
    // connection and a request sent without waiting are not reported here, and the callback may be
    // empty.
    if (!ok && wait && IsConnected() && m_onNetworkFault) m_onNetworkFault();
    return ok;
}

int CMJConnection::GetRequestTimeout(std::uint32_t code) const {
    // Discard and draw have their own limit; the other codes keep the base's.
    if (code == MJ_REQ_DISCARD || code == MJ_REQ_DRAW) return 10;
    return CGameConnection::GetRequestTimeout(code);
}

// Read afresh for each request, so a change of table or chair shows in the next one. The
// application must exist.
MJREQUEST CMJConnection::OwnHead() const {
    CGameApp* app = GetApp();
    return {app->GetUserID(), app->GetRoomID(), app->GetTableNo(), app->GetChairNo()};
}

MJSendResult CMJConnection::Send(std::uint32_t code, Body body, std::size_t length, bool wait,
                                 std::vector<std::uint8_t>* replyBody) {
    // The buffer starts as zeros and takes at most length bytes: for a length of 100, a body of 60
    // is followed by 40 zeros and one of 120 loses its last 20.
    std::vector<std::uint8_t> sent(length, 0);
    std::copy_n(body.begin(), std::min(body.size(), length), sent.begin());
    MJSendResult result;
    result.nStatus = Request(result.text, code, sent, result.nReplyCode, replyBody, wait) ? 1 : 0;
    return result;
}

MJSendResult CMJConnection::RequestLookOn() {
    return Send(MJ_REQ_LOOKON, MJMakeLookOnRequest(OwnHead()), MJ_LEN_LOOKON, false);
}

MJSendResult CMJConnection::AnswerLookOn(int watcherUserId, int allow) {
    return Send(MJ_REQ_LOOKON_ANSWER, MJMakeLookOnAnswer(OwnHead(), watcherUserId, allow), MJ_LEN_LOOKON_ANSWER, false);
}

MJSendResult CMJConnection::SendPass(Body body) { return Send(MJ_REQ_PASS, body, MJ_LEN_PASS, false); }

MJSendResult CMJConnection::SendWin(Body body) {
    std::vector<std::uint8_t> reply;
    MJSendResult result = Send(MJ_REQ_WIN, body, MJ_LEN_WIN, true, &reply);
    // The first status only says whether the request succeeded. After this it is MJCodeOutcome's
    // value, so it need not be 1 or 0.
    result.nStatus = MJCodeOutcome(result.nStatus != 0, result.nReplyCode, 0);
    return result;
}

// The caller picks the code, as requests of this kind share one body length and one way of reading
// the answer. The reply body goes to MJGangExecOutcome together with the caller's record.
MJSendResult CMJConnection::SendGangExec(std::uint32_t code, Body body, MJDRAWREPLY& reply) {
    std::vector<std::uint8_t> replyBody;
    MJSendResult result = Send(code, body, MJ_LEN_MELD, true, &replyBody);
    result.nStatus = MJGangExecOutcome(result.nStatus != 0, result.nReplyCode, replyBody, reply);
    return result;
}

MJSendResult CMJConnection::SendPengExec(Body body) {
    std::vector<std::uint8_t> reply;
    MJSendResult result = Send(MJ_REQ_PENG_EXEC, body, MJ_LEN_MELD, true, &reply);
    // Kept aside because the next line overwrites nStatus, while the reply code is cleared only if
    // the request itself failed.
    const bool ok = result.nStatus != 0;
    result.nStatus = MJDoneOutcome(ok, result.nReplyCode);
    if (!ok) result.nReplyCode = 0;
    return result;
}

MJSendResult CMJConnection::SendChiExec(Body body) {
    std::vector<std::uint8_t> reply;
    MJSendResult result = Send(MJ_REQ_CHI_EXEC, body, MJ_LEN_MELD, true, &reply);
    // Unlike SendPengExec, this leaves the reply code as Send returned it, even after a failure.
    result.nStatus = MJDoneOutcome(result.nStatus != 0, result.nReplyCode);
    return result;
}

// This claim and the 碰 claim below go out without waiting, so their result carries no answer;
// SendGangClaim waits for one.
MJSendResult CMJConnection::SendChiClaim(Body body) { return Send(MJ_REQ_CHI_CLAIM, body, MJ_LEN_MELD, false); }

MJSendResult CMJConnection::SendPengClaim(Body body) { return Send(MJ_REQ_PENG_CLAIM, body, MJ_LEN_MELD, false); }

MJSendResult CMJConnection::SendGangClaim(Body body, GangClaimReply& reply) {
    std::vector<std::uint8_t> replyBody;
    MJSendResult result = Send(MJ_REQ_GANG_CLAIM, body, MJ_LEN_MELD, true, &replyBody);
    result.nStatus = MJGangClaimOutcome(result.nStatus != 0, result.nReplyCode, replyBody, reply);
    return result;
}

// The same request as SendDiscardNoCheck, but it waits and turns the reply code into the status.
// Both take the length from the tile count in the body.
MJSendResult CMJConnection::SendDiscardGetCode(Body body) {
    std::vector<std::uint8_t> reply;
    MJSendResult result = Send(MJ_REQ_DISCARD, body, DiscardLength(body), true, &reply);
    result.nStatus = MJCodeOutcome(result.nStatus != 0, result.nReplyCode, MJ_REPLY_NOT_SENT);
    return result;
}

MJSendResult CMJConnection::SendDiscardNoCheck(Body body) {
    return Send(MJ_REQ_DISCARD, body, DiscardLength(body), false);
}

// Waits, and MJDrawOutcome gets both the reply body and the caller's record; SendDrawNoCheck sends
// the same request and returns at once.
MJSendResult CMJConnection::SendDraw(Body body, MJDRAWREPLY& reply) {
    std::vector<std::uint8_t> replyBody;
    MJSendResult result = Send(MJ_REQ_DRAW, body, MJ_LEN_DRAW, true, &replyBody);
    result.nStatus = MJDrawOutcome(result.nStatus != 0, result.nReplyCode, replyBody, reply);
    return result;
}

MJSendResult CMJConnection::SendDrawNoCheck(Body body) { return Send(MJ_REQ_DRAW, body, MJ_LEN_DRAW, false); }

MJSendResult CMJConnection::SendFlower(Body body, MJDRAWREPLY& reply) {
    std::vector<std::uint8_t> replyBody;
    MJSendResult result = Send(MJ_REQ_FLOWER, body, MJ_LEN_FLOWER, true, &replyBody);
    // The answer is read by the same function as a draw's, into the same kind of record.
    result.nStatus = MJDrawOutcome(result.nStatus != 0, result.nReplyCode, replyBody, reply);
    return result;
}

MJSendResult CMJConnection::SendLeaveReturn(int kind) {
    return Send(MJ_REQ_BACK_AT_TABLE, MJMakeBackAtTable(OwnHead(), kind), MJ_LEN_BACK_AT_TABLE, false);
}
