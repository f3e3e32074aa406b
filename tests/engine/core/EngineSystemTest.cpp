// The system object: queue, dispatch, controls, lifetimes, ids, clock.
#include <gtest/gtest.h>

#include "engine/MouseState.h"
#include "engine/SystemCommands.h"
#include "tests/engine/core/FakeEngineHost.h"

namespace enginetest {
namespace {

class SystemTest : public EngineFixture {
protected:
    // A control bound to a new entity, with a Counted object behind it.
    std::pair<CONTROLREC*, Counted*> Control(std::uint32_t flags = CTRL_BUTTON, int plane = 4) {
        CEngineEntity* e = Plain(50, 50, 10, 10, plane);
        CONTROLREC* rec = system->RequestControl(e->GetId(), flags);
        auto* obj = static_cast<Counted*>(system->AddExtObject(std::make_unique<Counted>()));
        system->SetControlObject(rec, obj);
        return {rec, obj};
    }
};

TEST_F(SystemTest, QueueIsFirstInFirstOutAndAPostDuringThePumpIsHandledInTheSamePump) {
    EXPECT_EQ(system->PostMessage(0), 0);
    EXPECT_EQ(system->GetQueueSize(), 0u);
    // Popping an empty queue gives a blank message with code 0, and PostMessage refuses code 0, so
    // a popped 0 can only mean that the queue was empty.
    ENGINEMSG none = system->PopMessage();
    EXPECT_EQ(none.nCode, 0u);
    EXPECT_TRUE(none.data.IsNull());
    EXPECT_EQ(none.nTarget, 0u);

    system->PostMessage(1001);
    system->PostMessage(1002);
    system->PostMessage(1003);
    std::vector<std::uint32_t> seen;
    system->PumpMessages([&](ENGINEMSG& m) {
        seen.push_back(m.nCode);
        // Posted while 1001 is handled, when 1002 and 1003 already wait, so 1004 comes last. The
        // pump runs until the queue is empty, so a handler that always posted another message
        // would keep it from returning.
        if (m.nCode == 1001) system->PostMessage(1004);
        return 1;
    });
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1001, 1002, 1003, 1004}));
    EXPECT_EQ(system->GetQueueSize(), 0u);
}

// Modes 0, 1 and 2 with a known, an unknown and no target; the handler
// answers 1 or 0 (keeping the block when it answers 0).
TEST_F(SystemTest, DispatchTable) {
    auto [rec, obj] = Control();
    struct Row {
        int mode;
        int target;  // 0 none, 1 known, 2 unknown
        int handlerResult;
        int returned;
        bool delivered;
        bool queued;
        bool blockAlive;  // after the dispatch, counting what the handler kept
    } rows[] = {
        {0, 1, 1, 1, true, false, false},  {0, 1, 0, 1, true, false, true}, {2, 1, 1, 1, true, false, false},
        {2, 1, 0, 1, true, false, true},   {1, 1, 1, 1, false, true, true}, {0, 2, 1, 0, false, false, false},
        {2, 2, 1, 0, false, false, false}, {1, 2, 1, 1, false, true, true}, {0, 0, 1, 1, false, true, true},
        {1, 0, 1, 1, false, true, true},   {2, 0, 0, 1, false, true, true},
    };
    // Modes 0 and 2 deliver at once to a known target, and with an unknown one return 0 and let go
    // of the block. Mode 1 queues whatever the target, and a message without a target is queued in
    // every mode. A delivered message returns 1 even when the handler answers 0.
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << r.mode << " target " << r.target << " result "
                                        << r.handlerResult);
        EngineData kept;
        obj->codes.clear();
        obj->result = r.handlerResult;
        obj->onMessage = [&](Counted& self, ENGINEMSG& m) {
            if (self.result == 0) kept = m.data;  // a handler that answers 0 keeps the block
        };
        std::uint32_t target = r.target == 1 ? rec->nId : r.target == 2 ? 777 : 0;
        int returned = system->DispatchMessage(ENGINEMSG{500, EngineData::Make<Block>(7), target}, r.mode);
        EXPECT_EQ(returned, r.returned);
        EXPECT_EQ(!obj->codes.empty(), r.delivered);
        EXPECT_EQ(system->GetQueueSize(), r.queued ? 1u : 0u);
        // Counts the block wherever it still lives: in the queued message, or in kept when the
        // handler answered 0. Both are emptied before the next row, so the count must come back to
        // 0.
        EXPECT_EQ(Block::alive, r.blockAlive ? 1 : 0);
        while (system->GetQueueSize()) system->PopMessage();
        kept = EngineData{};
        EXPECT_EQ(Block::alive, 0);
    }
    // Integers and borrowed objects are never freed, whatever the handler says.
    Block onStack(3);
    obj->result = 1;
    obj->onMessage = nullptr;
    EXPECT_EQ(system->SendMessage(rec->nId, 501, EngineData::Borrow(&onStack), 0), 1);
    EXPECT_EQ(system->SendMessage(rec->nId, 502, EngineData::Int(2), 0), 1);
    EXPECT_EQ(Block::alive, 1);
    EXPECT_EQ(system->SendMessage(777, 503, {}, 0), 0);
    EXPECT_EQ(system->SendMessage(rec->nId, 0, {}, 0), 0);
}

