// CMJGame2's player actions on the model: each sends its request, waits for
// the reply where the request waits, and changes the table only once the
// server took it. Pictures, flights and timers go through the hooks that the
// drawn table overrides.

#include <array>
#include <cstddef>
#include <string>

#include "client/core/GameInfo.h"
#include "mahjong/table/MJGame2.h"
#include "mahjong/table/MJGameHost.h"
#include "mahjong/rules/MJHandFlow.h"
#include "platform/ByteFields.h"

namespace {

// Position 6 is the local player's on the clock: OnChi drops the claim unless KX_GetPointTo
// returns it, and the actions that leave the turn with the local player set the clock back to it.
constexpr int kClockAtLocalPlayer = 6;
constexpr int kClockAfterDiscard = 4;
constexpr int kSoundDiscard = 29103;
constexpr int kSoundFlower = 29104;
constexpr int kVoicePeng = 0;
constexpr int kVoiceGangChoice = 2;
constexpr int kVoiceGang = 4;
constexpr int kVoiceChi = 8;
constexpr int kVoiceHu = 10;
constexpr int kVoiceFlower = 12;
constexpr int kSoundTile = 29100;
// Operation buttons by number.
constexpr int kButtonGang = 2;
constexpr int kButtonChi = 3;
constexpr int kButtonPass = 5;
// The operation buttons' strip: the frame of a button lies at its number
// of button widths; 杠 and 吃 show the frame at five widths as "cancel".
constexpr int kButtonWidth = 40;
constexpr int kCancelFrame = 5 * kButtonWidth;
// The replacement tile's word in the 64-byte kong body.
constexpr std::size_t kBodyReplacement = 40;
// A reply word that no reply carries: the request itself failed.
constexpr int kNoReply = -2;
constexpr const char* kOnlooker = "an onlooker makes no claim";

}  // namespace

// Valid ids run from 0 to the tile count less one, so -1 and kNoReply both fail. Replies from the
// server go through this check before their tile is used.
int CMJGame2::IsDealtTile(int tile) { return tile >= 0 && tile < GetTileCount() ? 1 : 0; }

// Without game info the time is 0; otherwise the configured value is bounded by MJBoundSeconds
// before it can reach the clock. The two methods below follow the same rule.
int CMJGame2::ClaimSeconds() {
    CGameInfo* info = GetGameInfo();
    return info ? MJBoundSeconds(info->GetClaimSeconds()) : 0;
}

int CMJGame2::DiscardSeconds() {
    CGameInfo* info = GetGameInfo();
    return info ? MJBoundSeconds(info->GetDiscardSeconds()) : 0;
}

int CMJGame2::AutoExtraSeconds() {
    CGameInfo* info = GetGameInfo();
    return info ? MJBoundSeconds(info->GetAutoExtraSeconds()) : 0;
}

void CMJGame2::OnPass() {
    if (Host().IsLookOn()) return LogDropped("claim", MJ_REQ_PASS, kOnlooker);
    EnableAllOperateButtons(0);
    SendPass();
}

// Returns 1 only when the server accepted the discard. An onlooker, a place outside the concealed
// range, a tile that is not standing or a refusal gives 0 and leaves the table as it was.
int CMJGame2::DiscardTile(int place) {
    if (Host().IsLookOn() || place < 0 || place >= kMJConcealed) return 0;
    MJTILE& t = m_mjHand[kMJLocalSeat][static_cast<std::size_t>(place)];
    if (!t.bInUse || !t.bStanding || !IsDealtTile(t.nId)) return 0;
    // The id is copied because t refers to a slot of the hand, and the hand is changed at the end
    // of this method.
    const int tile = t.nId;
    if (!MJDiscardAccepted(SendDiscard2(tile))) return 0;

    MJTILE& current = m_mjCurrent[kMJLocalSeat];
    current.nId = tile;
    current.bInUse = 1;
    current.nFace = 1;
    // The flight is given the hand place, which names this tile only until RemoveHandTile and
    // CompactHand have run, so it must start before them.
    FlyDiscard(place, tile);
    PlayTableSound(kSoundDiscard, 1);
    ShowOperateButtons(0);

    SetChoiceState(MJ_CHOICE_NONE);
    m_bDiscardPhase = 0;
    m_nClockSeconds = ClaimSeconds();
    MoveClockHand(kClockAtLocalPlayer, kClockAfterDiscard);

    RemoveHandTile(kMJLocalSeat, tile);
    CompactHand(kMJLocalSeat);
    return 1;
}

