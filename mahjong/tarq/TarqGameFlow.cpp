// CTarqGame's hand flow: the count-down with the play on behalf of the
// player before the local one while he is away, players leaving and coming
// back, the end of the deal and of the hand, the start button and the
// look-on request.

#include <cstddef>

#include "client/core/ChatMarkup.h"
#include "client/core/GameInfo.h"
#include "mahjong/table/MJGameHost.h"
#include "mahjong/tarq/TarqGame.h"
#include "platform/ByteFields.h"

namespace {

constexpr int kSoundTick = 29000;  // 29000 + seconds left
constexpr int kSoundStart = 29010;
constexpr int kSoundFollowDealer = 29012;
constexpr int kLookOnPauseMs = 15000;
constexpr int kAbsentDrawSeconds = 3;  // outside a claim window
constexpr int kAbsentDiscardSeconds = 3;
// Discards made for the absent player by the timer before PlayForAbsentPlayer starts discarding
// while the clock still runs.
constexpr int kAbsentDiscardsBeforeClock = 3;
// Timers of the table view that the product leaves alone.
constexpr std::uint32_t kIgnoredTimers[] = {3, 4, 100};
const std::string kSystem = "<c=255>[系统]<c=4953725>";

}  // namespace

// Timer ids split at kClockTimerBase: those below it go to the layer, the rest count only if they
// match the host's current clock timer. The clock branch ticks, may act for the absent player and
// then gives the trustee its step.
void CTarqGame::OnTimer(std::uint32_t timerId) {
    for (std::uint32_t ignored : kIgnoredTimers)
        if (timerId == ignored) return;
    if (timerId < static_cast<std::uint32_t>(kClockTimerBase)) {
        // The look-on pause and the two on-behalf timers run as in the layer;
        // a draw or discard for seat 0 marks him as away.
        const bool onBehalf = timerId == kAutoDrawTimer || timerId == kAutoDiscardTimer;
        // The conditions are taken before the layer's handler runs, because it may stop the timers
        // or change whose turn it is. Afterwards they tell whether this tick was one that could
        // act for seat 0.
        const bool running = (timerId == kAutoDrawTimer ? m_nAutoDrawTimer : m_nAutoDiscardTimer) != 0;
        const bool mayAct = m_bPlaying && !Host().IsLookOn() && m_nClockTarget == 0 && m_nClockSeconds == 0;
        const bool drawn = IsSeatToDiscard(0) != 0;
        CMJGame2::OnTimer(timerId);
        if (!onBehalf || !running || !mayAct) return;
        if (timerId == kAutoDrawTimer && !drawn) m_bPrevAbsent = 1;
        if (timerId == kAutoDiscardTimer && drawn) {
            m_bPrevAbsent = 1;
            // Only discards are counted; once there are enough, PlayForAbsentPlayer no longer
            // waits for the clock to run out.
            ++m_nPrevDiscards;
        }
        return;
    }
    if (static_cast<int>(timerId) != Host().GetClockTimerId()) return;
    if (m_nClockSeconds > 0) {
        TickClock();
        DrawClock();
        // Uses the value after the tick, so with 3 seconds left it plays sound 29003.
        if (m_bDiscardPhase && m_nClockSeconds < 6) PlayTableSound(kSoundTick + m_nClockSeconds, 1);
        if (m_nClockSeconds == 0) {
            // The clock has run out: from here the on-behalf timers take over from
            // PlayForAbsentPlayer, which is called only while seconds remain.
            StartAutoTimers();
        } else if (m_bPrevAbsent && !PlayForAbsentPlayer()) {
            return;
        }
    }
    // Also reached when the clock already stood at 0, so the trustee goes on stepping after the
    // count-down.
    if (m_nTrustee >= 3) TrusteeStep();
}

// Returns false only when no hand is being played or the user is looking on, and OnTimer then
// skips the trustee step. Having nothing to do for the absent player still returns true.
bool CTarqGame::PlayForAbsentPlayer() {
    if (KX_GetPointTo() != 0) return true;
    if (!m_bPlaying || Host().IsLookOn()) return false;
    if (!IsSeatToDiscard(0)) {
        const int limit = IsClaimWindow() ? ClaimSeconds() : kAbsentDrawSeconds;
        // Time passed is reckoned from a ten-second count. With the limit of 3 the draw is sent
        // from 7 seconds left downwards; in a claim window ClaimSeconds() sets the limit, leaving
        // time for claims.
        if (10 - m_nClockSeconds >= limit) SendDrawOnBehalf();
    } else {
        // Here the count starts from DiscardSeconds(): if that is 15, a discard may go out from 12
        // seconds left, provided three were already made for him.
        const int passed = DiscardSeconds() - m_nClockSeconds;
        if (m_nPrevDiscards >= kAbsentDiscardsBeforeClock && passed >= kAbsentDiscardSeconds) SendDiscardOnBehalf();
    }
    return true;
}

