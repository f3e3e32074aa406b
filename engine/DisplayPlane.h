// One plane of the display: the entities attached to it, which of them lie
// in view, the visible ones sorted by layer, the screen areas that changed
// since the last frame (as geometry snapshots), hit tests and, on the top
// plane, the modal stack that control capture uses.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "engine/Geometry.h"
#include "engine/KindData.h"

class ResourceManager;

struct PLANEENTRY {
    std::uint32_t handle = 0;
    std::uint32_t nEntityId = 0;
    ENTITYGEOM snapshot;  // the geometry as last placed
    ENTITYGEOM live;      // the entity's geometry as last handed over, with the screen words
    std::uint32_t nShown = 0;
    std::uint32_t nInView = 0;
    std::uint32_t nForced = 0;
    double alpha = 1.0;
    // The entity's kind descriptor: it stays at one address for the
    // entity's life, and the entity removes its entry before it goes.
    KINDDATA* pKind = nullptr;
};

// The screen rectangle a snapshot covers.
RECT DirtyRectOf(const ENTITYGEOM& g);
// Whether the geometry's area (screen coordinates) meets the rectangle:
// the box, or for a rotated geometry its turned outline.
bool AreaMeets(const ENTITYGEOM& g, const RECT& r);

class CDisplayPlane {
public:
    CDisplayPlane() = default;
    // The drawing order points into the entries: a plane stays where it is.
    CDisplayPlane(const CDisplayPlane&) = delete;
    CDisplayPlane& operator=(const CDisplayPlane&) = delete;

    // View: centre, scroll (the scene point shown at the centre), size.
    void SetViewport(int cx, int cy, int scrollX, int scrollY, int width, int height);
    void SetOrigin(int scrollX, int scrollY);
    int ScrollX() const { return m_scrollX; }
    int ScrollY() const { return m_scrollY; }

    // Tests the geometry against the view, writes its screen centre and the
    // in-view bits into it; true when in view.
    bool TransformRect(ENTITYGEOM& g) const;

    // Entries live under their handle with their own copy of the entity's
    // geometry; nothing here points into an entity.
    std::uint32_t QueueDraw(std::uint32_t entityId, const ENTITYGEOM& geom, double alpha, std::uint32_t shown,
                            KINDDATA* kind);
    void UpdateEntity(std::uint32_t handle, std::uint32_t shown, int layer, double alpha, const ENTITYGEOM& geom);
    void UpdateEntityState(std::uint32_t handle, std::uint32_t shown, int layer, double alpha);
    void RemoveEntity(std::uint32_t handle);
    void SetHitTestable(std::uint32_t handle, bool on);
    void PushModal(std::uint32_t handle);
    void PopModal(std::uint32_t handle);
    std::uint32_t GetModal() const;
    int GetFloor() const { return m_floor; }
    void MarkForRedraw(std::uint32_t handle);
    std::uint32_t GetEntityId(std::uint32_t handle) const;
    // Whether the entry's last placed area lies in view.
    bool IsInView(std::uint32_t handle) const;
    const PLANEENTRY* FindEntry(std::uint32_t handle) const;
    // Scene rectangle to screen, cut to the view; false when wholly outside.
    bool RectToScreen(RECT& r) const;
    void ScreenToScene(int& x, int& y) const {
        x += m_scrollX - m_cx;
        y += m_scrollY - m_cy;
    }
    void SceneToScreen(int& x, int& y) const {
        x += m_cx - m_scrollX;
        y += m_cy - m_scrollY;
    }

    // Appends a whole-area invalidation.
    void AddDirty(const ENTITYGEOM& g) { m_pending.push_back(g); }
    bool HasPending() const { return !m_pending.empty(); }
    void ClearPending() { m_pending.clear(); }
    // Merges the pending areas into the frame's list and empties them.
    void MergeDirtyRects(std::vector<RECT>& list);
    // The entries to draw this frame, bottom first.
    void BuildDrawList(const std::vector<RECT>& dirty, bool all, std::vector<const PLANEENTRY*>& out);

    // The entity under the screen point, or 0.
    std::uint32_t EntityAtPoint(int x, int y, ResourceManager* resources) const;
    bool PixelHit(const PLANEENTRY& e, int px, int py, ResourceManager* resources) const;

private:
    using SortKey = std::tuple<int, std::uint32_t, std::uint32_t>;  // layer, entity id, handle
    static SortKey KeyOf(const PLANEENTRY& e) { return {e.snapshot.layer, e.nEntityId, e.handle}; }
    bool Listed(const PLANEENTRY& e) const { return e.nShown && e.nInView; }
    void Relist();

    int m_cx = 0, m_cy = 0, m_scrollX = 0, m_scrollY = 0, m_width = 0, m_height = 0, m_radius = 0;
    std::map<std::uint32_t, PLANEENTRY> m_entries;
    std::uint32_t m_nextHandle = 1;
    // The listed entries in drawing order, each with its node in m_entries
    // (whose nodes never move); an entry leaves this before it leaves there.
    std::map<SortKey, PLANEENTRY*> m_sorted;
    // m_sorted's entries in its order, made again after it changes.
    std::vector<PLANEENTRY*> m_order;
    bool m_orderStale = false;
    std::vector<ENTITYGEOM> m_pending;
    std::map<std::uint32_t, std::uint32_t> m_hitTest;
    std::vector<std::uint32_t> m_modal;
    std::uint32_t m_modalHandle = 0;
    int m_floor = 0;
};
