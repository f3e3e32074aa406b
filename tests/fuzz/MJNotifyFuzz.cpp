// libFuzzer target for the bodies of the mahjong notifications: every
// decoder is run on the input. A decoded body must have been long enough for
// its fields, counts must stay inside their lists and texts inside their
// buffers, with no zero byte in them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "mahjong/protocol/MJNotifyBodies.h"

namespace {

void Require(bool ok) {
    if (!ok) std::abort();
}

void CheckText(const std::string& text, std::size_t width) {
    Require(text.size() < width);
    Require(std::memchr(text.data(), 0, text.size()) == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MJBody body(data, size);
    Require(!MJDecodeStarted(body) || size >= 16);
    Require(!MJDecodeQuit(body) || size >= 28);
    if (const auto text = MJDecodeAdvertText(body)) CheckText(*text, MJ_ADVERT_TEXT_SIZE);
    Require(!MJDecodeLookOnAsk(body) || size >= 4);
    Require(!MJDecodeLookOnAnswer(body) || size >= 24);
    Require(!MJDecodeDiscard(body) || size >= 88);
    if (const auto deal = MJDecodeDeal(body)) {
        Require(deal->nCount >= 0 && deal->nCount <= 32);
        Require(size >= 12 + 4 * static_cast<std::size_t>(deal->nCount));
        for (std::size_t i = static_cast<std::size_t>(deal->nCount); i < deal->nIds.size(); ++i)
            Require(deal->nIds[i] == -1);
    }
    Require(!MJDecodeDrawn(body) || size >= 12);
    Require(!MJDecodeClaimed(body) || size >= 16);
    Require(!MJDecodeGangClaimed(body) || size >= 32);
    for (std::uint32_t code : {MJN_PENG_PLACED, MJN_CHI_PLACED, MJN_GANG_PLACED, MJN_CONCEALED_GANG, MJN_ADDED_GANG}) {
        if (const auto meld = MJDecodeMeld(code, body)) Require(meld->body.size() == 64 && size >= 64);
    }
    Require(!MJDecodeFlower(body) || size >= 28);
    Require(!MJDecodeLeaveReturn(body) || size >= 20);
    if (const auto request = MJDecodeExitRequest(body)) CheckText(request->reason, MJ_EXIT_REASON_SIZE);
    Require(!MJDecodeExitAnswer(body) || size >= 24);
    const int entries = MJRoundEntryCount(body);
    Require(entries >= 0 && entries <= MJ_MAX_ROUND_ENTRIES);
    Require(entries == 0 || size >= MJ_LEN_ROUND_RECORD + MJ_LEN_ROUND_ENTRY * static_cast<std::size_t>(entries));
    return 0;
}
