/*
 * Keeps the registries of entities, controls and extension objects and moves messages between
 * them. Entities and controls refer to each other by id, and either side may own the other, so
 * destruction can start at either end and each path looks records up again or marks them to avoid
 * doing the work twice. Messages are delivered at once or wait in m_queue until PumpMessages, and
 * both ways count their depth in m_nDelivering. An object removed during a delivery is parked in
 * m_removed until that depth is back at 0, so a handler may delete its own object. The host
 * supplies the clock, which IsFrameDue turns into the frame time used by Render.
 */
#include "engine/EngineSystem.h"

#include <algorithm>

#include "engine/FontRenderer.h"
#include "engine/ResourceManager.h"

CEngineSystem::CEngineSystem(EngineHost& host, ResourceManager& resources)
    : m_host(host),
      m_resources(resources),
      m_pDisplay(std::make_unique<CEngineDisplay>(resources)),
      m_sound(&resources.GetSound()) {
    RegisterBuiltInKinds();
    // The fatal resource path stops the host's ticks first; running out of
    // memory asks the host to quit.
    m_resources.SetFatalHook([this] { m_host.KillHostTimers(); });
    m_resources.SetQuitRequest([this] { m_host.RequestQuit(); });
    m_resources.GetFontRenderer().SelectFont(20, 400, "宋体", 0, 0);
    // Nothing is deleted from the current folder: the engine never writes
    // a file there.
}

CEngineSystem::~CEngineSystem() {
    // Removes controls and entities while the display, sound and resources still exist, because
    // their release code may need them.
    CleanUp();
    // Objects without a control are still listed here. They are destroyed without a ReleaseData
    // call from the system, so any release they need must happen in their destructors.
    m_extObjects.clear();
    m_removed.clear();
    // Music still playing stops with the engine, and no sample is played
    // from here on.
    m_sound.CloseMusic();
    m_sound.DetachBass();
    // Both hooks capture this system, and the resource manager lives on after it; left in place,
    // they would call into a destroyed object.
    m_resources.SetFatalHook(nullptr);
    m_resources.SetQuitRequest(nullptr);
}

std::uint32_t CEngineSystem::NewApplyId() {
    std::uint32_t id = ++m_nApplyCounter;
    if (id > 2000000000u) Log("Apply数量超过2亿，警戒!");
    return id;
}

std::uint32_t CEngineSystem::NewEventId() {
    std::uint32_t id = ++m_nEventCounter;
    if (id > 2000000000u) Log("Event数量超过2亿，警戒!");
    return id;
}

std::uint32_t CEngineSystem::GetEngineMilliseconds() {
    m_nLastClock = m_host.Milliseconds();
    return m_nLastClock;
}

int CEngineSystem::IsFrameDue() {
    std::uint32_t now = GetEngineMilliseconds();
    // Updated on every call, even when no frame is due, while m_nLastFrameTime moves only with a
    // frame.
    m_nEngineTime = now;
    // Across the clock's wrap, a last frame at 4294967290 and a reading of 10 give 16, so a frame
    // is due at an interval of 16 or less.
    if (std::uint32_t(now - m_nLastFrameTime) < m_nFrameInterval) return 0;
    // Takes the current time and does not add the interval, so missed frames are not made up. With
    // interval 16, last frame 100 and now 150, the next one is due at 166.
    m_nLastFrameTime = now;
    return 1;
}

// Draws with the time stored by the latest IsFrameDue, so that call has to come first; the clock
// is not read again here.
int CEngineSystem::Render(CDisplaySurface& target) { return m_pDisplay->Render(m_nEngineTime, target); }

// ---- entities -------------------------------------------------------------

void CEngineSystem::RegisterEntityKind(std::uint32_t kind, EntityFactory factory) {
    // Registering a kind a second time replaces its factory, and an empty factory removes the
    // kind, after which CreateEntity returns null for it.
    if (factory) m_factories[kind] = std::move(factory);
    else m_factories.erase(kind);
}

