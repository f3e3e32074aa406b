/*
 * Tracks the entities placed on one plane, works out what has to be repainted and finds what lies
 * under a point. Adding, changing or removing a listed entry (shown and in view) queues geometry
 * snapshots in m_pending; MergeDirtyRects turns them into screen rectangles, and BuildDrawList
 * picks the entries that meet those, bottom layer first. TransformRect must place a geometry on
 * the screen before the area tests, which read sx and sy. m_sorted points into m_entries under
 * keys made from the snapshot's layer, so a changed entry has to be taken out under its old key.
 */
#include "engine/DisplayPlane.h"

#include <algorithm>
#include <cmath>

#include "engine/ResourceManager.h"

namespace {

int RadiusOf(const ENTITYGEOM& g) { return g.radius > 0 ? g.radius : HalfDiagonal(g.width, g.height); }

// The rotated outline's corners on the screen.
void Corners(const ENTITYGEOM& g, double (&px)[4], double (&py)[4]) {
    // Halves round up, so an odd size lies one pixel further left and up: width 5 at sx 10 gives
    // hw 3 and spans 7 to 12.
    int hw = (g.width + 1) / 2, hh = (g.height + 1) / 2;
    const double xs[4] = {double(g.sx - hw), double(g.sx - hw + g.width), double(g.sx - hw + g.width),
                          double(g.sx - hw)};
    const double ys[4] = {double(g.sy - hh), double(g.sy - hh), double(g.sy - hh + g.height),
                          double(g.sy - hh + g.height)};
    for (int k = 0; k < 4; ++k) {
        px[k] = xs[k];
        py[k] = ys[k];
        RotatePoint(px[k], py[k], g.sx, g.sy, g.angle, 1);
    }
}

}  // namespace

// A turned geometry gets the square around its radius, which holds it at any angle. If the clip
// misses the box the result is empty, and MergeDirtyRects skips it.
RECT DirtyRectOf(const ENTITYGEOM& g) {
    RECT r;
    if (g.angle != 0.0) {
        int rad = RadiusOf(g);
        r = RECT{g.sx - rad, g.sy - rad, g.sx + rad, g.sy + rad};
    } else {
        int l = g.sx - (g.width + 1) / 2, t = g.sy - (g.height + 1) / 2;
        r = RECT{l, t, l + g.width, t + g.height};
    }
    if (g.flags & GEOM_CLIP) r = IntersectRects(r, g.clip);
    return r;
}

namespace {
// The area an unturned geometry can touch, one pixel wider and taller than
// its box for the centre of an odd size.
RECT UnturnedArea(const ENTITYGEOM& g) {
    const int hw = (g.width + 1) / 2, hh = (g.height + 1) / 2;
    return RECT{g.sx - hw, g.sy - hh, g.sx - hw + g.width + 1, g.sy - hh + g.height + 1};
}

bool AreaMeetsAny(const ENTITYGEOM& g, const std::vector<RECT>& rects) {
    if (g.angle != 0.0) return std::any_of(rects.begin(), rects.end(), [&](const RECT& r) { return AreaMeets(g, r); });
    const RECT box = UnturnedArea(g);
    return std::any_of(rects.begin(), rects.end(), [&](const RECT& r) { return RectsMeet(box, r); });
}
}  // namespace

bool AreaMeets(const ENTITYGEOM& g, const RECT& r) {
    int hw = (g.width + 1) / 2, hh = (g.height + 1) / 2;
    if (g.angle == 0.0) return RectsMeet(UnturnedArea(g), r);
    // The square about the centre that holds every turn of the outline: a
    // rectangle outside it cannot meet the outline.
    const int reach = RadiusOf(g) + 2;
    if (!RectsMeet(RECT{g.sx - reach, g.sy - reach, g.sx + reach, g.sy + reach}, r)) return false;
    double px[4], py[4];
    Corners(g, px, py);
    const double rx[4] = {double(r.left), double(r.right), double(r.right), double(r.left)};
    const double ry[4] = {double(r.top), double(r.top), double(r.bottom), double(r.bottom)};
    // Both shapes are convex, so they meet if two edges cross or if one lies inside the other. The
    // edge pairs settle the first case; the two centre tests after them settle the second, one for
    // each way round.
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            if (SegmentIntersect(px[a], py[a], px[(a + 1) % 4], py[(a + 1) % 4], rx[b], ry[b], rx[(b + 1) % 4],
                                 ry[(b + 1) % 4], nullptr, nullptr))
                return true;
    if (g.sx >= r.left && g.sx < r.right && g.sy >= r.top && g.sy < r.bottom) return true;
    double cx = r.left + (r.right - r.left) / 2.0, cy = r.top + (r.bottom - r.top) / 2.0;
    RotatePoint(cx, cy, g.sx, g.sy, g.angle, 0);
    return cx >= g.sx - hw && cx < g.sx - hw + g.width && cy >= g.sy - hh && cy < g.sy - hh + g.height;
}

