// CTarqGame's claim rules: the kong after a pung, the kong candidates, the
// lock of a face just chowed, and the concealed kong that takes its
// replacement tile at once.

#include <array>
#include <chrono>
#include <cstddef>
#include <thread>

#include "mahjong/table/MJGameHost.h"
#include "mahjong/tarq/TarqGame.h"

namespace {

constexpr int kButtonGang = 2;
constexpr int kReplacementPauseMs = 200;

}  // namespace

CTarqGame::CTarqGame(CMJGameHost& host, EngineHost& engineHost, ResourceManager& resources)
    : CMJGame2(host, engineHost, resources), m_player(*this), m_table(*this), m_trustee(*this, m_player, m_table) {}

void CTarqGame::TrusteeTable::AddChatLine(const std::string& line) { m_game.Host().AddChatLine(line); }

// Blocks the calling thread for the whole time, so nothing else on that thread runs until it
// returns.
void CTarqGame::PauseMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A non-negative m_nPengTile means a pung was made and no discard, concealed kong or new deal has
// cleared it since; the narrower check then decides. Tile id 0 still counts as a pung, because the
// mark for none is -1.
void CTarqGame::CheckOwnGang() {
    if (m_nPengTile >= 0) {
        CheckOwnGang(m_nPengTile);
        return;
    }
    CMJGame2::CheckOwnGang();
}

int CTarqGame::CheckOwnGang(int pengTile) {
    std::array<int, kMJIdList> ids;
    const int standing = FindStandingConcealedGang(ids);
    MJCLAIMOPTION& option = m_mjClaim[kMJOptionGang];
    int offered = 0;
    if (standing > 0) {
        // Faces held four times; a joker face counts only when jokers
        // may make a kong.
        MJCountTable counts{};
        for (int id : ids)
            if (id != -1) ++counts[FaceIndex(id)];
        const int joker1 = JokerFace1() >= 0 ? FaceIndex(JokerFace1()) : -1;
        const int joker2 = JokerFace2() >= 0 ? FaceIndex(JokerFace2()) : -1;
        int fours = 0;
        for (int index = 1; index < static_cast<int>(counts.size()) && index <= 63; ++index) {
            if (counts[static_cast<std::size_t>(index)] != 4) continue;
            if ((GetRuleFlags() & 8) || (index != joker1 && index != joker2)) ++fours;
        }
        // After a pung of face 12, with nIds[0] of that face, a hand whose one four is face 12
        // gives fours == 1 and no offer. A second face held four times makes fours 2, and the
        // button is enabled.
        const bool onlyThePung = FaceIndex(option.nIds[0]) == FaceIndex(pengTile) && fours == 1;
        offered = onlyThePung ? 0 : 1;
    }
    option.bOffered = offered;
    EnableOperateButton(kButtonGang, offered);
    return offered;
}

// Works by exclusion: first it locks the standing concealed tiles, then it unlocks those whose
// face can make a kong.
void CTarqGame::MarkGangCandidates() {
    auto& hand = m_mjHand[kMJLocalSeat];
    for (int p = 0; p < kMJConcealed; ++p) {
        MJTILE& t = hand[static_cast<std::size_t>(p)];
        if (t.bInUse && t.bStanding) t.bLocked = 1;
    }
    // The count leaves out kongs and chows but keeps pungs, so three punged tiles and a fourth
    // still standing reach 4 and the fourth is unlocked.
    MJCountTable counts{};
    for (int p = 0; p < kMJHandScan; ++p) {
        const MJTILE& t = hand[static_cast<std::size_t>(p)];
        if (t.bInUse && t.nMeld != kMJMeldGang && t.nMeld != kMJMeldChi) ++counts[FaceIndex(t.nId)];
    }
    // The face just punged stays locked although it may count 4, in step with CheckOwnGang. With
    // no pung pending, -1 matches no face.
    const int punged = m_nPengTile >= 0 ? FaceIndex(m_nPengTile) : -1;
    for (int p = 0; p < kMJConcealed; ++p) {
        MJTILE& t = hand[static_cast<std::size_t>(p)];
        const int face = FaceIndex(t.nId);
        if (t.bInUse && t.bStanding && face != 0 && counts[face] == 4 && face != punged) t.bLocked = 0;
    }
}

void CTarqGame::LockClaimedFace(int tile) {
    if (tile < 0) return;
    auto& hand = m_mjHand[kMJLocalSeat];
    int standing = 0;
    for (int p = 0; p < kMJHandScan; ++p)
        standing += hand[static_cast<std::size_t>(p)].bInUse && hand[static_cast<std::size_t>(p)].bStanding;
    // With two or fewer standing tiles nothing is locked, even if they match, because the player
    // still has to discard one.
    if (standing <= 2) return;
    const int face = FaceIndex(tile);
    for (int p = 0; p < kMJHandScan; ++p) {
        MJTILE& t = hand[static_cast<std::size_t>(p)];
        if (t.bInUse && t.bStanding && FaceIndex(t.nId) == face) t.bLocked = 1;
    }
}

int CTarqGame::ExecPeng() {
    // The kong check at the end of the pung is the product's, for this tile.
    m_nPengTile = m_mjClaim[kMJOptionPeng].nTile;
    const int done = CMJGame2::ExecPeng();
    // A pung that failed must not leave its tile behind, or the next CheckOwnGang() would take the
    // after-pung path.
    if (!done) m_nPengTile = -1;
    return done;
}

int CTarqGame::ExecChi() {
    const int done = CMJGame2::ExecChi();
    if (done) {
        // Locks only once the chow has succeeded, and before UpdateHand so that it sees the locks.
        // They last until DiscardTile unlocks the hand.
        LockClaimedFace(m_mjClaim[kMJOptionChi].nTile);
        UpdateHand(kMJLocalSeat);
    }
    return done;
}

int CTarqGame::ExecConcealedGang(int tile) {
    MJDRAWREPLY reply;
    if (!MakeConcealedGang(tile, reply)) {
        OnGang();
        return 0;
    }
    // Cleared before the replacement tile is handled, so a kong check made from there is no longer
    // limited by the earlier pung.
    m_nPengTile = -1;
    PauseMs(kReplacementPauseMs);
    OnReplacementTile(MJ_EVENT_GANG_TILE, reply);
    return 1;
}

int CTarqGame::DiscardTile(int place) {
    m_nPengTile = -1;
    const int done = CMJGame2::DiscardTile(place);
    // Runs whether or not the discard succeeded, so a failed one also drops the locks.
    UnlockHand();
    return done;
}

// Each button change recomputes the bar: it stays up while at least one of buttons 1 to 4 is
// enabled and goes down with the last.
void CTarqGame::EnableOperateButton(int button, int on) {
    CMJGame2::EnableOperateButton(button, on);
    bool any = false;
    for (int b : {1, 2, 3, 4}) any = any || IsOperateButtonEnabled(b);
    ShowOperateBar(any ? 1 : 0);
}
