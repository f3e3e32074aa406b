// The game's side of the mahjong notifications: the one door they all come
// in through (OnTableNotify), and their handlers. Each handler decodes its
// body, checks every chair, tile id and wall place against the table, and
// only then changes the model, in the order the hand flow expects; what it
// drops it names in the daily log. Whatever draws, times or plays goes
// through the hooks of CMJGame and CMJGame2.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "client/core/ChatMarkup.h"
#include "client/core/GameInfo.h"
#include "mahjong/table/MJGame2.h"
#include "mahjong/table/MJGameHost.h"
#include "mahjong/rules/MJHandFlow.h"
#include "mahjong/rules/TileRules.h"
#include "platform/ByteFields.h"

namespace {

// A message is matched by code to one entry of a fixed route table, and its handler runs at once
// unless the entry waits for the deal and HoldDuringDeal takes it. Handlers turn the server's
// chair into a seat and work on shared state: the hands, each seat's current tile, the discard and
// flower rows, the wall, the clock and the claim options. A discard stays its seat's current tile
// until a draw moves it to the discard row, a meld takes it or a win frees it. Slot 0 of a hand
// holds the drawn tile, and its use flag also tells whether the own move was already made.
constexpr int kLocal = kMJLocalSeat;

// Table sounds by number.
constexpr int kSoundDeal = 29102;
constexpr int kSoundDiscard = 29103;
constexpr int kSoundToDiscards = 29104;
constexpr int kSoundHandEnd = 29106;

// Action voices by kind (GetActionVoice).
constexpr int kVoicePeng = 1;
constexpr int kVoiceConcealedGang = 3;
constexpr int kVoiceGang = 5;
constexpr int kVoiceAddedGang = 7;
constexpr int kVoiceChi = 9;
constexpr int kVoiceFlower = 13;

// Claim flag bits in option order (碰 杠 吃 胡 过).
constexpr std::array<int, kMJClaimOptions> kOptionBits = {MJ_CLAIM_PENG, MJ_CLAIM_GANG, MJ_CLAIM_CHI, MJ_CLAIM_HU,
                                                          MJ_CLAIM_PASS};

bool ValidChair(int chair) { return chair >= 0 && chair < kMJSeats; }

// A chair outside the table reads as 0, no claim at all, so callers may pass the result of
// SeatToChair without testing it first.
int FlagsOf(const std::array<int, 4>& flags, int chair) {
    return ValidChair(chair) ? flags[static_cast<std::size_t>(chair)] : 0;
}

// A known tile id, or the id of a face this client does not see.
bool ValidTile(int tile) { return MJIsTileId(tile) || tile == kMJUnknownTile; }

// Why a notification is dropped.
constexpr std::string_view kShortBody = "a body too short";
constexpr std::string_view kOutsideTable = "a chair, tile or wall place outside the table";
constexpr std::string_view kOwnEcho = "the echo of the own move, already made";

}  // namespace

// The tile goes behind the last one laid, so the row keeps the order of play. On a full row the
// tile is left out and nothing is logged.
void CMJGame2::AddDiscard(int seat, int tile) {
    if (!ValidSeat(seat)) return;
    const int place = GetLastDiscardPlace(seat) + 1;
    if (place >= kMJDiscardPlaces) return;
    MJTILE& t = m_mjDiscard[static_cast<std::size_t>(seat)][static_cast<std::size_t>(place)];
    t.nId = tile;
    t.bInUse = 1;
    t.nFace = 1;
}

void CMJGame2::AddFlower(int seat, int tile) {
    if (!ValidSeat(seat)) return;
    auto& row = m_mjFlower[static_cast<std::size_t>(seat)];
    // Flowers take the first free place, not the one behind the last, so a gap in the row is
    // filled first.
    const auto free = std::find_if(row.begin(), row.end(), [](const MJTILE& t) { return !t.bInUse; });
    if (free == row.end()) return;
    free->nId = tile;
    free->bInUse = 1;
    free->nFace = 1;
}

// ---- The door -----------------------------------------------------------------------

// One notification of the table: its code, whether it waits for the end of
// a deal being shown, and the handler it reaches.
struct CMJGame2::TableRoute {
    std::uint32_t code;
    bool waitsForDeal;
    // The int becomes the answer of OnTableNotify. Handlers without a result are wrapped with the
    // comma operator, which runs them and then yields 1; OnDiscard and OnWatcherInfo give their
    // own answer, which is 0 for a body too short.
    int (*run)(CMJGame2& game, std::uint32_t code, MJBody body);
};

