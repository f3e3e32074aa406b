// A pool of chained, zero-filled memory blocks. Each block starts with a
// header (payload size, first free cell, next block) followed by its
// payload, which begins as one free cell whose header holds the cell size
// and the next free cell. The pool owns its blocks and frees them all.
#pragma once

#include <cstddef>
#include <cstdint>

class CMemPool {
public:
    struct CellHeader {
        std::uint32_t size;  // payload bytes of the cell after this header
        CellHeader* nextFree;
    };
    struct BlockHeader {
        std::uint32_t size;  // payload bytes after this header
        CellHeader* firstFree;
        BlockHeader* next;
    };

    // Default block size: (element size + cell header) x element count.
    CMemPool(std::uint32_t elementSize, std::uint32_t elementCount);
    ~CMemPool();
    CMemPool(const CMemPool&) = delete;
    CMemPool& operator=(const CMemPool&) = delete;

    // Allocates one block (size -1: the default size) and chains it after the
    // first block; null when the size cannot hold a cell header.
    BlockHeader* NewBlock(std::int64_t size = -1);

    // Frees every block from the first on.
    void FreeAll();

    std::uint32_t GetDefaultBlockSize() const { return m_nDefaultBlockSize; }
    BlockHeader* GetFirstBlock() const { return m_pFirstBlock; }

private:
    static void FreeBlockChain(BlockHeader* block);

    std::uint32_t m_nDefaultBlockSize;
    BlockHeader* m_pFirstBlock = nullptr;
};
