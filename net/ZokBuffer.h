// The growable byte buffer that the codec and the frame layer work on. The
// capacity grows in steps of 1024 bytes and never shrinks; the bytes held
// run from the start of the block. One thread uses a buffer at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class CZokBuffer {
public:
    CZokBuffer() = default;
    virtual ~CZokBuffer() = default;
    CZokBuffer(const CZokBuffer&) = delete;
    CZokBuffer& operator=(const CZokBuffer&) = delete;
    CZokBuffer(CZokBuffer&& other) noexcept;
    CZokBuffer& operator=(CZokBuffer&& other) noexcept;

    // Empties the buffer and makes sure of a capacity of at least 1024.
    void Reset();
    std::size_t GetSize() const { return m_nSize; }
    std::size_t GetCapacity() const { return m_nCapacity; }
    // The byte at that offset from the start (null without a block).
    std::uint8_t* GetData(std::size_t offset = 0) { return m_pData ? m_pData.get() + offset : nullptr; }
    const std::uint8_t* GetData(std::size_t offset = 0) const { return m_pData ? m_pData.get() + offset : nullptr; }
    std::span<const std::uint8_t> Bytes() const { return {m_pData.get(), m_nSize}; }

    // Adds n bytes at the end; returns n.
    std::size_t Append(const void* source, std::size_t n);
    std::size_t Append(std::span<const std::uint8_t> bytes) { return Append(bytes.data(), bytes.size()); }
    // Adds n bytes in front of the held bytes; returns n.
    std::size_t Prepend(const void* source, std::size_t n);
    // Takes min(n, size) bytes off the front into destination (which may be
    // null); returns 0 and changes nothing when n exceeds the capacity.
    std::size_t Read(void* destination, std::size_t n);
    std::size_t Discard(std::size_t n) { return Read(nullptr, n); }
    // Grows the block to n rounded up to 1024 when n exceeds the capacity;
    // returns the new capacity, or 0 when nothing changed.
    std::size_t Grow(std::size_t n);
    // Grows to n (rounded up) when n exceeds the bytes held and the capacity.
    std::size_t Reserve(std::size_t n);

private:
    std::unique_ptr<std::uint8_t[]> m_pData;
    std::size_t m_nSize = 0;
    std::size_t m_nCapacity = 0;
};