CEngineEntity* CEngineSystem::CreateEntity(std::uint32_t kind, std::string_view name, int x, int y, int width,
                                           int height, double angle, int layer, int shown, double alpha) {
    (void)name;
    auto f = m_factories.find(kind);
    if (f == m_factories.end()) return nullptr;
    std::unique_ptr<CEngineEntity> e = f->second();
    if (!e) return nullptr;
    // Runs before SetIdentity, so set-up code cannot count on the entity's new id or system yet.
    e->SetupPicture(x, y, width, height, angle, layer, shown, alpha);
    // Taken only after the factory has delivered, so a failed creation uses up no id.
    std::uint32_t id = NewEntityId();
    e->SetIdentity(id, this);
    // Fetched before the move, which leaves e empty. The map owns the entity; the caller gets a
    // plain pointer that ends with DestroyEntity or CleanUp.
    CEngineEntity* stored = e.get();
    m_entities[id] = std::move(e);
    return stored;
}

CEngineEntity* CEngineSystem::GetEntity(std::uint32_t id) const {
    auto it = m_entities.find(id);
    return it == m_entities.end() ? nullptr : it->second.get();
}

void CEngineSystem::DestroyEntity(std::uint32_t id) {
    CEngineEntity* e = GetEntity(id);
    // The steps below can lead back to the same entity, for instance through its control's object
    // being released. The entity is still in m_entities then, so m_dying is what stops a second
    // round.
    if (!e || m_dying.count(id)) return;
    m_dying.insert(id);

    // 1. Its running applies end as cancelled: their completion messages
    // still go out on the next run, and nothing touches the entity again.
    for (APPLYREC& r : m_running)
        if (r.nId && r.nEntityId == id && r.nLevel <= 7) CancelApply(r, 0);
    // 2. A capture it holds on the control plane goes.
    if (e->GetPlane() == kControlPlane) m_pDisplay->PopModal(e->GetHandle());
    // 3. The tree: owned children die, the others are only unlinked.
    while (!e->GetLinks().empty()) {
        // A copy, because destroying or unlinking the child can remove the list element it came
        // from.
        ENTITYLINK link = e->GetLinks().front();
        // A child already being destroyed further up the call chain is not entered again, only
        // unlinked, so two entities that reach each other cannot recurse forever.
        if ((link.nFlags & FOLLOW_OWN) && GetEntity(link.nChildId) && !m_dying.count(link.nChildId))
            DestroyEntity(link.nChildId);
        // A child that did not unlink itself (it was already dying) is unlinked here.
        if (!e->GetLinks().empty() && e->GetLinks().front().nChildId == link.nChildId) e->UnlinkChild(link.nChildId);
    }
    // Its control: removed with its object when the entity owns it,
    // otherwise only unbound.
    if (std::uint32_t cid = e->GetControlId()) {
        auto it = m_controls.find(cid);
        // The control may have been bound to another entity since; then it is left alone.
        if (it != m_controls.end() && it->second.nEntityId == id) {
            if (it->second.nFlags & CTRL_ENTITY_OWNS) {
                // Goes straight to the record and not through DeleteControl, which could try to
                // destroy this entity once more.
                RemoveControlRecord(cid);
            } else {
                // The control outlives the entity. With id and flags cleared, a later
                // DeleteControl has no entity to look for.
                it->second.pEntity = nullptr;
                it->second.nEntityId = 0;
                it->second.nFlags = 0;
            }
        }
        e->SetControlId(0);
    }
    // The entity can still be found by its id during this call; only afterwards does it leave the
    // map and get freed.
    e->DestroyKind();
    m_entities.erase(id);
    m_dying.erase(id);
}

int CEngineSystem::AddChildEntity(std::uint32_t parent, std::uint32_t child, std::uint32_t flags) {
    CEngineEntity* p = GetEntity(parent);
    if (!p) {
        Log("添加子实体错误，父体不存在");
        return 0;
    }
    CEngineEntity* c = GetEntity(child);
    if (!c) {
        Log("添加子实体错误，子体不存在");
        return 0;
    }
    // The link itself is made by the parent entity; this function only turns ids into entities and
    // logs which side is missing.
    return int(p->LinkChild(c, flags));
}

int CEngineSystem::RemoveChildEntity(std::uint32_t parent, std::uint32_t childId) {
    CEngineEntity* p = GetEntity(parent);
    if (!p) {
        Log("去除子实体错误，父体不存在");
        return 0;
    }
    return int(p->UnlinkChild(childId));
}

// ---- controls -------------------------------------------------------------

