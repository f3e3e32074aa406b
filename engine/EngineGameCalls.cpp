// The calls a game (and the script built-ins) builds and drives its scene
// with: entities of each kind, showing and moving them while keeping the
// mouse state right, controls, messages, pictures and memory, the display
// and fonts, and drawing into canvases.
#include <algorithm>
#include <cstring>

#include "engine/ApplyActions.h"
#include "engine/CanvasEntity.h"
#include "engine/EngineControl.h"
#include "engine/EngineGame.h"
#include "engine/EngineUtil.h"
#include "engine/FontRenderer.h"
#include "engine/Geometry.h"
#include "engine/MouseManager.h"
#include "engine/NewEntities.h"
#include "engine/ResPalette.h"
#include "engine/ResPictureEntity.h"
#include "engine/ResourceManager.h"

// ---- entity creation ---------------------------------------------------------------

CFrameAnimEntity* CEngineGame::CreatePictureEntity(int plane, int x, int y, std::uint32_t pictureKey, int srcX,
                                                   int srcY, int width, int height, std::string_view name,
                                                   std::uint32_t backColor) {
    // A width or height of zero or less means the picture's own frame size, each side on its own:
    // 0 x 32 from a 64 x 48 picture becomes 64 x 32. srcX and srcY are not subtracted from it.
    // When the key is unknown the size stays as given and goes on to NewPictureEntity.
    if (width <= 0 || height <= 0) {
        if (RESPICTURE* pic = m_resources.GetPicture(pictureKey)) {
            if (width <= 0) width = pic->nWidth;
            if (height <= 0) height = pic->nHeight;
        }
    }
    const PICTUREFRAME frame{
        .nPictureKey = pictureKey, .x = srcX, .y = srcY, .width = width, .height = height, .nBackColor = backColor};
    return NewPictureEntity(m_system, plane, x, y, frame, name);
}

CFrameAnimEntity* CEngineGame::CreatePictureEntity2(int plane, int x, int y, const PICTUREFRAME& frame,
                                                    std::string_view name, std::uint32_t backColor) {
    // Only the key and the source rectangle are taken from the frame. Its own nBackColor is
    // ignored in favour of the backColor argument, so a caller who wants the frame's colour must
    // pass it explicitly.
    return CreatePictureEntity(plane, x, y, frame.nPictureKey, frame.x, frame.y, frame.width, frame.height, name,
                               backColor);
}

CParticleEntity* CEngineGame::CreateParticleEntity(int plane, int x, int y, std::uint32_t pictureKey, int srcX,
                                                   int srcY, int width, int height, std::intptr_t ignored,
                                                   CreateParticleFn create, UpdateParticleFn update,
                                                   std::string_view name) {
    (void)ignored;
    // The downcast relies on ENTITY_PARTICLE being the kind that creates a CParticleEntity; change
    // the two together.
    auto* e = static_cast<CParticleEntity*>(
        m_system.CreateEntity(ENTITY_PARTICLE, name, x, y, width, height, 0.0, 1, 0, 1.0));
    if (!e) return nullptr;
    e->Setup(pictureKey, srcX, srcY, width, height);
    // The callbacks go in as a pair: when either one is null, neither is set and the entity keeps
    // what it had after Setup.
    if (create && update) e->SetCallbacks(create, update);
    // Attaching comes last, so the entity already has its picture and callbacks when it joins the
    // display's plane.
    e->AttachToPlane(&m_system.GetDisplay(), plane);
    return e;
}

CCanvasEntity* CEngineGame::CreateCanvas(int plane, int x, int y, int width, int height, std::uint32_t fillColor,
                                         std::string_view name) {
    // Text and canvas entities are both built here and are the same kind of object; a canvas made
    // by CreateCanvasEntity merely has an empty name.
    return NewCanvasEntity(m_system, plane, x, y, width, height, fillColor, name);
}

CCanvasEntity* CEngineGame::CreateTextEntity(int plane, int x, int y, int width, int height, std::uint32_t fillColor,
                                             std::string_view name) {
    return CreateCanvas(plane, x, y, width, height, fillColor, name);
}

