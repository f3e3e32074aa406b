/*
 * Turns the raw bytes of one lobby player record into strings ready to show. MakePlayerDetails
 * reads numbers and texts at fixed byte offsets; it keeps the silver and the win, loss and draw
 * counts as integers too, because the wealth title and the two rates from FormatRate are derived
 * from them.
 */
#include "mahjong/tarq/PlayerDetails.h"

#include <cstdio>

#include "client/core/ClientUtil.h"
#include "platform/ByteFields.h"

namespace {

// Texts of a player record: name and level as the lobby sizes them; the
// watched name is a name too.
constexpr std::size_t kNameSize = 32;
constexpr std::size_t kTagSize = 16;
constexpr std::size_t kLevelSize = 16;

std::string Flag(int value) { return value != 0 ? "是" : ""; }

}  // namespace

std::string FormatRate(std::int64_t count, std::int64_t games, const char* noGames) {
    // Keeps the division away from zero and from a negative sum of counts.
    if (games <= 0) return noGames;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(count) / static_cast<double>(games) * 100.0);
    return text;
}

PlayerDetails MakePlayerDetails(std::span<const std::uint8_t> record) {
    using platform::ReadI32;
    using platform::ReadText;
    PlayerDetails d;
    d.nUserId = ReadI32(record, 0);
    d.nAvatarId = ReadI32(record, 72);
    // These 32 bytes end at 52, exactly where the nickname starts, so a larger kNameSize would run
    // into it.
    d.strName = ReadText(record, 20, kNameSize);
    d.strNickname = ReadText(record, 52, kTagSize);
    const int silver = ReadI32(record, 80);
    d.strWealthTitle = GetWealthTitle(silver);
    d.strSilver = IntToString(silver) + "两";
    d.strLevel = ReadText(record, 88, kLevelSize);
    d.strScore = IntToString(ReadI32(record, 104));
    d.strExperience = IntToString(ReadI32(record, 108));
    d.strNetSpeed = IntToString(ReadI32(record, 116));
    const int wins = ReadI32(record, 120), losses = ReadI32(record, 124), draws = ReadI32(record, 128);
    d.strWins = IntToString(wins);
    d.strLosses = IntToString(losses);
    d.strDraws = IntToString(draws);
    // Summed wide: counts from the lobby can be anything.
    const std::int64_t games = std::int64_t{wins} + losses + draws;
    d.strDropRate = FormatRate(ReadI32(record, 112), games, "0.00%");
    // With no games this reads 100% while the drop rate reads 0.00%; 3 wins in 8 games give
    // 37.50%.
    d.strWinRate = FormatRate(wins, games, "100%");
    d.strFriend = Flag(ReadI32(record, 160));
    d.strUnwelcome = Flag(ReadI32(record, 164));
    d.strWatching = ReadText(record, 192, kNameSize);
    return d;
}