CONTROLREC* CEngineSystem::CreateControl() {
    std::uint32_t id = NewControlId();
    CONTROLREC& rec = m_controls[id];
    rec.nId = id;
    return &rec;
}

// The entity is checked before a record is made, so a failed request leaves no unbound control
// behind.
CONTROLREC* CEngineSystem::RequestControl(std::uint32_t entityId, std::uint32_t flags) {
    CEngineEntity* e = GetEntity(entityId);
    if (!e) {
        Log("控件申请失败，未能获取指定实体");
        return nullptr;
    }
    CONTROLREC* rec = CreateControl();
    BindControl(rec, e, flags);
    return rec;
}

int CEngineSystem::BindControl(CONTROLREC* rec, CEngineEntity* entity, std::uint32_t flags) {
    if (!rec) {
        Log("控件绑定失败，控件不存在");
        return 0;
    }
    if (!entity) {
        Log("控件绑定失败，指定实体不能为空");
        return 0;
    }
    rec->nEntityId = entity->GetId();
    rec->pEntity = entity;
    // Binding a control again to its own entity is no conflict.
    std::uint32_t other = entity->GetControlId();
    if (other && other != rec->nId) {
        auto it = m_controls.find(other);
        if (it != m_controls.end()) {
            Log("控件申请冲突，申请绑定实体已被其他控件绑定!");
            Log("强制解除原有绑定，可能造成逻辑错误，care!");
            // The displaced control stays registered and keeps its object and flags, but loses its
            // entity. With nEntityId at 0, deleting it later does not destroy the entity that now
            // belongs to the new control.
            it->second.nEntityId = 0;
            it->second.pEntity = nullptr;
        }
    }
    entity->SetControlId(rec->nId);
    // Hit testing is switched on only if the control already has messages and the entity is not
    // yet hit-testable; a value set earlier is kept.
    if (!entity->GetHitTestable() && rec->HasMessages()) entity->SetHitTestableWord(1);
    // Replaces the old flags entirely, so a repeated bind must pass the ownership bits again.
    rec->nFlags = flags;
    return 1;
}

int CEngineSystem::UnbindControl(std::uint32_t id) {
    auto it = m_controls.find(id);
    if (it == m_controls.end()) {
        Log("控件解除失败，控件不存在");
        return 0;
    }
    return UnbindEntityControl(&it->second);
}

int CEngineSystem::UnbindEntityControl(CONTROLREC* rec) {
    if (!rec) {
        Log("控件解除失败，控件不存在");
        return 0;
    }
    CEngineEntity* e = GetEntity(rec->nEntityId);
    // A control whose entity is missing counts as a failure and its record stays as it was.
    if (!e) {
        Log("控件解除失败，未能获取指定实体");
        return 0;
    }
    e->SetHitTestableWord(0);
    if (e->GetControlId() == rec->nId) e->SetControlId(0);
    rec->nEntityId = 0;
    rec->pEntity = nullptr;
    rec->nFlags = 0;
    return 1;
}

std::uint32_t CEngineSystem::AddChildControl(std::uint32_t parent, std::uint32_t child) {
    if (!GetControl(parent)) {
        Log("控件添加错误：父控件不存在");
        return 0;
    }
    CONTROLREC* c = GetControl(child);
    if (!c) {
        Log("控件添加错误：子控件不存在");
        return 0;
    }
    // The relation is stored only in the child, as the parent's id; a second call moves the child
    // to the new parent.
    c->nParent = parent;
    return kEngineOk;
}

CONTROLREC* CEngineSystem::GetControl(std::uint32_t id) {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : &it->second;
}

void CEngineSystem::SetControlObject(CONTROLREC* rec, CEngineObject* object) {
    if (!rec) return;
    // The record only points to the object; the extension list owns it. Null detaches the object
    // without deleting it.
    rec->pObject = object;
    if (object) {
        object->SetSystem(this);
        // The object needs this id so that its Remove finds the control and deletes both together.
        object->SetControlId(rec->nId);
    }
}

int CEngineSystem::DeleteControl(std::uint32_t id) {
    CONTROLREC* rec = GetControl(id);
    if (!rec) {
        Log("控件删除错误：目标控件不存在");
        return 0;
    }
    if ((rec->nFlags & CTRL_OWNS_ENTITY) && rec->nEntityId) {
        CEngineEntity* e = GetEntity(rec->nEntityId);
        // The entity must also point back to this control. If it has been bound to another one, it
        // survives.
        if (e && e->GetControlId() == id) DestroyEntity(rec->nEntityId);
    }
    // Destroying the entity may already have removed the control (0x80):
    // look it up again rather than use the old record.
    if (m_controls.count(id)) RemoveControlRecord(id);
    return 1;
}