// Answers null for a code the table does not know. The entries are static, so a returned pointer
// stays good after the call.
const CMJGame2::TableRoute* CMJGame2::FindTableRoute(std::uint32_t code) {
    static constexpr TableRoute kRoutes[] = {
        {MJN_NEW_HAND, false, [](CMJGame2& g, std::uint32_t, MJBody) { return g.OnNewHand(), 1; }},
        {MJN_HAND_RESULT, true, [](CMJGame2& g, std::uint32_t, MJBody b) { return g.OnHandEnd(b), 1; }},
        {MJN_WAIT_TABLE, false, [](CMJGame2& g, std::uint32_t, MJBody) { return g.ShowWaitTableBanner(), 1; }},
        {MJN_LOOKON_ANSWER, false, [](CMJGame2& g, std::uint32_t, MJBody b) { return g.OnWatcherInfo(b); }},
        {MJN_DISCARD, true, [](CMJGame2& g, std::uint32_t, MJBody b) { return g.OnDiscard(b); }},
        {MJN_DEAL, false, [](CMJGame2& g, std::uint32_t, MJBody b) { return g.OnDealTiles(b), 1; }},
        {MJN_DRAWN, true, [](CMJGame2& g, std::uint32_t, MJBody b) { return g.OnTileDrawn(b), 1; }},
        {MJN_COUNTDOWN_END, true, [](CMJGame2& g, std::uint32_t, MJBody b) { return g.OnCountdownEnd(b), 1; }},
        {MJN_PENG_CLAIMED, true, [](CMJGame2& g, std::uint32_t, MJBody b) { return g.OnPengClaimed(b), 1; }},
        {MJN_CHI_CLAIMED, true, [](CMJGame2& g, std::uint32_t, MJBody b) { return g.OnChiClaimed(b), 1; }},
        {MJN_GANG_CLAIMED, true, [](CMJGame2& g, std::uint32_t, MJBody b) { return g.OnGangClaimed(b), 1; }},
        {MJN_PENG_PLACED, true, [](CMJGame2& g, std::uint32_t, MJBody b) { return g.OnPengPlaced(b), 1; }},
        {MJN_CHI_PLACED, true, [](CMJGame2& g, std::uint32_t, MJBody b) { return g.OnChiPlaced(b), 1; }},
        {MJN_GANG_PLACED, true, [](CMJGame2& g, std::uint32_t c, MJBody b) { return g.OnGangPlaced(c, b), 1; }},
        {MJN_CONCEALED_GANG, true, [](CMJGame2& g, std::uint32_t c, MJBody b) { return g.OnGangPlaced(c, b), 1; }},
        {MJN_ADDED_GANG, true, [](CMJGame2& g, std::uint32_t c, MJBody b) { return g.OnGangPlaced(c, b), 1; }},
        {MJN_FLOWER, true, [](CMJGame2& g, std::uint32_t, MJBody b) { return g.OnFlower(b), 1; }},
        {MJN_LEAVE_RETURN, false, [](CMJGame2& g, std::uint32_t, MJBody b) { return g.OnPlayerLeaveReturn(b), 1; }},
    };
    for (const TableRoute& route : kRoutes)
        if (route.code == code) return &route;
    return nullptr;
}

bool CMJGame2::IsTableNotify(std::uint32_t code) { return FindTableRoute(code) != nullptr; }

void CMJGame::LogDropped(std::string_view what, std::uint32_t code, std::string_view why) {
    Host().WriteLog(std::string(what) + " " + std::to_string(code) + " dropped: " + std::string(why));
}

// Answers 0 when the code has no route, so a caller can tell that the message was not for the
// table. A dropped message mostly still answers 1, because it was recognised.
int CMJGame2::OnTableNotify(std::uint32_t code, MJBody body) {
    const TableRoute* route = FindTableRoute(code);
    if (!route) return 0;
    // A held message also answers 1, as if it had been handled. Routes that do not wait, such as
    // the new hand and the deal itself, skip this test and run even while a deal is being shown.
    if (route->waitsForDeal && HoldDuringDeal(code, body)) return 1;
    return route->run(*this, code, body);
}

// ---- New hand and deal -----------------------------------------------------