void CDisplayPlane::SetViewport(int cx, int cy, int scrollX, int scrollY, int width, int height) {
    m_cx = cx;
    m_cy = cy;
    m_width = width;
    m_height = height;
    // The rounded distance from the centre to the view's top left corner, 500 for 400 and 300.
    // TransformRect takes it as the view's radius for turned geometry.
    m_radius = int(std::sqrt(double(cx) * cx + double(cy) * cy) + 0.5);
    SetOrigin(scrollX, scrollY);
}

// Queued areas are dropped because they hold screen positions under the old scroll. Relist queues
// the new places but not the ones left behind, so covering those takes a full repaint.
void CDisplayPlane::SetOrigin(int scrollX, int scrollY) {
    m_scrollX = scrollX;
    m_scrollY = scrollY;
    m_pending.clear();
    Relist();
}

void CDisplayPlane::Relist() {
    m_sorted.clear();
    m_orderStale = true;
    for (auto& [h, e] : m_entries) {
        e.nInView = TransformRect(e.live);
        if (e.nInView) {
            int layer = e.snapshot.layer;
            e.snapshot = e.live;
            e.snapshot.layer = layer;
            m_pending.push_back(e.snapshot);
            if (e.nShown) m_sorted.emplace(KeyOf(e), &e);
        }
    }
}

bool CDisplayPlane::TransformRect(ENTITYGEOM& g) const {
    // The scroll point lands on the view's centre: x 1000 with scroll 900 and centre 400 gives sx
    // 500. The clip test below needs these values already written.
    g.sx = g.x - m_scrollX + m_cx;
    g.sy = g.y - m_scrollY + m_cy;
    bool in;
    if (g.angle != 0.0) {
        double dx = g.x - m_scrollX, dy = g.y - m_scrollY, reach = double(m_radius) + RadiusOf(g);
        in = dx * dx + dy * dy < reach * reach;
    } else {
        // The comparisons lean towards in view: a box of width 4 at sx -2 ends exactly at the left
        // edge and still counts.
        int hw = (g.width + 1) / 2, hh = (g.height + 1) / 2;
        in = !(g.sx + hw < 0 || g.sx - hw >= m_width || g.sy + hh < 0 || g.sy - hh >= m_height);
    }
    if (in && (g.flags & GEOM_CLIP)) in = AreaMeets(g, g.clip);
    if (in) g.flags |= GEOM_INVIEW;
    else g.flags &= ~GEOM_INVIEW;
    return in;
}

// Handles count up from 1, so 0 can stand for no entry. An entry that is hidden or out of view is
// stored but stays out of m_sorted until an update or a scroll lists it.
std::uint32_t CDisplayPlane::QueueDraw(std::uint32_t entityId, const ENTITYGEOM& geom, double alpha,
                                       std::uint32_t shown, KINDDATA* kind) {
    std::uint32_t h = m_nextHandle++;
    PLANEENTRY e;
    e.handle = h;
    e.nEntityId = entityId;
    e.live = geom;
    e.nShown = shown == 1 ? 1 : 0;
    e.alpha = alpha;
    e.pKind = kind;
    e.nInView = TransformRect(e.live);
    e.snapshot = e.live;
    // m_sorted must point at the map's own copy, not at the local one.
    auto& stored = m_entries[h] = e;
    if (Listed(stored)) {
        m_sorted.emplace(KeyOf(stored), &stored);
        m_orderStale = true;
        m_pending.push_back(stored.snapshot);
    }
    return h;
}

