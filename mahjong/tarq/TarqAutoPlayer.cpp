#include "mahjong/tarq/TarqAutoPlayer.h"

#include <array>
#include <cstddef>

#include "mahjong/table/MJGame.h"
#include "mahjong/rules/TileRules.h"
#include "platform/Profile.h"

namespace {

constexpr std::size_t At(int i) { return static_cast<std::size_t>(i); }

}  // namespace

void CTarqAutoPlayer::ReadAIWeights(const std::filesystem::path& iniFile) {
    auto read = [&](const char* key, int def) { return platform::GetPrivateProfileInt("AI", key, def, iniFile); };
    m_nWeightShape = read("weight_shape", 1);
    m_nWeightShun = read("weight_Shun", 50);
    m_nWeightJiang = read("weight_Jiang", 100);
    m_nWeightPnPn = read("weight_PnPn", 200);
    m_nWeightGang = read("weight_Gang", 205);
    m_nWeight258Jiang = read("weight_258Jiang", 20);
    m_nWeight258 = read("weight_258", 100);
    m_nWeightFeng = read("weight_Feng", 100);
    m_nWeight7Dui = read("weight_7dui", 200);
    m_nWeightUse = read("weight_use", 5);
}

int CTarqAutoPlayer::CountedIndex(int tile) const {
    const int index = MJGetTileIndex(tile, m_game.GetRuleFlags());
    return index >= 1 && index < kTarqAIIndices ? index : 0;
}

int CTarqAutoPlayer::ChooseDiscard() {
    auto& hand = m_game.m_mjHand[kMJLocalSeat];
    int handSize = m_game.GetHandSize();
    if (handSize > kMJHandPlaces) handSize = kMJHandPlaces;
    int scan = m_game.GetWallStacksPerSide();
    if (scan < 0) scan = 0;
    if (scan > kMJHandPlaces) scan = kMJHandPlaces;

    std::array<int, kMJHandPlaces> ids;
    ids.fill(-1);
    for (int p = 0; p < handSize; ++p) {
        const MJTILE& t = hand[At(p)];
        if (t.bStanding && t.bInUse && !m_game.IsJoker(t.nId)) ids[At(p)] = t.nId;
    }

    // Copies seen: face-up discards and melds of every seat, and the local
    // player's own standing tiles (jokers included).
    std::array<int, kTarqAIIndices> seen{};
    auto count = [&](int tile) {
        if (const int index = CountedIndex(tile)) ++seen[At(index)];
    };
    for (int chair = 0; chair < kMJSeats; ++chair) {
        const int seat = m_game.ChairToSeat(chair);
        if (seat < 0 || seat >= kMJSeats) continue;
        for (const MJTILE& t : m_game.m_mjDiscard[At(seat)])
            if (t.bInUse && t.nFace == 1) count(t.nId);
        for (int p = 0; p < scan; ++p) {
            const MJTILE& t = m_game.m_mjHand[At(seat)][At(p)];
            if (t.bInUse && !t.bStanding) count(t.nId);
        }
    }
    std::array<int, kTarqAIShapes> exposed{};
    for (int p = 0; p < scan; ++p) {
        const MJTILE& t = hand[At(p)];
        if (!t.bInUse) continue;
        if (t.bStanding) {
            count(t.nId);
        } else if (const int index = CountedIndex(t.nId)) {
            ++exposed[At(index / 10)];
        }
    }
    std::array<int, kTarqAIIndices> remaining;
    for (int i = 0; i < kTarqAIIndices; ++i) remaining[At(i)] = 4 - seen[At(i)];

    // Every place scores 0 but a candidate, which scores its value. Scanning
    // upwards, only a strictly higher score takes the lead: a tie keeps the
    // lower place, and place 0, the tile just drawn (a joker as well), stays
    // when no candidate values above 0.
    std::array<int, kMJHandPlaces> scores{};
    for (int p = 0; p < handSize; ++p)
        if (ids[At(p)] != -1) scores[At(p)] = ScoreDiscard(ids, remaining, exposed, p);
    int best = 0;
    for (int p = 1; p < kMJHandPlaces; ++p)
        if (scores[At(p)] > scores[At(best)]) best = p;
    if (hand[0].bInUse && hand[0].bStanding) return best;

    // Nothing was drawn (a turn after a claim): an empty place 0 lets nothing
    // go, so the best candidate goes, or without one the first standing tile.
    if (best != 0) return best;
    best = -1;
    for (int p = 0; p < handSize; ++p)
        if (ids[At(p)] != -1 && (best == -1 || scores[At(p)] > scores[At(best)])) best = p;
    for (int p = 0; p < handSize && best == -1; ++p)
        if (hand[At(p)].bInUse && hand[At(p)].bStanding) best = p;
    return best;
}

int CTarqAutoPlayer::ScoreDiscard(std::span<const int, 32> handIds, std::span<const int, kTarqAIIndices> remaining,
                                  std::span<const int, kTarqAIShapes> exposedPerShape, int place) const {
    int exposedShapes = 0;
    int onlyShape = -1;
    for (int s = 0; s < kTarqAIShapes; ++s)
        if (exposedPerShape[At(s)] != 0) ++exposedShapes, onlyShape = s;

    std::array<int, kTarqAIIndices> counts{};
    std::array<int, kTarqAIShapes> perShape{};
    for (int p = 0; p < kMJHandPlaces; ++p) {
        if (p == place || handIds[At(p)] == -1) continue;
        if (const int index = CountedIndex(handIds[At(p)])) {
            ++counts[At(index)];
            ++perShape[At(index / 10)];
        }
    }

    // Shape bonus: each tile earns the number of tiles of its shape; with
    // melds in one shape only that shape earns it, with melds in two or more
    // nothing does.
    int shapeBonus = 0;
    for (int s = 0; s < kTarqAIShapes; ++s)
        if (exposedShapes == 0 || (exposedShapes == 1 && s == onlyShape))
            shapeBonus += perShape[At(s)] * perShape[At(s)] * m_nWeightShape;

    // Pairs: one serves as the eyes; every further live pair counts as a pung
    // in the making, and a dead pair is preferred as the eyes.
    int pairs = 0, livePairs = 0;
    for (int i = 1; i < kTarqAIIndices; ++i)
        if (counts[At(i)] == 2) {
            ++pairs;
            if (remaining[At(i)] > 0) ++livePairs;
        }
    int value = 0;
    if (pairs > 0) {
        if (livePairs == pairs) --livePairs;
        value += m_nWeightJiang + livePairs * (m_nWeightJiang + m_nWeightUse);
    }

    for (int i = 1; i < kTarqAIIndices; ++i)
        if (counts[At(i)] == 3) {
            value += m_nWeightPnPn + (remaining[At(i)] != 0 ? m_nWeightUse : 0);
            counts[At(i)] = 0;
        }

    // Sequences, then partial sequences on what is left; an index ending in 0
    // is never held, so neither crosses a suit and honours form none.
    for (int s = 0; s <= 30; ++s)
        while (counts[At(s)] > 0 && counts[At(s + 1)] > 0 && counts[At(s + 2)] > 0) {
            --counts[At(s)], --counts[At(s + 1)], --counts[At(s + 2)];
            value += 2 * m_nWeightShun;
        }
    for (int s = 0; s <= 30; ++s)
        while (counts[At(s)] > 0 && counts[At(s + 1)] > 0 && remaining[At(s + 2)] > 0) {
            --counts[At(s)], --counts[At(s + 1)];
            value += m_nWeightShun;
        }
    return value + shapeBonus;
}
