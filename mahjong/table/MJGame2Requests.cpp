// CMJGame2's request builders: each fills a body from the host's ids and
// the claim options, and sends it through the host's mahjong connection.
// Without a connection nothing is sent and each builder answers failure.
// The framework's error text of a request, and a reply whose code its
// caller does not see, go to the daily log.

#include <string>

#include "mahjong/table/MJGame2.h"
#include "mahjong/table/MJGameHost.h"

namespace {

// Each builder joins the own user, room, table and chair with a tile and its partners, taken from
// a claim option or handed in by the caller, and gives the body to the connection. Claims announce
// an intention, while the Exec requests carry the meld out and also leave the body with the
// caller. The options must have been filled by the notification handlers before a builder reads
// them. Results come in two kinds, the status of the sending or the server's reply code, so a
// caller must know which one its builder returns.
const MJCLAIMOPTION& Option(const std::array<MJCLAIMOPTION, kMJClaimOptions>& options, int button) {
    return options[static_cast<std::size_t>(button)];
}

int Id(const MJCLAIMOPTION& option, std::size_t i) { return option.nIds[i]; }

}  // namespace

MJREQUEST CMJGame2::OwnHead() {
    return {Host().GetUserID(), Host().GetRoomID(), Host().GetTableNo(), Host().GetChairNo()};
}

// The head names the next chair and the user sitting there, as the player the move is for. The
// sender that goes with it is still the own one, so the two differ in these requests.
MJREQUEST CMJGame2::OnBehalfHead() {
    const int chair = NextChair(Host().GetChairNo());
    return {Host().GetSeatUserID(chair), Host().GetRoomID(), Host().GetTableNo(), chair};
}

// The order here is table, chair, user, while a head starts with the user. The values are set by
// position, so a swap could compile and send wrong ids.
MJSENDER CMJGame2::OwnSender() { return {Host().GetTableNo(), Host().GetChairNo(), Host().GetUserID()}; }

// The result may be null, which is logged here once for all builders; each of them must test it
// before sending.
IMJConnection* CMJGame2::ConnectionFor(std::uint32_t request) {
    IMJConnection* conn = Host().GetMJConnection();
    if (!conn) LogDropped("request", request, "no connection");
    return conn;
}

// An error text comes first and is logged whatever the status. Without one, a line is written only
// if the caller does not see the reply, the status is 0 and the code is neither 0 nor
// MJ_REPLY_DONE; a non-zero status alone logs nothing.
void CMJGame2::LogSendResult(std::uint32_t request, const MJSendResult& result, bool replyShown) {
    if (!result.text.empty()) LogDropped("request", request, result.text);
    else if (!replyShown && result.nStatus == 0 && result.nReplyCode != 0 && result.nReplyCode != MJ_REPLY_DONE)
        LogDropped("request", request, "the server answered " + std::to_string(result.nReplyCode));
}

// For builders that return only the status. The reply code is lost to their callers, so it is
// passed as not shown and an unusual one reaches the log.
int CMJGame2::StatusOf(std::uint32_t request, const MJSendResult& result) {
    LogSendResult(request, result, false);
    return result.nStatus;
}

int CMJGame2::SendFlower(int tile, MJDRAWREPLY& reply) {
    IMJConnection* conn = ConnectionFor(MJ_REQ_FLOWER);
    if (!conn) return 0;
    return StatusOf(MJ_REQ_FLOWER, conn->SendFlower(MJMakeFlower(OwnHead(), tile), reply));
}

int CMJGame2::SendChiClaim() {
    IMJConnection* conn = ConnectionFor(MJ_REQ_CHI_CLAIM);
    if (!conn) return 0;
    const auto& chi = Option(m_mjClaim, kMJOptionChi);
    // The first two ids of the option go with the discard to form the chow. The third partner is
    // used only by kongs, so it is -1 here.
    return StatusOf(MJ_REQ_CHI_CLAIM,
                    conn->SendChiClaim(MJMakeMeld(OwnHead(), chi.nChair, chi.nTile, Id(chi, 0), Id(chi, 1), -1, 0)));
}

