/*
 * Answers the rule and tile questions of one table. Claim, joker and flower tests go to the tile
 * library with the joker faces and rule flags read afresh, so nothing here has to be refreshed
 * when they change. The face, picture, copy and group functions work from the id alone and need no
 * game object. The id lists use -1 as the empty mark, and the clock reset clears words that
 * CMJGame2 also reads and sets.
 */
#include "mahjong/table/MJGame.h"

#include <algorithm>

#include "client/core/GameInfo.h"
#include "mahjong/table/MJGameHost.h"
#include "mahjong/rules/TileRules.h"

CMJGame::CMJGame(CMJGameHost& host, EngineHost& engineHost, ResourceManager& resources)
    : CEngineGame(engineHost, resources), m_pHost(&host) {
    // The table state starts cleared: every array and word above is
    // value-initialised to zero by its declaration.
}

CGameInfo* CMJGame::GetGameInfo() { return m_pHost->GetGameInfo(); }

// Without game information the face is -1, which the library takes as no joker.
int CMJGame::JokerFace1() {
    CGameInfo* info = GetGameInfo();
    return info ? info->GetJokerFace1() : -1;
}

int CMJGame::JokerFace2() {
    CGameInfo* info = GetGameInfo();
    return info ? info->GetJokerFace2() : -1;
}

int CMJGame::MyChair() { return m_pHost->GetChairNo(); }

int CMJGame::CanChi(std::span<const int> hand, int tile, std::span<int> out) {
    // A span's first() must not be asked for more places than it has, so the shorter length wins;
    // a longer span is cut to one hand row.
    const auto h = hand.first(std::min<std::size_t>(hand.size(), kMJHandPlaces));
    return (MJCanChi(h, tile, JokerFace1(), JokerFace2(), GetRuleFlags(), out) & MJ_CHI) ? 1 : 0;
}

int CMJGame::CanPeng(std::span<const int> hand, int tile, std::span<int> out) {
    const auto h = hand.first(std::min<std::size_t>(hand.size(), kMJHandPlaces));
    return (MJCanPeng(h, tile, JokerFace1(), JokerFace2(), GetRuleFlags(), out) & MJ_PENG) ? 1 : 0;
}

int CMJGame::CanGang(std::span<const int> hand, int tile, std::span<int> out) {
    const auto h = hand.first(std::min<std::size_t>(hand.size(), kMJHandPlaces));
    return (MJCanGang(h, tile, JokerFace1(), JokerFace2(), GetRuleFlags(), out) & MJ_GANG) ? 1 : 0;
}

int CMJGame::IsJoker(int tile) { return MJIsJoker(tile, JokerFace1(), JokerFace2(), GetRuleFlags()); }

int CMJGame::IsJokerByIndicator(int tile) {
    return MJIsJokerFromIndicator(tile, JokerFace1(), JokerFace2(), GetRuleFlags());
}

int CMJGame::IsFlower(int tile) { return MJIsFlower(tile, JokerFace1(), JokerFace2(), GetRuleFlags()); }

// Flowers are numbered in two runs of eight, so 136 and 144 both give 1, whereas the library
// counts them 1 to 16.
int CMJGame::GetTileValue(int tile) {
    if (tile >= 0 && tile <= 107) return tile % 9 + 1;
    if (tile >= 108 && tile <= 135) return (tile - 108) % 7 + 1;
    if (tile >= 136 && tile <= 143) return tile - 135;
    if (tile >= 144 && tile <= 151) return tile - 143;
    return 0;
}

int CMJGame::GetTileImageIndex(int tile) {
    // Every suit starts at a multiple of 9, so the remainder is the value less one: tile 50 gives
    // 5 + 9 * 1 = 14.
    if (tile >= 0 && tile <= 107) return tile % 9 + 9 * (tile / 36);
    if (tile >= 108 && tile <= 135) return (tile - 108) % 7 + 27;
    if (tile >= 136 && tile <= 143) return tile - 136 + 34;
    if (tile >= 144 && tile <= 147) return tile - 144 + 42;
    // 148-151, the unknown face 200 and every id without a picture.
    return kMJBackPicture;
}

void CMJGame::GetTileCopies(int tile, std::span<int, 4> out) {
    const int shape = MJGetTileShape(tile);
    if (shape < 0) return;
    if (shape == 4) {
        // A flower is the only tile of its face.
        out[0] = tile;
        return;
    }
    // Copies of a face lie one full run of values apart. Suit 1, value 6 starts at 36 + 6 - 1 = 41
    // and gives 41, 50, 59, 68; honours step by 7.
    const int first = shape * 36 + MJGetTileValue(tile) - 1;
    const int step = shape == 3 ? 7 : 9;
    for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = first + step * i;
}

void CMJGame::GetOtherCopies(int tile, std::span<int, 3> out) {
    // The -1 fill matters because GetTileCopies writes one entry for a flower and none for an id
    // without a face.
    std::array<int, 4> copies{-1, -1, -1, -1};
    GetTileCopies(tile, copies);
    std::fill(out.begin(), out.end(), -1);
    std::size_t n = 0;
    for (int copy : copies) {
        if (copy != tile && copy != -1 && n < out.size()) out[n++] = copy;
    }
}

int CMJGame::GetTileGroup(int tile) {
    if (tile < 0) return 0;
    if (tile <= 35) return 0;
    if (tile <= 71) return 1;
    if (tile <= 107) return 2;
    if (tile <= 135) return 3;
    if (tile <= 143) return 4;
    if (tile <= 151) return 5;
    return -1;
}

int CMJGame::GetTileSortKey(int tile) {
    const unsigned flags = GetRuleFlags();
    CGameInfo* info = GetGameInfo();
    const int j1 = JokerFace1();
    // The key is that of joker face 1, so substitute tiles sort where that face belongs.
    if (info && info->GetSortSubstitute() == 0 && j1 >= 0 &&
        MJIsJokerFromIndicator(tile, j1, JokerFace2(), flags) != 0) {
        return MJGetTileIndex(j1, flags);
    }
    return MJGetTileIndex(tile, flags);
}

// Replaces every match and leaves the gaps open; the other ids keep their places.
void CMJGame::RemoveIdFromList(std::span<int> list, int tile) { std::replace(list.begin(), list.end(), tile, -1); }

void CMJGame::ClearIdList(std::span<int> list) { std::fill(list.begin(), list.end(), -1); }

int CMJGame::CountValidIds(std::span<const int> list) {
    return static_cast<int>(std::count_if(list.begin(), list.end(), [](int id) { return id != -1; }));
}

// Leaves m_bClockMoving alone, so ClearTable clears it separately.
void CMJGame::ResetClock() {
    m_bClockShown = 0;
    m_bDiscardPhase = 0;
    m_nClockSeconds = 0;
    m_nClockTarget = 0;
    m_nClockPos = 0;
    m_nChoiceState = MJ_CHOICE_NONE;
    m_bClaimWindow = 0;
}

int FilterAbove(std::span<int> values, int n, int threshold) {
    const auto size = static_cast<std::size_t>(std::clamp<long long>(n, 0, static_cast<long long>(values.size())));
    std::size_t count = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // The write place never passes the read place, so packing in one array loses no value.
        // With threshold -1, {5, -1, 7, -1} becomes {5, 7, -1, -1} and the result is 2.
        if (values[i] > threshold) values[count++] = values[i];
    }
    std::fill(values.begin() + static_cast<std::ptrdiff_t>(count), values.begin() + static_cast<std::ptrdiff_t>(size),
              threshold);
    return static_cast<int>(count);
}
