#include "mahjong/ui/MJNotifyHandler.h"

#include <cstdio>

#include "client/core/GameInfo.h"
#include "client/GamePanes.h"
#include "client/core/SeatPlates.h"
#include "mahjong/table/MJGame2.h"
#include "mahjong/ui/MJGameApp.h"

CMJNotifyHandler::CMJNotifyHandler(CMJGameApp& app) : CGameNotifyHandler(app), m_pMJApp(&app) {}

CMJGame2* CMJNotifyHandler::Game() const { return dynamic_cast<CMJGame2*>(m_pMJApp->GetGame()); }

int CMJNotifyHandler::OnNotify(std::uint32_t code, std::span<const std::uint8_t> body) {
    switch (code) {
        case MJN_PLAYER_STARTED: OnPlayerStarted(body); break;
        case MJN_NEW_HAND: OnNewHand(body); break;
        case MJN_HAND_RESULT: OnHandResult(body); break;
        case MJN_WAIT_TABLE: OnWaitTable(body); break;
        case MJN_ADVERT_TEXT: OnAdvertText(body); break;
        case MJN_LOOKON_ASKED: OnLookOnAsked(body); break;
        case MJN_LOOKON_ANSWER: OnLookOnAnswer(body); break;
        case MJN_DISCARD: OnDiscard(body); break;
        case MJN_DEAL: OnDealTiles(body); break;
        case MJN_DRAWN: OnTileDrawn(body); break;
        case MJN_COUNTDOWN_END: OnCountdownEnd(body); break;
        case MJN_PENG_CLAIMED: OnPengClaimed(body); break;
        case MJN_CHI_CLAIMED: OnChiClaimed(body); break;
        case MJN_GANG_CLAIMED: OnGangClaimed(body); break;
        case MJN_PENG_PLACED: OnPengPlaced(body); break;
        case MJN_CHI_PLACED: OnChiPlaced(body); break;
        case MJN_GANG_PLACED:
        case MJN_CONCEALED_GANG:
        case MJN_ADDED_GANG: OnGangPlaced(code, body); break;
        case MJN_FLOWER: OnFlower(body); break;
        case MJN_NETWORK_BROKEN: OnNetworkBroken(body); break;
        case MJN_LEAVE_RETURN: OnPlayerLeaveReturn(body); break;
        case MJN_PLAYER_QUIT: OnPlayerQuit(body); break;
        case MJN_SCORE_UPDATE: OnScoreUpdate(body); break;
        default: return CGameNotifyHandler::OnNotify(code, body);
    }
    return 0;
}

void CMJNotifyHandler::OnScoreUpdate(std::span<const std::uint8_t> body) { CGameNotifyHandler::OnScoreUpdate(body); }

void CMJNotifyHandler::RefreshRanking() {
    if (!m_strAdvertText.empty() && Panes().HasAdvertView()) Panes().ClickRankingRefresh();
}

void CMJNotifyHandler::OnNewHand(MJBody body) {
    if (CGameInfo* info = MJApp().GetGameInfo()) info->CopyTableRecord(body);
    Panes().AddNewHandLine();
    if (CSeatPlates* plates = MJApp().GetSeatPlates()) plates->ResetPlates();
    if (CMJGame2* game = Game()) game->OnNewHand();
    RefreshRanking();
}

void CMJNotifyHandler::OnHandResult(MJBody body) {
    if (CGameInfo* info = MJApp().GetGameInfo()) info->CopyRoundRecord(body);
    Panes().UpdateScores(body);
    Panes().AddHandResultLine();
    Panes().StopCountdown();
    if (CMJGame2* game = Game()) game->OnHandEnd(body);
    RefreshRanking();
}

void CMJNotifyHandler::OnPlayerStarted(MJBody body) {
    const auto note = MJDecodeStarted(body);
    if (!note) return;
    Panes().AddStartedLine(body);
    if (CSeatPlates* plates = MJApp().GetSeatPlates()) plates->MarkSeat(note->nChair);
}

