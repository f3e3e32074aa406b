// CMJGame2's hand flow: the deal and the flower show after the dice, the
// turn clock and its hand, the one-second count-down, the operation buttons
// a claim window or the own turn offers, and what happens when a
// count-down runs out: the client then acts for the local player, and for
// the player before him (seat 0) when that player's own client does not.
#include <algorithm>

#include "client/core/GameInfo.h"
#include "mahjong/table/MJGame2.h"
#include "mahjong/table/MJGameHost.h"
#include "mahjong/rules/MJHandFlow.h"

namespace {

constexpr int kLocal = kMJLocalSeat;
constexpr int kLocalPos = kLocal * 2;  // the clock hand points at the local player
constexpr int kSoundTick = 29000;      // 29000 + seconds left
constexpr int kSoundTile = 29103;
constexpr int kDealStepMs = 500;
constexpr int kFlowerStepMs = 300;
constexpr int kButtonWidth = 40;
constexpr int kTurnOptionWin = 0x8;  // the own draw may be declared a win

}  // namespace

// ---- Timers ---------------------------------------------------------------------

void CMJGame2::OnTimer(std::uint32_t timerId) {
    // Ids from kClockTimerBase upward belong to the clock. Only the one the host reports as
    // current counts, so a tick still queued from an earlier clock timer is dropped.
    if (timerId >= static_cast<std::uint32_t>(kClockTimerBase)) {
        if (static_cast<int>(timerId) != Host().GetClockTimerId()) return;
        if (m_nClockSeconds > 0) {
            TickClock();
            DrawClock();
            // Only the player who must discard hears the last seconds.
            if (m_bDiscardPhase && m_nClockSeconds < 6) PlayTableSound(kSoundTick + m_nClockSeconds, 1);
            // This sits inside the branch entered with seconds left, so the expiry work runs on
            // the tick that reaches zero. Later ticks find zero and skip it, which keeps the
            // automatic timers from being armed again each second.
            if (m_nClockSeconds == 0) StartAutoTimers();
        }
        if (m_nTrustee >= 3) TrusteeStep();
        return;
    }
    switch (timerId) {
        case kAutoDrawTimer:
        case kAutoDiscardTimer: {
            int& id = timerId == kAutoDrawTimer ? m_nAutoDrawTimer : m_nAutoDiscardTimer;
            // A zero id means StopAutoTimers came first and this message was already on its way.
            // Otherwise the timer is killed before anything else, so it fires once per arming.
            if (id == 0) return;
            Host().KillTableTimer(static_cast<int>(timerId));
            id = 0;
            // Seat 0 is still to move and his own client has not acted.
            if (!m_bPlaying || Host().IsLookOn() || m_nClockTarget != 0 || m_nClockSeconds != 0) return;
            // Seat 0 may have moved since the timer was armed, so his state is read again. A draw
            // timer that finds him already holding a drawn tile does nothing, and so does a
            // discard timer that finds him without one.
            const bool drawn = IsSeatToDiscard(0) != 0;
            if (timerId == kAutoDrawTimer && !drawn) SendDrawOnBehalf();
            if (timerId == kAutoDiscardTimer && drawn) SendDiscardOnBehalf();
            return;
        }
        case kLookOnTimer:
            Host().KillTableTimer(kLookOnTimer);
            EnableLookOnButton();
            return;
        default: return;
    }
}

void CMJGame2::StopAutoTimers() {
    Host().KillTableTimer(kAutoDrawTimer);
    Host().KillTableTimer(kAutoDiscardTimer);
    m_nAutoDrawTimer = 0;
    m_nAutoDiscardTimer = 0;
}

