/*
 * Keeps the held bytes at the front of one heap block; appended data goes into the free tail,
 * while prepending and reading shift the bytes with memmove. Append and Prepend both go through
 * Grow, which may replace the block, so a pointer or span taken earlier is stale after a growth. A
 * move zeroes the source's size and capacity along with taking its block, so the source is a valid
 * empty buffer.
 */
#include "net/ZokBuffer.h"

#include <cstring>
#include <utility>

namespace {

constexpr std::size_t kStep = 1024;

// 1 and 1024 give 1024, 1025 gives 2048, and 0 stays 0.
std::size_t RoundUp(std::size_t n) { return (n + kStep - 1) / kStep * kStep; }

}  // namespace

CZokBuffer::CZokBuffer(CZokBuffer&& other) noexcept
    : m_pData(std::move(other.m_pData)),
      m_nSize(std::exchange(other.m_nSize, 0)),
      m_nCapacity(std::exchange(other.m_nCapacity, 0)) {}

CZokBuffer& CZokBuffer::operator=(CZokBuffer&& other) noexcept {
    m_pData = std::move(other.m_pData);
    m_nSize = std::exchange(other.m_nSize, 0);
    m_nCapacity = std::exchange(other.m_nCapacity, 0);
    return *this;
}

void CZokBuffer::Reset() {
    m_nSize = 0;
    Grow(kStep);
}

std::size_t CZokBuffer::Grow(std::size_t n) {
    if (n <= m_nCapacity) return 0;
    std::size_t capacity = RoundUp(n);
    auto block = std::make_unique<std::uint8_t[]>(capacity);
    // Copies only the held bytes, and must run before the assignment below frees the old block.
    if (m_nSize) std::memcpy(block.get(), m_pData.get(), m_nSize);
    m_pData = std::move(block);
    m_nCapacity = capacity;
    return capacity;
}

std::size_t CZokBuffer::Reserve(std::size_t n) {
    // n is a total, not an addition to the bytes held.
    if (n <= m_nSize || RoundUp(n) <= m_nCapacity) return 0;
    return Grow(n);
}

std::size_t CZokBuffer::Append(const void* source, std::size_t n) {
    if (n == 0) return 0;
    Grow(m_nSize + n);
    std::memcpy(m_pData.get() + m_nSize, source, n);
    m_nSize += n;
    return n;
}

std::size_t CZokBuffer::Prepend(const void* source, std::size_t n) {
    if (n == 0) return 0;
    Grow(m_nSize + n);
    // The old and new places overlap when n is below m_nSize, hence memmove.
    std::memmove(m_pData.get() + n, m_pData.get(), m_nSize);
    std::memcpy(m_pData.get(), source, n);
    m_nSize += n;
    return n;
}

std::size_t CZokBuffer::Read(void* destination, std::size_t n) {
    // With 10 bytes held and a capacity of 1024, asking for 50 takes 10, while asking for 2000
    // takes none.
    if (n > m_nCapacity) return 0;
    std::size_t count = n < m_nSize ? n : m_nSize;
    if (count == 0) return 0;
    if (destination) std::memcpy(destination, m_pData.get(), count);
    std::memmove(m_pData.get(), m_pData.get() + count, m_nSize - count);
    m_nSize -= count;
    return count;
}
