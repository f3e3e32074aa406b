/*
 * Builds the request bodies and reduces the server's replies to the results the senders return. A
 * body starts as zeros with the head in its first 16 bytes, and each maker then writes its own
 * fields from +16 on. On the way back, the outcome functions weigh the connection result and the
 * reply code before they look at the reply bytes. The draw and kong execution outcomes both read
 * the reply through MJDecodeDrawReply and mark a missing tile with -1.
 */
#include "mahjong/protocol/MJRequest.h"

#include <algorithm>

#include "platform/ByteFields.h"

namespace {

using platform::WriteI32;

// The length must be at least 16 to hold the head. The zero fill gives the gaps between fields
// their value, so makers write only the fields they name.
std::vector<std::uint8_t> WithHead(const MJREQUEST& head, std::size_t length) {
    std::vector<std::uint8_t> body(length, 0);
    head.WriteTo(body);
    return body;
}

// The sender starts at +20, not +16: a discard keeps its on-behalf word at +16, and a draw leaves
// that word zero.
void WriteSender(std::span<std::uint8_t> body, const MJSENDER& sender) {
    WriteI32(body, 20, sender.nTableNo);
    WriteI32(body, 24, sender.nChair);
    WriteI32(body, 28, sender.nUserId);
}

// The 221080 body in its 360-byte buffer: head, the on-behalf word, the
// sender, the machine id, the own-discard word and n tiles at +104.
std::vector<std::uint8_t> MakeDiscardBody(const MJREQUEST& head, const MJSENDER& sender, std::string_view machineId,
                                          bool onBehalf, int tile) {
    // The full buffer is 104 + 4 * 64 = 360 bytes, room for the whole tile array; it is cut to the
    // tiles in use at the end.
    auto body = WithHead(head, MJ_LEN_DISCARD_BUFFER);
    WriteI32(body, 16, onBehalf ? 1 : 0);
    WriteSender(body, sender);
    platform::WriteText(body, 32, 32, machineId);
    WriteI32(body, 80, onBehalf ? 0 : 1);
    const int n = onBehalf ? 0 : 1;
    // This count must agree with the resize below, which keeps n tiles after the 104-byte head
    // part.
    WriteI32(body, 100, n);
    if (!onBehalf) {
        // The tile array holds 64 ids; the entries after the n ids hold -1.
        for (std::size_t i = 0; i < 64; ++i) WriteI32(body, 104 + 4 * i, -1);
        // Has to follow the fill, which would otherwise overwrite the tile with -1.
        WriteI32(body, 104, tile);
    }
    // Gives 104 + 4 = 108 bytes for an own discard and 104 for one on behalf.
    body.resize(MJ_LEN_DISCARD_HEAD + 4 * static_cast<std::size_t>(n));
    return body;
}

}  // namespace

// Touches the first 16 bytes only, so it works on any body of at least that length.
void MJREQUEST::WriteTo(std::span<std::uint8_t> body) const {
    WriteI32(body, 0, nUserId);
    WriteI32(body, 4, nRoomId);
    WriteI32(body, 8, nTableNo);
    WriteI32(body, 12, nChair);
}

std::vector<std::uint8_t> MJMakeLookOnRequest(const MJREQUEST& head) { return WithHead(head, MJ_LEN_LOOKON); }

std::vector<std::uint8_t> MJMakeLookOnAnswer(const MJREQUEST& head, int watcherUserId, int allow) {
    auto body = WithHead(head, MJ_LEN_LOOKON_ANSWER);
    WriteI32(body, 16, watcherUserId);
    WriteI32(body, 20, allow);
    return body;
}

std::vector<std::uint8_t> MJMakeDiscard(const MJREQUEST& head, const MJSENDER& sender, std::string_view machineId,
                                        int tile) {
    return MakeDiscardBody(head, sender, machineId, false, tile);
}

std::vector<std::uint8_t> MJMakeDiscardOnBehalf(const MJREQUEST& head, const MJSENDER& sender,
                                                std::string_view machineId) {
    // The -1 is not written anywhere: the on-behalf path skips the tile array.
    return MakeDiscardBody(head, sender, machineId, true, -1);
}

std::vector<std::uint8_t> MJMakeDraw(const MJREQUEST& head, const MJSENDER& sender) {
    auto body = WithHead(head, MJ_LEN_DRAW);
    WriteSender(body, sender);
    return body;
}

std::vector<std::uint8_t> MJMakePass(const MJREQUEST& head, int chair, int tile) {
    auto body = WithHead(head, MJ_LEN_PASS);
    WriteI32(body, 16, chair);
    WriteI32(body, 20, tile);
    return body;
}

