// The AES block cipher (FIPS-197) for 128-, 192- and 256-bit keys. The
// look-up tables are computed once, at first use, and shared.
#pragma once

#include <array>
#include <cstdint>

class CZokAes {
public:
    virtual ~CZokAes();
    // Runs the key schedules for both directions; false for a null key or
    // a length other than 128, 192 or 256 bits.
    virtual bool SetKey(const std::uint8_t* key, int keyBits);
    virtual void EncryptBlock(const std::uint8_t in[16], std::uint8_t out[16]) const;
    virtual void DecryptBlock(const std::uint8_t in[16], std::uint8_t out[16]) const;

private:
    int m_nRounds = 0;
    std::array<std::uint32_t, 60> m_enc{};
    std::array<std::uint32_t, 60> m_dec{};
};
