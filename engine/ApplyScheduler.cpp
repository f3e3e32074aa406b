// The apply lists of the engine system: adding, scheduling, stepping,
// finishing, cancelling and pausing applies.
#include <algorithm>

#include "engine/EngineSystem.h"

// Keeps timed callbacks and steps them in passes. New records and commands collect in m_pending;
// RunApplies has ScheduleApplies take them in queue order, moving records to m_running and
// carrying out commands, and then steps the records that are due. A record waits while it is held,
// queued behind another on its channel, or in an unreleased group. Finishing a record sends its
// message and can release what waited on it. Cancelling sets the id to 0 and leaves the record in
// place until a pass finishes and erases it.
void CEngineSystem::InitApplyParam(APPLYPARAM& block, std::int32_t interval, std::uint32_t code, EngineData data,
                                   std::uint32_t target) const {
    block = APPLYPARAM{};
    // Equal times in slots 0 and 2 mark a block that has never stepped; ReleaseApply tests for
    // this.
    block.SetTime(0, m_nLastClock);
    block.SetTime(2, m_nLastClock);
    block[3] = interval;
    block[4] = -100;
    block[5] = -100;
    block.msg = ENGINEMSG{code, std::move(data), target};
}

std::uint32_t CEngineSystem::AddApply(std::uint32_t entityId, const APPLYPARAM& param, ApplyCallback callback,
                                      std::uint32_t channel, std::uint32_t flags, std::int32_t hold,
                                      std::int32_t level) {
    // Entity id 0 means an apply without an entity, so it skips this check.
    if (entityId) {
        CEngineEntity* e = GetEntity(entityId);
        if (!e || !e->IsAttached()) return 0;
    }
    APPLYREC rec;
    rec.nId = NewApplyId();
    rec.nFlags = flags;
    rec.param = param;
    rec.nEntityId = entityId;
    rec.callback = std::move(callback);
    rec.nChannel = channel;
    rec.nHold = hold;
    rec.nLevel = level;
    // The id is valid at once, but FindRunning and the Has... queries see the record only after
    // the next ScheduleApplies.
    m_pending.push_back(std::move(rec));
    return m_pending.back().nId;
}

std::uint32_t CEngineSystem::AddApplyEx(std::uint32_t entityId, const APPLYPARAM& param, ApplyCallback callback,
                                        std::uint32_t channel, std::uint32_t flags, std::int32_t hold,
                                        std::int32_t level) {
    // A channel must be an event id already handed out.
    if (channel > m_nEventCounter) return 0;
    return AddApply(entityId, param, std::move(callback), channel, flags, hold, level);
}

std::size_t CEngineSystem::QueueApply(const APPLYREC& command) {
    APPLYREC copy = command;
    // Id 0 is what makes ScheduleApplies treat the record as a command instead of an apply.
    copy.nId = 0;
    m_pending.push_back(std::move(copy));
    return m_pending.size();
}

void CEngineSystem::CancelApplies(std::uint32_t entityId, std::int32_t limit, std::int32_t mode) {
    APPLYREC c;
    c.nFlags = APPLYCMD_CANCEL_ENTITY;
    // Commands reuse the record's fields: nSuccessor carries the target id, nLevel the level limit
    // and bWaiting the cancel mode.
    c.nSuccessor = entityId;
    c.nLevel = limit;
    c.bWaiting = mode;
    QueueApply(c);
}

std::uint32_t CEngineSystem::StopApplies(std::uint32_t applyId, std::int32_t result) {
    APPLYREC c;
    c.nFlags = APPLYCMD_PAUSE;
    c.nSuccessor = applyId;
    c.nHold = result;
    QueueApply(c);
    // The id is not looked up until the command runs, so an unknown one also returns kEngineOk.
    return kEngineOk;
}

