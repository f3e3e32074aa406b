/*
 * Composes the entities of several planes over a background and hands the result to a display
 * surface. InitDepth sets up buffers and view, entity and scroll calls then leave pending areas on
 * the planes, and Render turns those into dirty rectangles, draws background and planes into them
 * and presents them. The view (centre, scroll, scene size) is shared by the background and the
 * planes, so a change to it has to be passed on with PassViewToPlanes or SetOrigin. The background
 * may be kept drawn in a cache of the frame's size, which has to be redrawn when its picture or
 * the frame size changes.
 */
#include "engine/EngineDisplay.h"

#include <algorithm>
#include <cstring>

#include "engine/DrawPicture.h"
#include "engine/ResourceManager.h"

CEngineDisplay::CEngineDisplay(ResourceManager& resources) : m_pResources(&resources) {}

CEngineDisplay::~CEngineDisplay() = default;

// Needs m_nBits and m_nBytes set beforehand, as they decide which buffers exist. For 32 bits
// m_frame has a size but no pixels until Render lends it the target's. The cache is emptied, so a
// caller that keeps a background must draw it again.
void CEngineDisplay::CreateBuffers(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    std::size_t n = std::size_t(width) * height;
    // A 32-bit target is the frame itself (Render draws into it); a frame
    // of its own, and the bitmap it is converted into, serve the 16- and
    // 24-bit screens only.
    if (m_nBits == 32) {
        m_framePixels = {};
        m_ownBitmap = {};
    } else {
        m_framePixels.assign(n * 4, 0);
        m_ownBitmap.assign(n * m_nBytes, 0);
    }
    m_frame = PIXELBUF{m_framePixels.empty() ? nullptr : m_framePixels.data(), width, height};
    // PrepareCache takes the cache's size from here, so this comes before the call.
    m_cache = PIXELBUF{nullptr, width, height};
    m_cachePixels = {};
    PrepareCache();
    m_view.width = width;
    m_view.height = height;
    m_view.centerX = width / 2;
    m_view.centerY = height / 2;
}

// Returns whether there is a cache to draw into. A buffer of the right size keeps its old pixels
// and a resized one starts as zeros, so callers draw the background after a true result.
bool CEngineDisplay::PrepareCache() {
    // Held only while a background is kept drawn.
    if (!(m_bgFlags & 1)) {
        m_cachePixels = {};
        m_cache.pPixels = nullptr;
        return false;
    }
    const std::size_t bytes = std::size_t(m_cache.nWidth) * m_cache.nHeight * 4;
    if (m_cachePixels.size() != bytes) m_cachePixels.assign(bytes, 0);
    m_cache.pPixels = m_cachePixels.empty() ? nullptr : m_cachePixels.data();
    return m_cache.pPixels != nullptr;
}

void CEngineDisplay::InitDepth(CDisplaySurface& target, int width, int height) {
    // The depth comes first because CreateBuffers picks its buffers by it.
    m_nBits = target.BitsPerPixel();
    m_nBytes = m_nBits / 8;
    m_bgMode = BGMODE_COLOR;
    m_bgColor = 0;
    m_bHasBackground = false;
    CreateBuffers(width, height);
    m_view.sceneWidth = width;
    m_view.sceneHeight = height;
    // ClampScroll brings this back into range. With a width of 640 the start of 321 is cut to 320,
    // the centre; with 641 the centre is 320 and the upper bound 321, so 321 stays.
    m_view.scrollX = width / 2 + 1;
    m_view.scrollY = height / 2 + 1;
    ClampScroll();
    PassViewToPlanes();
    InvalidateAll();
}

// Planes from 3 up get the display's centre as their scroll position, so they stay put when the
// scene scrolls. The scroll calls rely on this and move only planes 0 to 2.
void CEngineDisplay::PassViewToPlanes() {
    for (int i = 0; i < kDisplayPlanes; ++i) {
        bool fixed = i >= 3;
        m_planes[i].SetViewport(m_view.centerX, m_view.centerY, fixed ? m_view.centerX : m_view.scrollX,
                                fixed ? m_view.centerY : m_view.scrollY, m_view.width, m_view.height);
    }
}