TEST_F(SystemTest, AMessageIsReadOnlyAsItsOwnType) {
    // The type is stored with the data, and As gives null for another type instead of casting. An
    // integer is no object at all and is read with AsInt.
    EngineData d = EngineData::Make<Block>(5);
    EXPECT_EQ(d.As<MOUSESTATE>(), nullptr);
    ASSERT_NE(d.As<Block>(), nullptr);
    EXPECT_EQ(d.As<Block>()->value, 5);
    EXPECT_EQ(EngineData::Int(4).As<Block>(), nullptr);
    EXPECT_EQ(EngineData::Int(4).AsInt(), 4);
}

TEST_F(SystemTest, SlotsFollowTheHitTestableWord) {
    auto [rec, obj] = Control();
    CEngineEntity* e = system->GetEntity(rec->nEntityId);
    // SetMessage returns 0 both for slot 30, which is beyond the table, and for slot 29, which is
    // stored, so the result does not tell them apart. The entity's hit-testable word does: the
    // first filled slot turns it on.
    EXPECT_EQ(rec->SetMessage(30, 9, 0), 0u);
    EXPECT_EQ(e->GetHitTestable(), 0);
    EXPECT_EQ(rec->SetMessage(29, 9, 0), 0u);
    EXPECT_EQ(e->GetHitTestable(), 1);
    EXPECT_EQ(rec->GetMessageSlot(29)->nCode, 9u);
    // SetMessageEx stores the sum of the given code and the slot, here 35 + 8 = 43. Slot 8 is the
    // click slot: filled means clickable, and disabling makes it read as empty and sends 69 to the
    // object.
    EXPECT_EQ(rec->SetMessageEx(8, 35, 0), 0u);
    EXPECT_EQ(rec->GetMessageSlot(8)->nCode, 43u);
    EXPECT_TRUE(rec->IsClickable());
    rec->Enable(false);
    EXPECT_EQ(obj->codes.back(), 69u);
    EXPECT_EQ(rec->GetMessageSlot(8), nullptr);
    EXPECT_FALSE(rec->IsClickable());
    rec->Enable(true);
    EXPECT_EQ(obj->codes.back(), 70u);
    // Slot 0 switches the word off once no slot holds a code.
    rec->SetMessage(29, 0, 0);
    rec->SetMessage(8, 0, 0);
    rec->SetMessage(0, 0, 0);
    EXPECT_EQ(e->GetHitTestable(), 0);
}

TEST_F(SystemTest, BindingAnEntityBoundElsewhereLogsTheConflictAndUnbindsTheFirstControl) {
    CEngineEntity* e = Plain();
    CONTROLREC* first = system->RequestControl(e->GetId(), 0);
    // The later request wins: the first control loses both its pointer and its entity id, and the
    // entity names the second. That also leaves the first control without an entity for the
    // unbinding failure further down.
    CONTROLREC* second = system->RequestControl(e->GetId(), 0);
    EXPECT_TRUE(host.Logged("控件申请冲突，申请绑定实体已被其他控件绑定!"));
    EXPECT_TRUE(host.Logged("强制解除原有绑定，可能造成逻辑错误，care!"));
    EXPECT_EQ(first->pEntity, nullptr);
    EXPECT_EQ(first->nEntityId, 0u);
    EXPECT_EQ(e->GetControlId(), second->nId);

    EXPECT_EQ(system->RequestControl(9999, 0), nullptr);
    EXPECT_TRUE(host.Logged("控件申请失败，未能获取指定实体"));
    EXPECT_EQ(system->BindControl(nullptr, e, 0), 0);
    EXPECT_EQ(system->BindControl(first, nullptr, 0), 0);
    EXPECT_EQ(system->UnbindControl(9999), 0);
    EXPECT_TRUE(host.Logged("控件解除失败，控件不存在"));
    EXPECT_EQ(system->UnbindEntityControl(first), 0);
    EXPECT_TRUE(host.Logged("控件解除失败，未能获取指定实体"));
    EXPECT_EQ(system->AddChildControl(9999, second->nId), 0u);
    EXPECT_TRUE(host.Logged("控件添加错误：父控件不存在"));
    EXPECT_EQ(system->AddChildControl(second->nId, first->nId), kEngineOk);
    EXPECT_EQ(first->nParent, second->nId);
    EXPECT_EQ(system->DeleteControl(9999), 0);
    EXPECT_TRUE(host.Logged("控件删除错误：目标控件不存在"));
}

