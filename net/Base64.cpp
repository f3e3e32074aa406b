/*
 * Packs up to three bytes into a 24-bit group and writes it as four 6-bit alphabet indexes; a
 * short last group is zero-filled and padded, so "Ma" becomes TWE=.
 */
#include "net/Base64.h"

int CBase64::Encode(std::span<const std::uint8_t> bytes, std::string& text, bool lineBreaks) const {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    text.clear();
    std::size_t line = 0;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        std::size_t n = bytes.size() - at < 3 ? bytes.size() - at : 3;
        std::uint32_t group = static_cast<std::uint32_t>(bytes[at]) << 16;
        if (n > 1) group |= static_cast<std::uint32_t>(bytes[at + 1]) << 8;
        if (n > 2) group |= bytes[at + 2];
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += n > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        text += n > 2 ? kAlphabet[group & 63] : '=';
        line += 4;
        // The count grows by 4 and 72 is a multiple of 4, so the equality test cannot step over
        // the limit.
        if (lineBreaks && line == 72) {
            text += "\r\n";
            line = 0;
        }
    }
    return 1;
}