// A result of 0 does not mean that nothing changed: it also comes back when the flower was set
// aside but no replacement followed. Only 1 says that a replacement tile is on its way.
int CMJGame2::DeclareFlower(int place) {
    if (Host().IsLookOn() || place < 0 || place >= kMJConcealed) return 0;
    const MJTILE& t = m_mjHand[kMJLocalSeat][static_cast<std::size_t>(place)];
    if (!t.bInUse || !t.bStanding || !IsFlower(t.nId)) return 0;
    const int flower = t.nId;
    PlayActionVoice(kMJLocalSeat, GetActionVoice(kVoiceFlower));
    MJDRAWREPLY reply;
    // The preset tells two failures apart. If SendFlower returns 0 and the tile is still -2, no
    // answer came and the hand stays untouched. If it returns 0 with another value, say -1, the
    // server did answer, so the flower is still laid out and only the replacement is skipped.
    reply.SetTile(kNoReply);
    const int replaced = SendFlower(flower, reply);
    if (!replaced && reply.GetTile() == kNoReply) return 0;

    EnableAllOperateButtons(0);
    SetChoiceState(MJ_CHOICE_NONE);
    m_bDiscardPhase = 0;
    m_nClockSeconds = DiscardSeconds();
    SetClockPos(kClockAtLocalPlayer);
    PlayTableSound(kSoundFlower, 17);
    AddFlower(kMJLocalSeat, flower);
    LayoutFlowers(kMJLocalSeat);
    UnlockHand();
    RemoveHandTile(kMJLocalSeat, flower);
    CompactHand(kMJLocalSeat);
    UpdateHand(kMJLocalSeat);
    if (!replaced || !IsDealtTile(reply.GetTile())) {
        // The wall gave nothing back: the turn passes to the claim window.
        m_nClockSeconds = ClaimSeconds();
        MoveClockHand(kClockAtLocalPlayer, kClockAfterDiscard);
        return 0;
    }
    // The tile does not enter the hand here. OnAnimEvent hands the event's reply to
    // OnReplacementTile, which fills place 0.
    QueueReplacement(MJ_EVENT_FLOWER_TILE, reply);
    return 1;
}

// For a flower the new tile is written into place 0. For a kong the place is only switched back
// on, since the kong paths clear nothing but its bInUse and pass the tile's id along in the meld
// body. A reply without a valid tile changes nothing.
void CMJGame2::OnReplacementTile(int code, const MJDRAWREPLY& reply) {
    const int tile = reply.GetTile();
    if (!IsDealtTile(tile)) return;
    MJTILE& place0 = m_mjHand[kMJLocalSeat][0];
    if (code == MJ_EVENT_FLOWER_TILE) {
        place0.nId = tile;
        place0.bStanding = 1;
        place0.nFace = 1;
    }
    place0.bInUse = 1;
    if (IsJoker(place0.nId)) ShowJokerMark();
    const int wallPlace = reply.GetWallPlace();
    // The wall place is checked against both the tile count and the array's size before it is used
    // as an index. A bad place only leaves the wall picture alone; the tile is still taken,
    // whereas DrawTile gives up the whole draw.
    if (wallPlace >= 0 && wallPlace < GetTileCount() && wallPlace < kMJWallPlaces) {
        m_mjWall[static_cast<std::size_t>(wallPlace)].bInUse = 0;
        RefreshTable(MJ_REFRESH_WALL);
    }
    // A flower has to be dealt with first, so the kong and win offers are made only when no flower
    // choice is open.
    if (!OfferFlowerChoice()) {
        CheckOwnGang();
        OfferWinOnDraw(reply.GetOptions());
    }
    UpdateHand(kMJLocalSeat);
}

