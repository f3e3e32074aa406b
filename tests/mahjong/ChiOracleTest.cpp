// A brute-force model of the chow rules, written on faces rather than on a
// counting table, checked against the library over random hands.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include "mahjong/rules/TileRules.h"
#include "tests/mahjong/TileIds.h"

namespace {

struct Face {
    int kind;   // 0-2 suits, 3 honours, 4 flowers
    int value;  // 1-9, 1-7, 1-16
    bool operator==(const Face&) const = default;
};

std::optional<Face> FaceOf(int tile) {
    if (tile < 0 || tile > 151) return std::nullopt;
    if (tile < 108) return Face{tile / 36, tile % 9 + 1};
    if (tile < 136) return Face{3, (tile - 108) % 7 + 1};
    return Face{4, tile - 135};
}

const Face kRedDragon{3, 7};  // the substitute face

struct Rules {
    unsigned flags;
    int j1, j2;

    bool Jokers() const { return flags & 0x1; }
    bool Substitute() const { return (flags & 0x4) && Jokers(); }
    bool IsJokerFace(const Face& f) const {
        if (!Jokers() || j1 < 0) return false;
        return f == *FaceOf(j1) || (j2 >= 0 && f == *FaceOf(j2));
    }
};

// The faces of the hand that take part in a chow with the discard, the
// discard's own face included, and the face the discard plays.
bool ModelChi(const std::vector<int>& hand, int tile, const Rules& r) {
    const unsigned f = r.flags;
    if (f & 0x100) return false;
    if (((f & 0x4) || (f & 0x8)) && !(f & 0x1)) return false;
    if ((f & 0x20) && (f & 0x4)) return false;
    const auto discard = FaceOf(tile);
    if (!discard) return false;
    if (r.IsJokerFace(*discard) && !(f & 0x8)) return false;

    const bool jokersOut = r.Jokers() && !(f & 0x8);
    const Face joker1 = r.j1 >= 0 ? *FaceOf(r.j1) : Face{-1, 0};
    // What a tile plays once the jokers are out: nothing for a joker, joker
    // face 1 for the substitute face (whose own tiles then drop out).
    auto plays = [&](const Face& face) -> std::optional<Face> {
        if (jokersOut && r.IsJokerFace(face)) return std::nullopt;
        if (r.Substitute() && r.j1 >= 0) {
            if (face == kRedDragon) return joker1;
            if (face == joker1) return std::nullopt;
        }
        return face;
    };
    std::vector<Face> held;
    for (int id : hand) {
        if (auto face = FaceOf(id)) {
            if (auto p = plays(*face)) held.push_back(*p);
        }
    }
    Face d = *discard;
    if (auto p = plays(d)) {
        held.push_back(*p);
        d = *p;
    } else if (r.Substitute() && d == joker1) {
        // The discard sits on joker face 1, which now only the substitute fills.
    } else {
        return false;
    }
    auto has = [&](int kind, int value) {
        return std::find(held.begin(), held.end(), Face{kind, value}) != held.end();
    };
    if (d.kind <= 2) {
        for (int low = d.value - 2; low <= d.value; ++low) {
            if (low >= 1 && low + 2 <= 9 && has(d.kind, low) && has(d.kind, low + 1) && has(d.kind, low + 2)) {
                return true;
            }
        }
        return false;
    }
    if (d.kind == 3 && (f & 0x20)) {
        const bool wind = d.value <= 4;
        int others = 0;
        for (int v = wind ? 1 : 5; v <= (wind ? 4 : 7); ++v) {
            if (v != d.value && has(3, v)) ++others;
        }
        return others >= 2;
    }
    return false;
}

TEST(ChiOracle, RandomHandsAgreeWithTheModel) {
    std::mt19937 gen(20261218);
    const unsigned flagSets[] = {0x0,   0x1,   0x9, 0x5, 0xD,  0x20,  0x21,       0x29,
                                 0x100, 0x101, 0x4, 0x8, 0x25, 0x121, 0x81092003, 0x81092023};
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(gen); };
    // Tiles near one face, so that runs are common.
    auto near = [&](int kind) {
        if (kind == 3) return Honour(pick(1, 7), pick(0, 3));
        return Suit(kind, pick(1, 9), pick(0, 3));
    };
    int chows = 0;
    for (int round = 0; round < 4000; ++round) {
        const unsigned flags = flagSets[pick(0, int(std::size(flagSets)) - 1)];
        const int kind = pick(0, 3);
        Rules r{flags, -1, -1};
        const int jokerChoice = pick(0, 4);
        if (jokerChoice >= 1) r.j1 = jokerChoice == 1 ? Honour(7) : near(kind);
        if (jokerChoice >= 3) r.j2 = near(pick(0, 3));

        std::vector<int> hand(32, -1);
        const int size = pick(0, 17);
        for (int i = 0; i < size; ++i) {
            const int roll = pick(0, 19);
            hand[static_cast<std::size_t>(pick(0, 31))] = roll == 0   ? 200
                                                          : roll == 1 ? pick(136, 160)
                                                          : roll < 5  ? pick(0, 135)
                                                                      : near(kind);
        }
        const int tile = pick(0, 30) == 0 ? pick(136, 201) : near(kind);

        MJCountTable counts{};
        MJCountTiles(hand, counts, flags);
        const bool expected = ModelChi(hand, tile, r);
        ASSERT_EQ(MJTestChi(counts, tile, r.j1, r.j2, flags) != 0, expected)
            << "round " << round << " flags " << std::hex << flags << std::dec << " tile " << tile << " j1 " << r.j1
            << " j2 " << r.j2;
        chows += expected;

        // The candidate pairs: every pair, in hand order, that the model accepts alone.
        std::vector<int> pairs;
        for (std::size_t a = 0; a < hand.size(); ++a) {
            for (std::size_t b = a + 1; b < hand.size(); ++b) {
                if (!FaceOf(hand[a]) || !FaceOf(hand[b])) continue;
                if (ModelChi({hand[a], hand[b]}, tile, r)) {
                    pairs.push_back(hand[a]);
                    pairs.push_back(hand[b]);
                }
            }
        }
        ASSERT_TRUE(pairs.empty() || expected) << "a pair chows where the hand does not, round " << round;
        pairs.resize(32, -1);  // what fits in the 32 places
        std::vector<int> out(32, 7);
        ASSERT_EQ(MJCanChi(hand, tile, r.j1, r.j2, flags, out) != 0, expected) << "round " << round;
        ASSERT_EQ(out, pairs) << "round " << round;
    }
    EXPECT_GT(chows, 400);  // the random hands do reach the interesting cases
}

}  // namespace
