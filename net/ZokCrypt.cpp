/*
 * Pads the input to whole blocks and runs each block through AES on its own. A caller can ask for
 * the length with a null output, allocate, and call again with the same arguments. The span
 * overload makes both calls and checks the room in between.
 */
#include "net/ZokCrypt.h"

#include <cstring>

#include "net/ZokAes.h"
#include "net/ZokCodecFlags.h"

int CZokCrypt::Transform(const std::uint8_t* key, int keyBits, const std::uint8_t* input, std::size_t inputLength,
                         std::uint8_t* output, std::size_t& outputLength, std::uint32_t flags) const {
    if (!(flags & ZOK_CIPHER_AES)) return 0;
    bool encode = flags & ZOK_FLAG_ENCODE;
    if (!encode && !(flags & ZOK_FLAG_DECODE)) return 0;
    // 20 bytes give 32, 16 also give 32, and 0 gives 16. The padding is not marked, so the caller
    // must keep the true length.
    outputLength = inputLength - inputLength % 16 + 16;
    // The key has not been looked at yet, so a 1 from here says nothing about it.
    if (!output) return 1;
    CZokAes aes;
    if (!aes.SetKey(key, keyBits)) return 0;
    for (std::size_t at = 0; at < outputLength; at += 16) {
        // The zeroed copy supplies the padding and lets input and output be the same bytes, as a
        // block is read before it is written.
        std::uint8_t block[16] = {};
        if (at < inputLength) std::memcpy(block, input + at, inputLength - at < 16 ? inputLength - at : 16);
        if (encode) aes.EncryptBlock(block, output + at);
        else aes.DecryptBlock(block, output + at);
    }
    return 1;
}

int CZokCrypt::Transform(const std::uint8_t* key, int keyBits, std::span<const std::uint8_t> input,
                         std::span<std::uint8_t> output, std::size_t& outputLength, std::uint32_t flags) const {
    if (!Transform(key, keyBits, input.data(), input.size(), nullptr, outputLength, flags)) return 0;
    if (output.size() < outputLength) return 0;
    return Transform(key, keyBits, input.data(), input.size(), output.data(), outputLength, flags);
}
