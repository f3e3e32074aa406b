// CMJGameTableView2: the mahjong table pane, the left side of the main
// window. It hosts the engine-drawn game through CQVGameTableView, runs the
// count-down clock under its own timer id (the game knows that id as its
// count-down tick) and keeps the seat plates and the results pane's rows in
// step with the players who come and go.
#pragma once

#include <QFont>

#include "client/QVGameTableView.h"

class CAdvertBetView;
class CMJGame;
class CMJGameApp;
class CSeatPlates;

class CMJGameTableView2 : public CQVGameTableView {
public:
    // The count-down clock's timer id.
    static constexpr int kCountdownTimerId = 10000;

    explicit CMJGameTableView2(CMJGameApp* app, QWidget* parent = nullptr);

    // The results pane whose rows follow the seat plates; may stay null.
    void SetResultsPane(CAdvertBetView* results) { m_pResults = results; }

    // The count-down clock ticks once a second under kCountdownTimerId
    // (StartClock replaces a running clock); RestartClock starts its phase anew.
    virtual void RestartClock();
    void StopCountdown() override { StopClock(); }

    CMJGame* GetGame() const;
    CSeatPlates* GetSeatPlates() const;

    void AddPlayerPlate(const PLAYERINFO& player) override;
    void RemovePlayerPlate(const PLAYERINFO& player) override;
    void RefreshSeats() override;
    virtual void RelayoutButtons();
    virtual void ReloadSkin();
    // The pane's own background into a rectangle of the painter.
    virtual void DrawBackgroundRect(QPainter& painter, const QRect& rect);

    virtual void CreateFonts();
    const QFont& NameFont() const { return m_nameFont; }
    const QFont& SystemFont() const { return m_systemFont; }

protected:
    int ClockTimerId() const override { return kCountdownTimerId; }

private:
    CMJGameApp* m_pMJApp;
    CAdvertBetView* m_pResults = nullptr;
    QFont m_nameFont;
    QFont m_systemFont;
};
