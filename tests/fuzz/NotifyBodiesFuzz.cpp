// libFuzzer target for the framework's notification bodies. The first byte
// picks the code, the rest is the body; what each decoder answers must lie
// within what arrived.
#include <cstddef>
#include <cstdint>
#include <span>

#include "client/core/GameCodes.h"
#include "client/core/GameNotifyBodies.h"

using namespace gamenotify;

namespace {

// The first input byte modulo the 15 entries picks the code, so byte 16 gives GN_LOBBY_POST.
// Adding or reordering entries changes what saved inputs decode.
constexpr std::uint32_t kCodes[] = {
    GN_SCORE_UPDATE,
    GN_LOBBY_POST,
    GN_LOOKER_LEFT,
    GN_SILVER_SHORT,
    GN_SCORE_SHORT,
    GN_SCORE_OVER_LIMIT,
    GN_PLAYER_CALLED,
    GN_TOTAL_ROUNDS_OVER_LIMIT,
    GN_TABLE_ROUNDS_OVER_LIMIT,
    GN_OUT_OF_HOURS,
    GN_SERVER_TEXT,
    GN_GAME_OVER_LINK,
    GN_SEAT_UPDATE,
    GN_LOOK_ON_ENDED,
    GN_RANDOM_SEAT,
};

// Traps rather than asserts, so a broken rule still stops the run in a build with NDEBUG.
void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without a code byte, size - 1 below would wrap around.
    if (size == 0) return 0;
    const std::uint32_t code = kCodes[data[0] % std::size(kCodes)];
    const Body body(data + 1, size - 1);
    switch (code) {
        case GN_SCORE_UPDATE:
            if (auto list = DecodeScoreList(body)) {
                // A 4-byte count precedes 52-byte entries: two entries need 108 bytes.
                Check(4 + list->size() * 52 <= body.size());
                for (const ScoreEntry& e : *list) Check(e.title.size() <= 16);
            }
            break;
        case GN_LOBBY_POST:
        case GN_LOOKER_LEFT:
        case GN_SILVER_SHORT:
        case GN_SCORE_SHORT:
        // Checked both ways: four bytes or more must decode, fewer must be refused.
        case GN_SCORE_OVER_LIMIT: Check(DecodeLeadingInt(body, code).has_value() == (body.size() >= 4)); break;
        // The answer is dropped; this only exercises the decoder's reads.
        case GN_PLAYER_CALLED: (void)DecodeCalledUser(body); break;
        case GN_TOTAL_ROUNDS_OVER_LIMIT: (void)DecodeTotalRoundsOverLimit(body); break;
        case GN_TABLE_ROUNDS_OVER_LIMIT: (void)DecodeTableRoundsOverLimit(body); break;
        case GN_OUT_OF_HOURS:
            if (auto periods = DecodeOutOfHours(body)) {
                Check(periods->size() <= 8);
                (void)OutOfHoursText(*periods);
            }
            break;
        case GN_SERVER_TEXT:
            // The text follows an 8-byte head, so a 20-byte body yields at most 12 characters.
            if (auto text = DecodeServerText(body)) Check(text->size() <= body.size() - 8);
            break;
        case GN_GAME_OVER_LINK: {
            GameOverLink link = DecodeGameOverLink(body);
            // Holds for an empty body too, where both strings must be empty.
            Check(link.message.size() + link.url.size() <= body.size());
            break;
        }
        case GN_SEAT_UPDATE:
            if (auto entry = DecodeSeatUpdate(body)) Check(entry->Chair() >= 0 && entry->Chair() < 8);
            break;
        case GN_LOOK_ON_ENDED: (void)DecodeLookOnEnded(body); break;
        case GN_RANDOM_SEAT:
            // The tail must be a view into the body itself, not a copy, starting at byte 64 or
            // later and ending exactly where the body ends.
            if (auto tail = DecodeRandomSeatTail(body))
                Check(tail->data() >= body.data() + 64 && tail->data() + tail->size() == body.data() + body.size());
            break;
        default: break;
    }
    return 0;
}