int CMJGame2::SendGangClaim(IMJConnection::GangClaimReply& reply) {
    IMJConnection* conn = ConnectionFor(MJ_REQ_GANG_CLAIM);
    if (!conn) return 0;
    const auto& gang = Option(m_mjClaim, kMJOptionGang);
    // A kong needs three own tiles beside the discard. The last value sets it apart from the added
    // kong, which goes out under the same request code.
    const auto body = MJMakeMeld(OwnHead(), gang.nChair, gang.nTile, Id(gang, 0), Id(gang, 1), Id(gang, 2),
                                 MJ_GANG_ON_DISCARD);
    return StatusOf(MJ_REQ_GANG_CLAIM, conn->SendGangClaim(body, reply));
}

int CMJGame2::SendAddedGangClaim(int tile, std::span<const int, 3> ids, IMJConnection::GangClaimReply& reply) {
    IMJConnection* conn = ConnectionFor(MJ_REQ_GANG_CLAIM);
    if (!conn) return 0;
    // The tile comes from the own hand, so the own chair stands where a discarder's would be.
    const auto body = MJMakeMeld(OwnHead(), Host().GetChairNo(), tile, ids[0], ids[1], ids[2], MJ_GANG_ADDED);
    return StatusOf(MJ_REQ_GANG_CLAIM, conn->SendGangClaim(body, reply));
}

int CMJGame2::SendWinOnDraw() {
    IMJConnection* conn = ConnectionFor(MJ_REQ_WIN);
    if (!conn) return 0;
    const auto& hu = Option(m_mjClaim, kMJOptionHu);
    // On a drawn tile the own chair is named as the source and the kong kind is 0; only the tile
    // is read from the 胡 option.
    const MJSendResult sent = conn->SendWin(MJMakeWin(OwnHead(), Host().GetChairNo(), hu.nTile, MJ_WIN_ON_DRAW, 0));
    LogSendResult(MJ_REQ_WIN, sent, true);
    return sent.nStatus;
}

int CMJGame2::SendWinOnDiscard() {
    IMJConnection* conn = ConnectionFor(MJ_REQ_WIN);
    if (!conn) return 0;
    const auto& hu = Option(m_mjClaim, kMJOptionHu);
    // A 胡 option opened on another player's kong robs that kong.
    const int kind = hu.nGangKind != 0 ? MJ_WIN_ROBBED_GANG : MJ_WIN_ON_DISCARD;
    // The chair is the discarder when OpenClaimWindow filled the option, or the robbed player when
    // OnGangClaimed did.
    const MJSendResult sent = conn->SendWin(MJMakeWin(OwnHead(), hu.nChair, hu.nTile, kind, hu.nGangKind));
    LogSendResult(MJ_REQ_WIN, sent, true);
    return sent.nStatus;
}

int CMJGame2::SendPass() {
    IMJConnection* conn = ConnectionFor(MJ_REQ_PASS);
    if (!conn) return 0;
    const auto& pass = Option(m_mjClaim, kMJOptionPass);
    return StatusOf(MJ_REQ_PASS, conn->SendPass(MJMakePass(OwnHead(), pass.nChair, pass.nTile)));
}

// The body is built before the connection is tested, so the caller has it even when nothing is
// sent. The result is the server's reply code, not the status, and 0 when there is no connection.
int CMJGame2::SendPengExec(MJMeldBody& body) {
    const auto& peng = Option(m_mjClaim, kMJOptionPeng);
    body = MJMakeMeld(OwnHead(), peng.nChair, peng.nTile, Id(peng, 0), Id(peng, 1), -1, 0);
    IMJConnection* conn = ConnectionFor(MJ_REQ_PENG_EXEC);
    if (!conn) return 0;
    const MJSendResult sent = conn->SendPengExec(body);
    LogSendResult(MJ_REQ_PENG_EXEC, sent, true);
    return sent.nReplyCode;
}

int CMJGame2::SendConcealedGang(int tile, MJMeldBody& body, MJDRAWREPLY& reply) {
    std::array<int, 3> others;
    // The caller names one tile, and the other three of its face are looked up to complete the
    // four.
    GetOtherCopies(tile, others);
    body = MJMakeMeld(OwnHead(), Host().GetChairNo(), tile, others[0], others[1], others[2], 0);
    IMJConnection* conn = ConnectionFor(MJ_REQ_CONCEALED_GANG_EXEC);
    if (!conn) return 0;
    return StatusOf(MJ_REQ_CONCEALED_GANG_EXEC, conn->SendGangExec(MJ_REQ_CONCEALED_GANG_EXEC, body, reply));
}

