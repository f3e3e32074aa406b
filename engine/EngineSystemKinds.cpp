// The entity kinds the system builds, and the display's drawers for the
// kinds whose data belongs to their entity.
#include <memory>

#include "engine/CanvasEntity.h"
#include "engine/ContainerEntities.h"
#include "engine/DrawPicture.h"
#include "engine/EngineSystem.h"
#include "engine/FollowEntity.h"
#include "engine/FrameAnimEntity.h"
#include "engine/ParticleEntity.h"
#include "engine/ResPictureEntity.h"
#include "engine/ResourceManager.h"

namespace {

template <class T>
CEngineSystem::EntityFactory Make() {
    return [] { return std::make_unique<T>(); };
}

// A playing strip chain is advanced to the display's clock first, once a
// frame (a second step at the same time can move it on: the strip's length
// on the clock is rounded); the current frame is drawn with no back colour.
void DrawResPicture(CEngineDisplay& display, const PLANEENTRY& e, PIXELBUF& frame) {
    auto* st = e.pKind->pBlock.As<RESFRAMESTATE>();
    if (!st) return;
    if ((st->nFlags & RESPIC_PLAYING) && !display.DrawingAgain()) FrameListStep(*st, display.CurrentTime());
    if (!st->bFrameValid || !st->nPictureKey) return;
    RESPICTURE* pic = display.Resources()->GetPicture(st->nPictureKey);
    if (!pic) return;
    DrawPicture(frame, e.live, *pic, st->x, st->y, st->nWidth, st->nHeight, e.alpha, kNoColor);
}

// Points in scene coordinates, moved by the plane's scroll, cut to the clip
// rectangle when one is set.
void DrawBatch(CEngineDisplay&, const PLANEENTRY& e, PIXELBUF& frame) {
    auto* data = e.pKind->pBlock.As<const BATCHDATA>();
    if (!data || data->points.empty()) return;
    RECT clip = (e.live.flags & GEOM_CLIP) ? e.live.clip : RECT{0, 0, frame.nWidth, frame.nHeight};
    DrawPixelList(frame, e.live.x - e.live.sx, e.live.y - e.live.sy, clip, data->points, e.alpha);
}

}  // namespace

void CEngineSystem::RegisterBuiltInKinds() {
    m_factories[ENTITY_PLAIN] = Make<CEngineEntity>();
    m_factories[BIT_SINGLE] = Make<CFrameAnimEntity>();
    m_factories[ENTITY_RESPICTURE] = Make<CResPictureEntity>();
    m_factories[ENTITY_BATCH] = Make<CBatchEntity>();
    m_factories[ENTITY_RECTLIST] = Make<CRectListEntity>();
    m_factories[ENTITY_FOLLOW] = Make<CFollowEntity>();
    m_factories[ENTITY_CANVAS] = Make<CCanvasEntity>();
    m_factories[ENTITY_PARTICLE] = Make<CParticleEntity>();
    m_pDisplay->SetKindDrawer(ENTITY_RESPICTURE, &DrawResPicture);
    m_pDisplay->SetKindDrawer(ENTITY_BATCH, &DrawBatch);
    m_pDisplay->SetKindDrawer(ENTITY_PARTICLE, &DrawParticles);
}