TEST_F(SystemTest, DeletingAButtonControlDestroysItsEntityAndDeletesItsObjectOnce) {
    Counted::deleted = 0;
    auto [rec, obj] = Control(CTRL_BUTTON);
    std::uint32_t cid = rec->nId, eid = rec->nEntityId;
    EXPECT_EQ(system->DeleteControl(cid), 1);
    EXPECT_EQ(system->GetControl(cid), nullptr);
    EXPECT_EQ(system->GetEntity(eid), nullptr);
    EXPECT_EQ(Counted::deleted, 1);
}

TEST_F(SystemTest, AControlRemovingItselfFromItsOwnHandlerDiesOnceAfterTheHandler) {
    Counted::deleted = 0;
    auto [rec, obj] = Control(CTRL_BUTTON);
    std::uint32_t cid = rec->nId, eid = rec->nEntityId;
    bool aliveInHandler = false;
    obj->onMessage = [&](Counted& self, ENGINEMSG&) {
        // Remove is called while the object's own handler is running. The removal has to wait
        // until the delivery returns, or the handler would go on inside a freed object.
        self.Remove();
        // Still whole until the delivery returns.
        aliveInHandler = Counted::deleted == 0 && self.codes.size() == 1;
    };
    EXPECT_EQ(system->SendMessage(cid, 43, {}, 0), 1);
    EXPECT_TRUE(aliveInHandler);
    EXPECT_EQ(Counted::deleted, 1);
    EXPECT_EQ(system->GetControl(cid), nullptr);
    EXPECT_EQ(system->GetEntity(eid), nullptr);
    // The same through command 93, queued and pumped.
    auto [rec2, obj2] = Control(CTRL_BUTTON);
    // Data is read only as the type it was stored under, so the pointer is lent as CEngineMember,
    // the base, and not as Counted. By the time the second message is handled its pointer names an
    // object that is gone, so it must not be followed.
    system->PostMessage(93, EngineData::Borrow<CEngineMember>(obj2));
    system->PostMessage(93, EngineData::Borrow<CEngineMember>(obj2));  // already gone: ignored
    NoGameHooks hooks;
    system->PumpMessages([&](ENGINEMSG& m) { return RunSystemCommand(*system, m, hooks); });
    EXPECT_EQ(Counted::deleted, 2);
}

TEST_F(SystemTest, DestroyingAnEntityThatOwnsItsControlRemovesControlAndObjectAndItsOwnedChildren) {
    Counted::deleted = 0;
    auto [rec, obj] = Control(CTRL_ENTITY_OWNS);
    std::uint32_t cid = rec->nId, eid = rec->nEntityId;
    CEngineEntity* owned = Plain();
    CEngineEntity* loose = Plain();
    std::uint32_t ownedId = owned->GetId(), looseId = loose->GetId();
    // FOLLOW_GROUP makes the child owned, so it is destroyed with its parent. A child linked with
    // FOLLOW_MOVE is only let go and ends with no parent. The result is the number of links, hence
    // 1 and then 2.
    ASSERT_EQ(system->AddChildEntity(eid, ownedId, FOLLOW_GROUP), 1);
    ASSERT_EQ(system->AddChildEntity(eid, looseId, FOLLOW_MOVE), 2);
    system->DestroyEntity(eid);
    EXPECT_EQ(system->GetEntity(eid), nullptr);
    EXPECT_EQ(system->GetControl(cid), nullptr);
    EXPECT_EQ(Counted::deleted, 1);
    EXPECT_EQ(system->GetEntity(ownedId), nullptr);
    ASSERT_NE(system->GetEntity(looseId), nullptr);
    EXPECT_EQ(system->GetEntity(looseId)->GetParent(), nullptr);

    // Without 0x80 the control stays, unbound.
    auto [rec2, obj2] = Control(0);
    std::uint32_t cid2 = rec2->nId;
    system->DestroyEntity(rec2->nEntityId);
    ASSERT_NE(system->GetControl(cid2), nullptr);
    EXPECT_EQ(system->GetControl(cid2)->pEntity, nullptr);
    EXPECT_EQ(Counted::deleted, 1);
    EXPECT_EQ(system->AddChildEntity(9999, looseId, 0), 0);
    EXPECT_TRUE(host.Logged("添加子实体错误，父体不存在"));
    EXPECT_EQ(system->AddChildEntity(looseId, 9999, 0), 0);
    EXPECT_TRUE(host.Logged("添加子实体错误，子体不存在"));
    EXPECT_EQ(system->RemoveChildEntity(9999, looseId), 0);
    EXPECT_TRUE(host.Logged("去除子实体错误，父体不存在"));
}

