/*
 * Turns calls on a control into changes of the entity bound to it. The path from control id to
 * record to entity is walked afresh for each call, so nothing is kept that could outlive the
 * entity. The geometry, layer, alpha and visibility setters go through Change, while enabling,
 * capture, focus, parent and message calls need only the control. SyncHoverState closes the loop
 * with the mouse manager by comparing the entity it has recorded with where the changed entity now
 * lies.
 */
#include "engine/EngineControl.h"

#include "engine/CanvasEntity.h"
#include "engine/EngineGame.h"
#include "engine/Geometry.h"
#include "engine/MouseManager.h"
#include "engine/NewEntities.h"
#include "engine/ResourceManager.h"

// A control id of 0 means that the object has no control yet, so it is not looked up.
CONTROLREC* CEngineControl::GetControl() const {
    return m_pSystem && m_nControlId ? m_pSystem->GetControl(m_nControlId) : nullptr;
}

CEngineEntity* CEngineControl::GetEntity() const {
    CONTROLREC* rec = GetControl();
    // The record's pointer is cleared whenever the entity goes; the id is
    // looked up as well, so a stale pointer is never followed.
    return rec && rec->pEntity ? m_pSystem->GetEntity(rec->nEntityId) : nullptr;
}

int CEngineControl::IsClickable() const {
    CONTROLREC* rec = GetControl();
    return rec && rec->IsClickable() ? 1 : 0;
}

// The order matters: Redraw must see the changed entity, and SyncHoverState compares the cursor
// with the new geometry. SetAlpha and SetClip pass false for `sync`, so the cursor position is not
// sent again after them.
template <class F>
void CEngineControl::Change(F&& change, bool sync) {
    CEngineEntity* e = GetEntity();
    if (!e) return;
    change(*e);
    e->Redraw();
    if (sync) SyncHoverState();
}

void CEngineControl::BindEntity(CEngineEntity* entity) {
    if (CONTROLREC* rec = GetControl()) m_pSystem->BindControl(rec, entity, CTRL_BUTTON);
}

void CEngineControl::MoveBy(int dx, int dy) {
    Change([&](CEngineEntity& e) { e.MoveBy(dx, dy); }, true);
}
void CEngineControl::MoveTo(int x, int y) {
    Change([&](CEngineEntity& e) { e.MoveTo(x, y); }, true);
}
void CEngineControl::SetLayer(int n) {
    Change([&](CEngineEntity& e) { e.SetLayer(n); }, true);
}
void CEngineControl::SetSize(int width, int height) {
    Change([&](CEngineEntity& e) { e.SetSize(width, height); }, true);
}
void CEngineControl::Scale(double fx, double fy) {
    Change([&](CEngineEntity& e) { e.Scale(fx, fy); }, true);
}
void CEngineControl::SetAlpha(double alpha) {
    Change([&](CEngineEntity& e) { e.SetAlpha(alpha); }, false);
}
void CEngineControl::SetFlags(std::uint32_t flags) {
    Change([&](CEngineEntity& e) { e.SetFlags(flags); }, true);
}
void CEngineControl::SetClip(const RECT& clip) {
    Change([&](CEngineEntity& e) { e.SetClip(clip); }, false);
}
void CEngineControl::RotateBy(double degrees) {
    Change([&](CEngineEntity& e) { e.RotateBy(degrees); }, true);
}
void CEngineControl::RotateTo(double degrees) {
    Change([&](CEngineEntity& e) { e.RotateTo(degrees); }, true);
}
void CEngineControl::RotateAround(int x, int y, double degrees) {
    Change([&](CEngineEntity& e) { e.RotateAround(x, y, degrees); }, true);
}
void CEngineControl::Show() {
    Change([](CEngineEntity& e) { e.Show(); }, true);
}
void CEngineControl::Hide() {
    Change([](CEngineEntity& e) { e.Hide(); }, true);
}

// Works on the record, so it takes effect without a bound entity; SyncHoverState then returns by
// itself.
void CEngineControl::Enable(bool on) {
    CONTROLREC* rec = GetControl();
    if (!rec) return;
    rec->Enable(on);
    SyncHoverState();
}

