/*
 * Holds an entity's geometry, shown flag and alpha, passes changes down a tree of child links, and
 * hands the result to the display plane when Redraw is called. Moving, turning, sizing or clipping
 * changes m_geom, sets m_bDirty and runs Follow, which calls the matching setter on children whose
 * link carries the flag, so a change recurses through the tree. Hit testing does not wait for
 * Redraw and reaches the plane at once. AttachToPlane needs the kind data in place first unless
 * the entity is plain.
 */
#include "engine/EngineEntity.h"

#include <cmath>

#include "engine/EngineDisplay.h"
#include "engine/EngineSystem.h"

CEngineEntity::CEngineEntity(std::uint32_t kind, FreeRoutine freeRoutine) : m_nKind(kind), m_freeRoutine(freeRoutine) {}

CEngineEntity::~CEngineEntity() { DestroyKind(); }

void CEngineEntity::SetupPicture(int x, int y, int width, int height, double angle, int layer, int shown,
                                 double alpha) {
    m_geom = ENTITYGEOM{};
    m_geom.x = x;
    m_geom.y = y;
    m_geom.width = width;
    m_geom.height = height;
    m_geom.angle = angle;
    m_geom.layer = layer;
    m_geom.radius = HalfDiagonal(width, height);
    m_bShown = shown;
    m_alpha = alpha;
}

void CEngineEntity::Log(const char* text) const {
    if (m_pSystem) m_pSystem->Log(text);
}

std::uint32_t CEngineEntity::AttachToPlane(CEngineDisplay* display, int plane) {
    // A refusal here comes before DetachFromPlane, so an entity already attached stays where it
    // was. Past this check the old entry is gone, and a 0 from AddEntity leaves the entity
    // unattached.
    if (!display || (m_nKind != ENTITY_PLAIN && !m_bKindPresent)) return 0;
    DetachFromPlane();
    // The plane gets the whole current state, so nothing is left to redraw.
    m_geom.radius = HalfDiagonal(m_geom.width, m_geom.height);
    m_bDirty = 0;
    std::uint32_t h = display->AddEntity(plane, m_nId, m_geom, m_alpha, std::uint32_t(m_bShown),
                                         m_bKindPresent ? &m_kind : nullptr);
    m_hDisplay = h;
    if (h) {
        m_nPlane = plane;
        m_pDisplay = display;
        if (m_bHitTestable) display->SetHitTestable(plane, h, true);
    }
    return h;
}

void CEngineEntity::DetachFromPlane() {
    if (m_nPlane != -1 && m_pDisplay) m_pDisplay->RemoveEntity(m_nPlane, m_hDisplay);
    m_nPlane = -1;
    m_hDisplay = 0;
}

void CEngineEntity::FreeKindData() {
    if (!m_bKindPresent) return;
    if (m_freeRoutine && m_kind.pBlock) m_freeRoutine(m_kind.pBlock.Address(), m_kind.nSize);
    m_kind = KINDDATA{};
    m_bKindPresent = 0;
}

// Children are let go, not destroyed: they only lose their parent pointer. After an explicit call
// the destructor runs this again and finds no links, no parent, plane -1 and no kind data, so
// nothing is freed twice.
void CEngineEntity::DestroyKind() {
    for (ENTITYLINK& link : m_links)
        if (link.pChild) link.pChild->m_pParent = nullptr;
    m_links.clear();
    m_links.shrink_to_fit();
    if (m_pParent) m_pParent->UnlinkChild(m_nId);
    // The plane forgets the entry before its kind data goes.
    DetachFromPlane();
    FreeKindData();
}

// hChild is the handle the child had when it was linked. If the child has since detached or has
// another handle, the link is passed over but not removed. With FOLLOW_GUARD set, the test also
// fails while this entity is off its plane.
bool CEngineEntity::GuardHolds(const ENTITYLINK& link) const {
    if (!(link.nFlags & FOLLOW_GUARD)) return true;
    return m_pDisplay && m_nPlane != -1 && m_pDisplay->GetEntityId(m_nPlane, link.hChild) == link.nChildId;
}

template <class F>
void CEngineEntity::Follow(std::uint32_t flag, F&& apply) {
    for (std::size_t i = 0; i < m_links.size(); ++i) {
        ENTITYLINK& link = m_links[i];
        if ((link.nFlags & flag) && link.pChild && GuardHolds(link)) apply(link);
    }
}