CCanvasEntity* CEngineGame::CreateCanvasEntity(int plane, int x, int y, int width, int height,
                                               std::uint32_t fillColor) {
    return CreateCanvas(plane, x, y, width, height, fillColor, {});
}

CEngineEntity* CEngineGame::CreateResPictureEntity(int plane, int x, int y, FRAMESTRIP* strip, std::string_view name) {
    // The strip supplies the entity's size, so there is nothing to build without one.
    if (!strip) return nullptr;
    auto* e = static_cast<CResPictureEntity*>(
        m_system.CreateEntity(ENTITY_RESPICTURE, name, x, y, strip->nFrameWidth, strip->nFrameHeight, 0.0, 1, 0, 1.0));
    if (!e) return nullptr;
    // RESPIC_OWNS_STRIPS hands the strip to the entity, so the caller must not free it after a
    // successful call. When creation is refused above, Setup has not run and the strip still
    // belongs to the caller.
    e->Setup(strip, 1.0, RESPIC_OWNS_STRIPS | 0x4);
    e->AttachToPlane(&m_system.GetDisplay(), plane);
    return e;
}

// ---- entity handling ----------------------------------------------------------------

bool CEngineGame::IsMouseOver(const CEngineEntity* entity) const {
    // This is a purely geometric test of the pointer against the entity's box, rotation included.
    // It does not ask whether the entity is shown or covered by another, so it can differ from
    // State().nEntity, the entity the mouse manager has on record.
    if (!entity || !m_pMouse) return false;
    return PointInTurnedBox(entity->Geometry(), m_pMouse->State().x, m_pMouse->State().y);
}

void CEngineGame::ShowEntity(CEngineEntity* entity, bool show) {
    if (!entity) {
        m_system.Log("物体隐藏错误，一个不存在的物体");
        return;
    }
    if (show) {
        entity->Show();
        entity->Redraw();
        // An entity can appear under a pointer that is standing still, and no mouse move would
        // then report it. Handling the position again lets the mouse manager notice the newcomer.
        // The test follows Show() so that the entity is already visible when the position is
        // handled.
        if (m_pMouse && entity->GetHitTestable() && IsMouseOver(entity)) m_pMouse->ResendPosition();
    } else {
        entity->Hide();
        entity->Redraw();
        // Hiding asks for the recorded entity instead of using IsMouseOver: the box still contains
        // the pointer after Hide(), and only the entity the mouse manager holds as current leaves
        // it with an outdated record.
        if (m_pMouse && entity->GetHitTestable() && m_pMouse->State().nEntity == entity->GetId())
            m_pMouse->ResendPosition();
    }
}

void CEngineGame::ResendIfMouseLeft(CEngineEntity* entity) {
    // MoveEntity calls this after the new position is set. The position is handled again whenever
    // the pointer lies outside the moved box, whether or not it was inside before; while the
    // pointer is still inside, nothing is resent.
    if (m_pMouse && entity->GetHitTestable() && !IsMouseOver(entity)) m_pMouse->ResendPosition();
}

void CEngineGame::ResendLaterIfUnderMouse(const CEngineEntity* entity) {
    if (!m_pMouse || !entity) return;
    // Two cases count: the entity is the one on record, or it is shown and lies under the pointer
    // without being on record yet. The command is posted, not run here, so a caller that binds
    // several controls in a row finishes its layout before the pointer is looked at again.
    if (m_pMouse->State().nEntity == entity->GetId() || (entity->IsShown() && IsMouseOver(entity)))
        m_system.PostMessage(kResendPositionCommand);
}

int CEngineGame::BindControl(CONTROLREC* rec, CEngineEntity* entity, std::uint32_t flags) {
    const int bound = m_system.BindControl(rec, entity, flags);
    if (bound) ResendLaterIfUnderMouse(entity);
    return bound;
}

int CEngineGame::UnbindControl(std::uint32_t id) {
    CONTROLREC* rec = m_system.GetControl(id);
    // The entity is looked up before unbinding, because afterwards the control id may no longer
    // lead to it. An unknown id leaves it null, which ResendLaterIfUnderMouse accepts.
    const CEngineEntity* entity = rec ? m_system.GetEntity(rec->nEntityId) : nullptr;
    const int unbound = m_system.UnbindControl(id);
    if (unbound) ResendLaterIfUnderMouse(entity);
    return unbound;
}