APPLYREC* CEngineSystem::FindRunning(std::uint32_t applyId) {
    // Cancelled records stay in m_running with id 0, so a search for 0 would otherwise find one of
    // them.
    if (!applyId) return nullptr;
    for (APPLYREC& r : m_running)
        if (r.nId == applyId) return &r;
    return nullptr;
}

int CEngineSystem::ResumeApply(std::uint32_t applyId) {
    APPLYREC* r = FindRunning(applyId);
    if (!r) return 0;
    // Takes effect at once and can be called between passes, when m_nEngineTime still holds the
    // last pass's time; hence the fresh clock.
    ReleaseApply(*r, GetEngineMilliseconds());
    return 1;
}

std::int32_t CEngineSystem::RequestApplyStop(std::uint32_t applyId, std::int32_t result) {
    APPLYREC* r = FindRunning(applyId);
    if (!r) return 0;
    r->bWaiting = 1;
    // A result of 0 is replaced by the apply's own id, so a return of 0 means that the apply was
    // not found.
    r->nHold = result ? result : std::int32_t(r->nId);
    return r->nHold;
}

bool CEngineSystem::HasObjectApply(std::uint32_t entityId) const {
    return std::any_of(m_running.begin(), m_running.end(),
                       [&](const APPLYREC& r) { return r.nId && r.nEntityId == entityId; });
}

bool CEngineSystem::HasChannelApply(std::uint32_t channel) const {
    return std::any_of(m_running.begin(), m_running.end(),
                       [&](const APPLYREC& r) { return r.nId && r.nChannel == channel; });
}

void CEngineSystem::ReleaseApply(APPLYREC& rec, std::uint32_t now) {
    rec.bWaiting = 0;
    // One that never stepped starts now: its first step comes one interval
    // after its release.
    if (rec.param[2] == rec.param[0]) rec.param.SetTime(2, now);
    rec.param.SetTime(0, now);
}

void CEngineSystem::CancelApply(APPLYREC& rec, std::int32_t mode) {
    // The record is not erased here because callers are looping over m_running. nSuccessor is kept
    // for FinishApply.
    rec.nId = 0;
    // Mode 0 leaves the message to be sent when the record is finished; other modes drop it, and
    // mode 1 also releases its data.
    if (mode) {
        rec.param.msg.nCode = 0;
        if (mode == 1) rec.param.msg.data.Release();
    }
}

void CEngineSystem::ScheduleApplies() {
    // Taking the whole list first means that anything queued during the loop waits for the next
    // call.
    std::vector<APPLYREC> pending = std::move(m_pending);
    m_pending.clear();
    for (APPLYREC& rec : pending) {
        if (rec.nId == 0) {
            ApplyCommand(rec);
            continue;
        }
        if (rec.nChannel) {
            // Finds the tail of the channel's chain. With A, B and C added on one channel, A
            // becomes head, A's successor is B and B's is C; B and C wait until the one before
            // them finishes.
            auto ahead = std::find_if(m_running.begin(), m_running.end(), [&](const APPLYREC& r) {
                return r.nId && r.nChannel == rec.nChannel && r.nSuccessor == 0;
            });
            if (ahead != m_running.end()) {
                ahead->nSuccessor = rec.nId;
                rec.bWaiting = 1;
            } else {
                rec.nFlags |= APPLY_HEAD;
            }
        }
        // Records join the group that is current at this point in the queue, so group commands
        // affect only the adds queued after them.
        rec.nGroup = m_nCurrentGroup;
        if (rec.nGroup) {
            rec.bWaiting = 1;
            ++m_groups[rec.nGroup].nCount;
        }
        if (rec.nHold) rec.bWaiting = 1;
        m_running.push_back(std::move(rec));
    }
}