void CEngineSystem::RemoveControlRecord(std::uint32_t id) {
    auto it = m_controls.find(id);
    if (it == m_controls.end()) return;
    CONTROLREC& rec = it->second;
    if (CEngineEntity* e = GetEntity(rec.nEntityId)) {
        e->SetHitTestableWord(0);
        if (e->GetControlId() == id) e->SetControlId(0);
    }
    // Saved because the erase below destroys the record that rec refers to.
    CEngineObject* object = rec.pObject;
    rec.FreeUserData();
    m_controls.erase(it);
    if (object) {
        // Cleared before release, so a Remove called from ReleaseData takes the extension-list
        // path, where the object is no longer listed, and ends there.
        object->SetControlId(0);
        RemoveExtObject(object);
    }
}

std::uint32_t CEngineSystem::GetCaptureControl() const {
    CEngineEntity* e = GetEntity(m_pDisplay->GetModal());
    // 0 covers three cases: no modal entity, one that no longer exists, or one without a control.
    return e ? e->GetControlId() : 0;
}

void CEngineSystem::SetCapture(std::uint32_t id) {
    CONTROLREC* rec = GetControl(id);
    CEngineEntity* e = rec ? GetEntity(rec->nEntityId) : nullptr;
    // Only an entity on the control plane can take the capture; other requests are dropped without
    // a message.
    if (!e || e->GetPlane() != kControlPlane) return;
    std::uint32_t holder = GetCaptureControl();
    // To the holder at once, or queued without target when nobody holds it.
    SendMessage(holder, ENGINEMSG_CAPTURE_LOST, {}, 0);
    m_pDisplay->PushModal(e->GetHandle());
    if ((rec = GetControl(id))) rec->SendMessage(ENGINEMSG_CAPTURE_GAINED);
}

// Captures nest. If A holds it and B calls SetCapture, A hears of the loss and B of the gain; when
// B releases, B hears of the loss and A, now on top again, of the gain.
void CEngineSystem::ReleaseCapture(std::uint32_t id) {
    CONTROLREC* rec = GetControl(id);
    CEngineEntity* e = rec ? GetEntity(rec->nEntityId) : nullptr;
    if (!e || e->GetPlane() != kControlPlane) return;
    m_pDisplay->PopModal(e->GetHandle());
    rec->SendMessage(ENGINEMSG_CAPTURE_LOST);
    if (std::uint32_t holder = GetCaptureControl())
        if (CONTROLREC* h = GetControl(holder)) h->SendMessage(ENGINEMSG_CAPTURE_GAINED);
}

// ---- messages -------------------------------------------------------------

int CEngineSystem::Deliver(CONTROLREC& rec, ENGINEMSG& msg) {
    // Read from the record before the call, since the handler may delete its control and rec with
    // it. After OnMessage only the message and the system's own fields are used.
    CEngineObject* object = rec.pObject;
    if (!object) return 0;
    ++m_nDelivering;
    int r = object->OnMessage(&msg);
    // Parked objects are freed only by the outermost delivery. At depth 2 the inner return leaves
    // 1, and an object whose handler is still running further up stays alive.
    if (--m_nDelivering == 0) m_removed.clear();
    // A result of 0 leaves the data unreleased, as the handler did not report the message as
    // handled.
    if (r) msg.data.Release();
    return r;
}

int CEngineSystem::PostMessage(std::uint32_t code, EngineData data) {
    if (!code) return 0;
    m_queue.push_back(ENGINEMSG{code, std::move(data), 0});
    return 1;
}

// With a target and mode 0 the handler runs before this returns; in all other cases the message is
// queued. A result of 1 means accepted, not handled: what the handler returned is not passed on.
int CEngineSystem::SendMessage(std::uint32_t target, std::uint32_t code, EngineData data, int mode) {
    if (!code) return 0;
    if (target && mode == 0) {
        CONTROLREC* rec = GetControl(target);
        // An unknown target fails only on this direct path. A queued message is accepted without a
        // check and is dropped at the pump if its control is gone by then.
        if (!rec) return 0;
        ENGINEMSG m{code, std::move(data), 0};
        Deliver(*rec, m);
        return 1;
    }
    m_queue.push_back(ENGINEMSG{code, std::move(data), target});
    return 1;
}

