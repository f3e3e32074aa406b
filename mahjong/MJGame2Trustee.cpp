/*
 * Counts expired turns in m_nTrustee, returning 1 only on reaching 3: a count of 2 gives 1, and 3
 * gives 0.
 */
#include "mahjong/MJGame2.h"

int CMJGame2::CountExpiredTurn() {
    if (m_nTrustee >= 3) return 0;
    return ++m_nTrustee >= 3 ? 1 : 0;
}