void CMJGame2::StartAutoTimers() {
    if (Host().IsLookOn()) return;
    // The buttons go off before the clock is checked, so they are closed even when the clock timer
    // is not running and nothing further happens.
    EnableAllOperateButtons(0);
    if (!Host().IsClockTimerRunning()) return;

    // Seat 0 moves next: play for him unless his own client does first.
    if (m_nClockTarget == 0) {
        // Just one of the two timers is armed, by whether seat 0 still has to draw or to discard.
        // The stored id is what OnTimer tests before it acts.
        if (!IsSeatToDiscard(0)) {
            m_nAutoDrawTimer = kAutoDrawTimer;
            Host().SetTableTimer(kAutoDrawTimer, MJAutoDrawMs(AutoExtraSeconds(), ClaimSeconds(), m_bClaimWindow != 0));
        } else {
            m_nAutoDiscardTimer = kAutoDiscardTimer;
            Host().SetTableTimer(kAutoDiscardTimer, MJAutoDiscardMs(AutoExtraSeconds()));
        }
    }
    // A chow choice with no claim pending is not finished by CompletePendingClaim, so the hand it
    // locked is released here.
    if (!m_bClaimPending && m_nChoiceState == MJ_CHOICE_CHI) UnlockHand();

    // A claim the player has already made comes first. When it uses up the time-out, the automatic
    // discard or draw below must not follow it.
    if (CompletePendingClaim()) return;
    const int pointTo = KX_GetPointTo();
    if (pointTo == kLocalPos && m_nChoiceState == MJ_CHOICE_GANG) {
        // An own kong choice left unfinished.
        SetChoiceState(MJ_CHOICE_NONE);
        UnlockHand();
        UpdateHand(kLocal);
    }
    if (pointTo == kLocalPos && IsSeatToDiscard(kLocal)) {
        // His discard time ran out: the drawn tile goes.
        if (m_mjDrag.bDragging) {
            // A tile still being dragged is let go first, with the mouse capture, because the
            // discard below may take that very tile out of the hand.
            m_mjDrag.bDragging = 0;
            m_mjDrag.nPlace = -1;
            ReleaseCapture();
        }
        UnlockHand();
        m_bClaimPending = 0;
        // Place 0 holds the drawn tile. A flower there is declared instead of being discarded.
        if (IsFlower(Hand(kLocal)[0].nId)) DeclareFlower(0);
        else DiscardTile(0);
        if (CountExpiredTurn()) ToggleTrustee();
    } else if (pointTo == kLocalPos && m_mjCurrent[0].bInUse) {
        // Seat 0's discard lies unclaimed and it is his turn to draw.
        DrawWhenTimeRanOut();
    }
}

// Returns true when the pending claim has used up the time-out, so that StartAutoTimers stops
// there. It returns false when no claim is pending or the choice state is none of these four. The
// choice is cleared before the pung, the kongs and the win are carried out, but the chow is tried
// with its state still set.
bool CMJGame2::CompletePendingClaim() {
    if (!m_bClaimPending) return false;
    switch (m_nChoiceState) {
        case MJ_CHOICE_PENG:
            SetChoiceState(MJ_CHOICE_NONE);
            ExecPeng();
            return true;
        case MJ_CHOICE_GANG: {
            SetChoiceState(MJ_CHOICE_NONE);
            // One choice state serves two kinds of kong. If the local player is not the one to
            // discard, he is claiming another player's tile; otherwise the kong comes from his own
            // hand.
            if (!IsSeatToDiscard(kLocal)) {
                ExecExposedGang();
            } else {
                std::array<int, kMJIdList> raised;
                // The added kong is made for him only when there is no doubt: exactly one tile can
                // be selected and its pung is on the table. With two candidates nothing is laid
                // and the pending claim is dropped.
                if (ListSelectableTiles(raised) == 1 && HoldsPungOf(raised[0]) && ExecAddedGang(raised[0])) return true;
            }
            m_bClaimPending = 0;
            return true;
        }
        case MJ_CHOICE_HU:
            SetChoiceState(MJ_CHOICE_NONE);
            DeclareWin();
            m_bClaimPending = 0;
            return true;
        case MJ_CHOICE_CHI:
            // A chow the server no longer takes: the local player draws.
            if (!ExecChi()) {
                m_bClaimPending = 0;
                UnlockHand();
                UpdateHand(kLocal);
                DrawWhenTimeRanOut();
            }
            return true;
        default: return false;
    }
}

