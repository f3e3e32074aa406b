// An entity: one drawable object of the engine. It holds what every kind
// shares (identity, geometry, visibility, alpha, the bound control, the
// display plane it is attached to) and the child links through which its
// changes reach other entities, by the follow flags of each link.
//
// Geometry changes mark the entity dirty; Redraw then hands the plane the
// full draw state, or only the shown flag and alpha when nothing but those
// changed, which is what keeps the display's dirty rectangles small.
//
// The display keeps its own copy of the geometry under the entity's handle;
// the entity tells it every change through Redraw and removes its entry
// before it goes, so nothing outside points into it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Geometry.h"
#include "engine/KindData.h"

class CEngineDisplay;
class CEngineSystem;

inline constexpr std::uint32_t ENTITY_PLAIN = 0;

// Follow flags of a link: what a change of the parent does to the child.
inline constexpr std::uint32_t FOLLOW_OWN = 0x1;
inline constexpr std::uint32_t FOLLOW_ROTATE = 0x2;
inline constexpr std::uint32_t FOLLOW_SHOW = 0x4;
inline constexpr std::uint32_t FOLLOW_ALPHA = 0x8;
inline constexpr std::uint32_t FOLLOW_HITTEST = 0x10;
inline constexpr std::uint32_t FOLLOW_REDRAW = 0x20;
inline constexpr std::uint32_t FOLLOW_SIZE = 0x40;
inline constexpr std::uint32_t FOLLOW_GUARD = 0x100;
inline constexpr std::uint32_t FOLLOW_HIDE_REMEMBER = 0x1000;
inline constexpr std::uint32_t FOLLOW_HIDDEN_BY_PARENT = 0x2000;
inline constexpr std::uint32_t FOLLOW_CLIP = 0x4000;
inline constexpr std::uint32_t FOLLOW_LAYER = 0x8000;
inline constexpr std::uint32_t FOLLOW_MOVE = 0x10000;
inline constexpr std::uint32_t FOLLOW_GROUP = 0x1802F;
inline constexpr std::uint32_t FOLLOW_GROUP_SIZE = 0x1806F;
inline constexpr std::uint32_t FOLLOW_GROUP_CLIP = 0x1C06F;

class CEngineEntity;

struct ENTITYLINK {
    std::uint32_t nChildId = 0;
    std::uint32_t hChild = 0;  // the child's display handle when linked
    std::uint32_t nFlags = 0;
    CEngineEntity* pChild = nullptr;
};

class CEngineEntity {
public:
    // Frees a kind's data block (block, size).
    using FreeRoutine = void (*)(void* block, std::uint32_t size);

    explicit CEngineEntity(std::uint32_t kind = ENTITY_PLAIN, FreeRoutine freeRoutine = nullptr);
    virtual ~CEngineEntity();
    CEngineEntity(const CEngineEntity&) = delete;
    CEngineEntity& operator=(const CEngineEntity&) = delete;

    virtual void OnHook(void* arg) { (void)arg; }

    // Called by the system when it makes the entity.
    void SetupPicture(int x, int y, int width, int height, double angle, int layer, int shown, double alpha);
    void SetIdentity(std::uint32_t id, CEngineSystem* system) {
        m_nId = id;
        m_pSystem = system;
    }

    // Plane.
    std::uint32_t AttachToPlane(CEngineDisplay* display, int plane);
    void DetachFromPlane();
    bool IsAttached() const { return m_nPlane != -1; }
    // Frees links, the kind data, and leaves the plane.
    void DestroyKind();

    // Geometry: each marks dirty when the value changes, then follows.
    void MoveBy(int dx, int dy);
    void MoveTo(int x, int y) { MoveBy(x - m_geom.x, y - m_geom.y); }
    void RotateBy(double degrees);
    void RotateTo(double degrees);
    void RotateAround(int cx, int cy, double degrees);
    void LayerBy(int n);
    void SetLayer(int n);
    void ResizeBy(int dw, int dh);
    void SetSize(int width, int height) { ResizeBy(width - m_geom.width, height - m_geom.height); }
    void Scale(double fx, double fy);
    void SetClip(const RECT& clip);
    void SetFlags(std::uint32_t flags);