void CEngineEntity::MoveBy(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    m_geom.x += dx;
    m_geom.y += dy;
    m_bDirty = 1;
    Follow(FOLLOW_MOVE, [&](ENTITYLINK& l) { l.pChild->MoveBy(dx, dy); });
}

void CEngineEntity::RotateBy(double degrees) {
    if (degrees == 0.0) return;
    m_geom.angle += degrees;
    m_bDirty = 1;
    int cx = m_geom.x, cy = m_geom.y;
    Follow(FOLLOW_ROTATE, [&](ENTITYLINK& l) { l.pChild->RotateAround(cx, cy, degrees); });
}

void CEngineEntity::RotateTo(double degrees) {
    double old = m_geom.angle;
    if (degrees == old) return;
    m_geom.angle = degrees;
    m_bDirty = 1;
    int cx = m_geom.x, cy = m_geom.y;
    // Children get the difference, not the target: from 30 to 90 degrees they swing 60 about this
    // centre and add 60 to their own angle.
    Follow(FOLLOW_ROTATE, [&](ENTITYLINK& l) { l.pChild->RotateAround(cx, cy, degrees - old); });
}

void CEngineEntity::RotateAround(int cx, int cy, double degrees) {
    if (degrees == 0.0) return;
    double x = m_geom.x, y = m_geom.y;
    RotatePoint(x, y, cx, cy, degrees, 1);
    // The conversion to int cuts the fraction, so many small turns can drift off the circle. The
    // move comes first because RotateBy then turns this entity's own children about its new
    // centre.
    MoveTo(int(x), int(y));
    RotateBy(degrees);
}

void CEngineEntity::LayerBy(int n) {
    if (n == 0) return;
    m_geom.layer += n;
    m_bDirty = 1;
    Follow(FOLLOW_LAYER, [&](ENTITYLINK& l) { l.pChild->LayerBy(n); });
}

void CEngineEntity::SetLayer(int n) { LayerBy(n - m_geom.layer); }

void CEngineEntity::ResizeBy(int dw, int dh) {
    if (dw == 0 && dh == 0) return;
    m_geom.width += dw;
    m_geom.height += dh;
    m_bDirty = 1;
    Follow(FOLLOW_SIZE, [&](ENTITYLINK& l) { l.pChild->ResizeBy(dw, dh); });
}

void CEngineEntity::Scale(double fx, double fy) {
    if (fx == 1.0 && fy == 1.0) return;
    // Children multiply their own size by the factors instead of taking the parent's change.
    // Fractions are cut: width 101 at 0.5 becomes 50, and scaling by 2 afterwards gives 100, not
    // 101.
    m_geom.width = int(std::trunc(m_geom.width * fx));
    m_geom.height = int(std::trunc(m_geom.height * fy));
    m_bDirty = 1;
    Follow(FOLLOW_SIZE, [&](ENTITYLINK& l) { l.pChild->Scale(fx, fy); });
}

void CEngineEntity::SetClip(const RECT& clip) {
    m_geom.clip = clip;
    m_geom.flags |= GEOM_CLIP;
    m_bDirty = 1;
    Follow(FOLLOW_CLIP, [&](ENTITYLINK& l) { l.pChild->SetClip(clip); });
}

void CEngineEntity::SetFlags(std::uint32_t flags) {
    m_geom.flags = flags;
    m_bDirty = 1;
}

void CEngineEntity::Show() {
    m_bShown = 1;
    for (std::size_t i = 0; i < m_links.size(); ++i) {
        ENTITYLINK& l = m_links[i];
        // A link without FOLLOW_SHOW passes only if Hide marked it, and the mark is used up here.
        // A child that was hidden before its parent has no mark and stays hidden.
        if (!l.pChild || !(l.nFlags & (FOLLOW_SHOW | FOLLOW_HIDDEN_BY_PARENT)) || !GuardHolds(l)) continue;
        if (!(l.nFlags & FOLLOW_SHOW)) l.nFlags &= ~FOLLOW_HIDDEN_BY_PARENT;
        l.pChild->Show();
    }
}

