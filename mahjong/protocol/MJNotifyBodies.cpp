/*
 * Turns raw notification bodies into typed notes. The decoders share one pattern: Holds tests the
 * body against the end of the fixed part, then At, Words and MJBoundedText read at fixed byte
 * offsets. Nothing is kept between calls, and the notes own their values, except that MJMeldNote
 * holds a view into the caller's bytes.
 */
#include "mahjong/protocol/MJNotifyBodies.h"

#include <algorithm>

#include "mahjong/protocol/MJRequest.h"
#include "platform/ByteFields.h"

namespace {

// The body holds the word at `offset` and every word before it.
bool Holds(MJBody body, std::size_t end) { return body.size() >= end; }

// The caller's Holds must already cover offset + 4; there is no length test here.
int At(MJBody body, std::size_t offset) { return platform::ReadI32(body, offset); }

// N comes from the destination array, so the caller's length test must cover offset + 4 * N: four
// flags at +24 end at +40.
template <std::size_t N>
void Words(MJBody body, std::size_t offset, std::array<int, N>& out) {
    for (std::size_t i = 0; i < N; ++i) out[i] = At(body, offset + 4 * i);
}

}  // namespace

std::string MJBoundedText(MJBody body, std::size_t offset, std::size_t width) {
    // A zero width has to leave here, because width - 1 below is unsigned and would wrap to a huge
    // limit.
    if (offset >= body.size() || width == 0) return {};
    // With a 40-byte body, offset 16 and width 64 this is min(24, 63) = 24, so the search ends
    // with the body even when no zero byte arrived.
    const std::size_t limit = std::min(body.size() - offset, width - 1);
    const auto first = body.begin() + static_cast<std::ptrdiff_t>(offset);
    const auto last = std::find(first, first + static_cast<std::ptrdiff_t>(limit), std::uint8_t{0});
    return std::string(first, last);
}

std::optional<MJStartedNote> MJDecodeStarted(MJBody body) {
    if (!Holds(body, 16)) return std::nullopt;
    return MJStartedNote{At(body, 0), At(body, 12)};
}

std::optional<MJQuitNote> MJDecodeQuit(MJBody body) {
    if (!Holds(body, 28)) return std::nullopt;
    return MJQuitNote{At(body, 4), At(body, 8), At(body, 20), At(body, 24)};
}

std::optional<std::string> MJDecodeAdvertText(MJBody body) {
    if (!Holds(body, 32)) return std::nullopt;
    // A body of exactly 32 bytes yields an empty text, not nullopt.
    return MJBoundedText(body, 32, MJ_ADVERT_TEXT_SIZE);
}

std::optional<MJLookOnAskNote> MJDecodeLookOnAsk(MJBody body) {
    if (!Holds(body, 4)) return std::nullopt;
    return MJLookOnAskNote{At(body, 0)};
}

std::optional<MJLookOnAnswerNote> MJDecodeLookOnAnswer(MJBody body) {
    if (!Holds(body, 24)) return std::nullopt;
    return MJLookOnAnswerNote{At(body, 12), At(body, 16), At(body, 20)};
}

std::optional<MJDiscardNote> MJDecodeDiscard(MJBody body) {
    if (!Holds(body, 88)) return std::nullopt;
    MJDiscardNote note;
    note.nChair = At(body, 4);
    Words(body, 24, note.nFlags);
    note.nTile = At(body, 84);
    return note;
}

std::optional<MJDealNote> MJDecodeDeal(MJBody body) {
    if (!Holds(body, 12)) return std::nullopt;
    MJDealNote note;
    note.nChair = At(body, 4);
    // Ids past the 32nd are not taken; a body that ends before the ids it
    // counts is refused.
    note.nCount = std::clamp(At(body, 8), 0, static_cast<int>(note.nIds.size()));
    // The clamp comes first so that a negative count cannot become a huge size here. A count of 13
    // needs 12 + 52 = 64 bytes; a count of 40 is taken as 32 and needs 140.
    if (body.size() < 12 + 4 * static_cast<std::size_t>(note.nCount)) return std::nullopt;
    note.nIds.fill(-1);
    for (int i = 0; i < note.nCount; ++i)
        note.nIds[static_cast<std::size_t>(i)] = At(body, 12 + 4 * static_cast<std::size_t>(i));
    return note;
}

std::optional<MJDrawnNote> MJDecodeDrawn(MJBody body) {
    if (!Holds(body, 12)) return std::nullopt;
    return MJDrawnNote{At(body, 0), At(body, 4), At(body, 8)};
}

std::optional<MJClaimedNote> MJDecodeClaimed(MJBody body) {
    if (!Holds(body, 16)) return std::nullopt;
    return MJClaimedNote{At(body, 12)};
}

std::optional<MJGangClaimedNote> MJDecodeGangClaimed(MJBody body) {
    if (!Holds(body, 32)) return std::nullopt;
    MJGangClaimedNote note;
    note.nChair = At(body, 0);
    note.nRobChair = At(body, 4);
    note.nTile = At(body, 8);
    note.nKind = At(body, 12);
    Words(body, 16, note.nFlags);
    return note;
}

std::optional<MJMeldNote> MJDecodeMeld(std::uint32_t code, MJBody body) {
    // The meld layout reads the whole execution body.
    if (!Holds(body, MJ_LEN_MELD)) return std::nullopt;
    MJMeldNote note;
    note.nChair = At(body, 12);
    note.nDiscarder = At(body, 16);
    const bool kong = code == MJN_GANG_PLACED || code == MJN_CONCEALED_GANG || code == MJN_ADDED_GANG;
    note.nReplacePlace = kong ? At(body, 44) : -1;
    // This is a span, not a copy: it may be used only while the buffer behind the body lives.
    note.body = body.first(MJ_LEN_MELD);
    return note;
}

std::optional<MJFlowerNote> MJDecodeFlower(MJBody body) {
    if (!Holds(body, 28)) return std::nullopt;
    return MJFlowerNote{At(body, 12), At(body, 16), At(body, 20), At(body, 24)};
}

std::optional<MJLeaveReturnNote> MJDecodeLeaveReturn(MJBody body) {
    if (!Holds(body, 20)) return std::nullopt;
    return MJLeaveReturnNote{At(body, 12), At(body, 16)};
}

std::optional<MJExitRequestNote> MJDecodeExitRequest(MJBody body) {
    if (!Holds(body, 16)) return std::nullopt;
    return MJExitRequestNote{At(body, 0), MJBoundedText(body, 16, MJ_EXIT_REASON_SIZE)};
}

std::optional<MJExitAnswerNote> MJDecodeExitAnswer(MJBody body) {
    if (!Holds(body, 24)) return std::nullopt;
    return MJExitAnswerNote{At(body, 0), At(body, 16), At(body, 20)};
}

int MJRoundEntryCount(MJBody body) {
    if (!Holds(body, MJ_LEN_ROUND_RECORD)) return 0;
    const int arrived = static_cast<int>((body.size() - MJ_LEN_ROUND_RECORD) / MJ_LEN_ROUND_ENTRY);
    // A body of 2100 bytes holds (2100 - 1676) / 172 = 2 whole entries, so a count of 4 gives 2; a
    // negative count gives 0.
    return std::clamp(std::min(At(body, 724), arrived), 0, MJ_MAX_ROUND_ENTRIES);
}