int CEngineSystem::RunApplies() {
    // A nested call, for example from a callback, must not schedule or erase while the outer loop
    // is indexing m_running.
    if (m_bRunningApplies) return 0;
    m_bRunningApplies = true;
    std::uint32_t now = GetEngineMilliseconds();
    // Set before scheduling because release commands start their applies from this time.
    m_nEngineTime = now;
    ScheduleApplies();
    bool any = !m_running.empty();
    std::vector<std::uint32_t> done;  // indices, in order
    for (std::size_t i = 0; i < m_running.size(); ++i) {
        APPLYREC* r = &m_running[i];
        // Mode 0 keeps the completion message, so it is still sent when the entity has gone.
        if (r->nId && r->nEntityId && !GetEntity(r->nEntityId)) CancelApply(*r, 0);
        // Tested before bWaiting, so a cancelled record is finished even if it was waiting.
        if (r->nId == 0) {
            FinishApply(*r, true);
            done.push_back(std::uint32_t(i));
            continue;
        }
        if (r->bWaiting) continue;
        // Unsigned subtraction survives clock wrap: from 0xFFFFFFF0 to 0x10 gives 32.
        if (std::uint32_t(now - r->param.Time(0)) < std::uint32_t(r->param[3])) continue;
        // Missed intervals are not made up. With interval 50 and a last step at 1000, a pass at
        // 1130 steps once and the next step is due at 1180.
        r->param.SetTime(0, now);
        CEngineEntity* e = r->nEntityId ? GetEntity(r->nEntityId) : nullptr;
        // Without a callback the apply is a plain delay, finished when its interval has passed.
        int finished = r->callback ? r->callback(e, r->param, *this, now) : 1;
        r = &m_running[i];
        if (finished) {
            FinishApply(*r, true);
            done.push_back(std::uint32_t(i));
        }
    }
    // Erasing from the back keeps the smaller indices valid: for 1 and 3, removing 3 first leaves
    // 1 in place.
    for (auto it = done.rbegin(); it != done.rend(); ++it) m_running.erase(m_running.begin() + *it);
    m_bRunningApplies = false;
    return any ? 1 : 0;
}

void CEngineSystem::FinishApply(APPLYREC& rec, bool dispatch) {
    if (dispatch && rec.param.msg.nCode) {
        // The message only borrows data the apply owns.
        ENGINEMSG m = rec.param.msg;
        if (rec.param.bOwned) m.data = m.data.Lend();
        DispatchMessage(std::move(m), 0);
    }
    if (APPLYREC* next = FindRunning(rec.nSuccessor)) {
        ReleaseApply(*next, m_nEngineTime);
        next->nFlags |= APPLY_HEAD;
    } else if (rec.nGroup) {
        auto g = m_groups.find(rec.nGroup);
        if (g != m_groups.end() && g->second.nCount && --g->second.nCount == 0) ReleaseGroup(g->second.nNext);
    }
    rec.nSuccessor = 0;
    // Must follow the dispatch, since the message was lent this data.
    if (rec.param.bOwned) {
        rec.param.ownedData.Release();
        rec.param.bOwned = 0;
    }
    if ((rec.nFlags & APPLY_DESTROY) && rec.nEntityId) {
        std::uint32_t id = rec.nEntityId;
        // Cleared first so that lookups by entity no longer match this record while the entity is
        // destroyed.
        rec.nEntityId = 0;
        DestroyEntity(id);
    }
}

void CEngineSystem::ReleaseGroup(std::uint32_t group) {
    // Bounded by the number of groups, in case the chain ever loops.
    for (std::size_t guard = 0; group && guard <= m_groups.size(); ++guard) {
        auto g = m_groups.find(group);
        if (g == m_groups.end()) return;
        // Members queued behind another on their channel lack APPLY_HEAD and stay waiting for
        // their predecessor.
        for (APPLYREC& r : m_running)
            if (r.nId && r.nGroup == group && r.bWaiting && (!r.nChannel || (r.nFlags & APPLY_HEAD)))
                ReleaseApply(r, m_nEngineTime);
        std::uint32_t child = 0;
        // Continues with the first group found whose parent is this one, so one call can release a
        // whole line of nested groups.
        for (auto& [id, rec] : m_groups)
            if (rec.nParent == group) {
                child = id;
                break;
            }
        group = child;
    }
}