// Moves the local player from claiming to discarding. The open choice is cleared and the clock set
// to the discard time before the tile is drawn.
void CMJGame2::DrawWhenTimeRanOut() {
    SetChoiceState(MJ_CHOICE_NONE);
    m_bDiscardPhase = 1;
    m_nClockSeconds = DiscardSeconds();
    DrawTile();
}

int CMJGame2::HoldsPungOf(int tile) {
    std::array<int, 3> others;
    GetOtherCopies(tile, others);
    // One hit is enough. The three tiles of a pung carry the same mark, so if one other copy of
    // the face is marked, all three are.
    for (int id : others) {
        const int place = id < 0 ? -1 : FindHandTile(kLocal, id);
        if (place >= 0 && Hand(kLocal)[static_cast<std::size_t>(place)].nMeld == kMJMeldPeng) return 1;
    }
    return 0;
}

// ---- Buttons and options ---------------------------------------------------------------

void CMJGame2::EndClaimWindow() {
    if (Host().IsLookOn()) return;
    for (int button : {1, 2, 3, 5, 4}) EnableOperateButton(button, 0);
    // With no choice open the hand was not locked for one, so it is neither unlocked nor redrawn.
    if (m_nChoiceState == MJ_CHOICE_NONE) return;
    SetChoiceState(MJ_CHOICE_NONE);
    UnlockHand();
    UpdateHand(kLocal);
}

void CMJGame2::EnableOperateButton(int button, int on) {
    if (button < 1 || button > kMJClaimOptions) return;
    // Buttons count from 1 and the flags from 0, so button 3 has flag 2.
    m_bOperateEnabled[static_cast<std::size_t>(button - 1)] = on ? 1 : 0;
    // 杠 and 吃 may show the cancel frame of a choice; they go back to their own.
    const int frame = button == 2 ? kButtonWidth : button == 3 ? 2 * kButtonWidth : -1;
    DrawOperateButton(button, on ? 1 : 0, frame);
}

void CMJGame2::EnableAllOperateButtons(int on) {
    for (int button = 1; button <= kMJClaimOptions; ++button) EnableOperateButton(button, on);
}

int CMJGame2::IsOperateButtonEnabled(int button) const {
    return button >= 1 && button <= kMJClaimOptions ? m_bOperateEnabled[static_cast<std::size_t>(button - 1)] : 0;
}

void CMJGame2::CheckOwnGang() {
    if (!IsSeatToDiscard(kLocal)) return;
    std::array<int, kMJIdList> ids;
    const int offered = FindStandingConcealedGang(ids) > 0 ? 1 : 0;
    m_mjClaim[kMJOptionGang].bOffered = offered;
    EnableOperateButton(kMJOptionGang + 1, offered);
}

int CMJGame2::FindStandingConcealedGang(std::array<int, kMJIdList>& ids) {
    ClearIdList(ids);
    auto& hand = Hand(kLocal);
    for (int p = 0; p < ScanCount(GetWallStacksPerSide()); ++p) {
        const MJTILE& t = hand[static_cast<std::size_t>(p)];
        // Laid kongs and chows are left out by their mark, but a concealed kong is laid with
        // kMJMeldNone and passes, which is why the standing tiles are counted below. Pung tiles
        // pass too: if the search returns a pung and its standing fourth tile, 4 - 3 = 1 is left
        // and the kong is offered. A concealed kong already laid gives 4 - 4 = 0.
        if (t.bInUse && t.nMeld != kMJMeldGang && t.nMeld != kMJMeldChi) ids[static_cast<std::size_t>(p)] = t.nId;
    }
    MJCLAIMOPTION& option = m_mjClaim[kMJOptionGang];
    if (!(MJFindConcealedGangNoJoker(ids, JokerFace1(), JokerFace2(), GetRuleFlags(), option.nIds) & MJ_GANG)) return 0;
    option.nIdCount = CountValidIds(option.nIds);
    // A four already laid as a concealed kong has none of its tiles standing.
    int standing = option.nIdCount;
    for (int id : option.nIds) {
        if (id == -1) continue;
        const int place = FindHandTile(kLocal, id);
        if (place >= 0 && !hand[static_cast<std::size_t>(place)].bStanding) --standing;
    }
    return standing;
}