MJMeldBody MJMakeMeld(const MJREQUEST& head, int chair, int tile, int a, int b, int c, int kind) {
    // The braces zero the array, which does not pass through WithHead; without them the bytes from
    // +40 on would be indeterminate. MJDecodeMeld reads +12 and +16 of such a body as nChair and
    // nDiscarder.
    MJMeldBody body{};
    head.WriteTo(body);
    WriteI32(body, 16, chair);
    WriteI32(body, 20, tile);
    WriteI32(body, 24, a);
    WriteI32(body, 28, b);
    WriteI32(body, 32, c);
    WriteI32(body, 36, kind);
    return body;
}

std::vector<std::uint8_t> MJMakeFlower(const MJREQUEST& head, int tile) {
    auto body = WithHead(head, MJ_LEN_FLOWER);
    WriteI32(body, 16, tile);
    return body;
}

std::vector<std::uint8_t> MJMakeWin(const MJREQUEST& head, int chair, int tile, int kind, int extra) {
    auto body = WithHead(head, MJ_LEN_WIN);
    WriteI32(body, 16, chair);
    WriteI32(body, 20, tile);
    WriteI32(body, 24, kind);
    WriteI32(body, 28, extra);
    return body;
}

std::vector<std::uint8_t> MJMakeBackAtTable(const MJREQUEST& head, int kind) {
    auto body = WithHead(head, MJ_LEN_BACK_AT_TABLE);
    WriteI32(body, 16, kind);
    return body;
}

std::vector<std::uint8_t> MJMakeExitRequest(const MJREQUEST& head, std::string_view reason) {
    auto body = WithHead(head, MJ_LEN_EXIT_REQUEST);
    // The field fills the body exactly, 16 + 64 = 80, and lies where MJDecodeExitRequest reads the
    // reason.
    platform::WriteText(body, 16, 64, reason);
    return body;
}

std::vector<std::uint8_t> MJMakeExitAnswer(const MJREQUEST& head, int requesterUserId, int agree) {
    auto body = WithHead(head, MJ_LEN_EXIT_ANSWER);
    WriteI32(body, 16, requesterUserId);
    WriteI32(body, 20, agree);
    return body;
}

bool MJDecodeDrawReply(std::span<const std::uint8_t> body, MJDRAWREPLY& out) {
    // The words read: the tile (+4), its wall place (+8) and the options (+12).
    if (body.size() < 16) return false;
    // A trailing part of a word is dropped: 22 bytes give 5 words, and words 5 to 7 of `out` keep
    // their earlier values. The test above guarantees at least 4 words.
    const std::size_t words = std::min(body.size(), MJ_LEN_DRAW_REPLY) / 4;
    for (std::size_t i = 0; i < words; ++i) out.words[i] = platform::ReadI32(body, 4 * i);
    return true;
}

int MJDrawOutcome(bool ok, int code, std::span<const std::uint8_t> body, MJDRAWREPLY& out) {
    if (ok && code == MJ_REPLY_DONE) {
        if (MJDecodeDrawReply(body, out)) return 1;
        // The short reply left the record untouched, so without this an earlier tile would still
        // stand in it.
        out.SetTile(-1);
        return 0;
    }
    // Other codes and a failed connection leave `out` as it was, so callers must go by the return
    // value.
    if (ok && code == MJ_REPLY_NO_TILE) out.SetTile(-1);
    return 0;
}

// Differs from MJDrawOutcome in that MJ_REPLY_NO_TILE has no case of its own here: it returns 0
// with `out` unchanged.
int MJGangExecOutcome(bool ok, int code, std::span<const std::uint8_t> body, MJDRAWREPLY& out) {
    if (!ok || code != MJ_REPLY_DONE) return 0;
    if (MJDecodeDrawReply(body, out)) return 1;
    out.SetTile(-1);
    return 0;
}

int MJGangClaimOutcome(bool ok, int code, std::span<const std::uint8_t> body,
                       std::array<std::uint8_t, MJ_LEN_GANG_CLAIM_REPLY>& out) {
    if (!ok || code != MJ_REPLY_DONE) return 0;
    // A shorter reply fills only the front of `out`, the rest keeps its bytes, and the result is
    // still 1.
    const std::size_t n = std::min(body.size(), out.size());
    std::copy_n(body.begin(), n, out.begin());
    return 1;
}

int MJDoneOutcome(bool ok, int code) { return ok && code == MJ_REPLY_DONE ? 1 : 0; }

int MJCodeOutcome(bool ok, int code, int failure) { return ok ? code : failure; }

bool MJDiscardAccepted(int code) {
    switch (code) {
        case 0:
        case MJ_REPLY_REFUSED:
        case MJ_REPLY_NOT_SENT:
        case MJ_REPLY_TIMEOUT:
        case MJ_REPLY_NOT_CONNECTED: return false;
        // Unlisted codes count as accepted, MJ_REPLY_PENDING among them, so a new refusal code
        // needs its own case above.
        default: return true;
    }
}