// Queues both the area the entry leaves and the one it takes, so the uncovered ground is repainted
// too. A shown value of 0 hides, 1 shows, and others leave the state as it was.
void CDisplayPlane::UpdateEntity(std::uint32_t handle, std::uint32_t shown, int layer, double alpha,
                                 const ENTITYGEOM& geom) {
    auto it = m_entries.find(handle);
    if (it == m_entries.end()) return;
    PLANEENTRY& e = it->second;
    if (&e.live != &geom) e.live = geom;
    ENTITYGEOM& live = e.live;
    live.layer = layer;
    bool inView = TransformRect(live);
    std::uint32_t newShown = shown == 0 ? 0 : shown == 1 ? 1 : e.nShown;
    const bool wasListed = Listed(e);
    // Saved before the snapshot is replaced: KeyOf reads the layer from it, and the old node could
    // not be found under the new key.
    const SortKey oldKey = KeyOf(e);
    if (wasListed) m_pending.push_back(e.snapshot);
    e.nShown = newShown;
    e.nInView = inView;
    e.alpha = alpha;
    e.snapshot = live;
    const bool listed = Listed(e);
    if (listed) m_pending.push_back(e.snapshot);
    // A move within its layer keeps its place in the order.
    if (wasListed != listed || (listed && KeyOf(e) != oldKey)) {
        if (wasListed) m_sorted.erase(oldKey);
        if (listed) m_sorted.emplace(KeyOf(e), &e);
        m_orderStale = true;
    }
    // The floor follows the modal entry's layer. PopModal comes second because it may set the
    // floor for the next entry in the stack.
    if (handle == m_modalHandle) {
        m_floor = layer - 1;
        if (!e.nShown) PopModal(handle);
    }
}

void CDisplayPlane::UpdateEntityState(std::uint32_t handle, std::uint32_t shown, int layer, double alpha) {
    auto it = m_entries.find(handle);
    if (it == m_entries.end()) return;
    PLANEENTRY& e = it->second;
    std::uint32_t newShown = shown == 0 ? 0 : shown == 1 ? 1 : e.nShown;
    // The area stays the same, so one snapshot covers hiding, showing, and a change of layer or
    // alpha.
    if (e.nInView && (e.nShown || newShown)) m_pending.push_back(e.snapshot);
    const bool wasListed = Listed(e);
    const SortKey oldKey = KeyOf(e);
    e.nShown = newShown;
    e.alpha = alpha;
    e.snapshot.layer = layer;
    e.live.layer = layer;
    const bool listed = Listed(e);
    if (wasListed != listed || (listed && KeyOf(e) != oldKey)) {
        if (wasListed) m_sorted.erase(oldKey);
        if (listed) m_sorted.emplace(KeyOf(e), &e);
        m_orderStale = true;
    }
    if (handle == m_modalHandle) {
        m_floor = layer - 1;
        if (!e.nShown) PopModal(handle);
    }
}

void CDisplayPlane::RemoveEntity(std::uint32_t handle) {
    auto it = m_entries.find(handle);
    if (it == m_entries.end()) return;
    PLANEENTRY& e = it->second;
    if (Listed(e)) {
        // The area of its current geometry, as last placed on the screen.
        m_pending.push_back(e.snapshot);
        m_sorted.erase(KeyOf(e));
        m_orderStale = true;
    }
    m_entries.erase(it);
    // If this is the modal entry, the first call may clear the modal state, and PopModal then
    // hands it to the entry below in the stack.
    SetHitTestable(handle, false);
    PopModal(handle);
}

void CDisplayPlane::SetHitTestable(std::uint32_t handle, bool on) {
    if (on) {
        auto it = m_entries.find(handle);
        if (it != m_entries.end()) m_hitTest[handle] = it->second.nEntityId;
        return;
    }
    if (m_hitTest.erase(handle) && handle == m_modalHandle) {
        m_modalHandle = 0;
        m_floor = 0;
    }
}

