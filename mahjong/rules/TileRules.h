// The tile and hand library: rule questions of the mahjong table answered on
// plain integer arrays. Nothing here knows the game object, the screen or the
// network; every function takes the tile ids, the two joker faces (j1, j2,
// tile ids or -1) and the rule flags word.
//
// Tile ids: 0-35, 36-71, 72-107 the three suits (four copies of nine values),
// 108-135 the honours (four copies of seven), 136-151 flowers, 200 a face-down
// tile, -1 an empty place. The counting index is shape * 10 + value: suits
// 1-9, 11-19, 21-29, winds 31-34, dragons 35-37, flowers 41-56.
//
// Every id outside 0-151 (negative, 152 and above, the face-down 200) has no
// counting index: MJGetTileIndex answers 0 for it, and every count, test and
// query treats it as no tile, so no value from the server can read or write
// outside a counting table.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// Rule flags that the library tests.
inline constexpr unsigned MJ_FLAG_JOKERS = 0x1;       // jokers are active
inline constexpr unsigned MJ_FLAG_SUBSTITUTE = 0x4;   // the substitute face plays joker face 1
inline constexpr unsigned MJ_FLAG_JOKER_PLAIN = 0x8;  // a joker also counts as its own face
inline constexpr unsigned MJ_FLAG_HONOUR_CHI = 0x20;  // three winds or three dragons make a chow
inline constexpr unsigned MJ_FLAG_NO_CHI = 0x100;     // no chow at all

// Claim results, bits a caller may OR.
inline constexpr int MJ_PENG = 1;
inline constexpr int MJ_GANG = 2;
inline constexpr int MJ_CHI = 4;

// Tile ids of a table run 0 to MJ_TILE_ID_COUNT - 1.
inline constexpr int MJ_TILE_ID_COUNT = 152;
inline constexpr bool MJIsTileId(int id) { return id >= 0 && id < MJ_TILE_ID_COUNT; }

// Number of slots in a counting table; valid indices are 1 to 63.
inline constexpr int MJ_INDEX_COUNT = 64;
using MJCountTable = std::array<std::int32_t, MJ_INDEX_COUNT>;

// The rule questions a variant may answer its own way. The library asks its
// one table of them, g_mjRuleHooks, which holds the defaults below; the
// table is a constant, so no caller can change the rules under another.
struct MJRULEHOOKS {
    int (*IsFlowerIndex)(int index, int j1, int j2, unsigned flags);
    int (*IsHonourIndex)(int index, int j1, int j2, unsigned flags);
    int (*IsJokerIndex)(int index, int j1, int j2, unsigned flags);
    int (*GetJokerIndex)(int jokerIndex1, int jokerIndex2, unsigned flags);
    int (*GetShape)(int tile, unsigned flags);
    int (*GetValue)(int tile, unsigned flags);
};
extern const MJRULEHOOKS g_mjRuleHooks;

// Default hooks.
int MJDefaultIsFlowerIndex(int index, int j1, int j2, unsigned flags);
int MJDefaultIsHonourIndex(int index, int j1, int j2, unsigned flags);
// 0 without flag 0x1, without joker face 1, or for an index of 0 or less;
// else 1 when the index is that of joker face 1 or of joker face 2.
int MJDefaultIsJokerIndex(int index, int j1, int j2, unsigned flags);
// The substitute index: 37 whatever the joker faces are.
int MJDefaultJokerIndex(int jokerIndex1, int jokerIndex2, unsigned flags);