TEST_F(SystemTest, MembersForwardCursorsToTheMouseManager) {
    struct Manager : Counted {
        std::string key;
        int cursor = 0;
        void SetSystemCursor(int id) override { cursor = id; }
        void SetResourceCursor(std::string_view k) override { key = k; }
    };
    CEngineMember plain;
    plain.SetSystemCursor(kCursorHand);  // no system: nothing
    CONTROLREC* rec = system->CreateControl();
    auto* manager = static_cast<Manager*>(system->AddExtObject(std::make_unique<Manager>()));
    system->SetControlObject(rec, manager);
    // Members find the manager through the mouse control: the system knows that control's id, and
    // the control's object is the manager. A member outside the system has no such way, so its
    // call does nothing.
    system->SetMouseControl(rec->nId);
    auto* member = static_cast<Counted*>(system->AddExtObject(std::make_unique<Counted>()));
    member->SetSystemCursor(kCursorHand);
    member->SetResourceCursor("hand");
    EXPECT_EQ(manager->cursor, kCursorHand);
    EXPECT_EQ(manager->key, "hand");
}

TEST_F(SystemTest, RemovingAnObjectThatIsNotListedDeletesNothing) {
    Counted::deleted = 0;
    // This object is on the stack and never listed, so deleting it would free memory that is not
    // on the heap. The count is read while the object still lives.
    Counted outside;
    system->RemoveExtObject(&outside);
    EXPECT_EQ(Counted::deleted, 0);
}

TEST_F(SystemTest, CaptureWithoutHolderQueuesAnUntargetedLossAndTellsTheNewHolder) {
    auto [a, objA] = Control();
    auto [b, objB] = Control();
    system->SetCapture(a->nId);
    ENGINEMSG lost = system->PopMessage();
    EXPECT_EQ(lost.nCode, ENGINEMSG_CAPTURE_LOST);
    EXPECT_EQ(lost.nTarget, 0u);
    EXPECT_EQ(objA->codes, (std::vector<std::uint32_t>{15}));
    EXPECT_EQ(system->GetCaptureControl(), a->nId);
    // The holder is told 16 when it loses the capture and the new one 15 when it gets it.
    // Releasing b gives the capture back to a, which hears 15 again, so the system remembers the
    // holder before.
    system->SetCapture(b->nId);
    EXPECT_EQ(objA->codes.back(), 16u);
    EXPECT_EQ(objB->codes, (std::vector<std::uint32_t>{15}));
    system->ReleaseCapture(b->nId);
    EXPECT_EQ(objB->codes.back(), 16u);
    EXPECT_EQ(objA->codes.back(), 15u);
    // Only controls on the control plane capture.
    auto [c, objC] = Control(CTRL_BUTTON, 2);
    system->SetCapture(c->nId);
    EXPECT_TRUE(objC->codes.empty());
}

TEST_F(SystemTest, IdsPastTwoBillionAreLoggedAndStillHandedOut) {
    // Both counters start at the limit, so the next id is already past it. Each such id is logged,
    // two ids giving two lines, and the numbering simply goes on. Entity ids have a counter of
    // their own and still start at 1.
    system->SeedCounters(2000000000u, 2000000000u);
    EXPECT_EQ(system->NewApplyId(), 2000000001u);
    EXPECT_EQ(system->NewApplyId(), 2000000002u);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "Apply数量超过2亿，警戒!"), 2);
    EXPECT_EQ(system->NewEventId(), 2000000001u);
    EXPECT_TRUE(host.Logged("Event数量超过2亿，警戒!"));
    EXPECT_EQ(system->NewEntityId(), 1u);
}

