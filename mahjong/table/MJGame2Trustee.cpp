// The mahjong layer's own trustee mode: the switch, the default move and the
// colour cycle of its indicator. The product's game class replaces the
// switch and the move with its own automatic player.

#include <cstddef>

#include "mahjong/table/MJGame2.h"
#include "mahjong/table/MJGameHost.h"

namespace {

constexpr int kPointsAtLocalPlayer = 6;
const std::string kSystemLinePrefix = "<c=255>[系统]<c=4953725>";
constexpr std::uint32_t kColourKey = 0xFF00FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;

}  // namespace

int CMJGame2::CountExpiredTurn() {
    // A count-down that still runs out while trustee mode is on leaves the
    // mode on: it plays for a player who is away, and only his click or the
    // end of the hand ends it. Counting on would switch it off here and hand
    // his turns back to nobody.
    if (m_nTrustee >= 3) return 0;
    return ++m_nTrustee >= 3 ? 1 : 0;
}

void CMJGame2::ToggleTrustee() {
    if (Host().IsLookOn()) return;
    if (!IsTrusteeIndicatorShown()) {
        ShowTrusteeIndicator(1);
        Host().AddChatLine(kSystemLinePrefix + "游戏已进入系统托管状态，点击鼠标左键解除!\r\n");
        m_nTrustee = 3;
        SetTrusteeMouse(1);
    } else {
        ShowTrusteeIndicator(0);
        Host().AddChatLine(kSystemLinePrefix + "系统托管终止!\r\n");
        m_nTrustee = 0;
        SetTrusteeMouse(0);
    }
}

void CMJGame2::TrusteeStep() {
    if (!IsTrusteeOn() || Host().IsLookOn()) return;
    const bool pass = IsOptionOffered(kMJOptionPass) != 0;
    if (KX_GetPointTo() != kPointsAtLocalPlayer && !pass) return;
    if (++m_nTrusteeTick < m_nTrusteeDelay) return;
    m_nTrusteeTick = 0;
    if (pass) return OnPass();
    if (!IsSeatToDiscard(kMJLocalSeat)) return;
    // The drawn tile, or the first after it that is no joker; a hand of
    // jokers only has nothing to give.
    const auto& hand = m_mjHand[kMJLocalSeat];
    const int last = GetLastStandingPlace(kMJLocalSeat);
    for (int p = 0; p <= last; ++p) {
        const MJTILE& t = hand[static_cast<std::size_t>(p)];
        if (!t.bInUse || !t.bStanding || IsJoker(t.nId)) continue;
        if (IsFlower(t.nId)) {
            DeclareFlower(p);
        } else {
            DiscardTile(p);
        }
        return;
    }
}

int MJColorCycleStep(std::uint32_t& colour, const std::function<int()>& rand) {
    const auto red = static_cast<std::uint32_t>(rand() & 0xFF);
    const auto green = static_cast<std::uint32_t>(rand() & 0xFF);
    const auto blue = static_cast<std::uint32_t>(rand() & 0xFF);
    const std::uint32_t next = red | green << 8 | blue << 16;
    if (next == kColourKey || next == kWhite) return 0;
    colour = next;
    return 1;
}
