// The framework's notification bodies, decoded without any window: each
// decoder checks the body's length before it reads a field, clamps counts to
// what arrived and logs a body too short for its code. CGameNotifyHandler
// acts on what they return.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "client/core/LobbyRecords.h"

namespace gamenotify {

using Body = std::span<const std::uint8_t>;

// 211030: the entries of a score list that arrived whole.
struct ScoreEntry {
    std::int32_t userId = 0;
    std::int32_t score = 0;
    std::int32_t silver = 0;
    std::int32_t level = 0;
    std::string title;
};
std::optional<std::vector<ScoreEntry>> DecodeScoreList(Body body);

// The int at offset 0 (the user id of 211020, 211110, 211130 and 211132, the
// lobby's value of 211025).
std::optional<std::int32_t> DecodeLeadingInt(Body body, std::uint32_t code);

// 201200: the called user, when the body holds one.
std::optional<std::int32_t> DecodeCalledUser(Body body);

// 211134: the player and the round limit.
struct RoundsLimit {
    std::int32_t userId = 0;
    std::int32_t rounds = 0;
};
std::optional<RoundsLimit> DecodeTotalRoundsOverLimit(Body body);
// 211136: the table's round limit.
std::optional<std::int32_t> DecodeTableRoundsOverLimit(Body body);

// 211137: the opening periods whose times arrived (at most 8), as
// hours x 100 + minutes, and the text that shows them.
struct OpenPeriod {
    std::int32_t from = 0;
    std::int32_t to = 0;
};
std::optional<std::vector<OpenPeriod>> DecodeOutOfHours(Body body);
std::string OutOfHoursText(const std::vector<OpenPeriod>& periods);

// 211138: the server's text.
std::optional<std::string> DecodeServerText(Body body);

// 211410: the text split at its first '|'; without one, all of it is the URL.
struct GameOverLink {
    std::string message;
    std::string url;
};
GameOverLink DecodeGameOverLink(Body body);

// 211011: the entry, when its chair is a seat.
std::optional<PLAYERENTRY> DecodeSeatUpdate(Body body);

// 211010: who stopped looking on, at which chair of which table.
struct LookOnEnded {
    std::int32_t userId = 0;
    std::int32_t chair = 0;
    std::int32_t table = 0;
};
std::optional<LookOnEnded> DecodeLookOnEnded(Body body);

// 211028: the data after the table players' entries that arrived.
std::optional<Body> DecodeRandomSeatTail(Body body);

}  // namespace gamenotify
