/*
 * Maps tile ids to table indexes (shape * 10 + value, with 0 meaning no tile) and answers from
 * counts per index whether a tile can be claimed. Shape, value, flower, honour and joker questions
 * go through g_mjRuleHooks. The MJCan and MJFind functions count a hand, run the matching MJTest
 * function on the counts and then copy the ids concerned into the caller's buffer. The chi test
 * works on a copy of the counts, from which MJTakeJokersOut removes the jokers before
 * MJTestSequence looks for a run. Random numbers and the drawing order at the back of the wall are
 * handled separately at the end.
 */
#include "mahjong/rules/TileRules.h"

#include <algorithm>
#include <cstdint>
#include <atomic>
#include <ctime>

#include "platform/Random.h"

namespace {

bool IsValidIndex(int index) { return index >= 1 && index < MJ_INDEX_COUNT; }

// A count read that is 0 outside the table, for the sequence windows.
bool Held(const MJCountTable& counts, int index) {
    return IsValidIndex(index) && counts[static_cast<std::size_t>(index)] != 0;
}

// Does no range check, so callers must pass an index that is already known to lie inside the
// table.
int& Slot(MJCountTable& counts, int index) { return counts[static_cast<std::size_t>(index)]; }
int Slot(const MJCountTable& counts, int index) { return counts[static_cast<std::size_t>(index)]; }

// With jokers in play, a joker tile can't be claimed unless the flags treat jokers as plain tiles.
// The peng, gang and chi tests share this rule.
bool JokerGateRefuses(int tile, int j1, int j2, unsigned flags) {
    return (flags & MJ_FLAG_JOKERS) && MJIsJoker(tile, j1, j2, flags) && !(flags & MJ_FLAG_JOKER_PLAIN);
}

MJCountTable CountHand(std::span<const int> hand, unsigned flags) {
    MJCountTable counts{};
    MJCountTiles(hand, counts, flags);
    return counts;
}

}  // namespace

// The entries are matched to the struct's members by position, so their order must follow its
// declaration.
constexpr MJRULEHOOKS g_mjRuleHooks = {
    MJDefaultIsFlowerIndex,
    MJDefaultIsHonourIndex,
    MJDefaultIsJokerIndex,
    MJDefaultJokerIndex,
    [](int tile, unsigned) { return MJGetTileShape(tile); },
    [](int tile, unsigned) { return MJGetTileValue(tile); },
};

int MJDefaultIsFlowerIndex(int index, int, int, unsigned) { return index / 10 > 3 ? 1 : 0; }

int MJDefaultIsHonourIndex(int index, int, int, unsigned) {
    return (MJIsWindIndex(index) || MJIsDragonIndex(index)) ? 1 : 0;
}

// A j1 of -1 switches jokers off altogether, even if j2 names a tile. Otherwise either face may
// match: face 37 has shape 1 and value 2, so it matches index 12.
int MJDefaultIsJokerIndex(int index, int j1, int j2, unsigned flags) {
    if (index <= 0 || !(flags & MJ_FLAG_JOKERS) || j1 == -1) return 0;
    auto matches = [&](int face) {
        return face >= 0 && index / 10 == g_mjRuleHooks.GetShape(face, flags) &&
               index % 10 == g_mjRuleHooks.GetValue(face, flags);
    };
    return (matches(j1) || matches(j2)) ? 1 : 0;
}

// The substitute is always index 37, the face of ids 114, 121, 128 and 135, whatever the joker
// faces are.
int MJDefaultJokerIndex(int, int, unsigned) { return 37; }

int MJGetTileShape(int tile) {
    if (!MJIsTileId(tile)) return -1;
    if (tile < 108) return tile / 36;
    if (tile < 136) return 3;
    return 4;
}

// A suit takes 36 ids, four runs of nine, so the remainder by 9 gives the value without removing
// the suit first: id 40 has shape 1 and value 5, hence index 15. From 136 on each id has a value
// of its own, so no two of them share an index.
int MJGetTileValue(int tile) {
    if (!MJIsTileId(tile)) return 0;
    if (tile < 108) return tile % 9 + 1;
    if (tile < 136) return (tile - 108) % 7 + 1;
    return tile - 135;
}