// The scroll position is the scene point shown at the display's centre. For a display 640 wide
// (centre 320) and a scene of 1000, x is held between 320 and 680; for a scene of 400 the upper
// bound would be 80, and 320 is used.
void CEngineDisplay::ClampScroll() {
    // A scene smaller than the display keeps its left or top edge at the
    // display's: the lower bound wins.
    m_view.scrollX = std::max(m_view.centerX, std::min(m_view.scrollX, m_view.sceneWidth - m_view.centerX));
    m_view.scrollY = std::max(m_view.centerY, std::min(m_view.scrollY, m_view.sceneHeight - m_view.centerY));
}

// Goes through ScrollTo with the present position, so that it is clamped to the new scene. If the
// clamp changes nothing, no area is invalidated.
void CEngineDisplay::SetSceneSize(int width, int height) {
    m_view.sceneWidth = width;
    m_view.sceneHeight = height;
    ScrollTo(m_view.scrollX, m_view.scrollY, false);
}

// The comparison uses the clamped position, so pushing against the scene's edge counts as no
// scroll. The background is refreshed before that test and so is redrawn on request even when the
// position stays the same.
void CEngineDisplay::ScrollTo(int x, int y, bool redrawBackground) {
    int oldX = m_view.scrollX, oldY = m_view.scrollY;
    m_view.scrollX = x;
    m_view.scrollY = y;
    ClampScroll();
    if (redrawBackground) RefreshBackground();
    // What the scrolled planes showed before lies elsewhere now. An
    // unchanged scroll leaves the planes (and their pending areas) alone.
    if (m_view.scrollX == oldX && m_view.scrollY == oldY) return;
    for (int i = 0; i < 3; ++i) m_planes[i].SetOrigin(m_view.scrollX, m_view.scrollY);
    InvalidateAll();
}

void CEngineDisplay::ScrollBy(int dx, int dy) {
    int oldX = m_view.scrollX, oldY = m_view.scrollY;
    m_view.scrollX += dx;
    m_view.scrollY += dy;
    ClampScroll();
    RefreshBackground();
    if (m_view.scrollX == oldX && m_view.scrollY == oldY) return;
    for (int i = 0; i < 3; ++i) m_planes[i].SetOrigin(m_view.scrollX, m_view.scrollY);
    InvalidateAll();
}

// Passes the rectangle to plane 0 in the shape of an entity's geometry, centred in display
// coordinates. For left 0 and right 5 the centre is 2 and the width 5 becomes 6, which spans -1 to
// 5 and so covers the rectangle.
void CEngineDisplay::InvalidateRect(int left, int top, int right, int bottom) {
    ENTITYGEOM g;
    g.sx = left + (right - left) / 2;
    g.sy = top + (bottom - top) / 2;
    g.width = right - left;
    g.height = bottom - top;
    g.radius = HalfDiagonal(g.width, g.height);
    // The centre of an odd width lies half a pixel left: widen by one so the
    // rectangle is covered whole.
    if (g.width & 1) g.width += 1;
    if (g.height & 1) g.height += 1;
    m_planes[0].AddDirty(g);
    m_bDirty = true;
}

// Uses the frame's size, so after a resize it must follow CreateBuffers.
void CEngineDisplay::InvalidateAll() { InvalidateRect(0, 0, m_frame.nWidth, m_frame.nHeight); }

int CEngineDisplay::SetBackgroundMode(int mode) {
    if (mode != m_bgMode) {
        m_bgMode = mode;
        InvalidateAll();
    }
    return 999999;
}

// The checks come before the first change, so a result of 0 leaves the old background whole. The
// area is cut to the picture: 200 pixels from x 700 of a picture 800 wide become 100. Success also
// resets the scroll and shrinks the scene to the display's size, so a larger scene has to be set
// after this call.
int CEngineDisplay::SetBackground(std::uint32_t pictureId, int x, int y, int width, int height, std::uint32_t flags) {
    RESPICTURE* pic = m_pResources->GetPicture(pictureId);
    if (!pic || x < 0 || y < 0) return 0;
    width = std::min(width, int(pic->nWidth) - x);
    height = std::min(height, StackedHeight(*pic) - y);
    if (width < 0 || height < 0) return 0;
    m_view.scrollX = m_view.centerX;
    m_view.scrollY = m_view.centerY;
    m_view.sceneWidth = m_view.width;
    m_view.sceneHeight = m_view.height;
    for (int i = 0; i < 3; ++i) m_planes[i].SetOrigin(m_view.scrollX, m_view.scrollY);
    m_bgMode = BGMODE_PICTURE;
    m_bgPicture = pictureId;
    m_bgCut = RECT{x, y, x + width, y + height};
    m_bgFlags = flags;
    m_bHasBackground = true;
    // PrepareCache reads m_bgFlags, so the flags are stored above first. The cache is filled now
    // because Render only copies from it.
    if (PrepareCache()) DrawBackground(m_cache, nullptr);
    InvalidateAll();
    return 999999;
}