int CEngineGame::MoveEntity(CEngineEntity* entity, int x, int y, bool relative) {
    if (!entity) {
        m_system.Log("物体移动错误，一个不存在的物体");
        return 0;
    }
    if (relative) entity->MoveBy(x, y);
    else entity->MoveTo(x, y);
    entity->Redraw();
    // Redraw and the mouse check both follow the move, since they depend on the new position.
    ResendIfMouseLeft(entity);
    // The result is read after any resend above and comes from the mouse manager's record, not
    // from the geometry. It is therefore 0 for an entity whose box contains the pointer but which
    // is not the recorded one.
    return m_pMouse && m_pMouse->State().nEntity == entity->GetId();
}

void CEngineGame::FlushPendingTexts() {
    // Nothing reached from this loop may call AddPendingText: a push_back could reallocate the
    // vector while it is being walked.
    for (std::uint32_t id : m_pendingTexts) {
        // Running animations are cancelled before the destroy animation is added, so that the
        // cancel cannot take the new one with it. The entity is looked up only after that, by id,
        // and ids whose entity has gone in the meantime are skipped.
        CancelApplies(id, 3, 1);
        if (CEngineEntity* e = m_system.GetEntity(id)) ApplyDestroy(e);
    }
    m_pendingTexts.clear();
}

// ---- controls ----------------------------------------------------------------------------

std::uint32_t CEngineGame::SetControlMessage(CONTROLREC* rec, std::uint32_t slot, std::uint32_t code) {
    // The target is fixed at 0 here, as in SetControlMessageEx; a null control gives 0 and is not
    // logged.
    return rec ? rec->SetMessage(slot, code, 0) : 0;
}

std::uint32_t CEngineGame::SetControlMessageEx(CONTROLREC* rec, std::uint32_t slot, std::uint32_t base) {
    return rec ? rec->SetMessageEx(slot, base, 0) : 0;
}

void CEngineGame::ShowControl(CONTROLREC* rec, bool show) {
    if (!rec) {
        m_system.Log("控件操作（显示）错误，控件不存在");
        return;
    }
    CEngineEntity* e = rec->pEntity;
    if (!e) {
        m_system.Log("控件操作（显示）错误，控件未与实体绑定");
        return;
    }
    // Going through ShowEntity, instead of calling the entity directly, keeps the mouse record
    // right when a control appears or vanishes under the pointer.
    ShowEntity(e, show);
}

int CEngineGame::MoveControl(CONTROLREC* rec, int x, int y) {
    if (!rec) {
        m_system.Log("控件移动错误，控件不存在");
        return 0;
    }
    // A control without an entity passes null on; MoveEntity logs that and returns 0, so no
    // separate check is needed here.
    return MoveEntityTo(rec->pEntity, x, y);
}

void CEngineGame::SetClickFeedback(CONTROLREC* rec, bool on) {
    if (!rec) return;
    CEngineEntity* e = rec->pEntity;
    if (on) {
        if (e) {
            // Each call with on set brightens by a further 0.2, so calls should alternate: on at
            // 0.6 gives 0.8, and off then returns it to 0.6. A control without an entity still
            // gets its messages changed.
            e->SetAlpha(e->GetAlpha() + 0.2);
            e->Redraw();
        }
        for (std::uint32_t slot : {8u, 4u, 5u}) rec->SetMessageEx(slot, 35, 0);
    } else {
        // Code 0 replaces whatever these three slots held, including messages a game set itself
        // with SetControlMessage.
        for (std::uint32_t slot : {8u, 4u, 5u}) rec->SetMessage(slot, 0, 0);
        if (e) {
            // The cap comes before the step down, so an alpha that had gone above 1.0 still dims
            // visibly: 1.2 is cut to 1.0 and ends at 0.8, where a plain subtraction would leave it
            // at full strength.
            e->SetAlpha(std::min(e->GetAlpha(), 1.0) - 0.2);
            e->Redraw();
        }
    }
}

