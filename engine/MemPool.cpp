/*
 * Allocates zeroed blocks, each laid out as one free cell, and keeps them in a singly linked chain
 * that is freed as a whole.
 */
#include "engine/MemPool.h"

#include <cstdlib>
#include <new>

CMemPool::CMemPool(std::uint32_t elementSize, std::uint32_t elementCount)
    : m_nDefaultBlockSize(
          static_cast<std::uint32_t>((static_cast<std::uint64_t>(elementSize) + sizeof(CellHeader)) * elementCount)) {
    m_pFirstBlock = NewBlock(-1);
}

CMemPool::~CMemPool() { FreeAll(); }

CMemPool::BlockHeader* CMemPool::NewBlock(std::int64_t size) {
    std::uint64_t payload = size < 0 ? m_nDefaultBlockSize : static_cast<std::uint64_t>(size);
    // The upper bound keeps the payload size within the 32-bit size fields of the two headers.
    if (payload < sizeof(CellHeader) || payload > UINT32_MAX) return nullptr;
    void* raw = std::calloc(1, sizeof(BlockHeader) + payload);
    if (raw == nullptr) return nullptr;
    auto* block = static_cast<BlockHeader*>(raw);
    auto* cell = reinterpret_cast<CellHeader*>(block + 1);
    block->size = static_cast<std::uint32_t>(payload);
    block->firstFree = cell;
    block->next = nullptr;
    cell->size = static_cast<std::uint32_t>(payload - sizeof(CellHeader));
    cell->nextFree = nullptr;
    // The constructor's call finds no first block and stores the result itself. A later block goes
    // in second place, so a chain A, B becomes A, C, B.
    if (m_pFirstBlock != nullptr) {
        block->next = m_pFirstBlock->next;
        m_pFirstBlock->next = block;
    }
    return block;
}

void CMemPool::FreeAll() {
    FreeBlockChain(m_pFirstBlock);
    m_pFirstBlock = nullptr;
}

// Frees the blocks that follow first, then the block itself, without
// recursion so a long chain cannot exhaust the stack.
void CMemPool::FreeBlockChain(BlockHeader* block) {
    while (block != nullptr) {
        // The link lies inside the block, so it has to be read before the block is freed.
        BlockHeader* next = block->next;
        std::free(block);
        block = next;
    }
}
