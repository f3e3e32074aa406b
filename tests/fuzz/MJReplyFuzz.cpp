// libFuzzer target for the replies of the mahjong requests: the first four
// bytes choose the reply code and whether the request went out, the rest is
// the reply body. Every sender's handling of it (the draw reply record, the
// kong replies, the codes) must stay inside what came.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "mahjong/protocol/MJRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    static constexpr int kCodes[] = {0, 10, 210050, 229101, 229450, 10100, 1030, 1031};
    const bool ok = (data[0] & 1) != 0;
    const int code = (data[1] & 8) ? static_cast<int>(data[2] | data[3] << 8 | data[1] << 16)
                                   : kCodes[data[1] % std::size(kCodes)];
    const std::span<const std::uint8_t> body(data + 4, size - 4);

    MJDRAWREPLY draw;
    draw.SetTile(-7);
    const int drawn = MJDrawOutcome(ok, code, body, draw);
    if (drawn && body.size() < 16) std::abort();
    if (!drawn && ok && code == MJ_REPLY_NO_TILE && draw.GetTile() != -1) std::abort();
    (void)draw.MayWin();

    MJDRAWREPLY gang;
    (void)MJGangExecOutcome(ok, code, body, gang);
    std::array<std::uint8_t, MJ_LEN_GANG_CLAIM_REPLY> claim{};
    (void)MJGangClaimOutcome(ok, code, body, claim);
    (void)MJDoneOutcome(ok, code);
    const int discard = MJCodeOutcome(ok, code, MJ_REPLY_NOT_SENT);
    if (!ok && MJDiscardAccepted(discard)) std::abort();
    MJDRAWREPLY decoded;
    (void)MJDecodeDrawReply(body, decoded);
    return 0;
}