void CEngineGame::SetBackColor(CONTROLREC* rec, std::uint32_t color) {
    if (!rec) {
        m_system.Log("BT_SetBackColor::error，控件不存在");
        return;
    }
    CEngineEntity* e = rec->pEntity;
    // The kind check is what makes the downcast below valid; an entity of another class must not
    // reach it.
    if (!e || e->GetKind() != BIT_SINGLE) {
        m_system.Log("BT_SetBackColor::error,Object is not a BIT_SINGLE");
        return;
    }
    static_cast<CFrameAnimEntity*>(e)->SetBackColor(color);
    e->Redraw();
}

void CEngineGame::SetMouseMessage(std::uint32_t slot, std::uint32_t code, std::uint32_t target) {
    // Valid slots run from 0 to kControlSlots - 1. Anything higher is logged and dropped before it
    // reaches the control.
    if (slot >= kControlSlots) {
        m_system.Log("鼠标控件设置错误，不合理的状态值");
        return;
    }
    // The mouse has a control of its own, found by id on every call. Unlike SetControlMessage,
    // this passes the caller's target on. Without a mouse control the call does nothing.
    if (CONTROLREC* own = m_system.GetControl(m_system.GetMouseControl())) own->SetMessage(slot, code, target);
}

void CEngineGame::SetHoverDelay(std::uint32_t ms) {
    if (m_pMouse) m_pMouse->SetHoverTime(ms);
}

CEngineObject* CEngineGame::GetMouseObject() {
    CONTROLREC* own = m_system.GetControl(m_system.GetMouseControl());
    return own ? own->pObject : nullptr;
}

// The pointer leads to the mouse manager's live state, not a snapshot: the values change as input
// arrives, and it must not be kept beyond the manager's lifetime. It is null while there is no
// manager.
const MOUSESTATE* CEngineGame::GetMouseState() const { return m_pMouse ? &m_pMouse->State() : nullptr; }

void CEngineGame::GetMousePos(int& x, int& y) const {
    // Without a mouse manager the position reads (0, 0), which cannot be told from the real
    // corner; GetMouseState returns null in that case.
    x = m_pMouse ? m_pMouse->State().x : 0;
    y = m_pMouse ? m_pMouse->State().y : 0;
}

// ---- messages --------------------------------------------------------------------------------

int CEngineGame::DispatchMessage(const ENGINEMSG* msg, int mode) {
    return msg ? m_system.DispatchMessage(*msg, mode) : 0;
}

// ---- animations ----------------------------------------------------------------------------------