TEST_F(SystemTest, FrameTestIsAnUnsignedDifference) {
    EXPECT_EQ(system->GetFrameInterval(), 40u);
    system->SetFrameInterval(30);
    // Due means at least 30 since the last time it was due. 1000 is 20 after 980 and is refused
    // without moving the mark, so 1010 is exactly 30 after it and passes. Across the wrap, 0x10 -
    // 0xFFFFFFF0 is 0x20, or 32, and passes; 0x20 is only 16 later.
    host.now = 980;
    EXPECT_EQ(system->IsFrameDue(), 1);
    host.now = 1000;
    EXPECT_EQ(system->IsFrameDue(), 0);
    host.now = 1010;
    EXPECT_EQ(system->IsFrameDue(), 1);
    EXPECT_EQ(system->GetTime(), 1010u);
    host.now = 0xFFFFFFF0u;
    EXPECT_EQ(system->IsFrameDue(), 1);
    host.now = 0x10;
    EXPECT_EQ(system->IsFrameDue(), 1);
    host.now = 0x20;
    EXPECT_EQ(system->IsFrameDue(), 0);
}

TEST_F(SystemTest, TheResourceManagersFatalAndQuitHooksReachTheHost) {
    // The quit request is the out-of-memory path; the fatal hook stops the ticks.
    resources.SetExitFunction([](int) { throw 1; });
    // The exit function throws, so Fatal comes back to the test instead of ending the process. By
    // then the fatal hook has stopped the timer once.
    EXPECT_THROW(resources.Fatal("x"), int);
    EXPECT_EQ(host.timerKills, 1);
}

TEST_F(SystemTest, EntityKindsOutsideTheTableGiveNull) {
    // An unknown kind returns null and uses up no id: the entity made next still gets 1.
    EXPECT_EQ(system->CreateEntity(2, "", 0, 0, 1, 1, 0.0, 1, 1, 1.0), nullptr);
    CEngineEntity* e = system->CreateEntity(ENTITY_PLAIN, "x", 5, 6, 10, 6, 0.0, 3, 0, 0.5);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetId(), 1u);
    EXPECT_EQ(system->GetEntity(1), e);
    EXPECT_EQ(e->Geometry().radius, 6);
}

// The fixture is its own set of hooks: Run hands *this to RunSystemCommand, and the overrides
// record what reached them. Commands run directly, without the queue, so results and records can
// be checked right after each call.
class CommandTest : public SystemTest, public SystemCommandHooks {
protected:
    int ResetButtonBar(ENGINEMSG&) override { return ++bars; }
    void ResendMousePosition() override { ++resends; }
    void SetResourceCursor(std::string_view key) override { cursorKey = key; }
    void EdgeScroll(const MOUSESTATE&) override { ++scrolls; }
    void ShowMessage(std::string_view text, int, int ms, int, int, int w, int h) override {
        shown = std::string(text) + "/" + std::to_string(ms) + "/" + std::to_string(w) + "x" + std::to_string(h);
    }
    int OnSystemCommand91(ENGINEMSG&) override { return 91; }
    int OnSystemCommand92(ENGINEMSG&) override { return 92; }
    void GatedLog(std::string_view text) override { gated.emplace_back(text); }

    int Run(std::uint32_t code, EngineData data = {}) {
        ENGINEMSG m{code, std::move(data), 0};
        return RunSystemCommand(*system, m, *this);
    }
    EngineData State(std::uint32_t control, int x = 0, int y = 0, int dx = 0, int dy = 0) {
        auto s = std::make_unique<MOUSESTATE>();
        s->nControl = control;
        s->x = x;
        s->y = y;
        s->dx = dx;
        s->dy = dy;
        return EngineData::Own(std::move(s));
    }

    int bars = 0, resends = 0, scrolls = 0;
    std::string cursorKey, shown;
    std::vector<std::string> gated;
};

