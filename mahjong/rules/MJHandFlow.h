// The pure parts of the hand flow: the table's seconds and the periods of
// the timers that play for seat 0, the path of the clock hand between two
// positions and the order of the dice animations of a new hand.
#pragma once

#include <array>
#include <vector>

// The longest count-down, claim window or extra time a table may give, in
// seconds. The table record's seconds are kept within 0 and this: a record
// may carry any word there, and the timers multiply them.
inline constexpr int kMJMaxTableSeconds = 3600;
int MJBoundSeconds(int seconds);

// The periods, in ms, of the timers that play for seat 0 once the
// count-down has run out: his draw after the extra seconds plus 2, and
// plus the claim-window seconds when no claim window is open; his discard
// after the extra seconds × 1000 + 2000 ms. The seconds are bounded first.
int MJAutoDrawMs(int extraSeconds, int claimSeconds, bool claimWindow);
int MJAutoDiscardMs(int extraSeconds);

// The clock hand's positions on its way from one position (0-7) to another,
// -1 after the last. A quarter turn (d = 2) passes the odd position in
// between; half a turn (d = 4) goes back through four positions; the turn
// to the next seat across 0 (d = 6) passes 7. Any other distance gives no
// path.
std::array<int, 10> MJClockHandPath(int from, int to);

// One animation of the dice throw: a die (0-3) spins through its strip or
// stops (shows its face for a second, then hides), on channel 0 (the first
// and third die) or 1 (the second and fourth).
struct MJDICESTEP {
    int nDie = 0;
    int bStop = 0;
    int nInterval = 0;  // ms between steps
    int nChannel = 0;
    int nCompletion = 0;  // the message sent when it ends, 0 none
};
// The throw's animations in their order: one pair of dice, or two pairs
// rolling in the same places when the third and fourth values are both
// above 0. The last stop ends with MJ_EVENT_DICE_DONE.
std::vector<MJDICESTEP> MJDicePlan(const int (&dice)[4]);
// The strip (1-12) a die shows for its value, 0 to keep its strip.
int MJDiceStrip(int die, int value);