std::uint32_t CEngineGame::ApplyMove(CEngineEntity* e, std::uint32_t channel, int x, int y, int speed, int interval,
                                     std::uint32_t code, EngineData data, std::uint32_t target) {
    // The leading :: is needed in all these wrappers. Inside the class the plain name finds the
    // member function, which hides the free builder of the same name. The message data is moved,
    // so it is handed over once and must not be used here afterwards.
    return ::ApplyMove(m_system, e, channel, x, y, speed, interval, code, std::move(data), target);
}
std::uint32_t CEngineGame::ApplyMoveAccelerated(CEngineEntity* e, std::uint32_t channel, int x, int y, int speed,
                                                int limit, int increment, double factor, int interval,
                                                std::uint32_t code, EngineData data, std::uint32_t target,
                                                bool destroy) {
    // Here target comes before destroy, while ApplyAlpha takes destroy before target. Both orders
    // compile when mixed up, because bool and integers convert silently, so check the order when
    // copying a call.
    return ::ApplyMoveAccelerated(m_system, e, channel, x, y, speed, limit, increment, factor, interval, code,
                                  std::move(data), target, destroy);
}
std::uint32_t CEngineGame::ApplyTimer(int duration, std::uint32_t code, EngineData data, std::uint32_t target,
                                      std::uint32_t channel) {
    // No entity is involved in this builder or in ApplyDelay; what they carry is the message.
    return ::ApplyTimer(m_system, duration, code, std::move(data), target, channel);
}
std::uint32_t CEngineGame::ApplyDelay(int interval, std::uint32_t code, EngineData data, std::uint32_t target,
                                      std::uint32_t channel) {
    return ::ApplyDelay(m_system, interval, code, std::move(data), target, channel);
}
std::uint32_t CEngineGame::ApplyFrames(CEngineEntity* e, int mode, int count, int startFrame, std::uint32_t channel,
                                       std::uint32_t code, EngineData data, std::uint32_t target) {
    return ::ApplyFrames(m_system, e, mode, count, startFrame, channel, code, std::move(data), target);
}
std::uint32_t CEngineGame::ApplyDestroy(CEngineEntity* e, std::uint32_t channel, std::uint32_t target,
                                        std::uint32_t code, EngineData data) {
    // Target stands before code in this call, the reverse of the other builders.
    return ::ApplyDestroy(m_system, e, channel, target, code, std::move(data));
}
std::uint32_t CEngineGame::ApplyShowHide(CEngineEntity* e, bool show, std::uint32_t channel, int interval,
                                         std::uint32_t code, EngineData data, bool destroy) {
    return ::ApplyShowHide(m_system, e, show, channel, interval, code, std::move(data), destroy);
}
std::uint32_t CEngineGame::ApplyAlpha(CEngineEntity* e, double step, double targetAlpha, std::uint32_t channel,
                                      int interval, std::uint32_t code, EngineData data, bool destroy,
                                      std::uint32_t target) {
    return ::ApplyAlpha(m_system, e, step, targetAlpha, channel, interval, code, std::move(data), destroy, target);
}
std::uint32_t CEngineGame::ApplyResize(CEngineEntity* e, int width, int height, int targetWidth, int targetHeight,
                                       int widthStep, int heightStep, std::uint32_t channel, int interval,
                                       std::uint32_t code, EngineData data, std::uint32_t target) {
    return ::ApplyResize(m_system, e, width, height, targetWidth, targetHeight, widthStep, heightStep, channel,
                         interval, code, std::move(data), target);
}
std::uint32_t CEngineGame::ApplyEmit(CEngineEntity* e, std::uint32_t channel, std::uint32_t code, EngineData data,
                                     bool destroy) {
    return ::ApplyEmit(m_system, e, channel, code, std::move(data), destroy);
}

// ---- pictures and resources --------------------------------------------------------------------------

std::uint32_t CEngineGame::LoadPicture(std::string_view path, bool preload, const char* name, std::uint32_t keyColor,
                                       bool relative) {
    std::uint32_t key = m_resources.AddResource(path, name, ".imge", preload, relative);
    // The colour 0xff00ff means that no key colour of the caller's own is wanted, so the picture
    // is left exactly as loaded.
    if (key == 0 || keyColor == 0xff00ff) return key;
    RESPICTURE* pic = m_resources.GetPicture(key);
    // Keying rewrites pixels in place, so it needs them in memory; a picture without pixels is
    // returned unchanged.
    if (!pic || !pic->pPixels) return key;
    // The stacked height takes in all frames, so the key colour is applied to the whole animation
    // and not just to its first frame.
    const std::size_t count = std::size_t(pic->nWidth) * std::size_t(StackedHeight(*pic));
    if (IsIndexed(*pic)) {
        RESPALETTE palette;
        if (!pic->pPalette) return key;
        // An entry count of 0 is read as a full palette of 256 colours.
        palette.SetColors(pic->pPalette, pic->nPaletteCount ? pic->nPaletteCount : 256, "");
        // An indexed picture cannot hold an arbitrary colour, so the nearest palette entry stands
        // in for it, and nKey stores that index instead of the colour.
        const int index = palette.FindNearestColor(keyColor);
        pic->nKey = std::uint32_t(index);
        pic->nFlags |= PIC_KEY;
        if (pic->nFlags & PIC_ALPHA) {
            // Indexed pixels with alpha take two bytes, index then alpha. The size check keeps the
            // loop inside the block; when it fails, the key and flag set above stay in force.
            if (pic->nPixelBytes < count * 2) return key;
            for (std::size_t i = 0; i < count; ++i) {
                std::uint8_t* p = pic->pPixels + i * 2;
                if (p[0] == index) p[1] = 0;
                else if (p[1] == 0) p[1] = 255;
            }
        }
    } else {
        // Direct-colour pictures get PIC_ALPHA as well, because their transparency is written into
        // the fourth byte of each pixel.
        pic->nFlags |= PIC_KEY | PIC_ALPHA;
        pic->nKey = keyColor;
        if (pic->nPixelBytes < count * 4) return key;
        // The key colour has red in its low byte, while pixels are stored blue, green, red, alpha.
        // The key 0x0000ff is pure red, so it matches pixels that begin 0, 0, 255.
        const std::uint8_t r = std::uint8_t(keyColor), g = std::uint8_t(keyColor >> 8),
                           b = std::uint8_t(keyColor >> 16);
        for (std::size_t i = 0; i < count; ++i) {
            std::uint8_t* p = pic->pPixels + i * 4;
            if (p[0] == b && p[1] == g && p[2] == r) p[3] = 0;
            else if (p[3] == 0) p[3] = 255;
        }
    }
    return key;
}

