/*
 * Checks how CSeatMap converts chairs to screen sides and back as seen from the player's own
 * chair, and how it steps between chairs. The own chair is changed in the fake host between calls,
 * and the same map must follow it. Tables cover four and three chairs; invalid chairs, sides and
 * counts are tried as well.
 */
#include "client/core/SeatMap.h"

#include <gtest/gtest.h>

#include "tests/client/core/FakeSeatHost.h"

namespace {

struct SeatMapFixture : ::testing::Test {
    FakeSeatHost host;
    // Built from host, so it must stay declared after it.
    CSeatMap map{host};
};

// Side of every chair for every own chair: sides[own][chair].
TEST_F(SeatMapFixture, FourChairSidesForEveryOwnChair) {
    // Each entry is (chair - own + 3) % 4: the own chair is on side 3 and the next one on side 0.
    // Own 1 and chair 0 give 2.
    const int sides[4][4] = {
        {3, 0, 1, 2},
        {2, 3, 0, 1},
        {1, 2, 3, 0},
        {0, 1, 2, 3},
    };
    for (int own = 0; own < 4; ++own) {
        host.chairNo = own;
        for (int chair = 0; chair < 4; ++chair) {
            EXPECT_EQ(map.ChairToSide(chair), sides[own][chair]) << "own " << own << " chair " << chair;
        }
        for (int side = 0; side < 4; ++side) {
            EXPECT_EQ(map.ChairToSide(map.SideToChair(side)), side) << "own " << own << " side " << side;
        }
        EXPECT_EQ(map.ChairToSide(-1), -1);
        EXPECT_EQ(map.ChairToSide(4), -1);
        EXPECT_EQ(map.SideToChair(4), -1);
        EXPECT_EQ(map.SideToChair(-1), -1);
    }
    host.chairNo = 2;
    EXPECT_EQ(map.SideToChair(0), 3);
    EXPECT_EQ(map.SideToChair(1), 0);
    EXPECT_EQ(map.SideToChair(2), 1);
    EXPECT_EQ(map.SideToChair(3), 2);
}

TEST_F(SeatMapFixture, ThreeChairSidesLeaveTheTopEmpty) {
    map.SetChairCount(3);
    // The own chair stays on side 3, the next is on side 0 and the previous on side 2; side 1 is
    // unused.
    const int sides[3][3] = {
        {3, 0, 2},
        {2, 3, 0},
        {0, 2, 3},
    };
    for (int own = 0; own < 3; ++own) {
        host.chairNo = own;
        for (int chair = 0; chair < 3; ++chair) {
            EXPECT_EQ(map.ChairToSide(chair), sides[own][chair]) << "own " << own << " chair " << chair;
        }
        for (int side : {0, 2, 3}) EXPECT_EQ(map.ChairToSide(map.SideToChair(side)), side);
        EXPECT_EQ(map.GetNextChair(own), (own + 1) % 3);
        EXPECT_EQ(map.GetPrevChair(own), (own + 2) % 3);
    }
}

TEST_F(SeatMapFixture, FourStepsAndOppositeChair) {
    EXPECT_EQ(map.NextChair4(0), 1);
    EXPECT_EQ(map.PrevChair4(2), 1);
    EXPECT_EQ(map.NextChair4(3), 0);
    EXPECT_EQ(map.PrevChair4(0), 3);
    map.SetChairCount(3);
    // With three chairs the four-chair steps pass over chair 1, from 0 to 2 and back.
    EXPECT_EQ(map.NextChair4(0), 2);
    EXPECT_EQ(map.PrevChair4(2), 0);
    EXPECT_EQ(map.NextChair4(1), 2);
    // The opposite chair ignores the chair count.
    EXPECT_EQ(map.GetOppositeChair(1), 3);
    EXPECT_EQ(map.GetOppositeChair(3), 1);
}

TEST_F(SeatMapFixture, NeighbourAndOtherSides) {
    struct Case {
        int count, side, a, b;
    } cases[] = {
        {4, 0, 1, 3}, {4, 2, 1, 3}, {4, 1, 0, 2}, {4, 3, 0, 2},   {3, 0, 2, 3},
        {3, 1, 0, 2}, {3, 3, 0, 2}, {3, 2, 0, 3}, {2, 0, -1, -1}, {5, 3, -1, -1},
    };
    for (const auto& c : cases) {
        map.SetChairCount(c.count);
        // No case expects 9, so a value left unwritten is noticed.
        int a = 9, b = 9;
        map.GetNeighbourSides(c.side, a, b);
        EXPECT_EQ(a, c.a) << c.count << "/" << c.side;
        EXPECT_EQ(b, c.b) << c.count << "/" << c.side;
    }
    int a = 9, b = 9;
    // An invalid side leaves both outputs alone, whereas an unsupported chair count above sets
    // them to -1.
    map.GetNeighbourSides(4, a, b);
    EXPECT_EQ(a, 9);
    EXPECT_EQ(b, 9);

    const int others[3][2] = {{2, 1}, {0, 2}, {0, 1}};
    for (int side = 0; side < 3; ++side) {
        map.GetOtherSides(side, a, b);
        EXPECT_EQ(a, others[side][0]);
        EXPECT_EQ(b, others[side][1]);
    }
    a = b = 9;
    map.GetOtherSides(3, a, b);
    EXPECT_EQ(a, 9);
    EXPECT_EQ(b, 9);
}

TEST_F(SeatMapFixture, ChairArithmeticSurvivesExtremeValues) {
    // The LL suffix makes the expected sum 64-bit, as it would overflow an int: 2147483648 % 4 is
    // 0.
    EXPECT_EQ(map.GetNextChair(INT32_MAX), static_cast<int>((INT32_MAX + 1LL) % 4));
    EXPECT_EQ(map.GetOppositeChair(INT32_MAX), static_cast<int>((INT32_MAX + 2LL) % 4));
    EXPECT_EQ(map.ChairToSide(INT32_MIN), -1);
    // No chairs must give -1 instead of a division by zero.
    map.SetChairCount(0);
    EXPECT_EQ(map.GetNextChair(1), -1);
    EXPECT_EQ(map.GetPrevChair(1), -1);
}

}  // namespace
