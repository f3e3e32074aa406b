// The two container kinds: ENTITY_BATCH, a set of points the display
// plots, and ENTITY_RECTLIST, items of four words whose fourth is a release
// function called with the second when the list goes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/EngineEntity.h"
#include "engine/MemPool.h"
#include "engine/PixelBuf.h"

struct BATCHDATA {
    CMemPool pool{16, 32};           // point records of four words, 32 a block
    std::vector<PIXELPOINT> points;  // scene coordinates
};

class CBatchEntity : public CEngineEntity {
public:
    CBatchEntity();
    void Setup();
    // Points are plotted in scene coordinates; the engine itself adds none.
    void AddPoint(const PIXELPOINT& point);
    std::span<const PIXELPOINT> Points() const;
};

struct RECTLISTITEM {
    std::uintptr_t nWord0 = 0;
    std::uintptr_t nArg = 0;  // handed to the release function
    std::uintptr_t nWord2 = 0;
    void (*pRelease)(std::uintptr_t arg) = nullptr;
};

struct RECTLISTDATA {
    std::vector<RECTLISTITEM> items;
};

class CRectListEntity : public CEngineEntity {
public:
    CRectListEntity();
    // Copies `count` items; with `owned` the source array (allocated with
    // new[]) is freed.
    void Setup(RECTLISTITEM* items, std::uint32_t count, bool owned);
    std::span<const RECTLISTITEM> Items() const;
};