void CMJGame2::OnNewHand() {
    EndHeldHand();
    HideStartControl();
    // Clearing comes before the flowers are restored and the record is dealt; done later it would
    // wipe what those two steps put on the table.
    ClearTable();
    RestoreFlowers();
    DealFromRecord();
    HideInfoAndClock();
    RefreshTable(MJ_REFRESH_WALL);
    SetPlaying();
    ThrowDice();
}

void CMJGame2::OnDealTiles(MJBody body) {
    const auto note = MJDecodeDeal(body);
    if (!note) return DropNote(MJN_DEAL, kShortBody);
    // Only the own tiles arrive this way; the hands of the other chairs are not touched here.
    if (note->nChair != MyChair()) return DropNote(MJN_DEAL, "the tiles of another chair");
    // An empty deal leaves the hand as it stands instead of replacing it with nothing.
    if (note->nCount == 0) return DropNote(MJN_DEAL, "no tiles");
    // All ids are tested before the first change, so one bad id drops the whole deal and no
    // half-filled hand remains.
    for (int i = 0; i < note->nCount; ++i)
        if (!ValidTile(note->nIds[static_cast<std::size_t>(i)])) return DropNote(MJN_DEAL, kOutsideTable);
    SetHandTiles(kLocal, note->nIds);
    OnSort();
    UpdateHand(kLocal);
    PlayTableSound(kSoundDeal, 0);
}

// ---- Draw and discard ----------------------------------------------------------

void CMJGame2::OnTileDrawn(MJBody body) {
    const auto note = MJDecodeDrawn(body);
    if (!note) return DropNote(MJN_DRAWN, kShortBody);
    const int seat = ChairToSeat(note->nChair);
    // The tile id means something only for a hand this client sees; for the
    // others the server may put anything there, and the draw still counts.
    if (!ValidSeat(seat) || (IsHandVisible(seat) && !ValidTile(note->nTile))) return DropNote(MJN_DRAWN, kOutsideTable);
    // The place must lie both within the tiles in play and within the wall array, so the smaller
    // count is the limit. With 108 tiles in play and a larger array, place 107 passes and 108 is
    // dropped.
    if (note->nPlace < 0 || note->nPlace >= std::min(GetTileCount(), kMJWallPlaces))
        return DropNote(MJN_DRAWN, kOutsideTable);
    StopAutoTimers();
    // The draw proves that nobody claimed the last discard, which still lies as the current tile
    // of the seat before this one.
    const int prev = PrevTurnSeat(seat);
    auto& hand = Hand(seat);
    // Slot 0 is filled when the own draw has already been carried out, so this message would only
    // repeat it. A client that looks on makes no moves of its own and must take each draw from
    // here.
    if (!Host().IsLookOn() && seat == kLocal && hand[0].bInUse) return DropNote(MJN_DRAWN, kOwnEcho);
    MJTILE& current = m_mjCurrent[static_cast<std::size_t>(prev)];
    // The unclaimed discard moves to the discard row. Its place is emptied before it is laid out
    // again, and the id is kept aside for AddDiscard. If a meld took the discard, the place is
    // already free and nothing moves.
    if (current.bInUse) {
        const int tile = current.nId;
        current.bInUse = 0;
        current.bHighlight = 0;
        LayoutCurrentTile(prev);
        PlayTableSound(kSoundToDiscards, 17);
        AddDiscard(prev, tile);
        LayoutDiscards(prev);
    }
    hand[0].bInUse = 1;
    hand[0].bStanding = 1;
    // In a hidden hand slot 0 is marked as used but gets no id or open face, because the id sent
    // for it may mean nothing.
    if (IsHandVisible(seat)) {
        hand[0].nId = note->nTile;
        hand[0].nFace = 1;
    }
    UpdateHand(seat);
    m_bDiscardPhase = 1;
    m_nClockSeconds = DiscardSeconds();
    // The clock counts in half steps, two to a seat, so seat 3 is target 6. The hand travels from
    // where it last pointed.
    MoveClockHand(m_nClockTarget, seat * 2);
    m_mjWall[static_cast<std::size_t>(note->nPlace)].bInUse = 0;
    RefreshTable(MJ_REFRESH_WALL);
    // A draw ends the chance to claim the discard before it, so the window is closed here as well
    // as after a meld.
    EndClaimWindow();
}

