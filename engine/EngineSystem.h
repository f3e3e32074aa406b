// The engine's object manager: the registries of entities and controls,
// the extension objects whose lifetime it ends, the message queue and its
// dispatch rule, the id counters, the clock and the frame test, and the
// animation scheduler. It owns the display and the sound manager, and
// reaches its host only through the EngineHost it is given.
//
// Lifetimes: entities, controls and applies refer to each other by id and
// look each other up. Deleting a control and destroying its entity happen
// exactly once in either order, also from inside the control's own
// handler: an object removed while a message is being delivered is freed
// when the outermost delivery returns.
#pragma once

#include <algorithm>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "engine/Apply.h"
#include "engine/ControlRec.h"
#include "engine/EngineDisplay.h"
#include "engine/EngineEntity.h"
#include "engine/EngineHost.h"
#include "engine/EngineObject.h"
#include "engine/SoundManager.h"

class CDisplaySurface;
class ResourceManager;

inline constexpr std::uint32_t ENGINEMSG_REFRESH = 14;
inline constexpr std::uint32_t ENGINEMSG_CAPTURE_GAINED = 15;
inline constexpr std::uint32_t ENGINEMSG_CAPTURE_LOST = 16;
inline constexpr std::uint32_t ENGINEMSG_DISABLED = 69;
inline constexpr std::uint32_t ENGINEMSG_ENABLED = 70;
inline constexpr std::uint32_t kFirstSystemCommand = 31;
inline constexpr std::uint32_t kLastSystemCommand = 96;
// The display plane that holds controls.
inline constexpr int kControlPlane = 4;
inline constexpr std::uint32_t kEngineOk = 999999;

class CEngineSystem {
public:
    using EntityFactory = std::function<std::unique_ptr<CEngineEntity>()>;

    CEngineSystem(EngineHost& host, ResourceManager& resources);
    ~CEngineSystem();
    CEngineSystem(const CEngineSystem&) = delete;
    CEngineSystem& operator=(const CEngineSystem&) = delete;

    EngineHost& Host() const { return m_host; }
    ResourceManager& Resources() const { return m_resources; }
    CEngineDisplay& GetDisplay() { return *m_pDisplay; }
    CSoundManager& GetSoundManager() { return m_sound; }
    // One line to the engine log.
    void Log(std::string_view text) const { m_host.WriteLog(text); }

    // Ids. Apply and event ids above 2,000,000,000 are logged (and still
    // handed out).
    std::uint32_t NewEntityId() { return ++m_nEntityCounter; }
    std::uint32_t NewControlId() { return ++m_nControlCounter; }
    std::uint32_t NewApplyId();
    std::uint32_t NewEventId();
    std::uint32_t GetEventCounter() const { return m_nEventCounter; }
    // Starts the apply and event counters elsewhere (tests of the warnings).
    void SeedCounters(std::uint32_t apply, std::uint32_t event) {
        m_nApplyCounter = apply;
        m_nEventCounter = event;
    }

    // Clock.
    std::uint32_t GetTime() const { return m_nEngineTime; }
    std::uint32_t GetEngineMilliseconds();
    std::uint32_t GetLastEngineTime() const { return m_nLastClock; }
    void SetFrameInterval(std::uint32_t ms) { m_nFrameInterval = ms; }
    std::uint32_t GetFrameInterval() const { return m_nFrameInterval; }
    int IsFrameDue();
    int Render(CDisplaySurface& target);

