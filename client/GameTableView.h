// CGameTableView: the base of the table pane. It owns the one-second clock
// timer whose id tells the application that a game runs, and the empty
// hooks through which the notification handling updates the seats; the
// mahjong layer fills them. Its view size is the pane's last client size.
#pragma once

#include "client/GameFormView.h"
#include "client/GamePanes.h"

class CGameTableView : public CGameFormView, public ITablePane {
public:
    static constexpr int kClockTimerId = 1000;

    CGameTableView(CGameApp* app, int templateId, QWidget* parent = nullptr);

    // (Re)starts the clock: one timer, every 1000 ms.
    virtual void StartClock();
    virtual void StopClock();
    int GetClockId() const override { return m_nClockId; }

    void AddPlayerPlate(const PLAYERINFO&) override {}
    void RemovePlayerPlate(const PLAYERINFO&) override {}
    void RefreshSeats() override {}
    void StopCountdown() override {}

    int GetViewWidth() const { return GetLastWidth(); }
    int GetViewHeight() const { return GetLastHeight(); }

protected:
    // The clock's id; the mahjong table pane uses its own.
    virtual int ClockTimerId() const { return kClockTimerId; }

private:
    int m_nClockId = 0;
};
