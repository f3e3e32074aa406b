/*
 * Fills, lists and sorts the hands of the table model, resets the table for a new deal and picks
 * the sound files for tiles and actions. DealFromRecord takes the player's ids from the game
 * information through ReadOwnTiles and writes them into the local hand row, which the counting,
 * listing and sorting methods then work on. Place 0 of a hand is kept for the drawn tile, and its
 * in-use word decides where filling starts. ClearTable has to drop the control bindings before it
 * rebuilds the tile records.
 */
#include "mahjong/table/MJGame2.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "client/core/GameInfo.h"
#include "client/core/SeatPlates.h"
#include "mahjong/table/MJGameHost.h"

namespace {

bool InRange(int value, int size) { return value >= 0 && value < size; }

std::string Format(const char* format, auto value) {
    // The first call only measures the text. The buffer has one extra byte for the terminator,
    // which the resize then drops. The format must match the type of the value passed.
    const int n = std::snprintf(nullptr, 0, format, value);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, value);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

}  // namespace

// Returns a pointer into the table's own arrays, so a write through it changes the model. Callers
// must expect null for an unknown kind or a seat or index out of range. Standing and laid tiles
// share the hand row, so both kinds give the same record for the same index.
MJTILE* CMJGame2::GetTileRecord(int kind, int seat, int index) {
    switch (kind) {
        case MJKIND_WALL: return InRange(index, kMJWallPlaces) ? &m_mjWall[static_cast<std::size_t>(index)] : nullptr;
        case MJKIND_STANDING:
        case MJKIND_LAID:
            return ValidSeat(seat) && InRange(index, kMJHandPlaces) ? &Hand(seat)[static_cast<std::size_t>(index)]
                                                                    : nullptr;
        case MJKIND_FLOWER:
            return ValidSeat(seat) && InRange(index, kMJFlowerPlaces)
                       ? &m_mjFlower[static_cast<std::size_t>(seat)][static_cast<std::size_t>(index)]
                       : nullptr;
        case MJKIND_DISCARD:
            return ValidSeat(seat) && InRange(index, kMJDiscardPlaces)
                       ? &m_mjDiscard[static_cast<std::size_t>(seat)][static_cast<std::size_t>(index)]
                       : nullptr;
        case MJKIND_CURRENT: return ValidSeat(seat) ? &m_mjCurrent[static_cast<std::size_t>(seat)] : nullptr;
        default: return nullptr;
    }
}

// From place 1 when place 0 is empty, else from place 0: each id goes to the
// next place; a -1 frees the current place without advancing. The list may
// come from the server with any count: it stops at the concealed hand's end.
void CMJGame2::SetHandTiles(int seat, std::span<const int> ids) {
    if (!ValidSeat(seat)) return;
    auto& hand = Hand(seat);
    const int end = ScanCount(GetHandSize());
    int place = hand[0].bInUse ? 0 : 1;
    for (int id : ids) {
        if (place >= end) break;
        if (id == -1) {
            // The place is not advanced, so the next id reuses it: {5, -1, 9} starting at place 1
            // puts 5 in place 1 and 9 in place 2.
            hand[place].bInUse = 0;
            continue;
        }
        hand[place].nId = id;
        hand[place].bInUse = 1;
        ++place;
    }
}

// The list is cleared first and the count clamped to its size, so a caller can use the count as a
// loop bound. An onlooker gets that many unknown tiles instead of ids.
int CMJGame2::ReadOwnTiles(CGameInfo& info, std::array<int, kMJIdList>& ids) {
    ClearIdList(ids);
    if (Host().IsLookOn()) {
        // An onlooker is told only how many tiles the watched player holds.
        const int count = std::clamp(info.GetInt(MyChair()), 0, kMJIdList);
        std::fill_n(ids.begin(), count, kMJUnknownTile);
        return count;
    }
    return std::clamp(info.GetTileList(ids), 0, kMJIdList);
}

