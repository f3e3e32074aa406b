// CTarqAutoPlayer: the product's automatic player, which picks the discard of
// the local hand by valuing what the hand would be worth without each tile.
// The value knows nothing of the scoring rules: it adds pairs, pungs,
// sequences and partial sequences, favours pairs and pungs whose face still
// has unseen copies, and rewards a hand concentrated in one suit. The ten
// weights come from the section [AI] of the game's ini file.
#pragma once

#include <filesystem>
#include <span>

class CMJGame;

// Counting indices the automatic player looks at: 1-48 (suits, honours and
// the product's eight flowers); every table has one entry per index 0-48.
inline constexpr int kTarqAIIndices = 49;
inline constexpr int kTarqAIShapes = 5;

class CTarqAutoPlayer {
public:
    // The game supplies the hands, melds, discards, seats and rule flags; it
    // must outlive this object.
    explicit CTarqAutoPlayer(CMJGame& game) : m_game(game) {}

    // Reads the ten weights from [AI] of the ini file; a missing or empty key
    // gives its default. Nothing is written back.
    void ReadAIWeights(const std::filesystem::path& iniFile);

    // The hand place of the local player to discard: the best-valued
    // candidate, the lower place on a tie. Candidates are the standing places
    // 0 to hand size - 1 that are in use and hold no joker. The tile at place
    // 0, the one just drawn, goes when no candidate values above 0, even a
    // joker. With place 0 empty: the best candidate, else the first standing
    // tile; -1 when the hand holds none.
    int ChooseDiscard();

    // The value of the hand without the tile at `place`. handIds: the tile id
    // of each hand place, -1 where the place takes no part; remaining: per
    // counting index, 4 minus the copies seen; exposedPerShape: the local
    // player's melded tiles per shape. Ids whose index lies outside 1-48 take
    // no part.
    int ScoreDiscard(std::span<const int, 32> handIds, std::span<const int, kTarqAIIndices> remaining,
                     std::span<const int, kTarqAIShapes> exposedPerShape, int place) const;

    // The weights, in order of declaration. Only shape, Jiang, PnPn, Shun and
    // use take part in the value; the others are read and kept.
    int m_nWeightShape = 1;
    int m_nWeightJiang = 100;
    int m_nWeightPnPn = 200;
    int m_nWeightShun = 50;
    int m_nWeight258 = 100;
    int m_nWeight258Jiang = 20;
    int m_nWeightFeng = 100;
    int m_nWeightGang = 205;
    int m_nWeight7Dui = 200;
    int m_nWeightUse = 5;

private:
    // The tile's counting index when it lies in 1-48, else 0.
    int CountedIndex(int tile) const;

    CMJGame& m_game;
};
