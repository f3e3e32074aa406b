// CMJGame2's player actions on the model: each sends its request, waits for
// the reply where the request waits, and changes the table only once the
// server took it. Pictures, flights and timers go through the hooks that the
// drawn table overrides.

#include <cstddef>

#include "client/GameInfo.h"
#include "mahjong/MJGame2.h"
#include "mahjong/MJGameHost.h"

namespace {

constexpr int kClockAtLocalPlayer = 6;
constexpr int kClockAfterDiscard = 4;
constexpr int kSoundDiscard = 29103;
constexpr int kSoundFlower = 29104;
constexpr int kVoiceFlower = 12;
// A reply word that no reply carries: the request itself failed.
constexpr int kNoReply = -2;

}  // namespace

// Valid ids run from 0 to GetTileCount() - 1, so negative markers such as kNoReply are refused.
int CMJGame2::IsDealtTile(int tile) { return tile >= 0 && tile < GetTileCount() ? 1 : 0; }

int CMJGame2::ClaimSeconds() {
    CGameInfo* info = GetGameInfo();
    return info ? info->GetClaimSeconds() : 0;
}

int CMJGame2::DiscardSeconds() {
    CGameInfo* info = GetGameInfo();
    return info ? info->GetDiscardSeconds() : 0;
}

void CMJGame2::OnPass() {
    if (Host().IsLookOn()) return;
    EnableAllOperateButtons(0);
    SendPass();
}

// Returns 1 once the server has accepted the discard. On any 0 return this method has changed
// nothing on the table.
int CMJGame2::DiscardTile(int place) {
    if (Host().IsLookOn() || place < 0 || place >= kMJConcealed) return 0;
    MJTILE& t = m_mjHand[kMJLocalSeat][static_cast<std::size_t>(place)];
    if (!t.bInUse || !t.bStanding || !IsDealtTile(t.nId)) return 0;
    // The id is copied because t refers to the hand place itself, and the tile is removed from the
    // hand below.
    const int tile = t.nId;
    if (!MJDiscardAccepted(SendDiscard2(tile))) return 0;

    MJTILE& current = m_mjCurrent[kMJLocalSeat];
    current.nId = tile;
    current.bInUse = 1;
    current.nFace = 1;
    FlyDiscard(place, tile);
    PlayTableSound(kSoundDiscard, 1);
    ShowOperateButtons(0);

    SetChoiceState(0);
    m_bDiscardPhase = 0;
    m_nClockSeconds = ClaimSeconds();
    MoveClockHand(kClockAtLocalPlayer, kClockAfterDiscard);

    // Removal and compaction come last: FlyDiscard is given a place number that refers to the hand
    // as it was before them.
    RemoveHandTile(kMJLocalSeat, tile);
    CompactHand(kMJLocalSeat);
    return 1;
}

// Returns 1 only when a replacement tile was queued. A 0 can mean that nothing was done, or that
// the flower was laid out but no replacement came.
int CMJGame2::DeclareFlower(int place) {
    if (Host().IsLookOn() || place < 0 || place >= kMJConcealed) return 0;
    const MJTILE& t = m_mjHand[kMJLocalSeat][static_cast<std::size_t>(place)];
    if (!t.bInUse || !t.bStanding || !IsFlower(t.nId)) return 0;
    const int flower = t.nId;
    PlayActionVoice(kMJLocalSeat, GetActionVoice(kVoiceFlower));
    MJDRAWREPLY reply;
    // The marker tells a failed request from an empty answer: if the field still holds -2 the
    // flower stays in the hand, while -1 with no replacement still lays it out.
    reply.SetTile(kNoReply);
    const int replaced = SendFlower(flower, reply);
    if (!replaced && reply.GetTile() == kNoReply) return 0;

    EnableAllOperateButtons(0);
    SetChoiceState(0);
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
    // The new tile is not placed here; OnReplacementTile handles this event code and puts it in
    // place 0.
    QueueReplacement(MJ_EVENT_FLOWER_TILE, reply);
    return 1;
}

// Completes a replacement draw in place 0 of the local hand. Only the flower code writes the tile
// id there; with another code the place keeps its id and is just marked in use.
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
    // The place comes from the reply, so it is checked against both the tile count and the wall
    // array's size before it is used as an index.
    if (wallPlace >= 0 && wallPlace < GetTileCount() && wallPlace < kMJWallPlaces) {
        m_mjWall[static_cast<std::size_t>(wallPlace)].bInUse = 0;
        RefreshTable(1);
    }
    // An offered flower choice comes first: the kong and win checks are skipped for this tile.
    if (!OfferFlowerChoice()) {
        CheckOwnGang();
        OfferWinOnDraw(reply.GetOptions());
    }
    UpdateHand(kMJLocalSeat);
}

void CMJGame2::ShowJokerMark() { m_mjHand[kMJLocalSeat][0].bJokerMark = 1; }
