/*
 * Converts between chair numbers and screen sides, relative to the local player's chair. That
 * chair is asked from the host on each conversion, so results follow a change of chair without any
 * stored mapping. Next and previous chairs wrap at the chair count, while the opposite chair and
 * the side steps work modulo 4, which is why three-chair tables get cases of their own.
 */
#include "client/core/SeatMap.h"

namespace {

// Remainder of a signed division, in wide arithmetic so that no chair value
// can overflow.
int Mod(long long value, long long divisor) { return static_cast<int>(value % divisor); }

}  // namespace

void CSeatMap::GetNeighbourSides(int side, int& a, int& b) {
    if (side < 0 || side > 3) return;
    if (m_nChairCount == 4) {
        const bool across = side == 0 || side == 2;
        a = across ? 1 : 0;
        b = across ? 3 : 2;
    } else if (m_nChairCount == 3) {
        // Side 1 is empty with three chairs, so no row names it: side 0 has neighbours 2 and 3.
        static constexpr int kThree[4][2] = {{2, 3}, {0, 2}, {0, 3}, {0, 2}};
        a = kThree[side][0];
        b = kThree[side][1];
    } else {
        a = -1;
        b = -1;
    }
}

void CSeatMap::GetOtherSides(int side, int& a, int& b) {
    static constexpr int kOthers[3][2] = {{2, 1}, {0, 2}, {0, 1}};
    if (side < 0 || side > 2) return;
    a = kOthers[side][0];
    b = kOthers[side][1];
}

int CSeatMap::SideToChair(int side) {
    const int mine = MyChair();
    switch (side) {
        case 0: return GetNextChair(mine);
        case 1: return GetOppositeChair(mine);
        case 2: return GetPrevChair(mine);
        case 3: return mine;
        default: return -1;
    }
}

int CSeatMap::PrevChair4(int side) {
    // Plain arithmetic would give (2 + 3) mod 4 = 1, the empty side, so the step goes on to 0.
    if (m_nChairCount == 3 && side == 2) return 0;
    return Mod(static_cast<long long>(side) + 3, 4);
}

int CSeatMap::NextChair4(int side) {
    if (m_nChairCount == 3 && side == 0) return 2;
    return Mod(static_cast<long long>(side) + 1, 4);
}

int CSeatMap::GetOppositeChair(int chair) { return Mod(static_cast<long long>(chair) + 2, 4); }

int CSeatMap::ChairToSide(int chair) {
    const int mine = MyChair();
    if (chair == mine) return 3;
    if (chair == GetNextChair(mine)) return 0;
    // The order of these tests matters with three chairs. For own chair 0, chair 2 is both the
    // previous one, (3 + 0 - 1) mod 3, and the opposite one, (0 + 2) mod 4; testing the previous
    // chair first gives side 2 and keeps side 1 empty.
    if (chair == GetPrevChair(mine)) return 2;
    if (chair == GetOppositeChair(mine)) return 1;
    return -1;
}

int CSeatMap::GetPrevChair(int chair) {
    if (m_nChairCount <= 0) return -1;
    // Adding the count first makes chair 0 wrap to the last chair, (4 + 0 - 1) mod 4 = 3, where 0
    // - 1 would leave a remainder of -1.
    return Mod(static_cast<long long>(m_nChairCount) + chair - 1, m_nChairCount);
}

int CSeatMap::GetNextChair(int chair) {
    if (m_nChairCount <= 0) return -1;
    return Mod(static_cast<long long>(chair) + 1, m_nChairCount);
}

int CSeatMap::GetTableViewWidth() { return Host().GetTableViewWidth(); }
int CSeatMap::GetTableViewHeight() { return Host().GetTableViewHeight(); }
void CSeatMap::PlaySound(int soundId, int flags) { Host().PlaySound(soundId, flags); }