int MJGetTileIndex(int tile, unsigned flags) {
    const int shape = g_mjRuleHooks.GetShape(tile, flags);
    const int value = g_mjRuleHooks.GetValue(tile, flags);
    // Wide arithmetic: a replaced hook may answer anything.
    const long long index = static_cast<long long>(shape) * 10 + value;
    return (shape >= 0 && value > 0 && index < MJ_INDEX_COUNT) ? static_cast<int>(index) : 0;
}

// Two ids without an index are not equal to each other, because index 0 is ruled out first.
int MJSameIndex(int a, int b, unsigned flags) {
    const int index = MJGetTileIndex(a, flags);
    return (index != 0 && index == MJGetTileIndex(b, flags)) ? 1 : 0;
}

// Has no upper bound, unlike MJGetTileIndex, so check the result before using it to address a
// count table.
int MJMakeIndex(int shape, int value) {
    if (shape < 0 || value <= 0) return 0;
    return shape * 10 + value;
}

// A negative id leaves its output untouched, and the returned number does not tell which of the
// two was written. Callers should set both outputs beforehand.
int MJGetIndexPair(int a, int b, unsigned flags, int& outA, int& outB) {
    int written = 0;
    if (a >= 0) {
        outA = MJMakeIndex(g_mjRuleHooks.GetShape(a, flags), g_mjRuleHooks.GetValue(a, flags));
        ++written;
    }
    if (b >= 0) {
        outB = MJMakeIndex(g_mjRuleHooks.GetShape(b, flags), g_mjRuleHooks.GetValue(b, flags));
        ++written;
    }
    return written;
}

int MJIsWindIndex(int index) { return (index >= 31 && index <= 34) ? index : 0; }
int MJIsDragonIndex(int index) { return (index >= 35 && index <= 37) ? index : 0; }

int MJIs258Index(int index) {
    if (index < 1 || index > 29) return 0;
    const int value = index % 10;
    return (value == 2 || value == 5 || value == 8) ? 1 : 0;
}

int MJIsFlower(int tile, int j1, int j2, unsigned flags) {
    const int index = MJGetTileIndex(tile, flags);
    return index != 0 ? g_mjRuleHooks.IsFlowerIndex(index, j1, j2, flags) : 0;
}

int MJIsJoker(int tile, int j1, int j2, unsigned flags) {
    if (tile < 0) return 0;
    return g_mjRuleHooks.IsJokerIndex(MJGetTileIndex(tile, flags), j1, j2, flags);
}

// The hook is handed the faces' indexes here, not their tile ids as IsJokerIndex is.
int MJGetJokerIndex(int j1, int j2, unsigned flags) {
    return g_mjRuleHooks.GetJokerIndex(MJGetTileIndex(j1, flags), MJGetTileIndex(j2, flags), flags);
}

int MJMatchJokerIndex(int index, int j1, int j2, unsigned flags) {
    return index == MJGetJokerIndex(j1, j2, flags) ? index : 0;
}

int MJIsJokerFromIndicator(int tile, int j1, int j2, unsigned flags) {
    const int index = MJGetTileIndex(tile, flags);
    return index != 0 ? MJMatchJokerIndex(index, j1, j2, flags) : 0;
}

void MJFillInvalid(std::span<int> ints) { std::fill(ints.begin(), ints.end(), -1); }

int MJSumInts(std::span<const int> ints) {
    int sum = 0;
    for (int value : ints) sum += value;
    return sum;
}

// Adds to whatever the table already holds, so it must be zeroed first for a fresh count. Ids
// without an index are left out of both the table and the result.
int MJCountTiles(std::span<const int> ids, MJCountTable& counts, unsigned flags) {
    int counted = 0;
    for (int id : ids) {
        const int index = MJGetTileIndex(id, flags);
        if (id < 0 || index == 0) continue;
        ++Slot(counts, index);
        ++counted;
    }
    return counted;
}