int CMJGame2::OnDiscard(MJBody body) {
    const auto note = MJDecodeDiscard(body);
    if (!note) {
        DropNote(MJN_DISCARD, kShortBody);
        return 0;
    }
    const int seat = ChairToSeat(note->nChair);
    const int tile = note->nTile;
    // A discard lies open for everyone, so its id must be a real tile; the unknown tile that
    // passes for a draw is refused here.
    if (!ValidSeat(seat) || !MJIsTileId(tile)) {
        DropNote(MJN_DISCARD, kOutsideTable);
        return 1;
    }
    StopAutoTimers();
    const bool onlooker = Host().IsLookOn() != 0;
    auto& hand = Hand(seat);
    // For the local seat an empty slot 0 is taken to mean that the own discard was already made on
    // the table. Going on would take the tile out a second time and repeat the sound and the
    // voice.
    if (!onlooker && seat == kLocal && !hand[0].bInUse) {
        DropNote(MJN_DISCARD, kOwnEcho);
        return 1;
    }
    PlayTableSound(kSoundDiscard, 0);
    PlayTileVoice(seat, tile);
    // A visible hand loses exactly the named tile and is compacted while slot 0 still counts. A
    // hidden hand has no known tile to remove, so emptying slot 0 below is what makes it one tile
    // shorter.
    if (IsHandVisible(seat)) {
        RemoveHandTile(seat, tile);
        CompactHand(seat);
    }
    hand[0].bInUse = 0;
    hand[0].bStanding = 0;
    UpdateHand(seat);
    // The tile waits here while the others may claim it. OnTileDrawn later moves it to the discard
    // row, or LayAnnouncedMeld takes it away.
    MJTILE& current = m_mjCurrent[static_cast<std::size_t>(seat)];
    current.nId = tile;
    current.bInUse = 1;
    current.nFace = 1;
    LayoutCurrentTile(seat);

    SetChoiceState(MJ_CHOICE_NONE);
    m_bDiscardPhase = 0;
    m_nClockSeconds = ClaimSeconds();
    // The window is open for the whole table, even when the local player has no part in it.
    // OpenClaimWindow may close it again at once when nobody has a claim.
    m_bClaimWindow = 1;
    const int next = NextTurnSeat(seat);
    // The hand starts at the discarder and moves to the next in turn: from seat 1 to seat 2 that
    // is from 2 to 4.
    MoveClockHand(seat * 2, next * 2);
    // A watcher cannot claim, and neither can the player who made the discard, so the options are
    // left as they are.
    if (onlooker || seat == kLocal) return 1;
    OpenClaimWindow(*note, seat);
    return 1;
}