// Handle 0 empties the whole stack. Otherwise the entry moves to the top and is held once: pushing
// 3 onto 3, 5 leaves 5, 3.
void CDisplayPlane::PushModal(std::uint32_t handle) {
    if (handle == 0) {
        m_modal.clear();
        m_modalHandle = 0;
        m_floor = 0;
        return;
    }
    auto it = m_entries.find(handle);
    if (it == m_entries.end() || handle == m_modalHandle) return;
    m_modal.erase(std::remove(m_modal.begin(), m_modal.end(), handle), m_modal.end());
    m_modal.push_back(handle);
    m_modalHandle = handle;
    // One below the entry's own layer, because EntityAtPoint takes layers above the floor: a modal
    // on layer 10 gives 9, so layer 10 can be hit and layer 9 cannot.
    m_floor = it->second.snapshot.layer - 1;
}

// With 3, 5 on the stack, popping 5 makes 3 modal again with a floor from its layer, while popping
// 3 changes neither modal nor floor.
void CDisplayPlane::PopModal(std::uint32_t handle) {
    auto pos = std::find(m_modal.begin(), m_modal.end(), handle);
    if (pos == m_modal.end()) return;
    bool top = pos + 1 == m_modal.end();
    m_modal.erase(pos);
    if (!top) return;
    if (m_modal.empty()) {
        m_modalHandle = 0;
        m_floor = 0;
        return;
    }
    m_modalHandle = m_modal.back();
    auto it = m_entries.find(m_modalHandle);
    m_floor = it != m_entries.end() ? it->second.snapshot.layer - 1 : 0;
}

std::uint32_t CDisplayPlane::GetModal() const {
    auto it = m_entries.find(m_modalHandle);
    return it == m_entries.end() ? 0 : it->second.nEntityId;
}

void CDisplayPlane::MarkForRedraw(std::uint32_t handle) {
    auto it = m_entries.find(handle);
    if (it != m_entries.end() && Listed(it->second)) it->second.nForced = 1;
}

std::uint32_t CDisplayPlane::GetEntityId(std::uint32_t handle) const {
    auto it = m_entries.find(handle);
    return it == m_entries.end() ? 0 : it->second.nEntityId;
}

bool CDisplayPlane::IsInView(std::uint32_t handle) const {
    auto it = m_entries.find(handle);
    return it != m_entries.end() && it->second.nInView;
}

const PLANEENTRY* CDisplayPlane::FindEntry(std::uint32_t handle) const {
    auto it = m_entries.find(handle);
    return it == m_entries.end() ? nullptr : &it->second;
}

bool CDisplayPlane::RectToScreen(RECT& r) const {
    RECT s{r.left + m_cx - m_scrollX, r.top + m_cy - m_scrollY, r.right + m_cx - m_scrollX,
           r.bottom + m_cy - m_scrollY};
    RECT cut = IntersectRects(s, RECT{0, 0, m_width, m_height});
    if (RectEmpty(cut)) return false;
    r = cut;
    return true;
}

// Each snapshot joins the first rectangle it fits, or is appended. The list is not compacted
// afterwards, so its rectangles may still overlap.
void CDisplayPlane::MergeDirtyRects(std::vector<RECT>& list) {
    for (const ENTITYGEOM& g : m_pending) {
        RECT r = DirtyRectOf(g);
        if (RectEmpty(r)) continue;
        bool taken = false;
        for (RECT& e : list) {
            if (RectContains(r, e)) {
                e = r;
                taken = true;
                break;
            }
            if (RectContains(e, r)) {
                taken = true;
                break;
            }
            // Rectangles with the same columns or the same rows join even across a gap: 0,0,10,10
            // and 0,50,10,60 become 0,0,10,60. That may cover more than changed, but not less.
            if ((r.left == e.left && r.right == e.right) || (r.top == e.top && r.bottom == e.bottom)) {
                e = RECT{std::min(r.left, e.left), std::min(r.top, e.top), std::max(r.right, e.right),
                         std::max(r.bottom, e.bottom)};
                taken = true;
                break;
            }
        }
        if (!taken) list.push_back(r);
    }
    m_pending.clear();
}