void CMJNotifyHandler::OnDiscard(MJBody body) {
    if (!MJDecodeDiscard(body)) return;
    Panes().RestartClock();
    if (CMJGame2* game = Game()) game->OnDiscard(body);
}

void CMJNotifyHandler::OnTileDrawn(MJBody body) {
    if (CMJGame2* game = Game()) game->OnTileDrawn(body);
}

void CMJNotifyHandler::OnLookOnAsked(MJBody body) {
    const auto note = MJDecodeLookOnAsk(body);
    if (!note || MJApp().IsRejectLookOn() || MJApp().IsUnwelcome(note->nUserId)) return;
    Panes().ShowRequestPopup(note->nUserId);
}

void CMJNotifyHandler::OnLookOnAnswer(MJBody body) {
    if (!MJDecodeLookOnAnswer(body)) return;
    if (CMJGame2* game = Game()) game->OnWatcherInfo(body);
    Panes().AddLookOnLine(body);
}

void CMJNotifyHandler::OnDealTiles(MJBody body) {
    if (CMJGame2* game = Game()) game->OnDealTiles(body);
}

void CMJNotifyHandler::OnCountdownEnd(MJBody body) {
    if (CMJGame2* game = Game()) game->OnCountdownEnd(body);
}

void CMJNotifyHandler::OnPengClaimed(MJBody body) {
    if (CMJGame2* game = Game()) game->OnPengClaimed(body);
}

void CMJNotifyHandler::OnPengPlaced(MJBody body) {
    if (CMJGame2* game = Game()) game->OnPengPlaced(body);
}

void CMJNotifyHandler::OnChiClaimed(MJBody body) {
    if (CMJGame2* game = Game()) game->OnChiClaimed(body);
}

void CMJNotifyHandler::OnChiPlaced(MJBody body) {
    if (CMJGame2* game = Game()) game->OnChiPlaced(body);
}

void CMJNotifyHandler::OnGangClaimed(MJBody body) {
    if (CMJGame2* game = Game()) game->OnGangClaimed(body);
}

void CMJNotifyHandler::OnGangPlaced(std::uint32_t code, MJBody body) {
    if (CMJGame2* game = Game()) game->OnGangPlaced(code, body);
}

void CMJNotifyHandler::OnFlower(MJBody body) {
    if (CMJGame2* game = Game()) game->OnFlower(body);
}

void CMJNotifyHandler::OnPlayerLeaveReturn(MJBody body) {
    if (CMJGame2* game = Game()) game->OnPlayerLeaveReturn(body);
}

void CMJNotifyHandler::OnWaitTable(MJBody /*body*/) {
    if (MJApp().IsGameRunning()) return;
    if (CMJGame2* game = Game()) game->ShowWaitTableBanner();
}

void CMJNotifyHandler::OnAdvertText(MJBody body) {
    const auto text = MJDecodeAdvertText(body);
    if (!text) return;
    m_strAdvertText = *text;
    if (Panes().HasAdvertView()) Panes().PostAdvertText(m_strAdvertText);
}

void CMJNotifyHandler::OnNetworkBroken(MJBody /*body*/) {
    if (IGameFrame* frame = Frame()) MJApp().NotifyHallWindow(frame->GetWindow());
    Panes().ShowMessageAndClose("网络连接中断，请重新登录大厅");
}

void CMJNotifyHandler::OnPlayerQuit(std::span<const std::uint8_t> body) {
    CGameNotifyHandler::OnPlayerQuit(body);
    const auto note = MJDecodeQuit(body);
    if (!note) return;
    Panes().BringToFront();
    if (!Frame()) return;
    const std::string name = MJApp().GetPlayerDisplayName(note->nUserId);
    char text[256];
    if (note->bForced)
        // Negated in 64 bits: the server's figures may be the lowest int.
        std::snprintf(text, sizeof text, "%s 已经强行退出，游戏结束。(扣除%lld两,%lld分)", name.c_str(),
                      -static_cast<long long>(note->nSilver), -static_cast<long long>(note->nPoints));
    else
        std::snprintf(text, sizeof text, "%s 已经离开，游戏结束。", name.c_str());
    MJApp().MsgBoxModeless(text, 30, 65);
}
