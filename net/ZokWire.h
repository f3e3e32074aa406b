// Sequential reading and writing of the little-endian words of the wire's
// frames and stages, with bounds, on the platform's field functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "net/ZokBuffer.h"
#include "platform/ByteFields.h"

inline void ZokPutU32(std::uint8_t* at, std::uint32_t v) { platform::StoreU32(at, v); }
inline std::uint32_t ZokGetU32(const std::uint8_t* at) { return platform::LoadU32(at); }

// Reads words from a run of bytes; a read past the end fails and leaves
// the reader failed.
class CZokWireReader {
public:
    explicit CZokWireReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    bool U32(std::uint32_t& v) {
        if (!m_ok || Remaining() < 4) return m_ok = false;
        v = ZokGetU32(m_bytes.data() + m_pos);
        m_pos += 4;
        return true;
    }
    bool I32(std::int32_t& v) {
        std::uint32_t u = 0;
        if (!U32(u)) return false;
        v = static_cast<std::int32_t>(u);
        return true;
    }
    // The next n bytes, or an empty span (and failure) when fewer remain.
    std::span<const std::uint8_t> Bytes(std::size_t n) {
        if (!m_ok || Remaining() < n) {
            m_ok = false;
            return {};
        }
        auto out = m_bytes.subspan(m_pos, n);
        m_pos += n;
        return out;
    }
    std::span<const std::uint8_t> Rest() { return Bytes(Remaining()); }
    std::size_t Remaining() const { return m_bytes.size() - m_pos; }
    bool Ok() const { return m_ok; }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

// Appends words and bytes to a buffer.
class CZokWireWriter {
public:
    explicit CZokWireWriter(CZokBuffer& out) : m_out(out) {}
    void U32(std::uint32_t v) {
        std::uint8_t b[4];
        ZokPutU32(b, v);
        m_out.Append(b, 4);
    }
    void Bytes(std::span<const std::uint8_t> bytes) {
        if (!bytes.empty()) m_out.Append(bytes.data(), bytes.size());
    }

private:
    CZokBuffer& m_out;
};