// Does nothing unless the background is kept drawn; otherwise Render draws it straight into the
// frame.
void CEngineDisplay::RefreshBackground() {
    if (PrepareCache()) DrawBackground(m_cache, nullptr);
}

// A null `only` means the whole buffer.
void CEngineDisplay::DrawBackground(PIXELBUF& into, const std::vector<RECT>* only) {
    if (!into.pPixels) return;
    std::vector<RECT> whole{RECT{0, 0, into.nWidth, into.nHeight}};
    const std::vector<RECT>& rects = only ? *only : whole;
    for (RECT r : rects) {
        r = IntersectRects(r, RECT{0, 0, into.nWidth, into.nHeight});
        if (RectEmpty(r)) continue;
        // Modes other than colour start from zero bytes, which also remain wherever the picture
        // leaves pixels untouched. A colour of 0x112233 is stored as the bytes 0x11, 0x22, 0x33
        // and 255.
        std::uint8_t fill[4] = {0, 0, 0, 0};
        if (m_bgMode == BGMODE_COLOR) {
            fill[0] = std::uint8_t(m_bgColor >> 16);
            fill[1] = std::uint8_t(m_bgColor >> 8);
            fill[2] = std::uint8_t(m_bgColor);
            fill[3] = 255;
        }
        for (int y = r.top; y < r.bottom; ++y) {
            std::uint8_t* p = into.pPixels + (std::size_t(y) * into.nWidth + r.left) * 4;
            for (int x = r.left; x < r.right; ++x, p += 4) std::memcpy(p, fill, 4);
        }
        if (m_bgMode != BGMODE_PICTURE || !m_bHasBackground) continue;
        RESPICTURE* pic = m_pResources->GetPicture(m_bgPicture);
        if (!pic) continue;
        // The picture is placed over the full display each time and only clipped to `r`, so pieces
        // drawn in different frames line up.
        ENTITYGEOM g;
        g.x = g.sx = m_view.centerX;
        g.y = g.sy = m_view.centerY;
        g.width = m_view.width;
        g.height = m_view.height;
        g.flags = GEOM_CLIP;
        g.clip = r;
        DrawPicture(into, g, *pic, m_bgCut.left, m_bgCut.top, m_bgCut.right - m_bgCut.left,
                    m_bgCut.bottom - m_bgCut.top, 1.0, kNoColor);
    }
}

bool CEngineDisplay::AnyPending() const {
    for (const CDisplayPlane& p : m_planes)
        if (p.HasPending()) return true;
    return false;
}

