// Bodies of the table's notifications for the sequence fuzz targets: each
// code's record as the server lays it out, its fields picked from the
// fuzzer's bytes (see FuzzSteps.h), so that a sequence of them plays hands
// rather than stopping at the first length check.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "client/core/GameCodes.h"
#include "mahjong/protocol/MJNotifyBodies.h"
#include "platform/ByteFields.h"
#include "tests/fuzz/FuzzSteps.h"

namespace fuzzsteps {

// The table's codes, mahjong and framework, that reach the game or its panes.
inline constexpr std::uint32_t kTableCodes[] = {
    MJN_NEW_HAND,      MJN_DEAL,           MJN_DRAWN,       MJN_DISCARD,      MJN_DRAWN,       MJN_DISCARD,
    MJN_COUNTDOWN_END, MJN_PENG_CLAIMED,   MJN_CHI_CLAIMED, MJN_GANG_CLAIMED, MJN_PENG_PLACED, MJN_CHI_PLACED,
    MJN_GANG_PLACED,   MJN_CONCEALED_GANG, MJN_ADDED_GANG,  MJN_FLOWER,       MJN_HAND_RESULT, MJN_LEAVE_RETURN,
    MJN_LOOKON_ANSWER, MJN_PLAYER_STARTED, MJN_WAIT_TABLE,  MJN_LOOKON_ASKED, MJN_ADVERT_TEXT, MJN_PLAYER_QUIT,
};

// n distinct tile ids of the 144 the table deals, in an order the input picks.
inline void PickTileList(StepReader& in, std::vector<std::uint8_t>& body, std::size_t at, int n) {
    static constexpr int kSteps[] = {1, 5, 7, 11, 13, 17, 19, 23, 25, 29, 31, 35, 37, 41, 43, 47};
    const int start = in.Byte() % 144, step = kSteps[in.Byte() % std::size(kSteps)];
    for (int i = 0; i < 32; ++i) PutInt(body, at + 4 * i, i < n ? (start + i * step) % 144 : -1);
}

// The table record of a new hand (211040), 932 bytes.
inline std::vector<std::uint8_t> MakeTableRecord(StepReader& in, const TileSource& tiles) {
    static constexpr FieldAt kFields[] = {
        {36, Field::Small},   {40, Field::Small},  {44, Field::Chair},    {52, Field::Chair},    {60, Field::Flags},
        {72, Field::Seconds}, {92, Field::Small},  {96, Field::Small},    {100, Field::Small},   {104, Field::Small},
        {128, Field::Place},  {132, Field::Place}, {136, Field::Tile},    {140, Field::Tile},    {144, Field::Tile},
        {148, Field::Small},  {152, Field::Place}, {156, Field::Seconds}, {160, Field::Seconds},
    };
    std::vector<std::uint8_t> body = MakeBody(in, MJ_LEN_TABLE_RECORD, {}, tiles);
    for (const FieldAt& f : kFields) PutInt(body, f.offset, PickField(in, f.field, tiles));
    const std::uint8_t bits = in.Byte();
    PutInt(body, 56, (bits & 1) | (bits & 2) << 7);  // a hand runs, the turn has drawn
    for (std::size_t at : {84, 108, 112, 116, 120, 124}) PutInt(body, at, bits >> 2 & 1 ? (bits >> (at % 7)) & 1 : 0);
    // The dealer holds one tile more, most of the time.
    const bool dealer = in.Byte() & 1;
    const std::int32_t dealerChair = platform::ReadI32(body, 44);
    for (int c = 0; c < 4; ++c) PutInt(body, 196 + 4 * c, 13 + (dealer && c == dealerChair));
    PickTileList(in, body, 212, Pick(in, 13, 2));
    return body;
}

// The hand result (211080): the 1676-byte record and its entries.
inline std::vector<std::uint8_t> MakeRoundRecord(StepReader& in, const TileSource& tiles) {
    static constexpr FieldAt kFields[] = {
        {0, Field::Raw},     {8, Field::Small},  {16, Field::Chair},  {544, Field::Small}, {676, Field::Chair},
        {680, Field::Chair}, {684, Field::Tile}, {696, Field::Small}, {700, Field::Small}, {1652, Field::Small},
    };
    const int entries = Pick(in, 0, 5);
    const std::size_t size = MJ_LEN_ROUND_RECORD +
                             MJ_LEN_ROUND_ENTRY * static_cast<std::size_t>(entries > 0 && entries <= 4 ? entries : 0);
    std::vector<std::uint8_t> body(size, 0);
    for (const FieldAt& f : kFields) PutInt(body, f.offset, PickField(in, f.field, tiles));
    PutInt(body, 724, entries);
    for (int c = 0; c < 4; ++c) {
        // The hand's figures: score and silver, each in two parts, and the 台.
        for (std::size_t at : {160, 192, 288, 320}) PutInt(body, at + 4 * c, Pick(in, -50, 101));
        PutInt(body, 660 + 4 * c, Pick(in, 0, 3));
        PickTileList(in, body, 848 + 128 * c, Pick(in, 0, 15));
    }
    for (int e = 0; e < entries && e < 4; ++e) {
        const std::size_t at = MJ_LEN_ROUND_RECORD + MJ_LEN_ROUND_ENTRY * e;
        PutInt(body, at, Pick(in, 0, 4));
        PutInt(body, at + 12 + 4 * (in.Byte() % 32), Pick(in, 0, 9));
        PutInt(body, at + 140, Pick(in, 0, 30));
    }
    const std::uint8_t changes = in.Byte();
    for (int i = 0; i < (changes & 3); ++i) PutInt(body, (in.Word() % size) & ~std::size_t{3}, in.Int());
    return body;
}

// The body of any of kTableCodes.
inline std::vector<std::uint8_t> MakeTableBody(StepReader& in, std::uint32_t code, const TileSource& tiles) {
    // The meld body of the pung, chow and kong notifications: melder,
    // discarder, the claimed tile, the hand's tiles, the kind, the
    // replacement tile and its wall place.
    static constexpr FieldAt kMeld[] = {{12, Field::Chair}, {16, Field::Chair}, {20, Field::Tile},
                                        {24, Field::Tile},  {28, Field::Tile},  {32, Field::Tile},
                                        {36, Field::Small}, {40, Field::Tile},  {44, Field::Place}};
    switch (code) {
        case MJN_NEW_HAND: return MakeTableRecord(in, tiles);
        case MJN_HAND_RESULT: return MakeRoundRecord(in, tiles);
        case MJN_DEAL: {
            std::vector<std::uint8_t> body = MakeBody(in, 140, std::array{FieldAt{4, Field::Chair}}, tiles);
            const int n = Pick(in, 13, 2);
            PutInt(body, 8, n);
            PickTileList(in, body, 12, n);
            return body;
        }
        case MJN_DRAWN:
            return MakeBody(
                in, 32, std::array{FieldAt{0, Field::Chair}, FieldAt{4, Field::Tile}, FieldAt{8, Field::Place}}, tiles);
        case MJN_DISCARD: {
            static constexpr FieldAt kFields[] = {{4, Field::Chair},  {24, Field::Flags}, {28, Field::Flags},
                                                  {32, Field::Flags}, {36, Field::Flags}, {84, Field::Tile}};
            return MakeBody(in, 88, kFields, tiles);
        }
        case MJN_COUNTDOWN_END: return MakeBody(in, 16, std::array{FieldAt{0, Field::Chair}}, tiles);
        case MJN_PENG_CLAIMED:
        case MJN_CHI_CLAIMED: return MakeBody(in, 16, std::array{FieldAt{12, Field::Chair}}, tiles);
        case MJN_GANG_CLAIMED: {
            static constexpr FieldAt kFields[] = {{0, Field::Chair},  {4, Field::Chair},  {8, Field::Tile},
                                                  {12, Field::Small}, {16, Field::Flags}, {20, Field::Flags},
                                                  {24, Field::Flags}, {28, Field::Flags}};
            return MakeBody(in, 32, kFields, tiles);
        }
        case MJN_PENG_PLACED:
        case MJN_CHI_PLACED:
        case MJN_GANG_PLACED:
        case MJN_CONCEALED_GANG:
        case MJN_ADDED_GANG: return MakeBody(in, 64, kMeld, tiles);
        case MJN_FLOWER: {
            static constexpr FieldAt kFields[] = {
                {12, Field::Chair}, {16, Field::Tile}, {20, Field::Tile}, {24, Field::Place}};
            std::vector<std::uint8_t> body = MakeBody(in, 28, kFields, tiles);
            // Most flowers are the eight of the table.
            if (in.Byte() < 200) PutInt(body, 16, 136 + in.Byte() % 8);
            return body;
        }
        case MJN_LEAVE_RETURN:
            return MakeBody(in, 20, std::array{FieldAt{12, Field::Chair}, FieldAt{16, Field::Small}}, tiles);
        case MJN_LOOKON_ANSWER: {
            static constexpr FieldAt kFields[] = {{12, Field::Chair}, {16, Field::User}, {20, Field::Small}};
            return MakeBody(in, 24, kFields, tiles);
        }
        case MJN_PLAYER_STARTED:
            return MakeBody(in, 16, std::array{FieldAt{0, Field::User}, FieldAt{12, Field::Chair}}, tiles);
        case MJN_LOOKON_ASKED: return MakeBody(in, 4, std::array{FieldAt{0, Field::User}}, tiles);
        case MJN_ADVERT_TEXT: {
            std::vector<std::uint8_t> body = MakeBody(in, 32, {}, tiles);
            const auto text = in.Bytes(in.Byte() % 300);
            body.insert(body.end(), text.begin(), text.end());
            return body;
        }
        case MJN_PLAYER_QUIT: {
            static constexpr FieldAt kFields[] = {
                {4, Field::User}, {8, Field::Small}, {20, Field::Raw}, {24, Field::Raw}};
            return MakeBody(in, 28, kFields, tiles);
        }
        default: return MakeBody(in, 16, {}, tiles);
    }
}

}  // namespace fuzzsteps