std::uint32_t CEngineGame::PreloadPicture(std::string_view path, const char* name, std::intptr_t ignored,
                                          bool relative) {
    (void)ignored;
    // The title is the picture's lookup name: the given name, or one derived from the path.
    // Looking it up first means a second call with the same title returns the existing key without
    // adding the resource again.
    std::string title = name ? std::string(name) : GetPathTitle(path);
    if (std::uint32_t key = m_resources.FindPictureKey(title)) return key;
    return m_resources.AddResource(path, title.c_str(), ".imge", true, relative);
}

RESPICTURE* CEngineGame::GetPicture(std::uint32_t key) { return m_resources.GetPicture(key); }

int CEngineGame::GetPictureInfo(PICTUREINFO& out, std::uint32_t key) {
    // The output is cleared first, so a failed call leaves zeros and not the caller's old values.
    out = PICTUREINFO{};
    RESPICTURE* pic = m_resources.GetPicture(key);
    if (!pic) return 0;
    out.nResId = pic->nResId;
    out.width = pic->nWidth;
    out.height = pic->nHeight;
    out.frames = pic->nFrames;
    out.nFlags = pic->nFlags;
    out.nKey = pic->nKey;
    return 1;
}

PICTUREFRAME GetPictureFrame(ResourceManager& resources, std::uint32_t key, int index) {
    PICTUREFRAME frame;
    frame.nBackColor = 0;
    RESPICTURE* pic = resources.GetPicture(key);
    if (!pic) return frame;
    // A frame count of 0 is treated as 1, which keeps the modulo below from dividing by zero.
    const int frames = std::max<int>(pic->nFrames, 1);
    int n = index % frames;
    // In C++ the remainder of a negative index is negative, so it is shifted back into range. With
    // 4 frames, index -1 gives -1 and then 3, the last frame, while index 6 gives 2.
    if (n < 0) n += frames;
    frame.nPictureKey = key;
    frame.x = 0;
    // Frames lie one below the other, so frame 3 of a picture 48 high starts at row 144.
    frame.y = n * pic->nHeight;
    frame.width = pic->nWidth;
    frame.height = pic->nHeight;
    frame.pUnused = pic->pPixels;
    frame.nBackColor = 0xff00ff;
    return frame;
}

PICTUREFRAME CEngineGame::GetPictureFrameByName(std::string_view name, int index) {
    std::uint32_t key = m_resources.FindPictureKey(name);
    if (!key) {
        PICTUREFRAME none;
        none.nBackColor = 0;
        return none;
    }
    return GetPictureFrame(m_resources, key, index);
}

void CEngineGame::SetResourceRoot(std::string_view folder) {
    std::string root = GetExeDir();
    // The folder is joined to the program's directory with no separator between them, and the
    // slash goes after it. Pass the folder without a trailing slash.
    root.append(folder);
    root.push_back('/');
    m_resources.SetResourceRoot(root);
}