void CMJGame2::DealFromRecord() {
    // Place 0 is emptied at all seats before the turn is looked up, so at most one seat ends up
    // with a drawn tile. This happens even when there is no game information.
    for (auto& hand : m_mjHand) {
        hand[0].bInUse = 0;
        hand[0].bStanding = 0;
    }
    CGameInfo* info = GetGameInfo();
    if (!info) return;
    if (info->HasTurnDrawn()) {
        const int seat = ChairToSeat(info->GetTurnChair());
        // The turn chair comes from the record, and its seat is checked before it is used as an
        // array index.
        if (ValidSeat(seat)) {
            Hand(seat)[0].bInUse = 1;
            Hand(seat)[0].bStanding = 1;
        }
    }
    std::array<int, kMJIdList> ids;
    const int count = ReadOwnTiles(*info, ids);
    auto& hand = Hand(kMJLocalSeat);
    const int end = ScanCount(GetHandSize());
    // Place 0 holds a drawn tile, so only the seat whose turn it is fills
    // it; any other hand starts at place 1, as SetHandTiles does.
    int place = hand[0].bInUse ? 0 : 1;
    // With a hand size of 14, thirteen ids fill places 1 to 13 when place 0 is empty, and fourteen
    // fill 0 to 13 when it is in use.
    for (int i = 0; i < count && place < end; ++i, ++place) {
        hand[place].nId = ids[static_cast<std::size_t>(i)];
        hand[place].bInUse = 1;
        hand[place].bStanding = 1;
    }
}

// Adds to the caller's table without clearing it, so a fresh count needs a zeroed table.
int CMJGame2::CountStandingTiles(MJCountTable& counts) {
    int n = 0;
    auto& hand = Hand(kMJLocalSeat);
    for (int i = 0; i < ScanCount(GetHandSize()); ++i) {
        if (!hand[i].bInUse || !hand[i].bStanding) continue;
        const int index = MJGetTileIndex(hand[i].nId, GetRuleFlags());
        // Index 0 means the id has no face, as with the unknown tile; it enters neither the table
        // nor the returned count.
        if (index == 0) continue;
        ++counts[static_cast<std::size_t>(index)];
        ++n;
    }
    return n;
}

// Returns the position after the last id written, start included: start 2 with three standing
// tiles, one of them skipped, returns 4. Entries before start are left as they were.
int CMJGame2::ListStandingTiles(std::span<int> out, int start, int skipId) {
    std::size_t n = static_cast<std::size_t>(std::clamp<long long>(start, 0, static_cast<long long>(out.size())));
    bool skipped = false;
    auto& hand = Hand(kMJLocalSeat);
    for (int i = 0; i < ScanCount(GetHandSize()) && n < out.size(); ++i) {
        if (!hand[i].bInUse || !hand[i].bStanding) continue;
        // Only the first match is left out, so when several places hold the same id, such as the
        // unknown tile, the others are still listed.
        if (!skipped && hand[i].nId == skipId) {
            skipped = true;
            continue;
        }
        out[n++] = hand[i].nId;
    }
    return static_cast<int>(n);
}

int CMJGame2::AnyTileRaised() {
    auto& hand = Hand(kMJLocalSeat);
    for (int i = 0; i < ScanCount(GetHandSize()); ++i) {
        if (hand[i].bInUse && hand[i].bStanding && hand[i].bRaised) return 1;
    }
    return 0;
}

// Only the ids move; the in-use, standing and raised words stay with their places. Those words are
// not tested either, so whatever id an empty place in the range holds is sorted along with the
// rest.
void CMJGame2::SortHand(int seat, int first, int last) {
    if (!ValidSeat(seat) || first < 0 || last >= kMJHandPlaces || first >= last) return;
    auto& hand = Hand(seat);
    CGameInfo* info = GetGameInfo();
    const bool jokersApart = !info || info->GetSortSwitch() == 0;
    std::vector<std::pair<int, int>> keyed;  // (key, id), in place order
    int jokerKey = 0;
    for (int i = first; i <= last; ++i) {
        const int id = hand[static_cast<std::size_t>(i)].nId;
        // Jokers get -1, -2 and so on, below any counting index, so the descending sort puts them
        // last in the order they were met. Keys 12, joker, 35, joker become 12, -1, 35, -2 and end
        // as 35, 12, -1, -2.
        const int key = jokersApart && IsJoker(id) ? --jokerKey : GetTileSortKey(id);
        keyed.emplace_back(key, id);
    }
    // Equal keys keep the order they were met in.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (int i = first; i <= last; ++i)
        hand[static_cast<std::size_t>(i)].nId = keyed[static_cast<std::size_t>(i - first)].second;
}