    // Entities. Kinds 0, 1, 16, 256, 512, 1024, 4096 and 0x10000 are built
    // in; RegisterEntityKind replaces or adds a kind.
    void RegisterEntityKind(std::uint32_t kind, EntityFactory factory);
    CEngineEntity* CreateEntity(std::uint32_t kind, std::string_view name, int x, int y, int width, int height,
                                double angle, int layer, int shown, double alpha);
    CEngineEntity* GetEntity(std::uint32_t id) const;
    template <class T>
    T* GetEntityAs(std::uint32_t id) const {
        return dynamic_cast<T*>(GetEntity(id));
    }
    void DestroyEntity(std::uint32_t id);
    int AddChildEntity(std::uint32_t parent, std::uint32_t child, std::uint32_t flags);
    std::uint32_t LinkEntity(CEngineEntity* parent, CEngineEntity* child, std::uint32_t flags) {
        return parent ? parent->LinkChild(child, flags) : 0;
    }
    int RemoveChildEntity(std::uint32_t parent, std::uint32_t childId);
    const std::map<std::uint32_t, std::unique_ptr<CEngineEntity>>& Entities() const { return m_entities; }

    // Controls.
    CONTROLREC* CreateControl();
    CONTROLREC* RequestControl(std::uint32_t entityId, std::uint32_t flags);
    int BindControl(CONTROLREC* rec, CEngineEntity* entity, std::uint32_t flags);
    int UnbindControl(std::uint32_t id);
    int UnbindEntityControl(CONTROLREC* rec);
    std::uint32_t AddChildControl(std::uint32_t parent, std::uint32_t child);
    int DeleteControl(std::uint32_t id);
    CONTROLREC* GetControl(std::uint32_t id);
    // The object that receives the control's messages; it must be one of
    // the extension objects.
    void SetControlObject(CONTROLREC* rec, CEngineObject* object);
    void SetCapture(std::uint32_t id);
    void ReleaseCapture(std::uint32_t id);
    std::uint32_t GetCaptureControl() const;
    std::uint32_t SetFocusControl(std::uint32_t id) {
        std::uint32_t old = m_nFocusControl;
        m_nFocusControl = id;
        return old;
    }
    std::uint32_t GetFocusControl() const { return m_nFocusControl; }
    void SetMouseControl(std::uint32_t id) { m_nMouseControl = id; }
    std::uint32_t GetMouseControl() const { return m_nMouseControl; }
    const std::map<std::uint32_t, CONTROLREC>& Controls() const { return m_controls; }

    // Messages. Modes: 0 deliver a targeted message at once, 1 queue every
    // message, 2 as 0. A handler's nonzero result frees the data when the
    // message owns it; integers and borrowed objects are never freed.
    int PostMessage(std::uint32_t code, EngineData data = {});
    int SendMessage(std::uint32_t target, std::uint32_t code, EngineData data, int mode);
    int DispatchMessage(ENGINEMSG msg, int mode);
    ENGINEMSG PopMessage();
    std::size_t GetQueueSize() const { return m_queue.size(); }
    // Pops until the queue is empty (messages queued meanwhile included):
    // targeted ones are delivered, the others go to `untargeted`, whose
    // nonzero result frees their data. Ends with the sound manager's music
    // poll.
    void PumpMessages(const std::function<int(ENGINEMSG&)>& untargeted);

    // Extension objects, owned by the system.
    CEngineObject* AddExtObject(std::unique_ptr<CEngineObject> object);
    // Releases and deletes an object of the list; one not in the list is
    // left alone.
    void RemoveExtObject(CEngineObject* object);
    bool HasExtObject(const CEngineObject* object) const;
    std::size_t GetExtObjectCount() const { return m_extObjects.size(); }

