/*
 * Builds a table with the remainder of each byte value and folds data through it one byte at a
 * time.
 */
#include "net/ZokCrc32.h"

CZokCrc32::CZokCrc32() {
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        m_table[i] = c;
    }
}

std::uint32_t CZokCrc32::Update(std::uint32_t crc, const void* data, std::size_t length) const {
    const auto* p = static_cast<const std::uint8_t*>(data);
    // Undoes the final xor of the call before; a crc of 0 becomes the all-ones start.
    std::uint32_t c = crc ^ 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) c = m_table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}