int CMJGame2::SendPengClaim() {
    IMJConnection* conn = ConnectionFor(MJ_REQ_PENG_CLAIM);
    if (!conn) return 0;
    const auto& peng = Option(m_mjClaim, kMJOptionPeng);
    return StatusOf(MJ_REQ_PENG_CLAIM, conn->SendPengClaim(MJMakeMeld(OwnHead(), peng.nChair, peng.nTile, Id(peng, 0),
                                                                      Id(peng, 1), -1, 0)));
}

int CMJGame2::SendDrawRequest(MJDRAWREPLY& reply) {
    IMJConnection* conn = ConnectionFor(MJ_REQ_DRAW);
    if (!conn) return 0;
    return StatusOf(MJ_REQ_DRAW, conn->SendDraw(MJMakeDraw(OwnHead(), OwnSender()), reply));
}

int CMJGame2::SendDrawOnBehalf() {
    IMJConnection* conn = ConnectionFor(MJ_REQ_DRAW);
    if (!conn) return 0;
    // No reply with a drawn tile is handed back, as the tile belongs to the other player.
    return StatusOf(MJ_REQ_DRAW, conn->SendDrawNoCheck(MJMakeDraw(OnBehalfHead(), OwnSender())));
}

int CMJGame2::SendDiscardOnBehalf() {
    IMJConnection* conn = ConnectionFor(MJ_REQ_DISCARD);
    if (!conn) return 0;
    // No tile is named here, unlike in SendDiscard2; the body carries just the player concerned,
    // the sender and the machine id.
    return StatusOf(MJ_REQ_DISCARD, conn->SendDiscardNoCheck(
                                        MJMakeDiscardOnBehalf(OnBehalfHead(), OwnSender(), Host().GetMachineId())));
}

int CMJGame2::SendDiscard2(int tile) {
    IMJConnection* conn = ConnectionFor(MJ_REQ_DISCARD);
    // This builder has its own value for a missing connection, so a caller testing only for 0
    // would miss it.
    if (!conn) return MJ_REPLY_NOT_SENT;
    const MJSendResult sent = conn->SendDiscardGetCode(
        MJMakeDiscard(OwnHead(), OwnSender(), Host().GetMachineId(), tile));
    LogSendResult(MJ_REQ_DISCARD, sent, true);
    return sent.nStatus;
}

int CMJGame2::SendExposedGang2(MJMeldBody& body, MJDRAWREPLY& reply) {
    const auto& gang = Option(m_mjClaim, kMJOptionGang);
    // The kind stays 0 because the request code already says which kong is carried out.
    body = MJMakeMeld(OwnHead(), gang.nChair, gang.nTile, Id(gang, 0), Id(gang, 1), Id(gang, 2), 0);
    IMJConnection* conn = ConnectionFor(MJ_REQ_GANG_EXEC);
    if (!conn) return 0;
    const MJSendResult sent = conn->SendGangExec(MJ_REQ_GANG_EXEC, body, reply);
    LogSendResult(MJ_REQ_GANG_EXEC, sent, true);
    return sent.nReplyCode;
}

int CMJGame2::SendAddedGang2(int tile, std::span<const int, 3> ids, MJMeldBody& body, MJDRAWREPLY& reply) {
    body = MJMakeMeld(OwnHead(), Host().GetChairNo(), tile, ids[0], ids[1], ids[2], 0);
    IMJConnection* conn = ConnectionFor(MJ_REQ_ADDED_GANG_EXEC);
    if (!conn) return 0;
    const MJSendResult sent = conn->SendGangExec(MJ_REQ_ADDED_GANG_EXEC, body, reply);
    LogSendResult(MJ_REQ_ADDED_GANG_EXEC, sent, true);
    return sent.nReplyCode;
}

// A tile can often be chowed in several ways, a 5 with 3-4, 4-6 or 6-7, so the caller passes the
// chosen pair. SendChiClaim sends the option's first two ids instead.
int CMJGame2::SendChiExec2(std::span<const int, 2> pair, MJMeldBody& body) {
    const auto& chi = Option(m_mjClaim, kMJOptionChi);
    body = MJMakeMeld(OwnHead(), chi.nChair, chi.nTile, pair[0], pair[1], -1, 0);
    IMJConnection* conn = ConnectionFor(MJ_REQ_CHI_EXEC);
    if (!conn) return 0;
    const MJSendResult sent = conn->SendChiExec(body);
    LogSendResult(MJ_REQ_CHI_EXEC, sent, true);
    return sent.nReplyCode;
}