void CMJGame2::SetChoiceState(int state) {
    // An unchanged state skips the rebind. ResetClock writes the state word directly and therefore
    // does not rebind the controls.
    if (state == m_nChoiceState) return;
    m_nChoiceState = state;
    RebindTileControls();
}

int CMJGame2::KX_GetPointTo() {
    // The log line is only a diagnostic; the target is returned unchanged.
    if (m_nClockTarget % 2 == 1) Host().WriteLog("Error:KX_GetPointTo():nPointTo%2==1");
    return m_nClockTarget;
}

// Sets target and position together, so the hand is placed with no distance left to travel.
void CMJGame2::SetClockPos(int pos) {
    m_nClockTarget = pos;
    m_nClockPos = pos;
}

void CMJGame2::UnbindAll() {
    for (auto& bind : m_mjBind) {
        // The picture is released while the binding still carries its control, kind and id; the
        // lines after it wipe them.
        ReleaseBindingPicture(bind);
        bind.nControl = 0;
        bind.nKind = MJKIND_FREE;
        bind.nId = kMJUnknownTile;
    }
}

void CMJGame2::InitHandPlaces() {
    for (int seat = 0; seat < kMJSeats; ++seat) {
        auto& hand = Hand(seat);
        hand.fill(MJTILE{});
        for (int i = 0; i < kMJHandScan; ++i) {
            MJTILE& tile = hand[static_cast<std::size_t>(i)];
            tile.nSide = seat;
            // Seats 0 and 3 count down along the row and seats 1 and 2 count up: place 5 gets 2395
            // at seat 0, 2795 at seat 3 and 2405 at the other two.
            tile.nZOrder = seat == 0 ? 2400 - i : seat == 3 ? 2800 - i : 2400 + i;
            // Places past the concealed hand get only a side and a drawing order; they stay
            // without a standing tile or a layout.
            if (i >= kMJConcealed) continue;
            tile.nId = kMJUnknownTile;
            tile.bStanding = 1;
            tile.nFace = seat == kMJLocalSeat ? 1 : 2;
            LayoutHandPlace(seat, i, tile);
        }
    }
}

void CMJGame2::ClearTable() {
    DropDealHold();
    FlushPendingTexts();
    UnbindAll();
    // The wall is wiped before LayoutWall, since wiping it afterwards would lose the layout. The
    // in-use words come last and cover only the tiles this game plays with, capped to the array.
    m_mjWall.fill(MJTILE{});
    LayoutWall();
    const int tiles = std::clamp(GetTileCount(), 0, kMJWallPlaces);
    for (int i = 0; i < tiles; ++i) m_mjWall[static_cast<std::size_t>(i)].bInUse = 1;
    InitHandPlaces();
    InitDiscardPlaces();
    ClearCurrentTiles();
    InitFlowerPlaces();
    ResetClock();
    m_bClockMoving = 0;
}

void CMJGame2::PlayTileVoice(int seat, int tile) {
    if (Host().IsSilent()) return;
    // The file name is the voice number, by default the sort key, so a tile of suit 1 with value 6
    // plays 16.wav. The folder is joined as it stands and must bring its own separator.
    Host().PlaySoundFile(GetPlayerVoicePath(seat) + Format("%d.wav", GetTileVoiceNumber(tile)));
}

void CMJGame2::PlayActionVoice(int seat, const std::string& name) {
    if (Host().IsSilent()) return;
    Host().PlaySoundFile(GetPlayerVoicePath(seat) + name + ".wav");
}

std::string CMJGame2::GetPlayerVoicePath(int seat) {
    CSeatPlates* plates = Host().GetSeatPlates();
    // Both the plates and the seat's plate may be absent; the path is then empty and the callers
    // pass on the bare file name.
    const SEATPLATE* plate = plates ? plates->GetPlate(seat) : nullptr;
    return plate ? plate->strVoicePath : std::string();
}

std::string CMJGame2::GetActionVoice(int code) {
    // The position in the table is the action code, so the order must be kept. Some codes share a
    // sound: 2, 4 and 6 give gang0, 5 and 7 give gang2.
    static constexpr const char* kNames[] = {"peng0", "peng1", "gang0", "gang1", "gang0", "gang2", "gang0",
                                             "gang2", "chi0",  "chi1",  "hu0",   "hu1",   "hua0",  "hua1"};
    return code >= 0 && code < static_cast<int>(std::size(kNames)) ? kNames[code] : "";
}