// ---- Claims -----------------------------------------------------------------

void CMJGame2::OnPeng() {
    if (Host().IsLookOn()) return LogDropped("claim", MJ_REQ_PENG_CLAIM, kOnlooker);
    PlayActionVoice(kMJLocalSeat, GetActionVoice(kVoicePeng));
    EnableAllOperateButtons(0);
    // The claim's answer is not consulted here; the reply to ExecPeng's own request decides
    // whether the pung is laid.
    SendPengClaim();
    ExecPeng();
}

// The button has two meanings. On the local player's own turn it opens or cancels the choice of a
// kong from the hand and sends nothing. Otherwise it claims another player's tile, and
// ExecExposedGang runs only if that claim was accepted.
void CMJGame2::OnGang() {
    if (Host().IsLookOn()) return LogDropped("claim", MJ_REQ_GANG_CLAIM, kOnlooker);
    if (IsSeatToDiscard(kMJLocalSeat)) {
        // The own kong: a choice among the hand's candidates, or its cancel.
        if (m_nChoiceState != MJ_CHOICE_GANG) {
            PlayActionVoice(kMJLocalSeat, GetActionVoice(kVoiceGangChoice));
            MarkGangCandidates();
            SetChoiceState(MJ_CHOICE_GANG);
            SetCancelFrame(kButtonGang, 1);
        } else if (!m_bClaimPending) {
            // The choice can be cancelled only while no claim is pending; once the server has
            // answered "pending", the state must stay until that claim is settled.
            UnlockHand();
            SetChoiceState(MJ_CHOICE_NONE);
            SetCancelFrame(kButtonGang, 0);
        }
        UpdateHand(kMJLocalSeat);
        return;
    }
    PlayActionVoice(kMJLocalSeat, GetActionVoice(kVoiceGang));
    EnableAllOperateButtons(0);
    IMJConnection::GangClaimReply reply{};
    if (SendGangClaim(reply)) ExecExposedGang();
    else LogDropped("claim", MJ_REQ_GANG_CLAIM, "the kong was refused");
}

void CMJGame2::OnChi() {
    if (Host().IsLookOn()) return LogDropped("claim", MJ_REQ_CHI_CLAIM, kOnlooker);
    if (KX_GetPointTo() != kClockAtLocalPlayer) {
        LogDropped("claim", MJ_REQ_CHI_CLAIM, "the clock does not point at the local player");
        return;
    }
    // The button works as a toggle on m_nChoiceState. The first press sends the claim and unlocks
    // the candidate tiles, and the second ends the choice. The chow itself is requested later by
    // ExecChi, when OnChiChoiceClick finds two tiles raised.
    if (m_nChoiceState != MJ_CHOICE_CHI) {
        PlayActionVoice(kMJLocalSeat, GetActionVoice(kVoiceChi));
        ShowOperateButton(kButtonGang, 0);
        ShowOperateButton(kButtonPass, 0);
        SendChiClaim();
        MarkChiCandidates();
        SetChoiceState(MJ_CHOICE_CHI);
        SetCancelFrame(kButtonChi, 1);
    } else {
        ShowOperateButton(kButtonPass, 1);
        UnlockHand();
        SetChoiceState(MJ_CHOICE_NONE);
        SetCancelFrame(kButtonChi, 0);
    }
    UpdateHand(kMJLocalSeat);
}

