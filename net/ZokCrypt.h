// The cipher stage's transform: AES in ECB mode over the input followed by
// 1 to 16 zero bytes of padding. No state is kept between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class CZokCrypt {
public:
    virtual ~CZokCrypt() = default;
    // Does nothing and returns 0 unless flags hold ZOK_CIPHER_AES and a
    // direction bit. outputLength is always inputLength - inputLength % 16
    // + 16. With a null output only the length is reported; otherwise the
    // output (at least that long) receives the transform. Returns 0 also
    // when the key cannot be scheduled.
    int Transform(const std::uint8_t* key, int keyBits, const std::uint8_t* input, std::size_t inputLength,
                  std::uint8_t* output, std::size_t& outputLength, std::uint32_t flags) const;
    // The same with the output's size known: 0 (and nothing written) when
    // it is shorter than the output length. Input and output may be the
    // same bytes.
    int Transform(const std::uint8_t* key, int keyBits, std::span<const std::uint8_t> input,
                  std::span<std::uint8_t> output, std::size_t& outputLength, std::uint32_t flags) const;
};