// Returns -1 when there was nothing to draw and 0 after a frame; the time is stored in both cases.
int CEngineDisplay::Render(std::uint32_t time, CDisplaySurface& target) {
    m_nTime = time;
    if (!AnyPending() && !m_bFullRedraw) return -1;

    // The target's size decides the frame's.
    if (target.Width() != m_frame.nWidth || target.Height() != m_frame.nHeight || target.BitsPerPixel() != m_nBits) {
        // The steps build on each other: the depth picks the buffers, the new centre sets the
        // scroll limits, and the planes need the clamped view. The cache was emptied with the
        // buffers and is drawn again, and the whole new frame is marked before the dirty
        // rectangles are gathered below.
        m_nBits = target.BitsPerPixel();
        m_nBytes = m_nBits / 8;
        CreateBuffers(target.Width(), target.Height());
        ClampScroll();
        PassViewToPlanes();
        RefreshBackground();
        InvalidateAll();
    }

    m_dirty.clear();
    if (m_bFullRedraw) {
        // The whole frame is drawn anyway, so the pending areas are dropped rather than left for
        // the next call.
        for (CDisplayPlane& p : m_planes) p.ClearPending();
        m_dirty.push_back(RECT{0, 0, m_frame.nWidth, m_frame.nHeight});
    } else {
        for (CDisplayPlane& p : m_planes) p.MergeDirtyRects(m_dirty);
        // Rectangles must not overlap, since an entity is drawn once into each. In a shared area
        // one with alpha 0.5 would be blended twice and cover 0.75 of what lies below.
        MakeDisjoint(m_dirty, RECT{0, 0, m_frame.nWidth, m_frame.nHeight});
    }

    // A 32-bit frame is composed straight into the target's pixels, which
    // keep the last frame: the same picture as composing it apart and
    // copying the changed rectangles over, without the copy. A partial frame
    // therefore changes nothing outside its dirty rectangles: each entity is
    // drawn once into each rectangle it may touch, limited to it.
    const bool direct = m_nBits == 32;
    // The pixels are only lent: the pointer is dropped at the end of this call, as the next target
    // may have others.
    if (direct) m_frame.pPixels = target.Pixels();

    // Background, under the dirty rectangles (all of them in full mode).
    if (m_cache.pPixels && m_bgMode == BGMODE_PICTURE && m_bHasBackground) {
        // Cache and frame have the same size, so one offset serves both. The width is held at 0 or
        // more because a negative one would turn into a huge byte count.
        for (RECT r : m_dirty) {
            r = IntersectRects(r, RECT{0, 0, m_frame.nWidth, m_frame.nHeight});
            for (int y = r.top; y < r.bottom; ++y)
                std::memcpy(m_frame.pPixels + (std::size_t(y) * m_frame.nWidth + r.left) * 4,
                            m_cache.pPixels + (std::size_t(y) * m_frame.nWidth + r.left) * 4,
                            std::size_t(std::max(0, r.right - r.left)) * 4);
        }
    } else {
        DrawBackground(m_frame, &m_dirty);
    }

    // Planes are drawn in rising order, so a higher one covers a lower one. Plane 0 is left out
    // here; InvalidateRect uses it to carry areas.
    for (int i = 1; i < kDisplayPlanes; ++i) {
        m_planes[i].BuildDrawList(m_dirty, m_bFullRedraw, m_drawList);
        for (const PLANEENTRY* e : m_drawList) {
            if (m_bFullRedraw) {
                DrawEntity(*e, e->live, e->alpha);
                continue;
            }
            // Pictures, timed frames and canvases draw within their box;
            // the other kinds (particles, point batches, followers) may draw
            // anywhere.
            const std::uint32_t kind = e->pKind ? e->pKind->nKind : 0;
            const bool boxed = kind == BIT_SINGLE || kind == ENTITY_RESPICTURE || kind == ENTITY_CANVAS;
            const RECT box = DrawBox(e->live);
            // False for the first rectangle an entity is really drawn into and true for its later
            // ones in the same frame. Rectangles skipped by the box test do not count.
            m_bDrawingAgain = false;
            for (const RECT& r : m_dirty) {
                if (boxed && !RectsMeet(box, r)) continue;
                m_frame.limit = r;
                DrawEntity(*e, e->live, e->alpha);
                m_bDrawingAgain = true;
            }
            m_bDrawingAgain = false;
            // Back to the default limit, or the last rectangle would also confine whatever is
            // drawn next.
            m_frame.limit = PIXELBUF{}.limit;
        }
        m_drawList.clear();
    }

    // Present: drawn in place, or converted into our own bitmap and then
    // into the target, whole or rectangle by rectangle.
    std::size_t n = std::size_t(m_frame.nWidth) * m_frame.nHeight;
    if (m_bFullRedraw) {
        if (direct) {
            target.WriteAll(nullptr);
        } else {
            ConvertPixels(m_frame.pPixels, m_ownBitmap.data(), n, m_nBits);
            target.WriteAll(m_ownBitmap.data());
        }
    } else {
        for (RECT r : m_dirty) {
            r = IntersectRects(r, RECT{0, 0, m_frame.nWidth, m_frame.nHeight});
            if (RectEmpty(r)) continue;
            if (direct) {
                target.MarkWritten(r);
                continue;
            }
            for (int y = r.top; y < r.bottom; ++y) {
                // One pixel index serves both buffers, scaled by their bytes per pixel. In a frame
                // 640 wide, x 10 and y 2 give 1290, which is byte 5160 of the frame and 2580 of a
                // 16-bit bitmap.
                std::size_t at = std::size_t(y) * m_frame.nWidth + r.left;
                ConvertPixels(m_frame.pPixels + at * 4, m_ownBitmap.data() + at * m_nBytes,
                              std::size_t(r.right - r.left), m_nBits);
            }
            target.CopyRect(m_ownBitmap.data(), r);
        }
    }
    if (direct) m_frame.pPixels = nullptr;
    m_bDirty = true;
    return 0;
}