// A result of 1 is no proof of a win: it is also returned when the win was not offered, or when
// the server gave another nonzero answer. Onlookers, pending claims and unsent requests give 0.
int CMJGame2::DeclareWin() {
    if (Host().IsLookOn()) {
        LogDropped("claim", MJ_REQ_WIN, kOnlooker);
        return 0;
    }
    PlayActionVoice(kMJLocalSeat, GetActionVoice(kVoiceHu));
    EnableAllOperateButtons(0);
    if (!m_mjClaim[kMJOptionHu].bOffered) {
        LogDropped("claim", MJ_REQ_WIN, "the win is not offered");
        return 1;
    }
    // The turn decides the request: on the local player's own turn the win is on the drawn tile,
    // otherwise on a discard.
    const int code = IsSeatToDiscard(kMJLocalSeat) ? SendWinOnDraw() : SendWinOnDiscard();
    if (code == MJ_REPLY_PENDING) {
        m_bClaimPending = 1;
        SetChoiceState(MJ_CHOICE_HU);
        UpdateHand(kMJLocalSeat);
        return 0;
    }
    const bool sent = code != MJ_REPLY_NOT_SENT && code != 0;
    if (code != MJ_REPLY_DONE)
        LogDropped("claim", MJ_REQ_WIN, sent ? "the server answered " + std::to_string(code) : "not sent");
    return sent ? 1 : 0;
}

void CMJGame2::SetCancelFrame(int button, int cancel) {
    // Button numbers start at 1, so a button's own frame begins at (button - 1) * 40: 40 for the
    // kong button and 80 for the chow button. The cancel frame at 200 serves both. The enabled
    // state is kept as it is.
    DrawOperateButton(button, IsOperateButtonEnabled(button), cancel ? kCancelFrame : (button - 1) * kButtonWidth);
}

// Counts each face over the standing tiles and the melds, leaving out kongs and chows, so a laid
// pung counts. A pung of three plus one standing copy makes 4 and unlocks that copy; three
// standing copies alone make 3 and stay locked.
void CMJGame2::MarkGangCandidates() {
    auto& hand = m_mjHand[kMJLocalSeat];
    MJCountTable counts{};
    for (int p = 0; p < kMJHandScan; ++p) {
        const MJTILE& t = hand[static_cast<std::size_t>(p)];
        if (t.bInUse && t.nMeld != kMJMeldGang && t.nMeld != kMJMeldChi) ++counts[FaceIndex(t.nId)];
    }
    for (int p = 0; p < kMJConcealed; ++p) {
        MJTILE& t = hand[static_cast<std::size_t>(p)];
        if (!t.bInUse || !t.bStanding) continue;
        t.bLocked = counts[FaceIndex(t.nId)] == 4 ? 0 : 1;
        t.bRaised = 0;
    }
}

void CMJGame2::MarkChiCandidates() {
    const MJCLAIMOPTION& chi = m_mjClaim[kMJOptionChi];
    for (int p = 0; p < kMJConcealed; ++p) {
        MJTILE& t = m_mjHand[kMJLocalSeat][static_cast<std::size_t>(p)];
        if (!t.bInUse || !t.bStanding) continue;
        bool candidate = false;
        // Candidates are matched by tile id, not by face, and negative entries are empty. With ids
        // 12 and 17 offered, tile 13 stays locked even if it shows the same face as 12.
        for (int id : chi.nIds) candidate = candidate || (id >= 0 && id == t.nId);
        t.bLocked = candidate ? 0 : 1;
        t.bRaised = 0;
    }
}

// ---- Executions -------------------------------------------------------------

int CMJGame2::ClaimOutcome(std::uint32_t request, int code, int choice) {
    // Only MJ_REPLY_DONE returns 1, and only then do the callers lay a meld. A pending answer
    // records the claim and its choice state; any other code is logged and changes nothing.
    if (code == MJ_REPLY_PENDING) {
        m_bClaimPending = 1;
        SetChoiceState(choice);
        return 0;
    }
    if (code == MJ_REPLY_DONE) return 1;
    LogDropped("claim", request, "the server answered " + std::to_string(code));
    return 0;
}

