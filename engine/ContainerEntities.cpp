/*
 * Builds the two container entities on heap blocks that the kind descriptor points to. Each
 * constructor hands the base the function that frees its block, and Setup drops the old block
 * before it installs a new one. Until Setup has run, reads give an empty span and added points are
 * dropped.
 */
#include "engine/ContainerEntities.h"

namespace {

void FreeBatch(void* block, std::uint32_t) { delete static_cast<BATCHDATA*>(block); }

void FreeRectList(void* block, std::uint32_t) {
    auto* data = static_cast<RECTLISTDATA*>(block);
    // Release functions run while the items still exist; an item without one is skipped.
    for (const RECTLISTITEM& item : data->items)
        if (item.pRelease) item.pRelease(item.nArg);
    delete data;
}

}  // namespace

CBatchEntity::CBatchEntity() : CEngineEntity(ENTITY_BATCH, &FreeBatch) {}

void CBatchEntity::Setup() {
    FreeKindData();
    KINDDATA& k = KindDescriptor();
    k.nKind = ENTITY_BATCH;
    k.pBlock = new BATCHDATA;
    k.nSize = sizeof(BATCHDATA);
    k.nExtra = 2;
    MarkKindPresent();
}

void CBatchEntity::AddPoint(const PIXELPOINT& point) {
    if (KINDDATA* k = GetKindData()) k->pBlock.As<BATCHDATA>()->points.push_back(point);
}

// The span looks straight into the vector, so a later AddPoint or Setup can leave it dangling.
std::span<const PIXELPOINT> CBatchEntity::Points() const {
    auto* k = const_cast<CBatchEntity*>(this)->GetKindData();
    if (!k) return {};
    return k->pBlock.As<const BATCHDATA>()->points;
}

CRectListEntity::CRectListEntity() : CEngineEntity(ENTITY_RECTLIST, &FreeRectList) {}

// `owned` frees only the source array; the items' release functions wait until the list itself is
// freed.
void CRectListEntity::Setup(RECTLISTITEM* items, std::uint32_t count, bool owned) {
    FreeKindData();
    auto* data = new RECTLISTDATA;
    if (items) data->items.assign(items, items + count);
    if (owned) delete[] items;
    KINDDATA& k = KindDescriptor();
    k.nKind = ENTITY_RECTLIST;
    k.pBlock = data;
    k.nSize = sizeof(RECTLISTDATA);
    k.nExtra = 2;
    MarkKindPresent();
}

std::span<const RECTLISTITEM> CRectListEntity::Items() const {
    auto* k = const_cast<CRectListEntity*>(this)->GetKindData();
    if (!k) return {};
    return k->pBlock.As<const RECTLISTDATA>()->items;
}
