/*
 * Creates an entity through the system, sets up its content and attaches it to a plane of the
 * system's display.
 */
#include "engine/NewEntities.h"

#include "engine/CanvasEntity.h"
#include "engine/EngineSystem.h"
#include "engine/FontRenderer.h"
#include "engine/FrameAnimEntity.h"
#include "engine/ResourceManager.h"

CCanvasEntity* NewCanvasEntity(CEngineSystem& system, int plane, int x, int y, int width, int height,
                               std::uint32_t fill, std::string_view name) {
    // The cast gives null both when creation failed and when the entity has another type, so one
    // test covers both.
    auto* c = dynamic_cast<CCanvasEntity*>(
        system.CreateEntity(ENTITY_CANVAS, name, x, y, width, height, 0.0, 1, 0, 1.0));
    if (!c) return nullptr;
    c->Setup(width, height, 0, fill);
    c->AttachFontRenderer(&system.Resources().GetFontRenderer(), false);
    c->AttachToPlane(&system.GetDisplay(), plane);
    return c;
}

CFrameAnimEntity* NewPictureEntity(CEngineSystem& system, int plane, int x, int y, const PICTUREFRAME& frame,
                                   std::string_view name) {
    auto* p = dynamic_cast<CFrameAnimEntity*>(
        system.CreateEntity(BIT_SINGLE, name, x, y, frame.width, frame.height, 0.0, 1, 0, 1.0));
    if (!p) return nullptr;
    p->SetupEx(frame);
    // Attached last, so the entity already has its frame when it joins the plane.
    p->AttachToPlane(&system.GetDisplay(), plane);
    return p;
}