void CEngineSystem::ApplyCommand(const APPLYREC& c) {
    // With limit 2, applies of level 2 are cancelled and those of level 3 survive.
    auto withinLimit = [&](const APPLYREC& r) { return r.nLevel <= c.nLevel; };
    switch (c.nFlags) {
        case APPLYCMD_CANCEL_ENTITY:
            for (APPLYREC& r : m_running)
                if (r.nId && r.nEntityId == c.nSuccessor && withinLimit(r)) CancelApply(r, c.bWaiting);
            break;
        case APPLYCMD_PAUSE: RequestApplyStop(c.nSuccessor, c.nHold); break;
        case APPLYCMD_PAUSE_ENTITY:
            for (APPLYREC& r : m_running)
                if (r.nId && r.nEntityId == c.nSuccessor) {
                    r.bWaiting = 1;
                    r.nHold = c.nHold ? c.nHold : std::int32_t(r.nId);
                }
            break;
        case APPLYCMD_CANCEL:
            // An id takes precedence; the channel is used only when no id is given.
            if (c.nSuccessor) {
                if (APPLYREC* r = FindRunning(c.nSuccessor); r && withinLimit(*r)) CancelApply(*r, c.bWaiting);
            } else if (c.nChannel) {
                for (APPLYREC& r : m_running)
                    if (r.nId && r.nChannel == c.nChannel && withinLimit(r)) CancelApply(r, c.bWaiting);
            }
            break;
        // Applies that are not waiting match too, and their current interval starts again.
        case APPLYCMD_RELEASE_ENTITY:
            for (APPLYREC& r : m_running)
                if (r.nId && r.nEntityId == c.nSuccessor) ReleaseApply(r, m_nEngineTime);
            break;
        case APPLYCMD_RELEASE_CHANNEL:
            for (APPLYREC& r : m_running)
                if (r.nId && r.nChannel == c.nChannel && (r.nFlags & APPLY_HEAD)) {
                    ReleaseApply(r, m_nEngineTime);
                    break;
                }
            break;
        case APPLYCMD_GROUP_RELEASE: ReleaseGroup(c.nGroup); break;
        // After opening G1, filling it and opening G2, the first close returns to G1 and the
        // second to 0, where new applies join no group.
        case APPLYCMD_GROUP_CLOSE: {
            m_nCurrentGroup = m_nPreviousGroup;
            auto g = m_groups.find(m_nCurrentGroup);
            m_nPreviousGroup = g != m_groups.end() ? g->second.nParent : 0;
            break;
        }
        case APPLYCMD_GROUP_OPEN: {
            std::uint32_t prev = m_nCurrentGroup;
            // An emptied previous group is dropped; its predecessor is used.
            auto p = m_groups.find(prev);
            if (p != m_groups.end() && p->second.nCount == 0) {
                std::uint32_t before = p->second.nPrev;
                m_groups.erase(p);
                prev = before;
            }
            std::uint32_t id = NewEventId();
            APPLYGROUP& g = m_groups[id];
            g.nParent = prev;
            g.nPrev = prev;
            // This link lets FinishApply release the new group when the previous one's count
            // reaches 0.
            if (auto q = m_groups.find(prev); q != m_groups.end()) q->second.nNext = id;
            m_nPreviousGroup = prev;
            m_nCurrentGroup = id;
            break;
        }
        case APPLYCMD_GROUP_SELECT: {
            std::uint32_t former = m_nCurrentGroup;
            // Creates the group if it is unknown. The former group becomes its parent and the one
            // a close returns to.
            m_groups[c.nGroup].nParent = former;
            m_nPreviousGroup = former;
            m_nCurrentGroup = c.nGroup;
            break;
        }
        default: break;
    }
}