void CMJGame2::OfferWinOnDraw(int options) {
    MJCLAIMOPTION& option = m_mjClaim[kMJOptionHu];
    option.nTile = Hand(kLocal)[0].nId;
    // Other bits may be set along with the win bit: options 0xA contains 0x8 and offers the win,
    // 0x2 does not. The button is switched off in that case, so an old offer does not stay.
    option.bOffered = (options & kTurnOptionWin) ? 1 : 0;
    EnableOperateButton(kMJOptionHu + 1, option.bOffered);
}

// ---- Clock -------------------------------------------------------------------------

void CMJGame2::StartTurnClock() {
    Host().StartClockTimer();
    m_bClockShown = 1;
    m_bDiscardPhase = 1;
    // While the hand is moving, its position and the seconds are left alone; only the timer and
    // the two flags above are set.
    if (m_bClockMoving) return;
    CGameInfo* info = GetGameInfo();
    const int seat = info ? ChairToSeat(info->GetTurnChair()) : -1;
    if (!ValidSeat(seat)) return;
    // Seats lie on the even positions of the eight-part dial, so seat 2 is position 4.
    SetClockPos(seat * 2);
    if (seat == kLocal) RebindControls();
    m_nClockSeconds = info->HasTurnDrawn() ? DiscardSeconds() : ClaimSeconds();
}

void CMJGame2::KX_MoveClockHand(int from, int to) {
    // Only the eight positions of the dial; a seat that has no chair never
    // becomes one.
    if (to < 0 || to > 7) return;
    // The target is stored even when the hand need not move, because the automatic timers read it
    // to see whether seat 0 is next.
    m_nClockTarget = to;
    if (from == kLocalPos || to == kLocalPos) RebindControls();
    if (from == to) return;
    if (to % 2 == 1) Host().WriteLog("KX_MoveClockHand()ERROR,nEnd%2==1");
    m_bClockMoving = 1;
    AnimateClockHand(MJClockHandPath(from, to));
}

void CMJGame2::KX_Moveing(int* path) {
    if (!path) {
        Host().WriteLog("一个错误的数据KX_Moveing");
        return;
    }
    // Each call uses up one step of the ten-entry path. The first valid entry is shown and
    // overwritten with -1, so the next call finds the one after it. Position 8 is a full turn and
    // becomes 0: a path 6, 7, 8 shows 6, 7 and 0 in three calls.
    for (int i = 0; i < 10; ++i) {
        if (path[i] < 0 || path[i] > 8) continue;
        m_nClockPos = path[i] == 8 ? 0 : path[i];
        path[i] = -1;
        DrawClock();
        return;
    }
}

// ---- Deal and flowers -------------------------------------------------------------------

void CMJGame2::StartDealAnimation() { DealAnimation(); }

