// Bounded little-endian reads and writes of 32-bit words in a record held as
// bytes (the table and hand-result records the server sends). A word that
// does not lie wholly inside the record reads as the caller's fallback and
// is not written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace client {

inline bool RecordHasInt(std::span<const std::uint8_t> record, std::size_t offset) {
    return offset <= record.size() && record.size() - offset >= 4;
}

inline std::int32_t ReadRecordInt(std::span<const std::uint8_t> record, std::size_t offset,
                                  std::int32_t fallback = 0) {
    if (!RecordHasInt(record, offset)) return fallback;
    const std::uint32_t word = std::uint32_t{record[offset]} | std::uint32_t{record[offset + 1]} << 8 |
                               std::uint32_t{record[offset + 2]} << 16 | std::uint32_t{record[offset + 3]} << 24;
    return static_cast<std::int32_t>(word);
}

// False when the word does not fit in the record.
inline bool WriteRecordInt(std::span<std::uint8_t> record, std::size_t offset, std::int32_t value) {
    if (!RecordHasInt(record, offset)) return false;
    const auto word = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) record[offset + i] = static_cast<std::uint8_t>(word >> (8 * i));
    return true;
}

}  // namespace client
