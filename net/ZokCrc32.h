// The CRC-32 of IEEE 802.3 (reflected, all-ones start and final xor), the
// value zlib's crc32 gives; the object is its 256-entry table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class CZokCrc32 {
public:
    CZokCrc32();
    std::uint32_t Compute(const void* data, std::size_t length) const { return Update(0, data, length); }
    // Continues a CRC over more bytes (zlib's crc32(crc, data, length)).
    std::uint32_t Update(std::uint32_t crc, const void* data, std::size_t length) const;

private:
    std::array<std::uint32_t, 256> m_table;
};