TEST_F(CommandTest, FeedbackDragChatAndResults) {
    auto [rec, obj] = Control();
    CEngineEntity* e = system->GetEntity(rec->nEntityId);
    struct Row {
        std::uint32_t code;
        double alpha;
    } alphas[] = {{38, 0.8}, {39, 0.3}, {37, 1.0}, {38, 0.8}, {40, 1.0}};
    // 38 comes back before 40 so that 40 has something to raise: right after 37 the alpha would
    // already be 1.0. The plane's copy is checked too, since the command must redraw as well as
    // set.
    for (const Row& r : alphas) {
        EXPECT_EQ(Run(r.code, State(rec->nId)), 1);
        EXPECT_DOUBLE_EQ(e->GetAlpha(), r.alpha);
        EXPECT_DOUBLE_EQ(Entry(e)->alpha, r.alpha);
    }
    EXPECT_EQ(Run(45, State(rec->nId, 0, 0, 3, -2)), 1);
    EXPECT_EQ(e->GetX(), 53);
    EXPECT_EQ(e->GetY(), 48);
    EXPECT_EQ(Entry(e)->live.x, 53);
    // Click feedback dispatches the action slot.
    rec->SetMessage(kActionSlot, 777, rec->nId);
    // The action slot's code reaches the control during the call; no pump runs in between.
    EXPECT_EQ(Run(43, State(rec->nId)), 1);
    EXPECT_EQ(obj->codes.back(), 777u);
    // Without data or with an unknown control nothing happens.
    EXPECT_EQ(Run(39), 1);
    EXPECT_EQ(Run(39, State(9999)), 1);
    EXPECT_EQ(Run(82, State(rec->nId, 12, 34)), 1);
    EXPECT_EQ(host.chat,
              (std::vector<std::string>{"MousePoint:(12,34)\r\n", "GetObject:" + std::to_string(rec->nId) + "\r\n"}));
    EXPECT_EQ(Run(83, State(rec->nId, 20, 30)), 1);
    EXPECT_EQ(e->GetX(), 20);  // the control plane does not scroll
    EXPECT_EQ(Run(84), 0);
    EXPECT_EQ(resends, 1);
    EXPECT_EQ(Run(85, EngineData::Make<std::string>("hand")), 0);
    EXPECT_EQ(cursorKey, "hand");
    EXPECT_EQ(Run(86, State(rec->nId)), 1);
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(Run(88, EngineData::Make<std::string>("hi")), 1);
    EXPECT_EQ(shown, "hi/1000/100x80");
    EXPECT_EQ(Run(91), 91);
    EXPECT_EQ(Run(92), 92);
    EXPECT_EQ(Run(67), 0);
    EXPECT_EQ(bars, 1);
    EXPECT_EQ(Run(66), 0);
    // These commands find no one to answer them, yet return 1 and write one gated line each, seven
    // in all. 50 returns 1 as well but writes none, so the count stays at seven.
    for (std::uint32_t code : {31u, 34u, 69u, 80u, 89u, 90u, 96u}) EXPECT_EQ(Run(code), 1);
    ASSERT_EQ(gated.size(), 7u);
    EXPECT_EQ(gated[0], "警告：一个未响应的系统回调命令:31");
    EXPECT_EQ(Run(50), 1);
    EXPECT_EQ(gated.size(), 7u);
    // Data of another type is logged and not read.
    EXPECT_EQ(Run(88, EngineData::Make<Block>(1)), 1);
    EXPECT_EQ(shown, "hi/1000/100x80");
    EXPECT_TRUE(host.Logged("系统命令88的数据类型不符"));
    EXPECT_EQ(Run(39, EngineData::Make<std::string>("x")), 1);
    EXPECT_TRUE(host.Logged("系统命令39的数据类型不符"));
}

TEST_F(CommandTest, DestroyAndDeleteCommandsIgnoreWhatHasGone) {
    CEngineEntity* e = Plain();
    std::uint32_t id = e->GetId();
    EXPECT_EQ(Run(94, EngineData::Borrow(e)), 0);
    EXPECT_EQ(system->GetEntity(id), nullptr);
    EXPECT_EQ(Run(94, EngineData::Borrow(e)), 0);  // a pointer to what is gone is never followed
    CEngineEntity* f = Plain();
    // Command 94 takes an id as well as a pointer. The empty entity list then shows that f is
    // gone, as e was before.
    EXPECT_EQ(Run(94, EngineData::Int(f->GetId())), 0);
    EXPECT_EQ(system->Entities().size(), 0u);
    auto [rec, obj] = Control();
    std::uint32_t cid = rec->nId;
    EXPECT_EQ(Run(95, EngineData::Borrow(rec)), 0);
    EXPECT_EQ(system->GetControl(cid), nullptr);
}

}  // namespace
}  // namespace enginetest
