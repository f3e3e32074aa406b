// CMJGame2's request builders: each fills a body from the host's ids and
// the claim options, and sends it through the host's mahjong connection.
// Without a connection nothing is sent and each builder answers failure.

#include "mahjong/table/MJGame2.h"
#include "mahjong/table/MJGameHost.h"

namespace {

const MJCLAIMOPTION& Option(const std::array<MJCLAIMOPTION, kMJClaimOptions>& options, int button) {
    return options[static_cast<std::size_t>(button)];
}

int Id(const MJCLAIMOPTION& option, std::size_t i) { return option.nIds[i]; }

}  // namespace

MJREQUEST CMJGame2::OwnHead() {
    return {Host().GetUserID(), Host().GetRoomID(), Host().GetTableNo(), Host().GetChairNo()};
}

MJREQUEST CMJGame2::OnBehalfHead() {
    const int chair = NextChair(Host().GetChairNo());
    return {Host().GetSeatUserID(chair), Host().GetRoomID(), Host().GetTableNo(), chair};
}

MJSENDER CMJGame2::OwnSender() { return {Host().GetTableNo(), Host().GetChairNo(), Host().GetUserID()}; }

int CMJGame2::SendFlower(int tile, MJDRAWREPLY& reply) {
    IMJConnection* conn = Host().GetMJConnection();
    if (!conn) return 0;
    std::string text;
    return conn->SendFlower(text, MJMakeFlower(OwnHead(), tile), reply);
}

int CMJGame2::SendChiClaim() {
    IMJConnection* conn = Host().GetMJConnection();
    if (!conn) return 0;
    const auto& chi = Option(m_mjClaim, kMJOptionChi);
    std::string text;
    return conn->SendChiClaim(text, MJMakeMeld(OwnHead(), chi.nChair, chi.nTile, Id(chi, 0), Id(chi, 1), -1, 0));
}

int CMJGame2::SendGangClaim(IMJConnection::GangClaimReply& reply) {
    IMJConnection* conn = Host().GetMJConnection();
    if (!conn) return 0;
    const auto& gang = Option(m_mjClaim, kMJOptionGang);
    std::string text;
    const auto body = MJMakeMeld(OwnHead(), gang.nChair, gang.nTile, Id(gang, 0), Id(gang, 1), Id(gang, 2),
                                 MJ_GANG_ON_DISCARD);
    return conn->SendGangClaim(text, body, reply);
}

int CMJGame2::SendAddedGangClaim(int tile, std::span<const int, 3> ids, IMJConnection::GangClaimReply& reply) {
    IMJConnection* conn = Host().GetMJConnection();
    if (!conn) return 0;
    std::string text;
    const auto body = MJMakeMeld(OwnHead(), Host().GetChairNo(), tile, ids[0], ids[1], ids[2], MJ_GANG_ADDED);
    return conn->SendGangClaim(text, body, reply);
}

int CMJGame2::SendWinOnDraw() {
    IMJConnection* conn = Host().GetMJConnection();
    if (!conn) return 0;
    const auto& hu = Option(m_mjClaim, kMJOptionHu);
    std::string text;
    return conn->SendWin(text, MJMakeWin(OwnHead(), Host().GetChairNo(), hu.nTile, MJ_WIN_ON_DRAW, 0));
}

int CMJGame2::SendWinOnDiscard() {
    IMJConnection* conn = Host().GetMJConnection();
    if (!conn) return 0;
    const auto& hu = Option(m_mjClaim, kMJOptionHu);
    // A 胡 option opened on another player's kong robs that kong.
    const int kind = hu.nGangKind != 0 ? MJ_WIN_ROBBED_GANG : MJ_WIN_ON_DISCARD;
    std::string text;
    return conn->SendWin(text, MJMakeWin(OwnHead(), hu.nChair, hu.nTile, kind, hu.nGangKind));
}

int CMJGame2::SendPass() {
    IMJConnection* conn = Host().GetMJConnection();
    if (!conn) return 0;
    const auto& pass = Option(m_mjClaim, kMJOptionPass);
    std::string text;
    return conn->SendPass(text, MJMakePass(OwnHead(), pass.nChair, pass.nTile));
}