// A pung or chow gives the local player the turn without a draw, so the clock gets the discard
// time and not the claim time.
void CMJGame2::StartOwnTurnAfterClaim() {
    m_bClaimPending = 0;
    SetChoiceState(MJ_CHOICE_NONE);
    m_bDiscardPhase = 0;
    m_nClockSeconds = DiscardSeconds();
}

// The claim options store a chair, while m_mjCurrent is indexed by seat, hence the conversion. A
// chair without a valid seat is ignored.
void CMJGame2::FreeCurrentTile(int chair) {
    const int seat = ChairToSeat(chair);
    if (!ValidSeat(seat)) return;
    m_mjCurrent[static_cast<std::size_t>(seat)].bInUse = 0;
    LayoutCurrentTile(seat);
}

int CMJGame2::ExecPeng() {
    if (Host().IsLookOn()) {
        LogDropped("claim", MJ_REQ_PENG_EXEC, kOnlooker);
        return 0;
    }
    MJMeldBody body{};
    if (!ClaimOutcome(MJ_REQ_PENG_EXEC, SendPengExec(body), MJ_CHOICE_PENG)) return 0;
    StartOwnTurnAfterClaim();
    SetClockPos(kClockAtLocalPlayer);
    PlacePengMeld(kMJLocalSeat, body);
    UpdateHand(kMJLocalSeat);
    FreeCurrentTile(m_mjClaim[kMJOptionPeng].nChair);
    CheckOwnGang();
    return 1;
}

int CMJGame2::ExecChi() {
    if (Host().IsLookOn()) {
        LogDropped("claim", MJ_REQ_CHI_EXEC, kOnlooker);
        return 0;
    }
    const MJCLAIMOPTION& chi = m_mjClaim[kMJOptionChi];
    std::array<int, kMJIdList> raised{};
    const int n = ListSelectableTiles(raised);
    std::array<int, 2> pair{};
    // Two raised tiles are the pair. With one raised, the offer is used instead, but only if it
    // holds exactly two valid ids and so leaves no doubt. These are read from the first two
    // entries, so valid ids must stand at the front of the list.
    if (n == 2) {
        pair = {raised[0], raised[1]};
    } else if (n == 1 && CountValidIds(chi.nIds) == 2) {
        pair = {chi.nIds[0], chi.nIds[1]};
    } else {
        LogDropped("claim", MJ_REQ_CHI_EXEC, "no pair chosen");
        return 0;
    }
    std::array<int, kMJIdList> test{};
    // Zero is a real tile id, so the zero-filled list must be cleared before the pair goes in, or
    // its unused entries would name tile 0.
    ClearIdList(test);
    test[0] = pair[0];
    test[1] = pair[1];
    std::array<int, kMJIdList> out{};
    const int ok = CanChi(test, chi.nTile, out);
    if (!ok) {
        LogDropped("claim", MJ_REQ_CHI_EXEC, "the pair makes no chow");
        return 0;
    }
    MJMeldBody body{};
    if (!ClaimOutcome(MJ_REQ_CHI_EXEC, SendChiExec2(pair, body), MJ_CHOICE_CHI)) return 0;
    ShowOperateButtons(0);
    StartOwnTurnAfterClaim();
    FreeCurrentTile(chi.nChair);
    PlaceChiMeld(kMJLocalSeat, body);
    UnlockHand();
    UpdateHand(kMJLocalSeat);
    CheckOwnGang();
    // This is CanChi's own result, nonzero but not necessarily 1.
    return ok;
}

// Shared by the three kong paths. It must run after the server's acceptance and before the meld is
// laid, because it writes the replacement tile's id into the body that the laying method receives.
void CMJGame2::AfterOwnGang(MJMeldBody& body, const MJDRAWREPLY& reply) {
    SetChoiceState(MJ_CHOICE_NONE);
    (void)platform::WriteI32(body, kBodyReplacement, reply.GetTile());
    m_bClaimPending = 0;
    m_bDiscardPhase = 0;
    m_nClockSeconds = DiscardSeconds();
    SetClockPos(kClockAtLocalPlayer);
}