// A box sure to hold the entity, for choosing the rectangles it is drawn into; being a little too
// large only costs a draw. When turned it is a square around the radius with 2 pixels to spare,
// and a missing radius is computed but not stored. Otherwise both roundings of an odd size fit:
// width 5 at sx 10 gives 7 to 13, which holds 7 to 12 as well as 8 to 13.
RECT CEngineDisplay::DrawBox(const ENTITYGEOM& g) {
    if (g.angle != 0.0) {
        const int reach = (g.radius > 0 ? g.radius : HalfDiagonal(g.width, g.height)) + 2;
        return RECT{g.sx - reach, g.sy - reach, g.sx + reach, g.sy + reach};
    }
    const int left = g.sx - (g.width + 1) / 2, top = g.sy - (g.height + 1) / 2;
    return RECT{left, top, left + g.width + 1, top + g.height + 1};
}

// Each rectangle is cut against those already accepted in `out`, and only its uncovered pieces are
// added, so `out` stays free of overlaps and covers the same area within `within`.
void CEngineDisplay::MakeDisjoint(std::vector<RECT>& rects, RECT within) {
    std::vector<RECT> out, pieces, next;
    for (RECT r : rects) {
        r = IntersectRects(r, within);
        if (RectEmpty(r)) continue;
        pieces.assign(1, r);
        for (const RECT& taken : out) {
            next.clear();
            for (const RECT& p : pieces) {
                if (!RectsMeet(p, taken)) {
                    next.push_back(p);
                    continue;
                }
                // What of p lies above, below, left and right of `taken`.
                const RECT cut = IntersectRects(p, taken);
                // The upper and lower pieces take the full width and the side pieces only the
                // height of the cut, so the pieces do not overlap each other. With 0,0,10,10
                // taken, 5,5,15,15 leaves 5,10,15,15 below and 10,5,15,10 on the right.
                if (p.top < cut.top) next.push_back(RECT{p.left, p.top, p.right, cut.top});
                if (cut.bottom < p.bottom) next.push_back(RECT{p.left, cut.bottom, p.right, p.bottom});
                if (p.left < cut.left) next.push_back(RECT{p.left, cut.top, cut.left, cut.bottom});
                if (cut.right < p.right) next.push_back(RECT{cut.right, cut.top, p.right, cut.bottom});
            }
            pieces.swap(next);
            // Nothing is left once the rectangle is wholly covered.
            if (pieces.empty()) break;
        }
        out.insert(out.end(), pieces.begin(), pieces.end());
    }
    rects.swap(out);
}

// Geometry and alpha are passed apart from the entry, so that a follower can show another entity's
// picture at its own place and alpha. `depth` is 0 for entities drawn by Render and 1 for a
// followed one.
void CEngineDisplay::DrawEntity(const PLANEENTRY& e, const ENTITYGEOM& geom, double alpha, int depth) {
    if (!e.pKind) return;
    switch (e.pKind->nKind) {
        case BIT_SINGLE: {
            auto* block = e.pKind->pBlock.As<const FRAMEPICDATA>();
            // An entity made from a picture that was never loaded (key 0)
            // has no picture and draws nothing.
            if (!block || block->nPictureKey == 0) return;
            RESPICTURE* pic = m_pResources->GetPicture(block->nPictureKey);
            if (!pic) m_pResources->Fatal("图片资源" + std::to_string(block->nPictureKey));
            // The block's back colour, which the entity's back-colour call changes.
            DrawPicture(m_frame, geom, *pic, block->x, block->y, block->width, block->height, alpha, block->nBackColor);
            return;
        }
        case ENTITY_FOLLOW: {
            auto* block = e.pKind->pBlock.As<const FOLLOWDATA>();
            // A follower reached through another follower draws nothing, so two that follow each
            // other cannot recurse without end.
            if (!block || depth > 0 || block->nPlane >= kDisplayPlanes) return;
            // A followed entity that is gone draws nothing.
            const PLANEENTRY* followed = m_planes[block->nPlane].FindEntry(block->hFollowed);
            // A recorded id must match the entry found by the handle, so a different entity under
            // that handle is not drawn. An id of 0 skips this test.
            if (followed && (!block->nFollowedId || followed->nEntityId == block->nFollowedId))
                DrawEntity(*followed, geom, alpha, depth + 1);
            return;
        }
        case ENTITY_CANVAS: {
            auto* c = e.pKind->pBlock.As<const CANVASPIXELS>();
            // The view's sizes are 16 bits wide; a canvas 65536 pixels wide would wrap to 0.
            if (!c || !c->pPixels || c->nWidth > 0xFFFF || c->nHeight > 0xFFFF) return;
            PICTUREVIEW scratch;
            scratch.nWidth = std::uint16_t(c->nWidth);
            scratch.nHeight = std::uint16_t(c->nHeight);
            // The view only borrows the canvas's pixels for the length of this draw; nothing is
            // copied.
            scratch.pPixels = reinterpret_cast<const std::uint8_t*>(c->pPixels);
            scratch.nPixelBytes = std::min<std::uint32_t>(c->nByteSize, c->nWidth * c->nHeight * 4);
            scratch.nFrames = 1;
            scratch.nFlags = PIC_ALPHA;
            DrawPicture(m_frame, geom, scratch, 0, 0, int(c->nWidth), int(c->nHeight), alpha, c->nBackColor);
            return;
        }
        default: {
            // Other kinds are drawn by the function registered with SetKindDrawer; a kind without
            // one draws nothing.
            auto it = m_drawers.find(e.pKind->nKind);
            if (it == m_drawers.end()) return;
            if (&geom == &e.live || depth == 0) {
                it->second(*this, e, m_frame);
            } else {
                // The drawer reads the place from the entry, so a followed entity is drawn through
                // a copy that holds the follower's geometry. The plane's own entry stays
                // unchanged.
                PLANEENTRY at = e;
                at.live = geom;
                it->second(*this, at, m_frame);
            }
        }
    }
}