// Prepares the local player's options for a discard made by another seat. The server's flags
// decide what is offered; the rules called here only find the own tiles that go with each claim.
void CMJGame2::OpenClaimWindow(const MJDiscardNote& note, int seat) {
    const int tile = note.nTile;
    const int next = NextTurnSeat(seat);
    CGameInfo* info = GetGameInfo();
    int a = -1, b = -1;
    GetOtherSeats(seat, a, b);
    const bool four = m_nPlayerCount != 3;
    const int own = FlagsOf(note.nFlags, MyChair());
    const int flagsA = FlagsOf(note.nFlags, SeatToChair(a));
    // With three players only one seat is left besides the discarder and the local one, so b
    // counts as having no claim.
    const int flagsB = four ? FlagsOf(note.nFlags, SeatToChair(b)) : 0;
    // With this setting on, a discard that nobody can claim needs no waiting: the window closes,
    // and the count-down drops to one second if the clock points at the local seat. The options
    // are not touched on this way out. Without game info the full window is kept.
    if (info && info->GetSetting108() && flagsA == 0 && flagsB == 0 && own == 0) {
        m_bClaimWindow = 0;
        if (m_nClockTarget == kLocal * 2) m_nClockSeconds = 1;
        return;
    }
    // Only a 胡 of another seat counts here. If one seat may 碰 and the other may 胡 the result is 1;
    // if both may only 碰 it is 0.
    const int othersMayWin = ((flagsA | flagsB) & MJ_CLAIM_HU) ? 1 : 0;
    // Every option starts afresh for this discard. Otherwise the kong kind set by OnGangClaimed
    // could remain, and SendWinOnDiscard would send the win as a robbed kong. An id of -1 marks an
    // unused place in the list.
    for (auto& option : m_mjClaim) {
        option = MJCLAIMOPTION{};
        option.nChair = note.nChair;
        option.nTile = tile;
        option.bOthersMayClaim = othersMayWin;
        option.nIds.fill(-1);
    }
    std::array<int, kMJIdList> standing;
    GetSeatStandingTiles(kLocal, standing);
    // Runs one of the rule checks, given as a member pointer, on the local standing tiles and the
    // discard. The check writes the matching ids into the option, and the valid ones are then
    // counted.
    auto fill = [&](int index, auto can) {
        MJCLAIMOPTION& option = m_mjClaim[static_cast<std::size_t>(index)];
        (this->*can)(standing, tile, option.nIds);
        option.nIdCount = CountValidIds(option.nIds);
    };
    fill(kMJOptionPeng, &CMJGame::CanPeng);
    fill(kMJOptionGang, &CMJGame::CanGang);
    // A chow is open only to the player next in turn. It ranks below each other claim, so any flag
    // of another seat marks it, not just 胡: a 碰 at seat 1 of four sets the mark for 吃 while the 碰
    // option keeps othersMayWin.
    if (next == kLocal) {
        fill(kMJOptionChi, &CMJGame::CanChi);
        const int seat1 = FlagsOf(note.nFlags, SeatToChair(1));
        const int seat2 = FlagsOf(note.nFlags, SeatToChair(2));
        m_mjClaim[kMJOptionChi].bOthersMayClaim = four ? ((seat1 || seat2) ? 1 : 0) : seat2;
    }
    for (int i = 0; i < kMJClaimOptions; ++i) {
        // The server's bit alone switches the option and its button, even if no ids were found
        // above. Buttons count from 1, so 碰 at index 0 is button 1 and 过 at index 4 is button 5.
        const int on = (own & kOptionBits[static_cast<std::size_t>(i)]) ? 1 : 0;
        m_mjClaim[static_cast<std::size_t>(i)].bOffered = on;
        EnableOperateButton(i + 1, on);
    }
}

void CMJGame2::OnCountdownEnd(MJBody /*body*/) {
    // The message itself is the signal and its body is not read. The clock is set to zero before
    // the automatic timers start.
    m_nClockSeconds = 0;
    StartAutoTimers();
}

// ---- Claims and melds -------------------------------------------------------------

void CMJGame2::OnPengClaimed(MJBody body) {
    const auto note = MJDecodeClaimed(body);
    // A body that did not decode gives seat -1, so one test covers both failures, and the log
    // reason is then picked by whether there is a note.
    const int seat = note ? ChairToSeat(note->nChair) : -1;
    if (!ValidSeat(seat)) return DropNote(MJN_PENG_CLAIMED, note ? kOutsideTable : kShortBody);
    StopAutoTimers();
    // A claim is only announced here. Tiles move when the meld is placed, because a claim need not
    // be the one that is carried out.
    PlayActionVoice(seat, GetActionVoice(kVoicePeng));
}

void CMJGame2::OnChiClaimed(MJBody body) {
    const auto note = MJDecodeClaimed(body);
    const int seat = note ? ChairToSeat(note->nChair) : -1;
    if (!ValidSeat(seat)) return DropNote(MJN_CHI_CLAIMED, note ? kOutsideTable : kShortBody);
    StopAutoTimers();
    PlayActionVoice(seat, GetActionVoice(kVoiceChi));
    m_nClockSeconds = ClaimSeconds();
}

void CMJGame2::OnGangClaimed(MJBody body) {
    const auto note = MJDecodeGangClaimed(body);
    const int seat = note ? ChairToSeat(note->nChair) : -1;
    if (!ValidSeat(seat)) return DropNote(MJN_GANG_CLAIMED, note ? kOutsideTable : kShortBody);
    // A kong can be robbed only by a player whose flags allow 胡, so the option concerns the local
    // player alone and never a watcher.
    const bool offer = !Host().IsLookOn() && (FlagsOf(note->nFlags, MyChair()) & MJ_CLAIM_HU);
    // The robbing option names a seated chair and a real tile.
    if (offer && (!ValidSeat(ChairToSeat(note->nRobChair)) || !MJIsTileId(note->nTile)))
        return DropNote(MJN_GANG_CLAIMED, "a robbing option outside the table");
    PlayActionVoice(seat, GetActionVoice(note->nKind == 1 ? kVoiceGang : kVoiceAddedGang));
    // Kind 2 has the voice of the added kong, the one that others may rob, so the clock gives them
    // time to claim. Other kinds leave the count-down as it is.
    if (note->nKind == 2) {
        m_nClockSeconds = ClaimSeconds();
    }
    if (!offer) return;
    // Only the 胡 option is rewritten; the rest stay as they are. Its non-zero kong kind is what
    // makes SendWinOnDiscard send a robbed kong, and its chair is the one being robbed, not a
    // discarder.
    MJCLAIMOPTION& hu = m_mjClaim[kMJOptionHu];
    hu.nChair = note->nRobChair;
    hu.nTile = note->nTile;
    hu.nGangKind = note->nKind;
    hu.bOffered = 1;
    EnableOperateButton(kMJOptionHu + 1, 1);
    EnableOperateButton(kMJOptionPass + 1, 1);
}