int CMJGame2::SendPengExec(MJMeldBody& body) {
    const auto& peng = Option(m_mjClaim, kMJOptionPeng);
    body = MJMakeMeld(OwnHead(), peng.nChair, peng.nTile, Id(peng, 0), Id(peng, 1), -1, 0);
    IMJConnection* conn = Host().GetMJConnection();
    if (!conn) return 0;
    std::string text;
    int code = 0;
    conn->SendPengExec(text, code, body);
    return code;
}

int CMJGame2::SendConcealedGang(int tile, MJMeldBody& body, MJDRAWREPLY& reply) {
    std::array<int, 3> others;
    GetOtherCopies(tile, others);
    body = MJMakeMeld(OwnHead(), Host().GetChairNo(), tile, others[0], others[1], others[2], 0);
    IMJConnection* conn = Host().GetMJConnection();
    if (!conn) return 0;
    std::string text;
    int code = 0;
    return conn->SendGangExec(text, MJ_REQ_CONCEALED_GANG_EXEC, body, reply, code);
}

int CMJGame2::SendPengClaim() {
    IMJConnection* conn = Host().GetMJConnection();
    if (!conn) return 0;
    const auto& peng = Option(m_mjClaim, kMJOptionPeng);
    std::string text;
    return conn->SendPengClaim(text, MJMakeMeld(OwnHead(), peng.nChair, peng.nTile, Id(peng, 0), Id(peng, 1), -1, 0));
}

int CMJGame2::SendDrawRequest(MJDRAWREPLY& reply) {
    IMJConnection* conn = Host().GetMJConnection();
    if (!conn) return 0;
    std::string text;
    return conn->SendDraw(text, MJMakeDraw(OwnHead(), OwnSender()), reply);
}

int CMJGame2::SendDrawOnBehalf() {
    IMJConnection* conn = Host().GetMJConnection();
    if (!conn) return 0;
    std::string text;
    return conn->SendDrawNoCheck(text, MJMakeDraw(OnBehalfHead(), OwnSender()));
}

int CMJGame2::SendDiscardOnBehalf() {
    IMJConnection* conn = Host().GetMJConnection();
    if (!conn) return 0;
    std::string text;
    return conn->SendDiscardNoCheck(text, MJMakeDiscardOnBehalf(OnBehalfHead(), OwnSender(), Host().GetMachineId()));
}

int CMJGame2::SendDiscard2(int tile) {
    IMJConnection* conn = Host().GetMJConnection();
    if (!conn) return MJ_REPLY_NOT_SENT;
    std::string text;
    return conn->SendDiscardGetCode(text, MJMakeDiscard(OwnHead(), OwnSender(), Host().GetMachineId(), tile));
}

int CMJGame2::SendExposedGang2(MJMeldBody& body, MJDRAWREPLY& reply) {
    const auto& gang = Option(m_mjClaim, kMJOptionGang);
    body = MJMakeMeld(OwnHead(), gang.nChair, gang.nTile, Id(gang, 0), Id(gang, 1), Id(gang, 2), 0);
    IMJConnection* conn = Host().GetMJConnection();
    if (!conn) return 0;
    std::string text;
    int code = 0;
    conn->SendGangExec(text, MJ_REQ_GANG_EXEC, body, reply, code);
    return code;
}

int CMJGame2::SendAddedGang2(int tile, std::span<const int, 3> ids, MJMeldBody& body, MJDRAWREPLY& reply) {
    body = MJMakeMeld(OwnHead(), Host().GetChairNo(), tile, ids[0], ids[1], ids[2], 0);
    IMJConnection* conn = Host().GetMJConnection();
    if (!conn) return 0;
    std::string text;
    int code = 0;
    conn->SendGangExec(text, MJ_REQ_ADDED_GANG_EXEC, body, reply, code);
    return code;
}

int CMJGame2::SendChiExec2(std::span<const int, 2> pair, MJMeldBody& body) {
    const auto& chi = Option(m_mjClaim, kMJOptionChi);
    body = MJMakeMeld(OwnHead(), chi.nChair, chi.nTile, pair[0], pair[1], -1, 0);
    IMJConnection* conn = Host().GetMJConnection();
    if (!conn) return 0;
    std::string text;
    int code = 0;
    conn->SendChiExec(text, body, code);
    return code;
}