// An empty function removes the kind's drawer, and a second one for the same kind replaces the
// first.
void CEngineDisplay::SetKindDrawer(std::uint32_t kind, KindDrawer drawer) {
    if (drawer) m_drawers[kind] = std::move(drawer);
    else m_drawers.erase(kind);
}

// Searches from plane 4 down, against the drawing order, so that the entity on the highest plane
// wins. Returns 0 when no plane has one at the point.
std::uint32_t CEngineDisplay::HitTest(int x, int y) const {
    for (int i = 4; i >= 1; --i)
        if (std::uint32_t id = m_planes[i].EntityAtPoint(x, y, m_pResources)) return id;
    return 0;
}

// The handle returned belongs to this plane, so later calls must pass the same plane with it. 0
// means that there is no such plane.
std::uint32_t CEngineDisplay::AddEntity(int plane, std::uint32_t entityId, const ENTITYGEOM& geom, double alpha,
                                        std::uint32_t shown, KINDDATA* kind) {
    CDisplayPlane* p = Plane(plane);
    return p ? p->QueueDraw(entityId, geom, alpha, shown, kind) : 0;
}

void CEngineDisplay::UpdateEntity(int plane, std::uint32_t handle, std::uint32_t shown, int layer, double alpha,
                                  const ENTITYGEOM& geom) {
    if (CDisplayPlane* p = Plane(plane)) p->UpdateEntity(handle, shown, layer, alpha, geom);
}

// Leaves out the geometry, for changes of visibility, layer or alpha alone.
void CEngineDisplay::UpdateEntityState(int plane, std::uint32_t handle, std::uint32_t shown, int layer, double alpha) {
    if (CDisplayPlane* p = Plane(plane)) p->UpdateEntityState(handle, shown, layer, alpha);
}

void CEngineDisplay::RemoveEntity(int plane, std::uint32_t handle) {
    if (CDisplayPlane* p = Plane(plane)) p->RemoveEntity(handle);
}

void CEngineDisplay::SetHitTestable(int plane, std::uint32_t handle, bool on) {
    if (CDisplayPlane* p = Plane(plane)) p->SetHitTestable(handle, on);
}

void CEngineDisplay::MarkForRedraw(int plane, std::uint32_t handle) {
    if (CDisplayPlane* p = Plane(plane)) p->MarkForRedraw(handle);
}

// The range is checked here before the array is indexed; a plane outside it gives 0.
std::uint32_t CEngineDisplay::GetEntityId(int plane, std::uint32_t handle) const {
    return plane >= 0 && plane < kDisplayPlanes ? m_planes[plane].GetEntityId(handle) : 0;
}

bool CEngineDisplay::IsInView(int plane, std::uint32_t handle) const {
    return plane >= 0 && plane < kDisplayPlanes && m_planes[plane].IsInView(handle);
}