namespace {

enum class MeldKind { Peng, Chi, Gang, ConcealedGang, AddedGang };

}  // namespace

void CMJGame2::OnPengPlaced(MJBody body) { LayAnnouncedMeld(MJN_PENG_PLACED, body); }
void CMJGame2::OnChiPlaced(MJBody body) { LayAnnouncedMeld(MJN_CHI_PLACED, body); }
void CMJGame2::OnGangPlaced(std::uint32_t code, MJBody body) { LayAnnouncedMeld(code, body); }

// All five meld codes: the pung and chow on a discard share the kong's path
// up to the replacement tile, which only the kongs have.
void CMJGame2::LayAnnouncedMeld(std::uint32_t code, MJBody body) {
    MeldKind kind;
    switch (code) {
        case MJN_PENG_PLACED: kind = MeldKind::Peng; break;
        case MJN_CHI_PLACED: kind = MeldKind::Chi; break;
        case MJN_GANG_PLACED: kind = MeldKind::Gang; break;
        case MJN_CONCEALED_GANG: kind = MeldKind::ConcealedGang; break;
        case MJN_ADDED_GANG: kind = MeldKind::AddedGang; break;
        default: return DropNote(code, "not a meld");
    }
    const auto note = MJDecodeMeld(code, body);
    if (!note) return DropNote(code, kShortBody);
    const int seat = ChairToSeat(note->nChair);
    if (!ValidSeat(seat)) return DropNote(code, kOutsideTable);
    const bool onDiscard = kind == MeldKind::Peng || kind == MeldKind::Chi || kind == MeldKind::Gang;
    // A concealed or added kong comes wholly from the own hand, so the seat stands in as its own
    // giver and passes the next test.
    const int giver = onDiscard ? ChairToSeat(note->nDiscarder) : seat;
    if (!ValidSeat(giver)) return DropNote(code, kOutsideTable);
    const bool kong = !onDiscard || kind == MeldKind::Gang;
    // The ids laid from +20: three for a pung or chow, four for a kong on a
    // discard or a concealed one, the one added to a pung.
    const int laid = kind == MeldKind::AddedGang                                   ? 1
                     : (kind == MeldKind::Gang || kind == MeldKind::ConcealedGang) ? 4
                                                                                   : 3;
    // The ids are tested before the table changes. A pung or chow reads offsets 20, 24 and 28, a
    // full kong also 32, and an added kong only 20.
    for (int i = 0; i < laid; ++i)
        if (!ValidTile(platform::ReadI32(note->body, 20 + 4 * static_cast<std::size_t>(i), -1)))
            return DropNote(code, kOutsideTable);
    // -1: no replacement came (the wall is empty).
    const int place = note->nReplacePlace;
    // Pungs and chows draw no replacement, so whatever their place field holds is ignored.
    if (kong && place != -1 && (place < 0 || place >= std::min(GetTileCount(), kMJWallPlaces)))
        return DropNote(code, kOutsideTable);

    const int discardSeconds = DiscardSeconds();
    if (onDiscard) {
        StopAutoTimers();
        if (kind == MeldKind::Peng) PlacePengMeld(seat, note->body);
        else if (kind == MeldKind::Chi) PlaceChiMeld(seat, note->body);
        else PlaceExposedGangMeld(seat, note->body);
        UpdateHand(seat);
        // The claimed discard now belongs to the meld. If its place stayed in use, the next draw
        // would put the same tile into the discard row as well.
        MJTILE& current = m_mjCurrent[static_cast<std::size_t>(giver)];
        current.bInUse = 0;
        current.bHighlight = 0;
        LayoutCurrentTile(giver);
        m_bDiscardPhase = 0;
        m_nClockSeconds = discardSeconds;
        MoveClockHand(m_nClockTarget, seat * 2);
        EndClaimWindow();
        // A pung or chow is complete here. A kong on a discard goes on to take its replacement
        // tile off the wall.
        if (!kong) return;
    } else if (kind == MeldKind::ConcealedGang) {
        PlayActionVoice(seat, GetActionVoice(kVoiceConcealedGang));
        LayConcealedGang(seat, note->body);
        UpdateHand(seat);
        // Three seconds more, on a count-down that stays bounded.
        m_nClockSeconds = std::min(m_nClockSeconds, kMJMaxTableSeconds) + 3;
    } else {
        LayAddedGang(seat, note->body);
        UpdateHand(seat);
        m_nClockSeconds = discardSeconds;
    }
    MoveClockHand(m_nClockTarget, seat * 2);
    // With -1 there is no wall place to free, and it must not be used as an index.
    if (place != -1) m_mjWall[static_cast<std::size_t>(place)].bInUse = 0;
    RefreshTable(MJ_REFRESH_WALL);
    EndClaimWindow();
}