int MJCollectByIndex(std::span<const int> ids, int index, std::span<int> out, int max, unsigned flags) {
    if (!IsValidIndex(index)) return 0;
    // A negative max is raised to 0 before the cast; as an unsigned number it would become huge
    // and lift the limit.
    const std::size_t limit = std::min(out.size(), static_cast<std::size_t>(std::max(max, 0)));
    std::size_t copied = 0;
    for (int id : ids) {
        if (copied >= limit) break;
        if (id >= 0 && MJGetTileIndex(id, flags) == index) out[copied++] = id;
    }
    return static_cast<int>(copied);
}

int MJCollectSameTiles(std::span<const int> ids, int tile, std::span<int> out, int max, unsigned flags) {
    return MJCollectByIndex(ids, MJGetTileIndex(tile, flags), out, max, flags);
}

// Both ends are included, and a reversed range returns low without drawing a number. For 1 to 6
// the span is 6, so a remainder of 4 gives 5.
int MJRandom(int low, int high) {
    if (low == high) return high;
    if (high < low) return low;
    // The C library's generator is seeded from the clock once; a source that
    // a caller installed keeps the sequence it was given.
    static std::atomic<bool> seeded{false};
    // The exchange lets just one caller seed, even with several threads. While a source is
    // installed the flag is not touched, so a later call without one still seeds.
    if (!platform::IsRandomInstalled() && !seeded.exchange(true))
        platform::SRand(static_cast<std::uint32_t>(std::time(nullptr)));
    const long long span = static_cast<long long>(high) - low + 1;
    return static_cast<int>(low + platform::Rand() % span);
}

// The claimed tile must not be in the counts yet: two held tiles plus the claimed one make the
// three.
int MJTestPeng(const MJCountTable& counts, int tile, int j1, int j2, unsigned flags) {
    if (JokerGateRefuses(tile, j1, j2, flags)) return 0;
    const int index = MJGetTileIndex(tile, flags);
    return (index != 0 && Slot(counts, index) >= 2) ? MJ_PENG : 0;
}

int MJTestGang(const MJCountTable& counts, int tile, int j1, int j2, unsigned flags) {
    if (JokerGateRefuses(tile, j1, j2, flags)) return 0;
    const int index = MJGetTileIndex(tile, flags);
    return (index != 0 && Slot(counts, index) >= 3) ? MJ_GANG : 0;
}

// Adds the claimed tile and then empties the joker slots, returning the count of the first joker
// face and putting that of the second in outSecond. If both faces share an index, the second finds
// its slot already empty, so no joker is counted twice. Plain jokers stay in the table when mode
// is nonzero.
int MJTakeJokersOut(MJCountTable& counts, int tile, int j1, int j2, int& outIndex, unsigned flags, int mode,
                    int& outSecond) {
    outIndex = MJGetTileIndex(tile, flags);
    if (outIndex != 0) ++Slot(counts, outIndex);
    outSecond = 0;
    int result = 0;
    if (!(flags & MJ_FLAG_JOKERS)) return result;

    const int index1 = MJGetTileIndex(j1, flags);
    const int index2 = MJGetTileIndex(j2, flags);
    if (!((flags & MJ_FLAG_JOKER_PLAIN) && mode != 0)) {
        if (j1 >= 0 && index1 != 0) {
            result = Slot(counts, index1);
            Slot(counts, index1) = 0;
        }
        if (j2 >= 0 && index2 != 0) {
            outSecond += Slot(counts, index2);
            Slot(counts, index2) = 0;
        }
    }
    if (flags & MJ_FLAG_SUBSTITUTE) {
        // The substitute face takes the place of joker face 1's natural face.
        const int substitute = MJGetJokerIndex(j1, j2, flags);
        // Runs after the joker slot has been read out, since it overwrites that slot. With joker
        // face 15 and two tiles at 37, slot 15 ends up with 2 and slot 37 with 0.
        if (IsValidIndex(substitute) && index1 != 0) {
            Slot(counts, index1) = Slot(counts, substitute);
            Slot(counts, substitute) = 0;
        }
    }
    return result;
}

