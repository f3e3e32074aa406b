/*
 * Plays for the local player by reading which claims are offered and calling the same actions as
 * the buttons. Switching the mode changes the indicator, the game's trustee value, the mouse
 * handling and the button together, and these must stay in step. Each count-down tick passes
 * through a delay counter before the claims are tried in a fixed order, and a discard comes last.
 */
#include "mahjong/tarq/TarqTrustee.h"

#include <array>
#include <cstddef>

#include "mahjong/table/MJGame2.h"
#include "mahjong/table/MJGameHost.h"
#include "mahjong/tarq/TarqAutoPlayer.h"

namespace {

constexpr int kPointsAtLocalPlayer = 6;
// The colours of the system's chat lines.
const std::string kSystemLinePrefix = "<c=255>[系统]<c=4953725>";

}  // namespace

void CTarqTrustee::ToggleTrustee() {
    if (m_game.Host().IsLookOn()) return;
    if (!m_table.IsTrusteeIndicatorShown()) {
        m_table.ShowTrusteeIndicator(1);
        m_table.AddChatLine(kSystemLinePrefix + "游戏已进入系统托管状态，点击鼠标左键解除!\r\n");
        // TrusteeStep does not look at the indicator but asks the game's IsTrusteeOn, so this
        // value has to change along with it.
        m_game.m_nTrustee = 3;
        m_table.SetTrusteeMouse(1);
        m_table.EnableTrusteeButton(0);
    } else {
        m_table.ShowTrusteeIndicator(0);
        m_table.AddChatLine(kSystemLinePrefix + "系统托管终止!\r\n");
        m_game.m_nTrustee = 0;
        m_table.SetTrusteeMouse(0);
        m_table.EnableTrusteeButton(1);
    }
}

void CTarqTrustee::TrusteeStep() {
    if (!m_game.IsTrusteeOn() || m_game.Host().IsLookOn()) return;
    auto offered = [&](int option) { return m_table.IsOptionOffered(option) != 0; };
    if (m_game.KX_GetPointTo() != kPointsAtLocalPlayer && !offered(kMJOptionPass)) return;
    // With a delay of 3, two counted ticks return here and the third acts. The counter is cleared
    // before a move is looked for, so a tick that finds none also waits the full delay again.
    if (++m_game.m_nTrusteeTick < m_game.m_nTrusteeDelay) return;
    m_game.m_nTrusteeTick = 0;

    if (offered(kMJOptionHu)) return m_table.OnHu();
    // Tried before the pung, so a discard that allows both becomes a kong.
    if (offered(kMJOptionGang) && offered(kMJOptionPass)) return m_table.OnGang();
    if (offered(kMJOptionPeng)) return m_table.OnPeng();
    if (offered(kMJOptionGang) && m_game.IsSeatToDiscard(kMJLocalSeat)) {
        m_table.OnGang();
        if (!MakeOwnGang()) return;
    }
    // A window offering a chow is passed as well.
    if (offered(kMJOptionPass)) return m_table.OnPass();
    if (!m_game.IsSeatToDiscard(kMJLocalSeat)) return;
    const int place = m_player.ChooseDiscard();
    // A negative place means no tile was chosen; it must not reach the hand index below.
    if (place < 0) return;
    const int tile = m_game.m_mjHand[kMJLocalSeat][static_cast<std::size_t>(place)].nId;
    if (m_game.IsFlower(tile)) {
        m_table.DeclareFlower(place);
    } else {
        m_table.DiscardTile(place);
    }
}

bool CTarqTrustee::MakeOwnGang() {
    const auto& hand = m_game.m_mjHand[kMJLocalSeat];
    int handSize = m_game.GetHandSize();
    // Keeps the loop inside the hand array.
    if (handSize > kMJHandPlaces) handSize = kMJHandPlaces;
    int kept = -1;
    for (int p = 0; p < handSize; ++p) {
        const MJTILE& t = hand[static_cast<std::size_t>(p)];
        if (t.bStanding && t.bInUse && !t.bLocked) kept = t.nId;
    }
    if (kept == -1) return true;
    std::array<int, 3> others{};
    CMJGame::GetOtherCopies(kept, others);
    // One other copy is enough to tell the kinds apart: if it lies in no meld the kong is
    // concealed, if it lies in a pung the kept tile is added to that.
    const int place = others[0] < 0 ? -1 : m_game.FindHandTile(kMJLocalSeat, others[0]);
    if (place < 0) return false;
    const int meld = hand[static_cast<std::size_t>(place)].nMeld;
    if (meld == kMJMeldNone) {
        m_table.ExecConcealedGang(kept);
    } else if (meld == kMJMeldPeng) {
        m_table.ExecAddedGang(kept);
    }
    return true;
}
