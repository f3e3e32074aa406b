// CMJGame's queries and updates on the hands: places, standing tiles, the
// flower choice, the end of a drag, the kong takes and the turn options.
#include <algorithm>

#include "client/core/GameInfo.h"
#include "mahjong/table/MJGame.h"
#include "mahjong/table/MJGameHost.h"
#include "platform/ByteFields.h"

namespace {

constexpr int kLocalSeat = kMJLocalSeat;

int BodyInt(std::span<const std::uint8_t> body, std::size_t offset) { return platform::ReadI32(body, offset, -1); }

}  // namespace

// Place 0 holds the drawn or replacement tile apart from the row, so a tile there means the seat
// has one to discard.
int CMJGame::IsSeatToDiscard(int seat) { return ValidSeat(seat) && Hand(seat)[0].bInUse ? 1 : 0; }

// Place 1 speaks for the whole hand; place 0 would not do, because CompactHand leaves its id at
// kMJUnknownTile.
int CMJGame::IsHandVisible(int seat) { return ValidSeat(seat) && Hand(seat)[1].nId != kMJUnknownTile ? 1 : 0; }

// Tests bInUse but not bStanding, so a tile laid in a meld is found as well. Gives -1 for a bad
// seat or no match.
int CMJGame::FindHandTile(int seat, int tile) {
    if (!ValidSeat(seat)) return -1;
    auto& hand = Hand(seat);
    for (int i = ScanCount(GetWallStacksPerSide()) - 1; i >= 0; --i) {
        if (hand[i].bInUse && hand[i].nId == tile) return i;
    }
    return -1;
}

// Laid meld tiles are in use but not standing, so the scan passes over them. The result is 0 when
// only the drawn tile stands.
int CMJGame::GetLastStandingPlace(int seat) {
    if (!ValidSeat(seat)) return -1;
    auto& hand = Hand(seat);
    for (int i = ScanCount(GetWallStacksPerSide()) - 1; i >= 0; --i) {
        if (hand[i].bInUse && hand[i].bStanding) return i;
    }
    return -1;
}

int CMJGame::GetLastDiscardPlace(int seat) {
    if (!ValidSeat(seat)) return -1;
    auto& discards = m_mjDiscard[static_cast<std::size_t>(seat)];
    for (int i = kMJDiscardPlaces - 1; i >= 0; --i) {
        if (discards[i].bInUse) return i;
    }
    return -1;
}

int CMJGame::ListSelectableTiles(std::span<int> out) {
    ClearIdList(out);
    std::size_t n = 0;
    auto& hand = Hand(kLocalSeat);
    for (int i = 0; i < ScanCount(GetHandSize()) && n < out.size(); ++i) {
        if (hand[i].bInUse && hand[i].bStanding && hand[i].bRaised) out[n++] = hand[i].nId;
    }
    return static_cast<int>(n);
}

int CMJGame::GetSeatStandingTiles(int seat, std::span<int> out) {
    ClearIdList(out);
    if (!ValidSeat(seat)) return 0;
    std::size_t n = 0;
    auto& hand = Hand(seat);
    for (int i = 0; i < ScanCount(GetHandSize()) && n < out.size(); ++i) {
        if (hand[i].bInUse && hand[i].bStanding) out[n++] = hand[i].nId;
    }
    return static_cast<int>(n);
}

void CMJGame::RaiseHandTile(int seat, int index) {
    if (!ValidSeat(seat)) return;
    auto& hand = Hand(seat);
    for (int i = 0; i < ScanCount(GetHandSize()); ++i) hand[i].bRaised = 0;
    if (index >= 0 && index < kMJHandPlaces) hand[index].bRaised = 1;
}

void CMJGame::UnlockHand() {
    auto& hand = Hand(kLocalSeat);
    for (int i = 0; i < ScanCount(GetHandSize()); ++i) {
        hand[i].bLocked = 0;
        hand[i].bRaised = 0;
    }
}

