// The mahjong layer's game class. For now it holds the rule accessors that
// answer claim and joker questions for the game through the tile library;
// the table model, the chair arithmetic and the engine game class it derives
// from join it as they land.
#pragma once

#include <cstddef>
#include <span>

class CGameInfo;

class CMJGame {
public:
    CMJGame() = default;
    virtual ~CMJGame() = default;
    CMJGame(const CMJGame&) = delete;
    CMJGame& operator=(const CMJGame&) = delete;

    // The application's game information, which supplies the joker faces.
    // Without one there are no jokers (both faces -1).
    virtual CGameInfo* GetGameInfo() { return m_pGameInfo; }
    void SetGameInfo(CGameInfo* info) { m_pGameInfo = info; }

    // The rule flags word handed to every tile-library call.
    virtual unsigned GetRuleFlags() { return 0; }

    // 1 when the 32-place hand can chow (pung) the tile; out receives the
    // candidate ids (-1 elsewhere). Joker faces and flags are read afresh.
    virtual int CanChi(std::span<const int> hand, int tile, std::span<int> out);
    virtual int CanPeng(std::span<const int> hand, int tile, std::span<int> out);
    virtual int IsJoker(int tile);
    virtual int IsJokerByIndicator(int tile);

protected:
    // The hand places the rule accessors look at.
    static constexpr std::size_t kHandPlaces = 32;

    int JokerFace1();
    int JokerFace2();

private:
    CGameInfo* m_pGameInfo = nullptr;
};