void CEngineGame::UnloadResources(const std::uint32_t* keys, int start, int end) {
    if (!keys || start >= end) return;
    // The range is half open: end itself is not unloaded, and a negative start begins at 0. Zero
    // keys are skipped. The caller's array is not cleared, so its keys must not be used again.
    for (int i = std::max(start, 0); i < end; ++i)
        if (keys[i]) m_resources.RemoveEntry(keys[i]);
}

void* CEngineGame::NewMemRes(std::uint32_t size, void (*freeCallback)(void*)) {
    return m_resources.NewMemRes(size, freeCallback);
}

ENGINEARRAY* CEngineGame::NewArray(std::uint32_t n) {
    void* block = m_resources.NewMemRes(sizeof(ENGINEARRAY));
    if (!block) return nullptr;
    // Only the header is allocated. Items, count and capacity start at zero, and n is merely
    // remembered in nAsked, so the array has no storage until it is grown.
    auto* header = new (block) ENGINEARRAY{};
    header->nAsked = n;
    return header;
}

void* GrowArray(ResourceManager& resources, void* block, std::uint32_t elementSize, std::uint32_t& count,
                std::uint32_t extra) {
    // At least one element more, so a grown array is never empty.
    std::uint64_t capacity = extra ? std::uint64_t(count) + extra : std::uint64_t(count) * 2;
    if (capacity <= count) capacity = std::uint64_t(count) + 1;
    const std::uint64_t bytes = capacity * elementSize;
    // Refusing here, before anything is allocated or freed, leaves the old block and count valid,
    // as does the failed allocation below.
    if (elementSize == 0 || bytes > 0x7fffffff) return nullptr;
    void* grown = resources.NewMemRes(std::uint32_t(bytes));
    if (!grown) return nullptr;
    std::memset(grown, 0, std::size_t(bytes));
    if (block && count) std::memcpy(grown, block, std::size_t(count) * elementSize);
    // The old block is freed only after its contents are copied. From here on the caller's old
    // pointer is dead and must be replaced by the returned one.
    if (block) resources.FreeMemRes(block);
    count = std::uint32_t(capacity);
    return grown;
}

CScriptEngine* CEngineGame::GetScriptEngine() const { return m_resources.GetScriptEngine(); }

// ---- display and fonts ------------------------------------------------------------------------------------

void CEngineGame::GetDisplayInfo(VIEWINFO& out) const {
    // GetDisplay() is not const, so the cast is needed to read the view record from a const
    // method.
    const_cast<CEngineSystem&>(m_system).GetDisplay().GetViewRecord(out);
}
int CEngineGame::GetDisplayWidth() const {
    VIEWINFO v;
    GetDisplayInfo(v);
    return v.width;
}
int CEngineGame::GetDisplayHeight() const {
    VIEWINFO v;
    GetDisplayInfo(v);
    return v.height;
}
int CEngineGame::GetSceneWidth() const {
    VIEWINFO v;
    GetDisplayInfo(v);
    return v.sceneWidth;
}
int CEngineGame::GetSceneHeight() const {
    VIEWINFO v;
    GetDisplayInfo(v);
    return v.sceneHeight;
}

void CEngineGame::ScrollDisplay(int x, int y) { m_system.GetDisplay().ScrollTo(x, y, true); }
void CEngineGame::InvalidateAll() { m_system.GetDisplay().InvalidateAll(); }
void CEngineGame::SetPartialRedraw(bool fullRedraw) { m_system.GetDisplay().SetFullRedraw(fullRedraw); }
void CEngineGame::RefreshBackground() { m_system.GetDisplay().RefreshBackground(); }

CFontRenderer& CEngineGame::GetFontRenderer() const { return m_resources.GetFontRenderer(); }
void CEngineGame::SetFont(int size, int weight, std::string_view face) {
    // This renderer belongs to the shared resource manager, so the font and colour chosen here
    // stay in force for all later text drawn through it, including WritePlane calls that pass no
    // renderer.
    GetFontRenderer().SelectFont(size, weight, face, 0, 0);
}
void CEngineGame::SetFontColor(std::uint32_t color) { GetFontRenderer().SetColor(color); }
int CEngineGame::GetFontSize() const {
    RICHTEXTSTYLE style;
    GetFontRenderer().GetStyle(style);
    return style.nSize;
}

