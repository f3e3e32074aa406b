// The seat model: how many chairs the table has, which chair follows which,
// and on which side of the screen each chair sits. Chairs are the server's
// numbers, 0 to chair count - 1; sides are screen edges: 3 the local player
// (bottom), 0 the next chair (left), 1 the opposite chair (top), 2 the
// previous chair (right). On a three-chair table side 1 stays empty. A chair
// or side of -1 means none.
#pragma once

#include "client/core/SeatHost.h"

class CSeatMap {
public:
    // The host must outlive the seat model.
    explicit CSeatMap(CSeatHost& host) : m_pHost(&host) {}
    virtual ~CSeatMap() = default;

    // The two sides next to a side; (-1, -1) for a chair count other than 3
    // or 4; an unknown side leaves a and b unchanged.
    virtual void GetNeighbourSides(int side, int& a, int& b);
    // The other two of sides 0 to 2; an unknown side leaves a and b unchanged.
    virtual void GetOtherSides(int side, int& a, int& b);
    virtual int SideToChair(int side);
    // (side + 3) mod 4 and (side + 1) mod 4, stepping over side 1 on a
    // three-chair table.
    virtual int PrevChair4(int side);
    virtual int NextChair4(int side);
    // (chair + 2) mod 4, whatever the chair count.
    virtual int GetOppositeChair(int chair);
    virtual int ChairToSide(int chair);
    // Modulo the chair count (-1 without chairs).
    virtual int GetPrevChair(int chair);
    virtual int GetNextChair(int chair);
    virtual int GetTableViewWidth();
    virtual int GetTableViewHeight();
    virtual void PlaySound(int soundId, int flags);

    // Values the mahjong application sets at start.
    int GetChairCount() const { return m_nChairCount; }
    void SetChairCount(int count) { m_nChairCount = count; }
    int GetTableParam2() const { return m_nTableParam2; }
    void SetTableParam2(int value) { m_nTableParam2 = value; }
    // 2 selects the compact pane layout on small screens.
    int GetTableParam3() const { return m_nTableParam3; }
    void SetTableParam3(int value) { m_nTableParam3 = value; }
    int GetRenderMode() const { return m_nRenderMode; }
    void SetRenderMode(int mode) { m_nRenderMode = mode; }

protected:
    CSeatHost& Host() const { return *m_pHost; }
    int MyChair() const { return m_pHost->GetChairNo(); }

private:
    CSeatHost* m_pHost;
    int m_nChairCount = 4;
    int m_nTableParam2 = 4;
    int m_nTableParam3 = 1;
    int m_nRenderMode = 0;
};
