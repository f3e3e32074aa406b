// Little-endian fields of records held as bytes: the records that cross the
// wire, the lobby channel and the lobby's payloads are read and written
// through these, field by field, never by casting a buffer to a struct.
// Every access is bounded by the record: a field that does not lie wholly
// inside it reads as the fallback and is not written.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Gbk.h"

namespace platform {

inline bool HasField(std::span<const std::uint8_t> record, std::size_t offset, std::size_t size) {
    return offset <= record.size() && record.size() - offset >= size;
}

inline std::uint32_t LoadU32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

inline void StoreU32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint64_t LoadU64(const std::uint8_t* at) {
    return static_cast<std::uint64_t>(LoadU32(at)) | static_cast<std::uint64_t>(LoadU32(at + 4)) << 32;
}

inline void StoreU64(std::uint8_t* at, std::uint64_t v) {
    StoreU32(at, static_cast<std::uint32_t>(v));
    StoreU32(at + 4, static_cast<std::uint32_t>(v >> 32));
}

inline std::int32_t ReadI32(std::span<const std::uint8_t> record, std::size_t offset, std::int32_t fallback = 0) {
    if (!HasField(record, offset, 4)) return fallback;
    return static_cast<std::int32_t>(LoadU32(record.data() + offset));
}

// False when the field does not fit in the record.
inline bool WriteI32(std::span<std::uint8_t> record, std::size_t offset, std::int32_t value) {
    if (!HasField(record, offset, 4)) return false;
    StoreU32(record.data() + offset, static_cast<std::uint32_t>(value));
    return true;
}

// The text of a field of `size` bytes (or up to the record's end), up to its
// first zero; a field without a zero is read to its end.
inline std::string ReadText(std::span<const std::uint8_t> record, std::size_t offset, std::size_t size = SIZE_MAX) {
    if (offset >= record.size()) return {};
    size = std::min(size, record.size() - offset);
    const char* p = reinterpret_cast<const char*>(record.data() + offset);
    return std::string(p, ::strnlen(p, size));
}

// Writes the GBK text into a field of `size` bytes, cut on a character
// boundary to leave room for its zero; the rest of the field is zeroed.
// False when the field does not fit in the record.
inline bool WriteText(std::span<std::uint8_t> record, std::size_t offset, std::size_t size, std::string_view text) {
    if (size == 0 || !HasField(record, offset, size)) return false;
    std::size_t n = GbkCutLength(text, size - 1);
    std::fill_n(record.begin() + static_cast<std::ptrdiff_t>(offset), size, std::uint8_t{0});
    std::memcpy(record.data() + offset, text.data(), n);
    return true;
}

// Appends a field to a record being built.
inline void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    std::uint8_t b[4];
    StoreU32(b, v);
    out.insert(out.end(), b, b + 4);
}

inline void AppendU64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    std::uint8_t b[8];
    StoreU64(b, v);
    out.insert(out.end(), b, b + 8);
}

}  // namespace platform