namespace {

// Only ids are written; the flags stay as they are. An entry of -1 uses up no place: {5, -1, 9}
// from place 1 fills places 1 and 2 and returns 2.
int WriteIdsFrom(std::array<MJTILE, kMJHandPlaces>& hand, int first, std::span<const int> ids) {
    int place = first;
    for (int id : ids) {
        if (id == -1) continue;
        if (place >= kMJHandPlaces) break;
        hand[place++].nId = id;
    }
    return place - first;
}

}  // namespace

int CMJGame::WriteHandIdsFrom1(int seat, std::span<const int> ids) {
    return ValidSeat(seat) ? WriteIdsFrom(Hand(seat), 1, ids) : 0;
}

int CMJGame::WriteHandIds(int seat, std::span<const int> ids) {
    return ValidSeat(seat) ? WriteIdsFrom(Hand(seat), 0, ids) : 0;
}

int CMJGame::OfferFlowerChoice() {
    auto& hand = Hand(kLocalSeat);
    const int places = ScanCount(GetHandSize());
    int flowers = 0;
    for (int i = 0; i < places; ++i) {
        if (!hand[i].bInUse || !hand[i].bStanding) continue;
        if (IsFlower(hand[i].nId)) ++flowers;
        // Unlocking comes before the early return, so locks from an earlier choice go once the
        // last flower has left the hand.
        hand[i].bLocked = 0;
    }
    if (flowers == 0) return 0;
    for (int i = 0; i < places; ++i) {
        if (!hand[i].bInUse || !hand[i].bStanding || IsFlower(hand[i].nId)) continue;
        hand[i].bLocked = 1;
        hand[i].bRaised = 0;
    }
    EnableAllOperateButtons(0);
    return flowers;
}

int CMJGame::DropDraggedTile(int /*unused*/, int x, int y) {
    if (m_mjDrag.bDragging) {
        int originX = 0, originY = 0;
        GetHandOrigin(kLocalSeat, originX, originY);
        const int place = HandPlaceAt(x - originX - m_mjDrag.nGrabOffsetX - 1, y - originY);
        MoveDraggedTile(place);
        m_mjDrag.bDragging = 0;
        m_mjDrag.bDropped = 1;
    }
    ReleaseCapture();
    return 0;
}

void CMJGame::RemoveHandTile(int seat, int tile) {
    const int place = FindHandTile(seat, tile);
    if (place < 0) return;
    auto& hand = Hand(seat);
    hand[place].bRaised = 0;
    int last = place;
    // Place 0 is outside the row and is just emptied. Elsewhere the row closes up: taking place 3
    // out of 1 to 5 moves 4 and 5 down and frees 5.
    if (place > 0) {
        // The standing tiles after it move one place down, each with its
        // locked flag.
        const int places = ScanCount(GetHandSize());
        while (last + 1 < places && hand[last + 1].bInUse && hand[last + 1].bStanding) {
            hand[last].nId = hand[last + 1].nId;
            hand[last].bLocked = hand[last + 1].bLocked;
            ++last;
        }
    }
    hand[last].bInUse = 0;
    hand[last].bStanding = 0;
}

// Moves the drawn tile from place 0 into the row, which runs down from the largest sort key at
// place 1. Does nothing when place 0 is empty. The caller must have left the place after the last
// standing tile free, as only the array bound is checked.
void CMJGame::CompactHand(int seat) {
    if (!ValidSeat(seat)) return;
    auto& hand = Hand(seat);
    if (!hand[0].bInUse) return;
    const int tile = hand[0].nId;
    const int last = GetLastStandingPlace(seat);
    if (last + 1 >= kMJHandPlaces) return;
    hand[0].bInUse = 0;
    hand[0].bStanding = 0;
    MJTILE& end = hand[last + 1];
    end.bInUse = 1;
    end.bStanding = 1;
    CGameInfo* info = GetGameInfo();
    const bool jokersApart = !info || info->GetSortSwitch() == 0;
    if (jokersApart && IsJoker(tile)) {
        end.nId = tile;
        end.bJokerMark = 1;
    } else {
        const int key = GetTileSortKey(tile);
        // 151 has the largest key: the scan stops at place 0 at the latest.
        hand[0].nId = 151;
        // Scans from the low end for the first key not below the tile's and inserts after it. With
        // keys 9, 7, 5, 3 at places 1 to 4 and a key of 6, the scan stops at place 2, 5 and 3 move
        // to places 4 and 5, and the tile takes place 3.
        for (int i = last; i >= 0; --i) {
            if (i > 0 && IsJoker(hand[i].nId)) continue;
            if (GetTileSortKey(hand[i].nId) < key) continue;
            for (int j = last; j >= i + 1; --j) hand[j + 1].nId = hand[j].nId;
            hand[i + 1].nId = tile;
            break;
        }
    }
    hand[0].nId = kMJUnknownTile;
}

