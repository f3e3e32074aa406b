// The chair and seat arithmetic of CMJGame, for four and three players.
#include "mahjong/table/MJGame.h"

int CMJGame::NextChair(int chair) {
    if (m_nPlayerCount <= 0) return -1;
    return (chair + 1) % m_nPlayerCount;
}

int CMJGame::PrevChair(int chair) {
    if (m_nPlayerCount <= 0) return -1;
    return (m_nPlayerCount + chair - 1) % m_nPlayerCount;
}

int CMJGame::OppositeChair(int chair) { return (chair + 2) % 4; }

int CMJGame::ChairToSeat(int chair) {
    const int own = MyChair();
    // In this order: on a three-player table the opposite chair of some own
    // chairs is the previous one, which must give seat 2.
    if (chair == own) return 3;
    if (chair == NextChair(own)) return 0;
    if (chair == PrevChair(own)) return 2;
    if (chair == OppositeChair(own)) return 1;
    return -1;
}

int CMJGame::SeatToChair(int seat) {
    const int own = MyChair();
    switch (seat) {
        case 3: return own;
        case 0: return NextChair(own);
        case 1: return OppositeChair(own);
        case 2: return PrevChair(own);
        default: return -1;
    }
}

int CMJGame::NextTurnSeat(int seat) {
    if (m_nPlayerCount == 3 && seat == 2) return 0;
    return (seat + 3) % 4;
}

int CMJGame::PrevTurnSeat(int seat) {
    if (m_nPlayerCount == 3 && seat == 0) return 2;
    return (seat + 1) % 4;
}

void CMJGame::GetOtherSeats(int seat, int& a, int& b) {
    switch (seat) {
        case 0: a = 2, b = 1; break;
        case 1: a = 0, b = 2; break;
        case 2: a = 0, b = 1; break;
        default: break;
    }
}
