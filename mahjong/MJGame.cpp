/*
 * Answers claim and joker questions by passing the tile library the joker faces and the rule
 * flags. The chow and pung queries look at no more than kHandPlaces places and reduce the
 * library's result bits to 1 or 0.
 */
#include "mahjong/MJGame.h"

#include <algorithm>

#include "client/GameInfo.h"
#include "mahjong/TileRules.h"

int CMJGame::JokerFace1() {
    CGameInfo* info = GetGameInfo();
    return info ? info->GetJokerFace1() : -1;
}

int CMJGame::JokerFace2() {
    CGameInfo* info = GetGameInfo();
    return info ? info->GetJokerFace2() : -1;
}

int CMJGame::CanChi(std::span<const int> hand, int tile, std::span<int> out) {
    // The minimum lets a shorter hand through whole; first() must not be asked for more places
    // than the span has.
    const int result =
        MJCanChi(hand.first(std::min(hand.size(), kHandPlaces)), tile, JokerFace1(), JokerFace2(), GetRuleFlags(), out);
    return (result & MJ_CHI) ? 1 : 0;
}

int CMJGame::CanPeng(std::span<const int> hand, int tile, std::span<int> out) {
    const int result =
        MJCanPeng(hand.first(std::min(hand.size(), kHandPlaces)), tile, JokerFace1(), JokerFace2(), GetRuleFlags(), out);
    return (result & MJ_PENG) ? 1 : 0;
}

int CMJGame::IsJoker(int tile) { return MJIsJoker(tile, JokerFace1(), JokerFace2(), GetRuleFlags()); }

int CMJGame::IsJokerByIndicator(int tile) {
    return MJIsJokerFromIndicator(tile, JokerFace1(), JokerFace2(), GetRuleFlags());
}