void CDisplayPlane::BuildDrawList(const std::vector<RECT>& dirty, bool all, std::vector<const PLANEENTRY*>& out) {
    out.clear();
    if (m_orderStale) {
        m_order.clear();
        for (const auto& [key, entry] : m_sorted) m_order.push_back(entry);
        m_orderStale = false;
    }
    for (PLANEENTRY* entry : m_order) {
        PLANEENTRY& e = *entry;
        bool draw = all || e.nForced;
        e.nForced = 0;
        if (draw || AreaMeetsAny(e.live, dirty)) out.push_back(&e);
    }
}

// Keeps the highest layer hit so far. Entries are tried in handle order and a later one must lie
// strictly higher, so the lowest handle wins within a layer.
std::uint32_t CDisplayPlane::EntityAtPoint(int x, int y, ResourceManager* resources) const {
    ScreenToScene(x, y);
    // Starting at the floor shuts out what lies under a modal. Without one the floor is 0, so
    // entries on layer 0 or below are not hit.
    int best = m_floor;
    std::uint32_t answer = 0;
    for (const auto& [handle, id] : m_hitTest) {
        auto it = m_entries.find(handle);
        if (it == m_entries.end()) continue;
        const PLANEENTRY& e = it->second;
        if (!e.nShown || !e.nInView) continue;
        const ENTITYGEOM& g = e.live;
        double px = x, py = y;
        RotatePoint(px, py, g.x, g.y, g.angle, 0);
        int hw = (g.width + 1) / 2, hh = (g.height + 1) / 2;
        if (!(g.x - hw < px && px < g.x + hw && g.y - hh < py && py < g.y + hh)) continue;
        if (g.layer <= best) continue;
        // The pixel look-up comes after the cheaper tests. A miss leaves best alone, so an entry
        // on a lower layer can still answer.
        if ((g.flags & GEOM_PIXELHIT) && !PixelHit(e, x, y, resources)) continue;
        best = g.layer;
        answer = e.nEntityId;
    }
    return answer;
}

// px and py are scene coordinates, as EntityAtPoint passes them after its conversion.
bool CDisplayPlane::PixelHit(const PLANEENTRY& e, int px, int py, ResourceManager* resources) const {
    if (!e.pKind) return false;
    const ENTITYGEOM& g = e.live;
    double x = px, y = py;
    RotatePoint(x, y, g.x, g.y, g.angle, 0);
    int hw = (g.width + 1) / 2, hh = (g.height + 1) / 2;
    // Counted from the box's top left corner, with no scaling: x 9 in a box of width 4 centred on
    // 10 gives column 1.
    int col = int(x) - g.x + hw, row = int(y) - g.y + hh;
    if (col < 0 || row < 0) return false;
    if (e.pKind->nKind == BIT_SINGLE) {
        auto* block = e.pKind->pBlock.As<const FRAMEPICDATA>();
        if (!block || !resources) return false;
        RESPICTURE* pic = resources->GetPicture(block->nPictureKey);
        if (!pic || !pic->pPixels || col >= pic->nWidth || row >= pic->nHeight) return false;
        // Frames are stacked downwards: row 7 of frame 2 in a picture 50 high is row 107.
        std::size_t r = std::size_t(row) + std::size_t(block->nFrame) * pic->nHeight;
        if (r >= std::size_t(StackedHeight(*pic))) return false;
        std::size_t at = r * pic->nWidth + col;
        int bpp = PixelBytes(*pic);
        if ((at + 1) * bpp > pic->nPixelBytes) return false;
        const std::uint8_t* p = pic->pPixels + at * bpp;
        if (!IsIndexed(*pic)) return p[3] != 0;
        // The key index, and an index past an own palette, draw nothing.
        if (p[0] == pic->nKey) return false;
        if (!(pic->nFlags & PIC_GLOBALPAL) && p[0] >= pic->nPaletteCount) return false;
        return !(pic->nFlags & PIC_ALPHA) || p[1] != 0;
    }
    if (e.pKind->nKind == ENTITY_CANVAS) {
        auto* c = e.pKind->pBlock.As<const CANVASPIXELS>();
        if (!c || !c->pPixels || std::uint32_t(col) >= c->nWidth || std::uint32_t(row) >= c->nHeight) return false;
        return (c->pPixels[std::size_t(row) * c->nWidth + col] >> 24) != 0;
    }
    return false;
}
