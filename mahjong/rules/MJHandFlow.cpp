/*
 * Computes timer periods, clock-hand paths and dice animations from its arguments alone, keeping
 * no state. Both timer functions pass their seconds through MJBoundSeconds.
 */
#include "mahjong/rules/MJHandFlow.h"

#include <algorithm>
#include <cstdlib>

#include "mahjong/protocol/MJGameCodes.h"

int MJBoundSeconds(int seconds) { return std::clamp(seconds, 0, kMJMaxTableSeconds); }

int MJAutoDrawMs(int extraSeconds, int claimSeconds, bool claimWindow) {
    // With 5 extra and 10 claim seconds this is 17 s, or 7 s while a claim window is open. The
    // bounds keep it at 7202 s at most, so the milliseconds fit an int.
    const long long seconds = 2LL + MJBoundSeconds(extraSeconds) + (claimWindow ? 0 : MJBoundSeconds(claimSeconds));
    return static_cast<int>(seconds * 1000);
}

int MJAutoDiscardMs(int extraSeconds) { return static_cast<int>(MJBoundSeconds(extraSeconds) * 1000LL + 2000); }

std::array<int, 10> MJClockHandPath(int from, int to) {
    std::array<int, 10> path;
    path.fill(-1);
    switch (std::abs(to - from)) {
        case 4:
            for (int k = 0; k < 4; ++k) {
                const int p = from - 1 - k;
                // Wraps below 0: from 2 to 6 the path is 1, 0, 7, 6.
                path[static_cast<std::size_t>(k)] = p < 0 ? p + 8 : p;
            }
            break;
        case 6:
            path[0] = 7;
            path[1] = to;
            break;
        case 2:
            path[0] = to > from ? from + 1 : from - 1;
            path[1] = to;
            break;
        default: break;
    }
    return path;
}

std::vector<MJDICESTEP> MJDicePlan(const int (&dice)[4]) {
    constexpr int kSpin = 60, kStop = 30;
    std::vector<MJDICESTEP> plan;
    auto pair = [&plan](int first) {
        plan.push_back({first, 0, kSpin, 0, 0});
        plan.push_back({first + 1, 0, kSpin, 1, 0});
        plan.push_back({first, 1, kStop, 0, 0});
        plan.push_back({first + 1, 1, kStop, 1, 0});
    };
    pair(0);
    if (dice[2] > 0 && dice[3] > 0) pair(2);
    // Set after the optional second pair, so only the final stop carries the message.
    plan.back().nCompletion = MJ_EVENT_DICE_DONE;
    return plan;
}

int MJDiceStrip(int die, int value) {
    if (value <= 0 || value > 6) return 0;
    // Odd dice use strips 7 to 12: die 1 with value 3 shows strip 9.
    return die % 2 == 0 ? value : 6 + value;
}