std::uint32_t CEngineGame::WritePlane(std::uint32_t entityId, int x, int y, std::string_view text,
                                      CFontRenderer* renderer) {
    // The dynamic cast yields null both for an unknown id and for an entity that is not a canvas,
    // so both end in the logged failure.
    auto* canvas = dynamic_cast<CCanvasEntity*>(m_system.GetEntity(entityId));
    if (!canvas || !canvas->Data()) {
        m_system.Log("写平面错误,目标不存在!");
        return 0;
    }
    // The canvas hands out its data read-only; the cast lets the renderer write straight into its
    // pixels. Such writes bypass the entity, which is why Redraw() has to follow.
    CANVASDATA& data = const_cast<CANVASDATA&>(*canvas->Data());
    CFontRenderer& font = renderer ? *renderer : GetFontRenderer();
    font.DrawText(reinterpret_cast<std::uint8_t*>(data.pixels.data()), int(data.px.nWidth), int(data.px.nHeight), x, y,
                  text);
    canvas->Redraw();
    return kEngineOk;
}

std::uint32_t CEngineGame::DrawToPlane(std::uint32_t entityId, int x, int y, int width, int height,
                                       std::uint32_t pictureKey, int srcX, int srcY, int srcWidth, int srcHeight,
                                       std::intptr_t, double angle, double alpha, std::uint32_t drawFlags,
                                       std::intptr_t) {
    (void)drawFlags;
    auto* canvas = dynamic_cast<CCanvasEntity*>(m_system.GetEntity(entityId));
    if (!canvas || !canvas->Data()) {
        m_system.Log("画平面错误,目标不存在!");
        return 0;
    }
    // A size of 0 means unscaled, each side on its own.
    if (width == 0) width = srcWidth;
    if (height == 0) height = srcHeight;
    const int cw = int(canvas->Data()->px.nWidth), ch = int(canvas->Data()->px.nHeight);
    // Halves are rounded up: at x = 10 a width of 5 gives hw = 3, and the box runs from 7 to 12.
    const int hw = (width + 1) / 2, hh = (height + 1) / 2;
    RECT box;
    if (angle == 0.0) {
        box = RECT{x - hw, y - hh, x - hw + width, y - hh + height};
    } else {
        // A turned picture can reach as far as half its diagonal in any direction, so a square of
        // that radius covers every angle. A 30 x 40 picture has a half diagonal of 25 and needs a
        // box about 50 wide.
        int r = HalfDiagonal(width, height);
        box = RECT{x - r, y - r, x + r, y + r};
    }
    // A picture wholly outside the canvas is not drawn and also returns 0, the same value as a
    // missing canvas but without a log entry.
    if (box.right < 0 || box.left >= cw || box.top >= ch || box.bottom < 0) return 0;
    PICTUREFRAME frame;
    frame.nPictureKey = pictureKey;
    frame.x = srcX;
    frame.y = srcY;
    frame.width = srcWidth;
    frame.height = srcHeight;
    // DrawPicture takes the top left corner of the unturned picture, while x and y here are its
    // centre.
    canvas->DrawPicture(x - hw, y - hh, frame, width, height, angle, alpha, 0xff00ff);
    canvas->Redraw();
    return kEngineOk;
}

std::uint32_t CEngineGame::DrawToPlaneCentered(std::uint32_t entityId, int x, int y, int width, int height,
                                               std::uint32_t pictureKey, int srcX, int srcY, int srcWidth,
                                               int srcHeight, std::intptr_t ignored1, double angle, double alpha,
                                               std::uint32_t drawFlags, std::intptr_t ignored2) {
    // Here x and y are the top left corner, and they are turned into the centre DrawToPlane
    // expects. A 40 x 20 picture at (100, 50) is passed on as centre (120, 60), and DrawToPlane
    // brings it back to (100, 50).
    return DrawToPlane(entityId, x + width / 2, y + height / 2, width, height, pictureKey, srcX, srcY, srcWidth,
                       srcHeight, ignored1, angle, alpha, drawFlags, ignored2);
}