namespace {

// The replacement tile of a kong arrives at place 0, as after a draw.
void TakeReplacement(MJTILE& place0, int seat, int tile, bool visible) {
    place0.bInUse = 1;
    place0.bStanding = 1;
    if (!visible) return;
    place0.nFace = 1;
    place0.nId = tile;
    place0.nState = (seat + 2) % 4;
}

}  // namespace

void CMJGame::TakeExposedGangTiles(int seat, std::span<const std::uint8_t> body) {
    if (!ValidSeat(seat)) return;
    if (IsHandVisible(seat)) {
        // The claimed tile at offset 20 comes from a discard, so only the three after it leave the
        // hand.
        for (std::size_t offset : {24u, 28u, 32u}) RemoveHandTile(seat, BodyInt(body, offset));
        TakeReplacement(Hand(seat)[0], seat, BodyInt(body, 40), true);
        return;
    }
    auto& hand = Hand(seat);
    const int last = GetLastStandingPlace(seat);
    // The ids are unknown here, so only the count is kept right: with the last tile at 13, places
    // 13, 12 and 11 are emptied.
    for (int p = last; p > last - 3 && p >= 0; --p) {
        hand[p].bInUse = 0;
        hand[p].bStanding = 0;
    }
    TakeReplacement(hand[0], seat, 0, false);
}

void CMJGame::TakeConcealedGangTiles(int seat, std::span<const std::uint8_t> body) {
    if (!ValidSeat(seat)) return;
    if (!IsHandVisible(seat)) {
        // In a hidden hand, three tiles from the row and the drawn one at place 0 make up the
        // four; the replacement then takes over place 0.
        TakeExposedGangTiles(seat, body);
        return;
    }
    for (std::size_t offset : {20u, 24u, 28u, 32u}) RemoveHandTile(seat, BodyInt(body, offset));
    // Must come before the replacement, which overwrites place 0: a drawn tile that was not part
    // of the kong has to join the row first.
    CompactHand(seat);
    TakeReplacement(Hand(seat)[0], seat, BodyInt(body, 40), true);
}

void CMJGame::PlaceChiMeld(int seat, std::span<const std::uint8_t> body) {
    if (ValidSeat(seat)) LayChiMeld(seat, body);
}

void CMJGame::PlacePengMeld(int seat, std::span<const std::uint8_t> body) {
    if (ValidSeat(seat)) LayPengMeld(seat, body);
}

void CMJGame::PlaceExposedGangMeld(int seat, std::span<const std::uint8_t> body) {
    if (ValidSeat(seat)) LayGangMeld(seat, body);
}

void CMJGame::ShowTurnOptions() {
    const bool onlooker = Host().IsLookOn() != 0;
    LayoutSystemButtons();
    EnableAllOperateButtons(0);
    ShowSystemButtons(onlooker ? 0 : 1);
    CGameInfo* info = GetGameInfo();
    if (!info || onlooker || ChairToSeat(info->GetTurnChair()) != kLocalSeat) return;
    // Runs before the kong and win checks because it disables all the operate buttons when it
    // finds a flower, which would undo any button enabled earlier.
    OfferFlowerChoice();
    CheckOwnGang();
    OfferWinOnDraw(info->GetTurnOptions());
}