    // State, without dirty mark.
    void Show();
    void Hide();
    void SetAlpha(double alpha);
    double GetAlpha() const { return m_alpha; }
    void SetVisible(int flag);
    int IsShown() const { return m_bShown; }
    int GetHitTestable() const { return m_bHitTestable; }
    // The hit-testable word alone (told to the plane, not followed); used by
    // the control functions.
    void SetHitTestableWord(int flag);

    // The plane gets the full state when dirty, else shown flag and alpha;
    // children with FOLLOW_REDRAW are redrawn too. Returns the link count,
    // 0 without display handle.
    std::uint32_t Redraw();
    bool IsDirty() const { return m_bDirty != 0; }
    // Whether the plane has the entity's last placed area in view.
    bool IsInView() const;

    // Links. LinkChild returns the new count, 0 when refused (null child,
    // a failed guard, or a link that would close a cycle).
    std::uint32_t LinkChild(CEngineEntity* child, std::uint32_t flags);
    std::uint32_t UnlinkChild(std::uint32_t childId);
    CEngineEntity* GetChild(std::uint32_t index) const {
        return index < m_links.size() ? m_links[index].pChild : nullptr;
    }
    const std::vector<ENTITYLINK>& GetLinks() const { return m_links; }
    std::uint32_t GetLinkCapacity() const { return std::uint32_t(m_links.capacity()); }
    CEngineEntity* GetParent() const { return m_pParent; }

    // Reading.
    void GetGeometry(ENTITYGEOM& out) const { out = m_geom; }
    const ENTITYGEOM& Geometry() const { return m_geom; }
    int GetX() const { return m_geom.x; }
    int GetY() const { return m_geom.y; }
    int GetWidth() const { return m_geom.width; }
    int GetHeight() const { return m_geom.height; }
    int GetLayer() const { return m_geom.layer; }
    double GetAngle() const { return m_geom.angle; }
    int GetLeft() const { return m_geom.x - (m_geom.width + 1) / 2; }
    int GetRight() const { return m_geom.x + (m_geom.width + 1) / 2; }
    int GetTop() const { return m_geom.y - (m_geom.height + 1) / 2; }
    int GetBottom() const { return m_geom.y + (m_geom.height + 1) / 2; }
    void GetTopLeft(int& x, int& y) const {
        x = GetLeft();
        y = GetTop();
    }
    // The screen point converted to the entity's plane's scene coordinates.
    void MapPoint(int& outX, int& outY, int x, int y) const;
    std::uint32_t GetId() const { return m_nId; }
    std::uint32_t GetControlId() const { return m_nControl; }
    void SetControlId(std::uint32_t id) { m_nControl = id; }
    std::uint32_t GetKind() const { return m_nKind; }
    std::uint32_t GetHandle() const { return m_hDisplay; }
    int GetPlane() const { return m_nPlane; }
    CEngineDisplay* GetDisplay() const { return m_pDisplay; }
    KINDDATA* GetKindData() { return m_bKindPresent ? &m_kind : nullptr; }
    bool HasKindData() const { return m_bKindPresent != 0; }

protected:
    // For the kinds' Setup: frees the old block, then the caller fills the
    // descriptor and calls MarkKindPresent.
    void FreeKindData();
    KINDDATA& KindDescriptor() { return m_kind; }
    void MarkKindPresent() { m_bKindPresent = 1; }
    CEngineSystem* System() const { return m_pSystem; }
    void Log(const char* text) const;

private:
    // Whether the link's child still answers to its handle on our plane.
    bool GuardHolds(const ENTITYLINK& link) const;
    template <class F>
    void Follow(std::uint32_t flag, F&& apply);

    std::uint32_t m_nId = 0;
    std::uint32_t m_hDisplay = 0;
    int m_nPlane = -1;
    std::uint32_t m_nControl = 0;
    CEngineEntity* m_pParent = nullptr;
    std::vector<ENTITYLINK> m_links;
    CEngineDisplay* m_pDisplay = nullptr;
    int m_bKindPresent = 0;
    std::uint32_t m_nKind = 0;
    ENTITYGEOM m_geom;
    int m_bShown = 0;
    double m_alpha = 1.0;
    int m_bDirty = 0;
    int m_bHitTestable = 0;
    FreeRoutine m_freeRoutine = nullptr;
    // The descriptor stays at this address for the entity's life (the plane
    // entry reads it); Setup replaces only what it holds.
    KINDDATA m_kind;
    CEngineSystem* m_pSystem = nullptr;
};