// Tries the windows of three that contain i and stay within values 1 to 9. The tile at i must
// itself be in the counts. For index 12 these are 11-13 and 12-14; a window starting at 10 would
// leave the suit.
int MJTestSuitSequence(const MJCountTable& counts, int i) {
    if (!IsValidIndex(i)) return 0;
    auto run = [&](int first) { return Held(counts, first) && Held(counts, first + 1) && Held(counts, first + 2); };
    switch (i % 10) {
        case 1: return run(i) ? 1 : 0;
        case 2: return (run(i - 1) || run(i)) ? 1 : 0;
        case 8: return (run(i - 1) || run(i - 2)) ? 1 : 0;
        case 9: return run(i - 2) ? 1 : 0;
        case 3:
        case 4:
        case 5:
        case 6:
        case 7: return (run(i - 2) || run(i - 1) || run(i)) ? 1 : 0;
        default: return 0;
    }
}

// Any two different other faces of the same group will do, in no particular order: index 32 passes
// with 31 and 34 held. An index that isn't a wind is taken for a dragon, so the caller must have
// established that it is an honour.
int MJTestHonourSequence(const MJCountTable& counts, int i, int, int, unsigned flags) {
    if (!(flags & MJ_FLAG_HONOUR_CHI)) return 0;
    const bool wind = i >= 31 && i <= 34;
    const int first = wind ? 31 : 35;
    const int last = wind ? 34 : 37;
    int held = 0;
    for (int k = first; k <= last; ++k) {
        if (k != i && Held(counts, k)) ++held;
    }
    return held >= 2 ? 1 : 0;
}

int MJTestSequence(const MJCountTable& counts, int index, int j1, int j2, unsigned flags) {
    if ((flags & MJ_FLAG_SUBSTITUTE) && index == MJGetJokerIndex(j1, j2, flags)) {
        // MJTakeJokersOut has moved the substitute's count to the slot of joker face 1, so the
        // search has to look there too.
        index = MJMakeIndex(g_mjRuleHooks.GetShape(j1, flags), g_mjRuleHooks.GetValue(j1, flags));
    }
    if (!IsValidIndex(index)) return 0;
    // Flowers never make a run.
    if (g_mjRuleHooks.IsFlowerIndex(index, j1, j2, flags)) return 0;
    if (g_mjRuleHooks.IsHonourIndex(index, j1, j2, flags)) {
        return (flags & MJ_FLAG_HONOUR_CHI) ? MJTestHonourSequence(counts, index, j1, j2, flags) : 0;
    }
    return MJTestSuitSequence(counts, index);
}

int MJTestChi(const MJCountTable& counts, int tile, int j1, int j2, unsigned flags) {
    if (flags & MJ_FLAG_NO_CHI) return 0;
    if (JokerGateRefuses(tile, j1, j2, flags)) return 0;
    const bool jokers = flags & MJ_FLAG_JOKERS;
    if (((flags & MJ_FLAG_SUBSTITUTE) || (flags & MJ_FLAG_JOKER_PLAIN)) && !jokers) return 0;
    // Honour runs and the substitute face exclude each other, so the combination refuses the claim
    // instead of choosing one.
    if ((flags & MJ_FLAG_HONOUR_CHI) && (flags & MJ_FLAG_SUBSTITUTE)) return 0;

    MJCountTable copy = counts;
    int index = 0;
    int second = 0;
    // This also adds the claimed tile to the copy, which the window search relies on. With the
    // jokers gone they can't fill a place in a run.
    MJTakeJokersOut(copy, tile, j1, j2, index, flags, 1, second);
    return MJTestSequence(copy, index, j1, j2, flags) ? MJ_CHI : 0;
}

// Reports the lowest index held exactly four times, so a hand with two such sets yields only the
// first. The tile argument is ignored.
int MJTestConcealedGang(const MJCountTable& counts, int, int j1, int j2, unsigned flags, int& outIndex) {
    outIndex = 0;
    const bool skipJokers = (flags & MJ_FLAG_JOKERS) && !(flags & MJ_FLAG_JOKER_PLAIN);
    for (int index = 1; index < MJ_INDEX_COUNT; ++index) {
        if (Slot(counts, index) != 4) continue;
        if (skipJokers && g_mjRuleHooks.IsJokerIndex(index, j1, j2, flags)) continue;
        outIndex = index;
        return MJ_GANG;
    }
    return 0;
}