int CMJGame2::ExecExposedGang() {
    if (Host().IsLookOn()) {
        LogDropped("claim", MJ_REQ_GANG_EXEC, kOnlooker);
        return 0;
    }
    SetWaitCursor(1);
    MJMeldBody body{};
    MJDRAWREPLY reply;
    const int code = SendExposedGang2(body, reply);
    // The cursor is restored before the outcome is judged, since a refused or pending kong returns
    // on the next line.
    SetWaitCursor(0);
    if (!ClaimOutcome(MJ_REQ_GANG_EXEC, code, MJ_CHOICE_GANG)) return 0;
    AfterOwnGang(body, reply);
    PlaceExposedGangMeld(kMJLocalSeat, body);
    // Place 0 stays hidden until the replacement tile arrives.
    m_mjHand[kMJLocalSeat][0].bInUse = 0;
    UpdateHand(kMJLocalSeat);
    FreeCurrentTile(m_mjClaim[kMJOptionGang].nChair);
    QueueReplacement(MJ_EVENT_GANG_TILE, reply);
    return 1;
}

int CMJGame2::ExecConcealedGang(int tile) {
    MJDRAWREPLY reply;
    if (!MakeConcealedGang(tile, reply)) return 0;
    QueueReplacement(MJ_EVENT_GANG_TILE, reply);
    return 1;
}

// Lays the kong but does not queue the replacement tile. Place 0 is left out of use, so after a
// result of 1 the caller must pass the reply on, as ExecConcealedGang does.
int CMJGame2::MakeConcealedGang(int tile, MJDRAWREPLY& reply) {
    if (Host().IsLookOn()) {
        LogDropped("claim", MJ_REQ_CONCEALED_GANG_EXEC, kOnlooker);
        return 0;
    }
    if (!IsDealtTile(tile)) return 0;
    SetWaitCursor(1);
    MJMeldBody body{};
    const int done = SendConcealedGang(tile, body, reply);
    SetWaitCursor(0);
    if (!done) {
        LogDropped("claim", MJ_REQ_CONCEALED_GANG_EXEC, "not carried out");
        return 0;
    }
    AfterOwnGang(body, reply);
    LayConcealedGang(kMJLocalSeat, body);
    m_mjHand[kMJLocalSeat][0].bInUse = 0;
    UpdateHand(kMJLocalSeat);
    return 1;
}

int CMJGame2::ExecAddedGang(int tile) {
    if (Host().IsLookOn()) {
        LogDropped("claim", MJ_REQ_ADDED_GANG_EXEC, kOnlooker);
        return 0;
    }
    if (!IsDealtTile(tile)) return 0;
    // The three other copies are the pung that the tile extends.
    std::array<int, 3> pung{};
    GetOtherCopies(tile, pung);
    SetWaitCursor(1);
    IMJConnection::GangClaimReply claim{};
    // An added kong takes two requests, the claim and then the execution, both naming the tile and
    // the three ids of its pung. A refused claim ends here with the hand unchanged.
    if (!SendAddedGangClaim(tile, pung, claim)) {
        SetWaitCursor(0);
        LogDropped("claim", MJ_REQ_GANG_CLAIM, "the added kong was refused");
        return 0;
    }
    MJMeldBody body{};
    MJDRAWREPLY reply;
    const int code = SendAddedGang2(tile, pung, body, reply);
    SetWaitCursor(0);
    if (!ClaimOutcome(MJ_REQ_ADDED_GANG_EXEC, code, MJ_CHOICE_GANG)) return 0;
    AfterOwnGang(body, reply);
    LayAddedGang(kMJLocalSeat, body);
    m_mjHand[kMJLocalSeat][0].bInUse = 0;
    UpdateHand(kMJLocalSeat);
    QueueReplacement(MJ_EVENT_GANG_TILE, reply);
    return 1;
}