int CEngineSystem::DispatchMessage(ENGINEMSG msg, int mode) {
    if (!msg.nCode) return 0;
    // Without a target there is nobody to deliver to, so the message is queued whatever the mode.
    if (!msg.nTarget || mode == 1) {
        m_queue.push_back(std::move(msg));
        return 1;
    }
    CONTROLREC* rec = GetControl(msg.nTarget);
    if (!rec) return 0;
    Deliver(*rec, msg);
    return 1;
}

ENGINEMSG CEngineSystem::PopMessage() {
    // An empty queue gives a message with code 0, which is never queued and so cannot be mistaken
    // for a real one.
    if (m_queue.empty()) return {};
    ENGINEMSG m = std::move(m_queue.front());
    m_queue.pop_front();
    return m;
}

void CEngineSystem::PumpMessages(const std::function<int(ENGINEMSG&)>& untargeted) {
    while (!m_queue.empty()) {
        // Taken off the queue before delivery, so handlers may add messages freely. Those are
        // handled in this same pump, which returns only when the queue is empty.
        ENGINEMSG m = PopMessage();
        if (m.nTarget) {
            DispatchMessage(std::move(m), 0);
            continue;
        }
        // The untargeted handler counts as a delivery too, so objects it removes are parked as
        // well.
        ++m_nDelivering;
        // Without a handler the message counts as handled and its data is released.
        int r = untargeted ? untargeted(m) : 1;
        if (--m_nDelivering == 0) m_removed.clear();
        if (r) m.data.Release();
    }
    // Looping music is checked after every pump.
    m_sound.PollMusic();
}

// ---- extension objects ----------------------------------------------------

CEngineObject* CEngineSystem::AddExtObject(std::unique_ptr<CEngineObject> object) {
    if (!object) return nullptr;
    CEngineObject* raw = object.get();
    // The object knows its system from here on, but has no control id until SetControlObject gives
    // it one.
    raw->SetSystem(this);
    m_extObjects.push_back(std::move(object));
    return raw;
}

bool CEngineSystem::HasExtObject(const CEngineObject* object) const {
    // Compares addresses only and never follows the pointer, so it may be asked about an object
    // that has already been deleted.
    return std::any_of(m_extObjects.begin(), m_extObjects.end(), [&](const auto& p) { return p.get() == object; });
}

void CEngineSystem::RemoveExtObject(CEngineObject* object) {
    auto it = std::find_if(m_extObjects.begin(), m_extObjects.end(), [&](const auto& p) { return p.get() == object; });
    // An object not in the list, whether owned elsewhere or already removed, is left alone, which
    // makes a second removal harmless.
    if (it == m_extObjects.end()) return;
    std::unique_ptr<CEngineObject> owned = std::move(*it);
    // Leaves the list before ReleaseData runs, so a nested removal of the same object finds
    // nothing and cannot release it twice.
    m_extObjects.erase(it);
    owned->ReleaseData();
    // An object removed from inside a delivery (its own handler, perhaps)
    // lives until the outermost delivery returns.
    if (m_nDelivering > 0) m_removed.push_back(std::move(owned));
}

// ---- clean-up -------------------------------------------------------------

void CEngineSystem::CleanUp() {
    ScheduleApplies();
    // Running applies go first, with their data. The entities destroyed below then find none to
    // cancel.
    for (APPLYREC& r : m_running) r.param.ownedData.Release();
    m_running.clear();
    while (!m_controls.empty()) DeleteControl(m_controls.begin()->first);
    // Entities left here had no control that owned them. Each one leaves the map before
    // DestroyKind, so unlike in DestroyEntity it can no longer be found by id during that call.
    while (!m_entities.empty()) {
        auto it = m_entities.begin();
        std::unique_ptr<CEngineEntity> e = std::move(it->second);
        m_entities.erase(it);
        e->DestroyKind();
    }
    // Cleared last, because the steps above may still queue messages; they are discarded
    // undelivered.
    m_queue.clear();
}