// Tile properties.
int MJGetTileShape(int tile);  // 0-2 suits, 3 honours, 4 flowers, -1 no tile
int MJGetTileValue(int tile);  // 1-9, 1-7, 1-16; 0 for no tile
// The counting index through the hooks; 0 when the tile has none.
int MJGetTileIndex(int tile, unsigned flags);
// 1 when both are tiles with the same counting index.
int MJSameIndex(int a, int b, unsigned flags);
// 0 for a negative shape or a value of 0 or less, else shape * 10 + value.
int MJMakeIndex(int shape, int value);
// Writes the index of each of a and b that is 0 or more; returns how many.
int MJGetIndexPair(int a, int b, unsigned flags, int& outA, int& outB);
int MJIsWindIndex(int index);    // the index when 31-34, else 0
int MJIsDragonIndex(int index);  // the index when 35-37, else 0
int MJIs258Index(int index);     // 1 for values 2, 5 and 8 of a suit
int MJIsFlower(int tile, int j1, int j2, unsigned flags);
int MJIsJoker(int tile, int j1, int j2, unsigned flags);
// The substitute index for these joker faces.
int MJGetJokerIndex(int j1, int j2, unsigned flags);
// The index when it is the substitute index, else 0.
int MJMatchJokerIndex(int index, int j1, int j2, unsigned flags);
// Nonzero when the tile shows the substitute face.
int MJIsJokerFromIndicator(int tile, int j1, int j2, unsigned flags);

// Array utilities.
void MJFillInvalid(std::span<int> ints);
int MJSumInts(std::span<const int> ints);
// Adds 1 at the index of every tile; returns how many were counted. The
// table is not cleared first.
int MJCountTiles(std::span<const int> ids, MJCountTable& counts, unsigned flags);
// Copies, in order, the tiles with the tile's (or the given) index into out,
// at most max and at most out.size(); returns the number copied.
int MJCollectSameTiles(std::span<const int> ids, int tile, std::span<int> out, int max, unsigned flags);
int MJCollectByIndex(std::span<const int> ids, int index, std::span<int> out, int max, unsigned flags);
// low + a random number up to high - low; high when both are equal. The C
// library's generator is seeded from the clock once, at its first use; an
// installed source (platform::SetRandom) is never reseeded.
int MJRandom(int low, int high);

// Claim tests on a counting table that holds the hand without the tile.
int MJTestPeng(const MJCountTable& counts, int tile, int j1, int j2, unsigned flags);
int MJTestGang(const MJCountTable& counts, int tile, int j1, int j2, unsigned flags);
int MJTestChi(const MJCountTable& counts, int tile, int j1, int j2, unsigned flags);
// The lowest index held exactly four times, jokers skipped unless flag 0x8;
// writes it (0 when none) and returns 2 or 0. The tile is not used.
int MJTestConcealedGang(const MJCountTable& counts, int tile, int j1, int j2, unsigned flags, int& outIndex);

// The steps of the chow test, on the caller's scratch table.
int MJTakeJokersOut(MJCountTable& counts, int tile, int j1, int j2, int& outIndex, unsigned flags, int mode,
                    int& outSecond);
int MJTestSequence(const MJCountTable& counts, int index, int j1, int j2, unsigned flags);
int MJTestSuitSequence(const MJCountTable& counts, int index);
int MJTestHonourSequence(const MJCountTable& counts, int index, int j1, int j2, unsigned flags);

// Claim queries on a hand. Each fills out with -1 first.
// Pung: out gets the first two hand tiles of the tile's face.
int MJCanPeng(std::span<const int> hand, int tile, int j1, int j2, unsigned flags, std::span<int> out);
// Kong: the first three.
int MJCanGang(std::span<const int> hand, int tile, int j1, int j2, unsigned flags, std::span<int> out);
// Chow on the whole hand; out gets every pair of hand tiles (a before b, in
// hand order) that makes a chow with the tile, as many pairs as fit.
int MJCanChi(std::span<const int> hand, int tile, int j1, int j2, unsigned flags, std::span<int> out);
// Concealed kong: out gets the four hand tiles of the lowest index held four times.
int MJFindConcealedGang(std::span<const int> hand, int tile, int j1, int j2, unsigned flags, std::span<int> out);
int MJFindConcealedGangNoJoker(std::span<const int> hand, int j1, int j2, unsigned flags, std::span<int> out);

// The wall place of the next tile taken from the back end: counter values
// 0, 1, 2, 3 ... give start-2, start-1, start-4, start-3 ..., wrapped into
// 0..tileCount-1; the skip place is passed over (outSkipped 1). The counter
// belongs to the caller, 0 before the first call. -1 when tileCount is 0 or
// less.
int MJBackWallPlace(int start, int skip, int tileCount, int& counter, int& outSkipped);
// A tile count from the server capped to 0..tileCount, for loops over the wall.
int MJCapWallCount(int count, int tileCount);