// ---- Choices, clicks and the draw -------------------------------------------------

void CMJGame2::OnTileClick(const MJBIND& bind) {
    // Reset before the checks, so that even a click on a locked tile counts as a sign of the
    // player and ends the count of expired turns.
    m_nTrustee = 0;
    if (Host().IsLookOn() || bind.bLocked) return;
    if (bind.nIndex < 0 || bind.nIndex >= kMJConcealed) return;
    if (m_mjHand[kMJLocalSeat][static_cast<std::size_t>(bind.nIndex)].bLocked) return;
    if (IsFlower(bind.nId)) {
        DeclareFlower(bind.nIndex);
    } else {
        DiscardTile(bind.nIndex);
    }
}

// Returns null when nothing was flipped, which the choice handlers take as the signal to stop. The
// flag in the hand is changed first and the picture follows it.
MJTILE* CMJGame2::ToggleRaised(const MJBIND& bind) {
    if (Host().IsLookOn() || bind.nIndex < 0 || bind.nIndex >= kMJConcealed) return nullptr;
    MJTILE& t = m_mjHand[kMJLocalSeat][static_cast<std::size_t>(bind.nIndex)];
    if (!t.bInUse || !t.bStanding || t.bLocked) return nullptr;
    t.bRaised = t.bRaised ? 0 : 1;
    ShowTileRaised(bind, t.bRaised);
    return &t;
}

void CMJGame2::OnChiChoiceClick(const MJBIND& bind) {
    if (!ToggleRaised(bind)) return;
    std::array<int, kMJIdList> raised{};
    if (ListSelectableTiles(raised) == 2) ExecChi();
}

void CMJGame2::OnGangChoiceClick(const MJBIND& bind) {
    if (!ToggleRaised(bind)) return;
    std::array<int, kMJIdList> raised{};
    if (ListSelectableTiles(raised) != 1) return;
    std::array<int, 3> others{};
    GetOtherCopies(raised[0], others);
    // The first other copy shows which kong is meant. If it lies in no meld, the four tiles form a
    // concealed kong; if it lies in a pung, the raised tile extends that pung. With no copy in the
    // hand nothing is sent.
    const int place = others[0] < 0 ? -1 : FindHandTile(kMJLocalSeat, others[0]);
    if (place < 0) return;
    const int meld = m_mjHand[kMJLocalSeat][static_cast<std::size_t>(place)].nMeld;
    if (meld == kMJMeldNone) {
        ExecConcealedGang(raised[0]);
    } else if (meld == kMJMeldPeng) {
        ExecAddedGang(raised[0]);
    }
}

void CMJGame2::DrawTile() {
    if (Host().IsLookOn()) return;
    MJDRAWREPLY reply;
    // Preset to -1 so that a reply left unfilled fails the IsDealtTile check below.
    reply.SetTile(-1);
    if (!SendDrawRequest(reply)) return;
    const int tile = reply.GetTile();
    const int wallPlace = reply.GetWallPlace();
    // Tile and wall place are both checked before the first change, so a bad reply leaves the
    // table as it was.
    if (!IsDealtTile(tile) || wallPlace < 0 || wallPlace >= GetTileCount() || wallPlace >= kMJWallPlaces) return;
    m_bClaimPending = 0;
    // The tile left before this turn goes to its discarder's row.
    MJTILE& before = m_mjCurrent[0];
    if (before.bInUse) {
        AddDiscard(0, before.nId);
        before.bInUse = 0;
        LayoutCurrentTile(0);
        LayoutDiscards(0);
        PlayTableSound(kSoundFlower, 17);
    }
    m_mjWall[static_cast<std::size_t>(wallPlace)].bInUse = 0;
    RefreshTable(MJ_REFRESH_WALL);
    MJTILE& place0 = m_mjHand[kMJLocalSeat][0];
    place0.nId = tile;
    place0.bInUse = 1;
    place0.bStanding = 1;
    place0.nFace = 1;
    // Place 0 is reused from draw to draw. A lock left over from an earlier choice would make
    // OnTileClick ignore the new tile.
    place0.bLocked = 0;
    place0.bRaised = 0;
    FlyDrawnTile(tile);
    if (!OfferFlowerChoice()) {
        CheckOwnGang();
        OfferWinOnDraw(reply.GetOptions());
    }
}

