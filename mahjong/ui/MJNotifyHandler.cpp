/*
 * Sorts notifications by code and spreads each one over the game information, the seat plates, the
 * panes and the game at the table. Codes with their own method go there, other table codes go
 * straight to ToGame, and the rest fall to the base handler. Panes() always has an object behind
 * it, a do-nothing one by default, whereas the game is looked up afresh each time and may be
 * absent. OnAdvertText stores the text that RefreshRanking needs before it will click.
 */
#include "mahjong/ui/MJNotifyHandler.h"

#include <cstdio>

#include "client/core/GameInfo.h"
#include "client/GamePanes.h"
#include "client/core/SeatPlates.h"
#include "mahjong/table/MJGame2.h"
#include "mahjong/ui/MJGameApp.h"
#include "net/ZokLog.h"

CMJNotifyHandler::CMJNotifyHandler(CMJGameApp& app) : CGameNotifyHandler(app), m_pMJApp(&app) {}

// The cast gives null both when there is no game and when the game is not a CMJGame2, so callers
// need only one test.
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
        case MJN_NETWORK_BROKEN: OnNetworkBroken(body); break;
        case MJN_PLAYER_QUIT: OnPlayerQuit(body); break;
        case MJN_SCORE_UPDATE: OnScoreUpdate(body); break;
        default:
            // The moves at the table concern the game alone.
            if (!CMJGame2::IsTableNotify(code)) return CGameNotifyHandler::OnNotify(code, body);
            // The game's answer is not passed on: a table code counts as handled and returns 0
            // even when no game was there to take it.
            ToGame(code, body);
    }
    return 0;
}

int CMJNotifyHandler::ToGame(std::uint32_t code, MJBody body) {
    CMJGame2* game = Game();
    if (!game) {
        ZokLog("notification %u dropped: no game yet", code);
        return -1;
    }
    return game->OnTableNotify(code, body);
}

void CMJNotifyHandler::OnScoreUpdate(std::span<const std::uint8_t> body) { CGameNotifyHandler::OnScoreUpdate(body); }

void CMJNotifyHandler::RefreshRanking() {
    if (!m_strAdvertText.empty() && Panes().HasAdvertView()) Panes().ClickRankingRefresh();
}

void CMJNotifyHandler::OnNewHand(MJBody body) {
    // The table record is stored first because the steps that follow, such as AddNewHandLine, get
    // no body; whatever they read from the game information is then the new hand's.
    if (CGameInfo* info = MJApp().GetGameInfo()) info->CopyTableRecord(body);
    Panes().AddNewHandLine();
    if (CSeatPlates* plates = MJApp().GetSeatPlates()) plates->ResetPlates();
    ToGame(MJN_NEW_HAND, body);
    RefreshRanking();
}

void CMJNotifyHandler::OnHandResult(MJBody body) {
    // As with a new hand, the record is stored before AddHandResultLine, which gets no body of its
    // own.
    if (CGameInfo* info = MJApp().GetGameInfo()) info->CopyRoundRecord(body);
    Panes().UpdateScores(body);
    Panes().AddHandResultLine();
    Panes().StopCountdown();
    ToGame(MJN_HAND_RESULT, body);
    RefreshRanking();
}

void CMJNotifyHandler::OnPlayerStarted(MJBody body) {
    const auto note = MJDecodeStarted(body);
    // An unreadable body changes neither the chat nor the plates.
    if (!note) return;
    Panes().AddStartedLine(body);
    if (CSeatPlates* plates = MJApp().GetSeatPlates()) plates->MarkSeat(note->nChair);
}

void CMJNotifyHandler::OnDiscard(MJBody body) {
    // The count-down's timer restarts for every discard the game can read.
    if (ToGame(MJN_DISCARD, body) != 0) Panes().RestartClock();
}

void CMJNotifyHandler::OnLookOnAsked(MJBody body) {
    const auto note = MJDecodeLookOnAsk(body);
    // Three things drop the request with no pop-up and no answer from here: an unreadable body,
    // look-on rejected in general, or this user being unwelcome.
    if (!note || MJApp().IsRejectLookOn() || MJApp().IsUnwelcome(note->nUserId)) return;
    Panes().ShowRequestPopup(note->nUserId);
}

void CMJNotifyHandler::OnLookOnAnswer(MJBody body) {
    // The test is against 0, so the line is also added at -1, while there is no game; only a body
    // the game refused leaves the chat as it was.
    if (ToGame(MJN_LOOKON_ANSWER, body) != 0) Panes().AddLookOnLine(body);
}

void CMJNotifyHandler::OnWaitTable(MJBody body) {
    // The wait notice is for the time between games; during one it is dropped before the game sees
    // it.
    if (MJApp().IsGameRunning()) return;
    ToGame(MJN_WAIT_TABLE, body);
}

void CMJNotifyHandler::OnAdvertText(MJBody body) {
    const auto text = MJDecodeAdvertText(body);
    if (!text) return;
    // The text is kept even without an advert pane, so GetAdvertText still gives the latest one.
    m_strAdvertText = *text;
    if (Panes().HasAdvertView()) Panes().PostAdvertText(m_strAdvertText);
}

void CMJNotifyHandler::OnNetworkBroken(MJBody /*body*/) {
    // The lobby hears that the client is gone (HALLSTATUS), as when the
    // window closes; the window is then destroyed without the close flow.
    if (IGameFrame* frame = Frame()) MJApp().NotifyHall(frame->GetWindow());
    Panes().ShowMessageAndClose("网络连接中断，请重新登录大厅");
}

void CMJNotifyHandler::OnPlayerQuit(std::span<const std::uint8_t> body) {
    // The framework's part runs first and does not depend on the mahjong decoder, which may still
    // refuse the body below.
    CGameNotifyHandler::OnPlayerQuit(body);
    const auto note = MJDecodeQuit(body);
    if (!note) return;
    Panes().BringToFront();
    if (!Frame()) return;
    const std::string name = MJApp().GetPlayerDisplayName(note->nUserId);
    char text[256];
    // A forced quit's losses arrive as negative figures and are shown as positive ones: nSilver
    // -200 reads as 200两.
    if (note->bForced)
        // Negated in 64 bits: the server's figures may be the lowest int.
        std::snprintf(text, sizeof text, "%s 已经强行退出，游戏结束。(扣除%lld两,%lld分)", name.c_str(),
                      -static_cast<long long>(note->nSilver), -static_cast<long long>(note->nPoints));
    else std::snprintf(text, sizeof text, "%s 已经离开，游戏结束。", name.c_str());
    MJApp().MsgBoxModeless(text, 30, 65);
}