    // Applies.
    void InitApplyParam(APPLYPARAM& block, std::int32_t interval, std::uint32_t code, EngineData data,
                        std::uint32_t target) const;
    std::uint32_t AddApply(std::uint32_t entityId, const APPLYPARAM& param, ApplyCallback callback,
                           std::uint32_t channel, std::uint32_t flags, std::int32_t hold, std::int32_t level);
    std::uint32_t AddApplyEx(std::uint32_t entityId, const APPLYPARAM& param, ApplyCallback callback,
                             std::uint32_t channel, std::uint32_t flags, std::int32_t hold, std::int32_t level);
    std::size_t QueueApply(const APPLYREC& command);
    void CancelApplies(std::uint32_t entityId, std::int32_t limit, std::int32_t mode);
    std::uint32_t StopApplies(std::uint32_t applyId, std::int32_t result);
    int ResumeApply(std::uint32_t applyId);
    std::int32_t RequestApplyStop(std::uint32_t applyId, std::int32_t result);
    bool HasObjectApply(std::uint32_t entityId) const;
    bool HasChannelApply(std::uint32_t channel) const;
    // An apply is scheduled, runs, or was cancelled and must still send its
    // completion. One held waiting (for ResumeApply, a channel or a group)
    // is no work: only a call from outside, or another apply that is work,
    // releases it. `except` names an apply not to count (one that never ends).
    bool HasPendingWork(std::uint32_t except = 0) const {
        return !m_pending.empty() || std::any_of(m_running.begin(), m_running.end(), [&](const APPLYREC& r) {
            return r.nId == 0 || (!r.bWaiting && (except == 0 || r.nId != except));
        });
    }
    // Nothing to do until something arrives from outside: no message queued,
    // no effect running or scheduled, nothing to draw, no looping music to
    // watch. The host may then tick more slowly.
    bool IsIdle() const {
        return m_queue.empty() && !HasPendingWork() && !m_pDisplay->HasFrameToRender() && !m_sound.IsMusicLooping();
    }
    int RunApplies();
    void ScheduleApplies();
    const std::vector<APPLYREC>& RunningApplies() const { return m_running; }
    const std::vector<APPLYREC>& PendingApplies() const { return m_pending; }
    std::size_t GetApplyGroupCount() const { return m_groups.size(); }

    // Ends every apply without messages, deletes every control (ascending
    // id) with its object, frees every entity.
    void CleanUp();

private:
    struct APPLYGROUP {
        std::uint32_t nParent = 0;
        std::uint32_t nCount = 0;
        std::uint32_t nPrev = 0;
        std::uint32_t nNext = 0;
    };

    void RegisterBuiltInKinds();
    int Deliver(CONTROLREC& rec, ENGINEMSG& msg);
    void RemoveControlRecord(std::uint32_t id);
    void FinishApply(APPLYREC& rec, bool dispatch);
    void ApplyCommand(const APPLYREC& command);
    void ReleaseApply(APPLYREC& rec, std::uint32_t now);
    void CancelApply(APPLYREC& rec, std::int32_t mode);
    void ReleaseGroup(std::uint32_t group);
    APPLYREC* FindRunning(std::uint32_t applyId);

    EngineHost& m_host;
    ResourceManager& m_resources;
    std::unique_ptr<CEngineDisplay> m_pDisplay;
    std::map<std::uint32_t, std::unique_ptr<CEngineEntity>> m_entities;
    std::map<std::uint32_t, CONTROLREC> m_controls;
    std::vector<APPLYREC> m_running, m_pending;
    std::map<std::uint32_t, APPLYGROUP> m_groups;
    std::deque<ENGINEMSG> m_queue;
    std::vector<std::unique_ptr<CEngineObject>> m_extObjects;
    std::uint32_t m_nEntityCounter = 0, m_nApplyCounter = 0, m_nEventCounter = 0, m_nControlCounter = 0;
    std::uint32_t m_nFocusControl = 0;
    std::uint32_t m_nEngineTime = 0;
    std::uint32_t m_nLastClock = 0;
    std::uint32_t m_nFrameInterval = 40;
    std::uint32_t m_nLastFrameTime = 0;
    std::uint32_t m_nCurrentGroup = 0, m_nPreviousGroup = 0;
    std::uint32_t m_nMouseControl = 0;
    CSoundManager m_sound;
    std::map<std::uint32_t, EntityFactory> m_factories;

    // Re-entrancy: deliveries in progress, objects removed meanwhile (freed
    // when the outermost delivery returns), entities being destroyed.
    int m_nDelivering = 0;
    std::vector<std::unique_ptr<CEngineObject>> m_removed;
    std::set<std::uint32_t> m_dying;
    bool m_bRunningApplies = false;
};