void CTarqGame::OnPlayerLeaveReturn(MJBody body) {
    const auto note = MJDecodeLeaveReturn(body);
    if (!note) return DropNote(MJN_LEAVE_RETURN, "a body too short");
    // Checked inside kinds 1 and 2 only, since kind 6 names no player and must not be dropped for
    // its chair.
    const bool seated = note->nChair >= 0 && note->nChair < m_nPlayerCount && note->nChair < kMJSeats;
    switch (note->nKind) {
        case 1:
            if (!seated) return DropNote(MJN_LEAVE_RETURN, "a chair outside the table");
            Host().AddChatLine(kSystem + NeutraliseMarkup(Host().GetSeatName(note->nChair)) + "重新回到了游戏!\r\n");
            m_bPrevAbsent = 0;
            m_nPrevDiscards = 0;
            break;
        case 2:
            if (!seated) return DropNote(MJN_LEAVE_RETURN, "a chair outside the table");
            Host().AddChatLine(kSystem + NeutraliseMarkup(Host().GetSeatName(note->nChair)) + "离开了游戏!\r\n");
            m_bPrevAbsent = 1;
            break;
        case 6:
            PlayTableSound(kSoundFollowDealer, 17);
            Host().AddChatLine("<c=255>闲家跟庄成功!\r\n");
            break;
        default: DropNote(MJN_LEAVE_RETURN, "a kind it does not know"); break;
    }
}

void CTarqGame::OnAfterDeal() {
    OnSort();
    ShowTurnOptions();
    CGameInfo* info = GetGameInfo();
    // Comes after ShowTurnOptions so that it has the last word: the bar stays hidden for
    // onlookers, for players who are not the dealer, and when there is no game information.
    if (Host().IsLookOn() || !info || info->GetDealerChair() != Host().GetChairNo()) ShowOperateBar(0);
    DrawJokerFrame();
    StartTurnClock();
    ShowBaseStake();
    RefreshTable(MJ_REFRESH_ALL);
    // A pung or an absence from the previous hand must not affect the kong check or the on-behalf
    // play of this one.
    m_nPengTile = -1;
    m_bPrevAbsent = 0;
}

void CTarqGame::OnHandEnd(MJBody record) {
    CMJGame2::OnHandEnd(record);
    // The layer has already handled the end of the hand; a short record only skips the voice, the
    // end of trustee mode and the settlement.
    if (record.size() < MJ_LEN_ROUND_RECORD) return;
    const int winner = platform::ReadI32(record, 680, -1);
    // A winner outside the player count, including the -1 default, never reaches ChairToSeat.
    const int seat = winner >= 0 && winner < m_nPlayerCount ? ChairToSeat(winner) : -1;
    if (ValidSeat(seat)) PlayActionVoice(seat, "hu1");
    // Trustee mode ends with the hand; the button comes back with the
    // settlement's close.
    if (IsTrusteeIndicatorShown()) {
        ShowTrusteeIndicator(0);
        Host().AddChatLine(kSystem + "系统托管终止!\r\n");
        m_nTrustee = 0;
        SetTrusteeMouse(0);
    }
    ShowSettlement(record);
}

void CTarqGame::OnStart() {
    if (Host().IsLookOn()) return;
    std::string error;
    // On failure the start control stays, so the player can press it again; the trustee counters
    // are reset only after the host accepted.
    if (!Host().SendReady(error)) {
        Host().ShowMessage(error, 65, 30);
        return;
    }
    PlayTableSound(kSoundStart, 5);
    HideStartControl();
    Host().AnnounceStarted(Host().GetUserID(), Host().GetRoomID(), Host().GetTableNo(), Host().GetChairNo());
    m_nTrustee = 0;
    m_nTrusteeTick = 0;
}

void CTarqGame::RequestLookOn() {
    // Only an onlooker may ask, during a hand, and only while the local seat's tiles are still
    // hidden.
    if (!Host().IsLookOn() || !m_bPlaying || IsHandVisible(kMJLocalSeat)) return;
    PlayTableSound(kSoundStart, 5);
    // The pause is handled by the layer when this timer fires in OnTimer; the button is disabled
    // meanwhile to hold back repeated requests.
    Host().SetTableTimer(kLookOnTimer, kLookOnPauseMs);
    DisableLookOnButton();
    if (IMJConnection* conn = ConnectionFor(MJ_REQ_LOOKON)) StatusOf(MJ_REQ_LOOKON, conn->RequestLookOn());
    Host().AddChatLine(" <c=255>请求" + NeutraliseMarkup(Host().GetSeatName(Host().GetChairNo())) + "给我看牌\r\n");
}

void CTarqGame::ReadAIWeights() { m_player.ReadAIWeights(Host().GetGameIniPath()); }

void CTarqGame::OnNewHand() {
    CMJGame2::OnNewHand();
    // After the layer's own set-up, so that a dice panel shown there is hidden again.
    ShowDicePanel(0);
}