void CMJGame2::OnFlower(MJBody body) {
    const auto note = MJDecodeFlower(body);
    if (!note) return DropNote(MJN_FLOWER, kShortBody);
    const int seat = ChairToSeat(note->nChair);
    if (!ValidSeat(seat) || !MJIsTileId(note->nFlower)) return DropNote(MJN_FLOWER, kOutsideTable);
    // A replacement of -1 means that none came; the wall place is then neither tested nor used.
    const bool replaced = note->nReplacement != -1;
    if (replaced &&
        (!ValidTile(note->nReplacement) || note->nPlace < 0 || note->nPlace >= std::min(GetTileCount(), kMJWallPlaces)))
        return DropNote(MJN_FLOWER, kOutsideTable);
    StopAutoTimers();
    PlayActionVoice(seat, GetActionVoice(kVoiceFlower));
    // In a hidden hand the flower leaves and a replacement takes its place, so nothing changes to
    // the eye. In a visible one the new tile goes into slot 0, the place of a drawn tile, after
    // the hand has been compacted.
    if (IsHandVisible(seat)) {
        RemoveHandTile(seat, note->nFlower);
        CompactHand(seat);
        if (replaced) {
            MJTILE& t = Hand(seat)[0];
            t.nId = note->nReplacement;
            t.bInUse = 1;
            t.bStanding = 1;
            t.nFace = 1;
        }
        UpdateHand(seat);
    }
    AddFlower(seat, note->nFlower);
    LayoutFlowers(seat);
    m_bDiscardPhase = 0;
    m_nClockSeconds = DiscardSeconds();
    MoveClockHand(m_nClockTarget, seat * 2);
    // Without a replacement the player has nothing to discard, so the clock passes on to the next
    // seat with the claim time, and the wall stays as it is.
    if (!replaced) {
        m_nClockSeconds = ClaimSeconds();
        MoveClockHand(seat * 2, NextTurnSeat(seat) * 2);
        return;
    }
    m_mjWall[static_cast<std::size_t>(note->nPlace)].bInUse = 0;
    RefreshTable(MJ_REFRESH_WALL);
    EndClaimWindow();
}

// ---- Hand end, look-on and absence --------------------------------------------------