void CMJGame2::DealAnimation() {
    RestoreWall();
    BindWallTiles();
    CGameInfo* info = GetGameInfo();
    const int dealer = info ? ChairToSeat(info->GetDealerChair()) : -1;
    const int players = std::clamp(m_nPlayerCount, 0, kMJSeats);
    int seat = dealer;
    for (int k = 0; k < players && ValidSeat(seat); ++k) {
        auto& hand = Hand(seat);
        // The dealer starts with one tile more, and place 0, where a drawn tile lies, takes it.
        // The other seats start at place 1.
        for (int p = seat == dealer ? 0 : 1; p < ScanCount(GetHandSize()); ++p) {
            hand[static_cast<std::size_t>(p)].bInUse = 1;
            hand[static_cast<std::size_t>(p)].bStanding = 1;
        }
        QueueGameEvent(MJ_EVENT_DEAL_SEAT, seat, kDealStepMs * k);
        seat = NextTurnSeat(seat);
    }
    // With four players the hands appear at 0, 500, 1000 and 1500 ms and this event comes at 2000.
    // It is queued even if the dealer's seat is unknown and no hand was, so the flow goes on.
    QueueGameEvent(MJ_EVENT_DEAL_DONE, 0, players * kDealStepMs);
}

void CMJGame2::ShowSeatHand(int seat) {
    if (!ValidSeat(seat)) return;
    PlayTableSound(kSoundTile, 1);
    UpdateHand(seat);
}

namespace {

int HasFlowers(const std::array<MJTILE, kMJFlowerPlaces>& row, int count) {
    for (int i = 0; i < std::clamp(count, 0, kMJFlowerPlaces); ++i)
        if (row[static_cast<std::size_t>(i)].bInUse) return 1;
    return 0;
}

}  // namespace

void CMJGame2::RevealFlowers() {
    CGameInfo* info = GetGameInfo();
    const int dealer = info ? ChairToSeat(info->GetDealerChair()) : -1;
    const int players = std::clamp(m_nPlayerCount, 0, kMJSeats);
    int shown = 0;
    int seat = dealer;
    for (int k = 0; k < players && ValidSeat(seat); ++k, seat = NextTurnSeat(seat)) {
        if (!HasFlowers(m_mjFlower[static_cast<std::size_t>(seat)], GetFlowerCount())) continue;
        // The delay counts only seats that have flowers, so the others leave no pause. Two such
        // seats show at 0 and 300 ms and the end follows at 900; with none it comes at 300.
        QueueGameEvent(MJ_EVENT_FLOWER_SEAT, seat, kFlowerStepMs * shown++);
    }
    QueueGameEvent(MJ_EVENT_FLOWERS_DONE, 0, (shown + 1) * kFlowerStepMs);
}

void CMJGame2::ShowSeatFlowers(int seat) {
    if (!ValidSeat(seat)) return;
    const int any = HasFlowers(m_mjFlower[static_cast<std::size_t>(seat)], GetFlowerCount());
    LayoutFlowers(seat);
    if (any) PlayTableSound(kSoundTile, 5);
}

void CMJGame2::OnAfterDeal() {
    OnSort();
    ShowTurnOptions();
    StartTurnClock();
    ShowBaseStake();
    RefreshTable(MJ_REFRESH_ALL);
}

// Each step queues the event that starts the next: dice, deal, flowers, then the first turn. The
// result is 1 for a code of this chain even if its seat is invalid, and 0 leaves the event to the
// caller.
int CMJGame2::OnHandFlowEvent(std::uint32_t code, int data) {
    switch (code) {
        case MJ_EVENT_DICE_DONE: StartDealAnimation(); return 1;
        case MJ_EVENT_DEAL_SEAT:
            if (ValidSeat(data)) ShowSeatHand(data);
            return 1;
        case MJ_EVENT_DEAL_DONE: RevealFlowers(); return 1;
        case MJ_EVENT_FLOWER_SEAT:
            if (ValidSeat(data)) ShowSeatFlowers(data);
            return 1;
        case MJ_EVENT_FLOWERS_DONE:
            OnAfterDeal();
            // The hold is released last, when the hand is sorted, the options are offered and the
            // clock has been started.
            ReleaseDealHold();
            return 1;
        default: return 0;
    }
}
