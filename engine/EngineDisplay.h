// The engine's display: composes each frame in 32-bit pixels from a
// background and five planes (0 carries whole-area invalidations only;
// 1 and 2 scroll with the view; 3 and 4 are fixed to the screen, and 4 holds
// the modal stack), redraws only the changed rectangles unless full redraw
// is on, and presents them to a CDisplaySurface of the screen's depth: a
// 32-bit surface is drawn in place, a 16- or 24-bit one gets the changed
// rectangles of a frame buffer of the display's own, converted.
//
// Kinds 1 (frame picture), 1024 (follower) and 4096 (canvas) are drawn
// here; the kinds whose data belongs to their entity (16 timed frames,
// 256 point batches, 0x10000 particles) are drawn by a drawer their entity
// side registers with SetKindDrawer. A drawer changes only the frame's
// DrawableRect: a partial frame calls it once for each dirty rectangle it
// may touch, with the frame limited to that rectangle, and DrawingAgain
// tells it when this is not the entity's first draw of the frame.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/DisplayPlane.h"
#include "engine/DisplaySurface.h"
#include "engine/PixelBuf.h"

class ResourceManager;

struct VIEWINFO {
    int centerX = 0;
    int centerY = 0;
    int width = 0;
    int height = 0;
    int scrollX = 0;
    int scrollY = 0;
    int sceneWidth = 0;
    int sceneHeight = 0;
};

inline constexpr int kDisplayPlanes = 5;
inline constexpr int BGMODE_PICTURE = 2;
inline constexpr int BGMODE_COLOR = 4;

class CEngineDisplay {
public:
    using KindDrawer = std::function<void(CEngineDisplay& display, const PLANEENTRY& entry, PIXELBUF& frame)>;

    // Draws the pictures of `resources`, which outlives the display.
    explicit CEngineDisplay(ResourceManager& resources);
    virtual ~CEngineDisplay();
    CEngineDisplay(const CEngineDisplay&) = delete;
    CEngineDisplay& operator=(const CEngineDisplay&) = delete;

    void InitDepth(CDisplaySurface& target, int width, int height);
    // 0 after drawing, -1 when nothing had changed (nothing is presented).
    int Render(std::uint32_t time, CDisplaySurface& target);
    // True while the next Render has something to draw.
    bool HasFrameToRender() const { return m_bFullRedraw || AnyPending(); }

    int SetBackground(std::uint32_t pictureId, int x, int y, int width, int height, std::uint32_t flags);
    int SetBackgroundMode(int mode);
    void SetFullRedraw(bool on) { m_bFullRedraw = on; }
    bool IsFullRedraw() const { return m_bFullRedraw; }
    void SetSceneSize(int width, int height);
    void ScrollTo(int x, int y, bool redrawBackground);
    void ScrollBy(int dx, int dy);
    void InvalidateRect(int left, int top, int right, int bottom);
    void InvalidateAll();
    void RefreshBackground();
    void GetViewRecord(VIEWINFO& out) const { out = m_view; }
    std::uint32_t HitTest(int x, int y) const;

    bool IsDirty() const { return m_bDirty; }
    // While a drawer runs: true when the entity was drawn already in this
    // frame (into another dirty rectangle), so that what it advances with
    // the clock advances once a frame.
    bool DrawingAgain() const { return m_bDrawingAgain; }
    void ClearDirty() { m_bDirty = false; }
    int BitsPerPixel() const { return m_nBits; }
    std::uint32_t CurrentTime() const { return m_nTime; }
    const std::vector<RECT>& DirtyRects() const { return m_dirty; }
    ResourceManager* Resources() const { return m_pResources; }

    // Plane calls; an index outside 0..4 or an unknown handle does nothing.
    CDisplayPlane* Plane(int index) { return index >= 0 && index < kDisplayPlanes ? &m_planes[index] : nullptr; }
    std::uint32_t AddEntity(int plane, std::uint32_t entityId, const ENTITYGEOM& geom, double alpha,
                            std::uint32_t shown, KINDDATA* kind);
    void UpdateEntity(int plane, std::uint32_t handle, std::uint32_t shown, int layer, double alpha,
                      const ENTITYGEOM& geom);
    void UpdateEntityState(int plane, std::uint32_t handle, std::uint32_t shown, int layer, double alpha);
    void RemoveEntity(int plane, std::uint32_t handle);
    void SetHitTestable(int plane, std::uint32_t handle, bool on);
    void PushModal(std::uint32_t handle) { m_planes[4].PushModal(handle); }
    void PopModal(std::uint32_t handle) { m_planes[4].PopModal(handle); }
    std::uint32_t GetModal() const { return m_planes[4].GetModal(); }
    void MarkForRedraw(int plane, std::uint32_t handle);
    std::uint32_t GetEntityId(int plane, std::uint32_t handle) const;
    bool IsInView(int plane, std::uint32_t handle) const;

    void SetKindDrawer(std::uint32_t kind, KindDrawer drawer);
    // Draws one entry by its kind at a geometry (the entry's own, or a follower's).
    void DrawEntity(const PLANEENTRY& entry, const ENTITYGEOM& geom, double alpha, int depth = 0);
    // The screen area an entity's picture may touch: its box, one pixel
    // wider and taller for the centre of an odd size, or for a turned one
    // the square that holds every turn.
    static RECT DrawBox(const ENTITYGEOM& geom);
    // Cuts the rectangles to `within` and into pieces that do not overlap,
    // covering the same pixels.
    static void MakeDisjoint(std::vector<RECT>& rects, RECT within);

private:
    void CreateBuffers(int width, int height);
    void PassViewToPlanes();
    void ClampScroll();
    void DrawBackground(PIXELBUF& into, const std::vector<RECT>* only);
    // Makes the background cache exist exactly while it is kept; true when
    // it does.
    bool PrepareCache();
    bool AnyPending() const;

    ResourceManager* m_pResources;
    int m_nBits = 32;
    int m_nBytes = 4;
    bool m_bFullRedraw = false;
    bool m_bDirty = false;
    bool m_bDrawingAgain = false;
    std::vector<std::uint8_t> m_framePixels, m_cachePixels, m_ownBitmap;
    PIXELBUF m_frame, m_cache;
    int m_bgMode = BGMODE_COLOR;
    std::uint32_t m_bgColor = 0;
    std::uint32_t m_bgPicture = 0;
    RECT m_bgCut;  // x, y, x + width, y + height in the picture
    std::uint32_t m_bgFlags = 0;
    bool m_bHasBackground = false;
    VIEWINFO m_view;
    CDisplayPlane m_planes[kDisplayPlanes];
    std::vector<RECT> m_dirty;
    std::uint32_t m_nTime = 0;
    std::vector<const PLANEENTRY*> m_drawList;
    std::map<std::uint32_t, KindDrawer> m_drawers;
};