void CMJGame2::OnHandEnd(MJBody record) {
    if (record.size() < MJ_LEN_ROUND_RECORD) return DropNote(MJN_HAND_RESULT, kShortBody);
    if (platform::ReadI32(record, 700) == 0) PlayTableSound(kSoundHandEnd, 0);
    EnableAllOperateButtons(0);
    UnlockHand();
    const int winTile = platform::ReadI32(record, 684);
    const bool apart = (static_cast<unsigned>(platform::ReadI32(record, 0)) & 0x2000000u) != 0;
    // The count is held to the seats of the table, because each chair picks an offset in the
    // record. A negative count opens no hands.
    const int players = std::clamp(m_nPlayerCount, 0, kMJSeats);
    for (int chair = 0; chair < players; ++chair) {
        const int seat = ChairToSeat(chair);
        if (!ValidSeat(seat)) continue;
        std::array<int, kMJIdList> ids;
        ClearIdList(ids);
        // Each chair has 128 bytes of ids, four bytes apiece, so the list of chair 2 starts at 848
        // + 256 = 1104. The first -1 ends it.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const int id = platform::ReadI32(record, 848 + 128 * static_cast<std::size_t>(chair) + 4 * i, -1);
            if (id == -1) break;
            // An id outside the table ends the list rather than the record.
            if (!ValidTile(id)) break;
            ids[i] = id;
        }
        // Every chair has its own value here, chair 2 at offset 668, so more than one player can
        // win the same hand.
        const bool won = platform::ReadI32(record, 660 + 4 * static_cast<std::size_t>(chair)) > 0;
        if (won) {
            ShowWinEffect(seat);
            // When the flag is set, the winning tile is taken out of the list before the hand
            // opens, since it is shown on its own below.
            if (apart) RemoveIdFromList(ids, winTile);
            OpenHand(seat, ids, 0);
            if (MJIsTileId(winTile)) ShowWinningTile(seat, winTile);
        } else {
            OpenHand(seat, ids, IsSeatToDiscard(seat));
        }
        UpdateHand(seat);
    }
    // A win on a discard takes the discard into the winner's hand: it
    // leaves the discarder's place, so the tile is not shown twice.
    const int discarder = platform::ReadI32(record, 676, -1);
    const int discarderSeat = ChairToSeat(discarder);
    // The tile is freed only if the discarder's place still carries the winning id; a different
    // tile lying there stays. The chair is tested against the players in the hand as well as for a
    // seat.
    if (discarder >= 0 && discarder < players && ValidSeat(discarderSeat) && MJIsTileId(winTile) &&
        m_mjCurrent[static_cast<std::size_t>(discarderSeat)].nId == winTile)
        FreeCurrentTile(discarder);
    ClearPlaying();
}

void CMJGame::HideHand(int seat) {
    if (!ValidSeat(seat)) return;
    auto& hand = Hand(seat);
    for (int i = 0; i < kMJConcealed; ++i) {
        MJTILE& t = hand[static_cast<std::size_t>(i)];
        // Tiles that no longer stand keep their faces, so laid tiles remain readable. Slot 0 is
        // covered whether it stands or not, since it holds the drawn tile.
        if (t.bStanding || i == 0) t.nId = kMJUnknownTile;
    }
}

int CMJGame::OnWatcherInfo(std::span<const std::uint8_t> body) {
    const auto note = MJDecodeLookOnAnswer(body);
    if (!note) {
        DropNote(MJN_LOOKON_ANSWER, kShortBody);
        return 0;
    }
    if (!Host().IsLookOn()) return 1;
    // The answer counts only if it is for the chair being watched and for this very user. Others
    // are passed over without a log line, as they are no error.
    if (note->nChair != MyChair() || note->nUserId != Host().GetUserID()) return 1;
    // Permission changes nothing on the table. Only a refusal acts, and only while the hand is
    // still showing.
    if (note->bAllowed != 0 || !IsHandVisible(kLocal)) return 1;
    HideHand(kLocal);
    UpdateHand(kLocal);
    PlayTableSound(kSoundDeal, 5);
    return 1;
}

void CMJGame2::OnPlayerLeaveReturn(MJBody body) {
    const auto note = MJDecodeLeaveReturn(body);
    if (!note) return DropNote(MJN_LEAVE_RETURN, kShortBody);
    if (!ValidChair(note->nChair)) return DropNote(MJN_LEAVE_RETURN, kOutsideTable);
    // Both texts take the same three values in the same order, two colours and then the name,
    // because a single call below fills either one.
    const char* format = note->nKind == 1   ? "<c=%d>[系统]<c=%d>%s重新回到了游戏!\r\n"
                         : note->nKind == 2 ? "<c=%d>[系统]<c=%d>%s离开了游戏!\r\n"
                                            : nullptr;
    if (!format) return DropNote(MJN_LEAVE_RETURN, "a kind that is neither a return nor a leave");
    // The chat line reads tags such as <c=...> as markup, so a name holding one is neutralised
    // before it is put between the real tags.
    const std::string name = NeutraliseMarkup(Host().GetSeatName(note->nChair));
    char line[512];
    // The line is cut at 511 bytes plus the closing zero, however long the name is.
    std::snprintf(line, sizeof line, format, 255, 4953725, name.c_str());
    Host().AddChatLine(line);
}