// ---- The hand's own order -----------------------------------------------------------

void CMJGame2::DropHandTile(int target) {
    auto& hand = m_mjHand[kMJLocalSeat];
    const int from = m_mjDrag.nPlace;
    // Each way out of this method goes through done, so no drag stays open after the drop.
    auto done = [&] {
        m_mjDrag.nPlace = -1;
        m_mjDrag.bDragging = 0;
    };
    if (from < 0 || from >= kMJHandScan) return done();
    const MJTILE& dragged = hand[static_cast<std::size_t>(from)];
    // The hand may have changed while the tile was being dragged; if the place no longer holds the
    // same standing tile, the drop is ignored.
    if (!dragged.bInUse || dragged.bLocked || !dragged.bStanding || dragged.nId != m_mjDrag.nId) return done();
    if (target == -1) target = GetLastStandingPlace(kMJLocalSeat);
    // Place 0 takes a tile only while it holds the drawn tile.
    if (target == 0 && !(hand[0].bInUse && hand[0].bStanding && IsSeatToDiscard(kMJLocalSeat))) target = 1;
    if (target == from || target < 0 || target >= kMJHandScan) {
        RestoreHandPositions();
        return done();
    }
    // Only what belongs to the tile moves; bInUse and bStanding stay with the place.
    auto take = [&](int to, int src) {
        MJTILE& t = hand[static_cast<std::size_t>(to)];
        const MJTILE& s = hand[static_cast<std::size_t>(src)];
        t.nId = s.nId;
        t.bLocked = s.bLocked;
        t.bJokerMark = s.bJokerMark;
    };
    // The tiles between the two places close up by one towards the gap. From 2 to 5, the tiles at
    // 3, 4 and 5 move to 2, 3 and 4; from 5 to 2, those at 4, 3 and 2 move to 5, 4 and 3. Each
    // loop starts at the gap so that no tile is overwritten before it is copied.
    if (from < target) {
        for (int p = from; p < target; ++p) take(p, p + 1);
    } else {
        for (int p = from; p > target; --p) take(p, p - 1);
    }
    MJTILE& t = hand[static_cast<std::size_t>(target)];
    // The dragged tile's own slot was overwritten by the first step of the shift, so its id and
    // joker mark come from the drag record.
    t.nId = m_mjDrag.nId;
    t.bJokerMark = m_mjDrag.bJokerMark;
    t.bLocked = 0;
    UpdateHand(kMJLocalSeat);
    PlayTableSound(kSoundTile, 17);
    done();
}

// Place 0 is included only on the local player's turn, when it can hold the drawn tile; otherwise
// the sort starts at place 1.
void CMJGame2::SortLocalHand() { SortLocalHandFrom(IsSeatToDiscard(kMJLocalSeat) ? 0 : 1); }

void CMJGame2::SortLocalHandFrom(int first) {
    SortHand(kMJLocalSeat, first, GetLastStandingPlace(kMJLocalSeat));
    UpdateHand(kMJLocalSeat);
}

// Index 0 collects the tiles that MJGetTileIndex cannot place, so the result always fits into an
// MJCountTable.
int CMJGame2::FaceIndex(int tile) {
    const int index = MJGetTileIndex(tile, GetRuleFlags());
    return index > 0 && index < static_cast<int>(MJCountTable{}.size()) ? index : 0;
}
