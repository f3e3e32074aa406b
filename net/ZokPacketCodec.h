// Turns a serialised message into its encoded form and back, in place:
// a cipher stage around a compression stage, each with its own header
// that says what it did. One codec is made per message; the settings
// apply to encoding, while decoding follows the flags that were received.
#pragma once

#include <cstdint>
#include <vector>

#include "net/ZokBuffer.h"
#include "net/ZokCompressor.h"
#include "net/ZokCrypt.h"

class CZokPacketCodec {
public:
    CZokPacketCodec(const std::uint8_t* key, int keyBits, std::uint32_t cipherFlags, std::uint32_t compressFlags);
    virtual ~CZokPacketCodec() = default;

    // Direction ZOK_FLAG_ENCODE (compress, then encipher) or ZOK_FLAG_DECODE
    // (decipher, then decompress); 0 for another direction or a failing
    // stage, else 1.
    virtual int Process(CZokBuffer& buffer, int direction);
    virtual int SetParams(const std::uint8_t* key, int keyBits, std::uint32_t cipherFlags, std::uint32_t compressFlags);
    virtual int CompressStage(CZokBuffer& buffer, int direction);
    virtual int CipherStage(CZokBuffer& buffer, int direction);

private:
    const std::uint8_t* m_pKey;
    int m_nKeyBits;
    std::uint32_t m_nCipherFlags;
    std::uint32_t m_nCompressFlags;
    CZokCompressor m_compressor;
    CZokCrypt m_crypt;
};