// Unused entries of out stay -1. The result comes from the counts alone, so a short buffer reduces
// the ids copied but not the answer.
int MJCanPeng(std::span<const int> hand, int tile, int j1, int j2, unsigned flags, std::span<int> out) {
    MJFillInvalid(out);
    const int result = MJTestPeng(CountHand(hand, flags), tile, j1, j2, flags);
    if (result) MJCollectSameTiles(hand, tile, out, 2, flags);
    return result;
}

int MJCanGang(std::span<const int> hand, int tile, int j1, int j2, unsigned flags, std::span<int> out) {
    MJFillInvalid(out);
    const int result = MJTestGang(CountHand(hand, flags), tile, j1, j2, flags);
    if (result) MJCollectSameTiles(hand, tile, out, 3, flags);
    return result;
}

// The result is decided on the whole hand, and the pairs are then found by testing each two tiles
// as a hand of their own. They are written one after another, and equal faces repeat: indexes 3,
// 4, 4 with a claimed 5 give two pairs, or four ids.
int MJCanChi(std::span<const int> hand, int tile, int j1, int j2, unsigned flags, std::span<int> out) {
    MJFillInvalid(out);
    const int result = MJTestChi(CountHand(hand, flags), tile, j1, j2, flags);
    std::size_t written = 0;
    // Written as a + 1 < size because size - 1 would wrap round for an empty hand.
    for (std::size_t a = 0; a + 1 < hand.size(); ++a) {
        if (MJGetTileIndex(hand[a], flags) == 0 || hand[a] < 0) continue;
        for (std::size_t b = a + 1; b < hand.size(); ++b) {
            if (MJGetTileIndex(hand[b], flags) == 0 || hand[b] < 0) continue;
            // Stops the search once a whole pair no longer fits, so out never ends in half a pair.
            if (written + 2 > out.size()) return result;
            const int pair[2] = {hand[a], hand[b]};
            if (MJTestChi(CountHand(pair, flags), tile, j1, j2, flags)) {
                out[written++] = hand[a];
                out[written++] = hand[b];
            }
        }
    }
    return result;
}

int MJFindConcealedGang(std::span<const int> hand, int tile, int j1, int j2, unsigned flags, std::span<int> out) {
    MJFillInvalid(out);
    int index = 0;
    const int result = MJTestConcealedGang(CountHand(hand, flags), tile, j1, j2, flags, index);
    if (result) MJCollectByIndex(hand, index, out, 4, flags);
    return result;
}

int MJFindConcealedGangNoJoker(std::span<const int> hand, int j1, int j2, unsigned flags, std::span<int> out) {
    // The -1 is only a placeholder, as the test ignores the tile; whether joker faces are passed
    // over depends on the flags.
    return MJFindConcealedGang(hand, -1, j1, j2, flags, out);
}

// Walks backwards two places at a time, taking the lower place of each two first: from start 10
// the counter values 0 to 3 give 8, 9, 6 and 7. The counter belongs to the caller and must be kept
// between draws. With no tiles it returns -1 and leaves the counter alone.
int MJBackWallPlace(int start, int skip, int tileCount, int& counter, int& outSkipped) {
    outSkipped = 0;
    if (tileCount <= 0) return -1;
    const long long n = counter;
    long long place = static_cast<long long>(start) + (n % 2) - 2 * (n / 2) - 2;
    auto wrap = [tileCount](long long p) {
        // The remainder of a negative number is negative in C++, so -2 with 136 tiles has to be
        // brought up to 134.
        p %= tileCount;
        return p < 0 ? p + tileCount : p;
    };
    place = wrap(place);
    auto step = [&counter] {
        if (counter < INT32_MAX) ++counter;
    };
    // A skipped place uses up two counter steps. From start 10 with skip 8 the first draw returns
    // 9 and leaves the counter at 2, so the next draw gives 6 and not 9 again. The comparison is
    // with the wrapped place, so a negative skip never matches.
    if (place == skip) {
        outSkipped = 1;
        step();
        place = wrap(place + 1);
    }
    step();
    return static_cast<int>(place);
}

// Raising a negative tileCount to 0 keeps the upper bound from falling below the lower one, which
// std::clamp does not allow.
int MJCapWallCount(int count, int tileCount) { return std::clamp(count, 0, std::max(tileCount, 0)); }
