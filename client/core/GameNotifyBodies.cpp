/*
 * Turns raw notification bodies into typed values by reading fields at fixed offsets. The decoders
 * share no state and may run in any order. Those that return an optional test the body's length
 * first, through Need where a refusal is to be logged, and answer nullopt when the fixed part is
 * incomplete. Counts found in a body are limited to what its length can hold before they size a
 * vector or move an offset.
 */
#include "client/core/GameNotifyBodies.h"

#include <algorithm>
#include <cstdio>

#include "client/core/GameCodes.h"
#include "net/ZokLog.h"
#include "platform/ByteFields.h"

namespace gamenotify {

namespace {

using platform::ReadI32;
using platform::ReadText;

bool Need(Body b, std::size_t n, std::uint32_t code) {
    if (b.size() >= n) return true;
    ZokLog("notification %u refused: %zu bytes, %zu needed", code, b.size(), n);
    return false;
}

constexpr std::size_t kScoreEntrySize = 52;
constexpr std::size_t kRandomSeatHead = 64;

}  // namespace

// The 4-byte length test also keeps size() - 4 from wrapping. A body of 160 bytes has room for
// (160 - 4) / 52 = 3 entries, so a count of 10 yields 3 and a negative count yields an empty list,
// not nullopt.
std::optional<std::vector<ScoreEntry>> DecodeScoreList(Body body) {
    if (!Need(body, 4, GN_SCORE_UPDATE)) return std::nullopt;
    const std::size_t room = (body.size() - 4) / kScoreEntrySize;
    const auto n = static_cast<std::size_t>(std::clamp<long long>(ReadI32(body, 0), 0, static_cast<long long>(room)));
    std::vector<ScoreEntry> entries(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t e = 4 + i * kScoreEntrySize;
        entries[i] = ScoreEntry{ReadI32(body, e + 16), ReadI32(body, e + 24), ReadI32(body, e + 28),
                                ReadI32(body, e + 32), ReadText(body, e + 36, 16)};
    }
    return entries;
}

std::optional<std::int32_t> DecodeLeadingInt(Body body, std::uint32_t code) {
    if (!Need(body, 4, code)) return std::nullopt;
    return ReadI32(body, 0);
}

// Unlike the decoders that use Need, a short body gives nullopt without a log line.
std::optional<std::int32_t> DecodeCalledUser(Body body) {
    if (body.size() < 20) return std::nullopt;
    return ReadI32(body, 16);
}

std::optional<RoundsLimit> DecodeTotalRoundsOverLimit(Body body) {
    if (!Need(body, 16, GN_TOTAL_ROUNDS_OVER_LIMIT)) return std::nullopt;
    return RoundsLimit{ReadI32(body, 0), ReadI32(body, 12)};
}

std::optional<std::int32_t> DecodeTableRoundsOverLimit(Body body) {
    if (!Need(body, 12, GN_TABLE_ROUNDS_OVER_LIMIT)) return std::nullopt;
    return ReadI32(body, 8);
}

// Starts and ends lie in two separate arrays, at 28 and at 60, each with 8 slots, so period n is
// complete only when the body reaches 60 + 4n. With 70 bytes and a count of 5, n falls to 2, since
// 68 fits and 72 does not. A body of just 12 bytes passes and gives an empty list.
std::optional<std::vector<OpenPeriod>> DecodeOutOfHours(Body body) {
    if (!Need(body, 12, GN_OUT_OF_HOURS)) return std::nullopt;
    // The body holds room for 8 periods; only periods whose times arrived count.
    int n = std::clamp(ReadI32(body, 8), 0, 8);
    while (n > 0 && body.size() < 60 + 4 * static_cast<std::size_t>(n)) --n;
    std::vector<OpenPeriod> periods(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < periods.size(); ++i)
        periods[i] = OpenPeriod{ReadI32(body, 28 + 4 * i), ReadI32(body, 60 + 4 * i)};
    return periods;
}

std::string OutOfHoursText(const std::vector<OpenPeriod>& periods) {
    std::string text = "已超出限定时间，不能继续游戏。";
    if (periods.empty()) return text;
    text += "下列时间段开放：\r\n\r\n";
    for (const OpenPeriod& p : periods) {
        char line[96];
        // Times are hours x 100 + minutes: 905 splits into 9 and 5, and %02d shows the minutes as
        // 05.
        std::snprintf(line, sizeof line, "%d点%02d分 ~ %d点%02d分\r\n", p.from / 100, p.from % 100, p.to / 100,
                      p.to % 100);
        text += line;
    }
    return text;
}

std::optional<std::string> DecodeServerText(Body body) {
    if (!Need(body, 8, GN_SERVER_TEXT)) return std::nullopt;
    return ReadText(body, 8);
}

GameOverLink DecodeGameOverLink(Body body) {
    std::string text = ReadText(body, 32);
    // Only the first bar splits: "a|b|c" gives the message "a" and the URL "b|c".
    if (auto bar = text.find('|'); bar != std::string::npos)
        return GameOverLink{text.substr(0, bar), text.substr(bar + 1)};
    return GameOverLink{std::string(), text};
}

std::optional<PLAYERENTRY> DecodeSeatUpdate(Body body) {
    if (!Need(body, PLAYERENTRY::kSize, GN_SEAT_UPDATE)) return std::nullopt;
    PLAYERENTRY e;
    e.Assign(body);
    // Callers can use the chair of a returned entry as a seat index, because a value outside 0 to
    // 7 is refused here.
    if (e.Chair() < 0 || e.Chair() >= static_cast<int>(kSeatCount)) {
        ZokLog("seat update for chair %d ignored", e.Chair());
        return std::nullopt;
    }
    return e;
}

std::optional<LookOnEnded> DecodeLookOnEnded(Body body) {
    if (!Need(body, 32, GN_LOOK_ON_ENDED)) return std::nullopt;
    return LookOnEnded{ReadI32(body, 0), ReadI32(body, 4), ReadI32(body, 28)};
}

std::optional<Body> DecodeRandomSeatTail(Body body) {
    if (!Need(body, kRandomSeatHead, GN_RANDOM_SEAT)) return std::nullopt;
    const std::size_t fit = (body.size() - kRandomSeatHead) / PLAYERENTRY::kSize;
    // The smaller of the stated and the fitting count decides where the tail starts. In a body of
    // 340 bytes (340 - 64) / 136 = 2 entries fit, so a count of 5 becomes 2 and the tail is the 4
    // bytes from 336. The result is a view into the caller's body and must not outlive its bytes.
    const std::size_t n = std::min<std::size_t>(fit, static_cast<std::size_t>(std::clamp(ReadI32(body, 8), 0, 8)));
    return body.subspan(kRandomSeatHead + PLAYERENTRY::kSize * n);
}

}  // namespace gamenotify