// The capture is changed before the command is posted, so the resent position is handled with the
// new capture in place.
void CEngineControl::SetCapture() {
    if (!GetControl()) return;
    m_pSystem->SetCapture(m_nControlId);
    m_pSystem->PostMessage(kResendPositionCommand);
}

void CEngineControl::ReleaseCapture() {
    if (!GetControl()) return;
    m_pSystem->ReleaseCapture(m_nControlId);
    m_pSystem->PostMessage(kResendPositionCommand);
}

void CEngineControl::SetFocus() {
    if (GetControl()) m_pSystem->SetFocusControl(m_nControlId);
}

// Gives up the focus only when this control holds it, so a late call cannot take it from another
// control.
void CEngineControl::KillFocus() {
    if (m_pSystem && m_pSystem->GetFocusControl() == m_nControlId) m_pSystem->SetFocusControl(0);
}

void CEngineControl::SetParent(std::uint32_t parentControl) {
    if (GetControl()) m_pSystem->AddChildControl(parentControl, m_nControlId);
}

// A null record leaves the present parent as it is; it does not detach the control.
void CEngineControl::SetParentRec(CONTROLREC* parent) {
    if (parent) SetParent(parent->nId);
}

// `data` is taken by value, so on an early return an owned block is freed with the parameter,
// unless another copy still shares it.
void CEngineControl::SetMessage(std::uint32_t slot, std::uint32_t code, EngineData data) {
    if (slot >= kControlSlots) return;
    if (CONTROLREC* rec = GetControl()) rec->SetMessage(slot, code ? code : slot, m_nControlId, std::move(data));
}

// The manager is reached as the object behind the system's mouse control, and the cast gives null
// if that object is of another type. The result points into the live manager, so read it at once
// and do not keep it.
const MOUSESTATE* CEngineControl::MouseState() const {
    if (!m_pSystem) return nullptr;
    CONTROLREC* rec = m_pSystem->GetControl(m_pSystem->GetMouseControl());
    auto* mouse = rec ? dynamic_cast<CMouseManager*>(rec->pObject) : nullptr;
    return mouse ? &mouse->State() : nullptr;
}

bool CEngineControl::MouseOver(const CEngineEntity& entity) const {
    const MOUSESTATE* m = MouseState();
    return m && PointInTurnedBox(entity.Geometry(), m->x, m->y);
}

// Sends the command only when the record and the geometry disagree. An entity moved away from a
// still cursor has `under` true and `inside` false, and one shown beneath it has `under` false and
// `inside` true; both send. If the two agree, nothing is sent.
void CEngineControl::SyncHoverState() {
    CEngineEntity* e = GetEntity();
    const MOUSESTATE* m = MouseState();
    if (!e || !m || !e->GetHitTestable()) return;
    const bool inside = PointInTurnedBox(e->Geometry(), m->x, m->y);
    const bool under = m->nEntity == e->GetId();
    if ((!under && e->IsShown() && inside) || (under && (!e->IsShown() || !inside)))
        m_pSystem->SendMessage(0, kResendPositionCommand, {}, 1);
}

void CEngineControl::PlayResourceSound(int id) const {
    if (id && m_pSystem) m_pSystem->GetSoundManager().PlaySystemSound(id, "sound");
}

CCanvasEntity* CEngineControl::NewCanvas(int plane, int x, int y, int width, int height, std::uint32_t fill,
                                         std::string_view name) const {
    return m_pSystem ? NewCanvasEntity(*m_pSystem, plane, x, y, width, height, fill, name) : nullptr;
}

CFrameAnimEntity* CEngineControl::NewPicture(int plane, int x, int y, const PICTUREFRAME& frame,
                                             std::string_view name) const {
    return m_pSystem ? NewPictureEntity(*m_pSystem, plane, x, y, frame, name) : nullptr;
}

// A key of 0 means the name is unknown, and is not passed on to GetPictureFrame.
PICTUREFRAME CEngineControl::PictureFrameByName(std::string_view name, int index) const {
    if (!m_pSystem) return PICTUREFRAME{};
    ResourceManager& res = m_pSystem->Resources();
    const std::uint32_t key = res.FindPictureKey(name);
    return key ? GetPictureFrame(res, key, index) : PICTUREFRAME{};
}
