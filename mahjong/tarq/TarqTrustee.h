// CTarqTrustee: the product's trustee mode. While it is on, each tick of the
// table's count-down may make one move for the local player, through the
// same actions that the operation buttons call: a win, a kong on a discard,
// a pung, an own kong, a pass, then a flower or a discard chosen by the
// automatic player. It never claims a chow.
#pragma once

#include <string>

class CMJGame2;
class CTarqAutoPlayer;

// What the product's game class supplies to the trustee: the state of the
// operation buttons, the actions, and the indicator, mouse and button of the
// mode itself.
class ITarqTrusteeTable {
public:
    virtual ~ITarqTrusteeTable() = default;
    // 1 when the operation button of the claim option (kMJOption*) is offered.
    virtual int IsOptionOffered(int option) = 0;
    virtual void OnHu() = 0;
    virtual void OnGang() = 0;
    virtual void OnPeng() = 0;
    virtual void OnPass() = 0;
    virtual void ExecConcealedGang(int tile) = 0;
    virtual void ExecAddedGang(int tile) = 0;
    virtual void DeclareFlower(int place) = 0;
    virtual void DiscardTile(int place) = 0;

    // The indicator on the table is the one record of whether the mode is on.
    virtual int IsTrusteeIndicatorShown() = 0;
    // Shows it with its animation running, or hides it.
    virtual void ShowTrusteeIndicator(int show) = 0;
    // On: a left click or right-button press anywhere on the table switches
    // the mode off again, and the mahjong layer's own switch takes no click.
    // Off: the reverse.
    virtual void SetTrusteeMouse(int on) = 0;
    virtual void EnableTrusteeButton(int enable) = 0;
    virtual void AddChatLine(const std::string& line) = 0;
};

class CTarqTrustee {
public:
    // All three must outlive this object.
    CTarqTrustee(CMJGame2& game, CTarqAutoPlayer& player, ITarqTrusteeTable& table)
        : m_game(game), m_player(player), m_table(table) {}

    // Switches the mode on when the indicator is hidden, off when it is
    // shown. Nothing for an onlooker.
    void ToggleTrustee();
    // One move at most, on a tick of the count-down while the mode is on.
    // A tick counts only while the clock points at the local player or a
    // pass is offered; the move is made on every m_nTrusteeDelay-th counted
    // tick, the count carrying over from one turn to the next.
    void TrusteeStep();

private:
    // The own kong after OnGang has marked the candidates: the last standing
    // unlocked tile of the hand is made a concealed or an added kong.
    // Returns false when the other copy is not in the hand.
    bool MakeOwnGang();

    CMJGame2& m_game;
    CTarqAutoPlayer& m_player;
    ITarqTrusteeTable& m_table;
};
