/*
 * Makes an entity refer to another one by storing its handle, plane and id in a FOLLOWDATA block,
 * which the base class holds as kind data and FreeFollow deletes.
 */
#include "engine/FollowEntity.h"

namespace {

void FreeFollow(void* block, std::uint32_t) { delete static_cast<FOLLOWDATA*>(block); }

}  // namespace

CFollowEntity::CFollowEntity() : CEngineEntity(ENTITY_FOLLOW, &FreeFollow) {}

const FOLLOWDATA* CFollowEntity::Block() const {
    if (!HasKindData()) return nullptr;
    return const_cast<CFollowEntity*>(this)->GetKindData()->pBlock.As<const FOLLOWDATA>();
}

void CFollowEntity::Attach(CEngineEntity* target, bool copy) {
    if (!target || target->GetKind() == ENTITY_FOLLOW) return;
    // The earlier block goes first, so attaching again replaces the target.
    FreeKindData();
    auto* block = new FOLLOWDATA;
    block->hFollowed = target->GetHandle();
    // A target with a negative plane is stored as 0xFFFFFFFF.
    block->nPlane = target->GetPlane() < 0 ? 0xFFFFFFFFu : std::uint32_t(target->GetPlane());
    block->nFollowedId = target->GetId();
    KINDDATA& k = KindDescriptor();
    k.nKind = ENTITY_FOLLOW;
    k.pBlock = block;
    k.nSize = sizeof(FOLLOWDATA);
    MarkKindPresent();
    if (copy) {
        SetSize(target->GetWidth(), target->GetHeight());
        RotateTo(target->GetAngle());
        SetAlpha(target->GetAlpha());
        Redraw();
    }
}