void CEngineEntity::Hide() {
    m_bShown = 0;
    for (std::size_t i = 0; i < m_links.size(); ++i) {
        ENTITYLINK& l = m_links[i];
        if (!l.pChild || !GuardHolds(l)) continue;
        if (l.nFlags & FOLLOW_SHOW) {
            l.pChild->Hide();
        } else if ((l.nFlags & FOLLOW_HIDE_REMEMBER) && l.pChild->m_bShown) {
            // Only a child shown at this moment is marked. On a second Hide it is already hidden,
            // and the mark from the first stays for Show.
            l.nFlags |= FOLLOW_HIDDEN_BY_PARENT;
            l.pChild->Hide();
        }
    }
}

void CEngineEntity::SetAlpha(double alpha) {
    m_alpha = alpha;
    Follow(FOLLOW_ALPHA, [&](ENTITYLINK& l) { l.pChild->SetAlpha(alpha); });
}

// Sets hit testing and leaves m_bShown alone, whatever the name suggests. Off a plane the value is
// only kept, and AttachToPlane passes a set flag on later.
void CEngineEntity::SetVisible(int flag) {
    m_bHitTestable = flag;
    if (m_pDisplay && m_nPlane != -1) m_pDisplay->SetHitTestable(m_nPlane, m_hDisplay, flag != 0);
    Follow(FOLLOW_HITTEST, [&](ENTITYLINK& l) { l.pChild->SetVisible(flag); });
}

void CEngineEntity::SetHitTestableWord(int flag) {
    m_bHitTestable = flag;
    if (m_pDisplay && m_nPlane != -1) m_pDisplay->SetHitTestable(m_nPlane, m_hDisplay, flag != 0);
}

std::uint32_t CEngineEntity::Redraw() {
    // An unattached entity stops here: its dirty mark stays, and its children are not redrawn
    // through it either.
    if (!m_hDisplay || !m_pDisplay) return 0;
    if (m_bDirty) {
        m_geom.radius = HalfDiagonal(m_geom.width, m_geom.height);
        m_pDisplay->UpdateEntity(m_nPlane, m_hDisplay, std::uint32_t(m_bShown), m_geom.layer, m_alpha, m_geom);
    } else {
        m_pDisplay->UpdateEntityState(m_nPlane, m_hDisplay, std::uint32_t(m_bShown), m_geom.layer, m_alpha);
    }
    m_bDirty = 0;
    Follow(FOLLOW_REDRAW, [&](ENTITYLINK& l) { l.pChild->Redraw(); });
    return std::uint32_t(m_links.size());
}

bool CEngineEntity::IsInView() const {
    return m_pDisplay && m_nPlane != -1 && m_pDisplay->IsInView(m_nPlane, m_hDisplay);
}

std::uint32_t CEngineEntity::LinkChild(CEngineEntity* child, std::uint32_t flags) {
    if (!child) return 0;
    // Links form a tree: a child that is this entity or one of its
    // ancestors would make every propagation recurse without end.
    for (const CEngineEntity* up = this; up; up = up->m_pParent)
        if (up == child) {
            Log("添加子实体错误，子体是父体自身或其上级");
            return 0;
        }
    // Tested before the old parent lets go, so a refused child keeps its former link.
    if (flags & FOLLOW_GUARD) {
        ENTITYLINK probe{child->m_nId, child->m_hDisplay, flags, child};
        if (!GuardHolds(probe)) return 0;
    }
    // Linking a child to the same parent again replaces the old link, so the flags and the
    // recorded handle are renewed.
    if (child->m_pParent) child->m_pParent->UnlinkChild(child->m_nId);
    child->m_pParent = this;
    if (m_links.size() == m_links.capacity()) m_links.reserve(m_links.capacity() + 10);
    m_links.push_back(ENTITYLINK{child->m_nId, child->m_hDisplay, flags, child});
    return std::uint32_t(m_links.size());
}

// A result of 0 means either that the last link went or that no link had this id.
std::uint32_t CEngineEntity::UnlinkChild(std::uint32_t childId) {
    for (auto it = m_links.begin(); it != m_links.end(); ++it) {
        if (it->nChildId != childId) continue;
        if (it->pChild) it->pChild->m_pParent = nullptr;
        m_links.erase(it);
        return std::uint32_t(m_links.size());
    }
    return 0;
}

void CEngineEntity::MapPoint(int& outX, int& outY, int x, int y) const {
    outX = x;
    outY = y;
    if (!m_pDisplay || m_nPlane == -1) return;
    if (const CDisplayPlane* p = const_cast<CEngineDisplay*>(m_pDisplay)->Plane(m_nPlane)) p->ScreenToScene(outX, outY);
}
