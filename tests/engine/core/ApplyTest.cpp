// The apply scheduler and its step functions, on the fake clock.
#include <gtest/gtest.h>

#include "engine/ApplyActions.h"
#include "tests/engine/core/FakeEngineHost.h"

namespace enginetest {
namespace {

// Moves a fake clock by hand and checks which apply steps ran, at what time, and which completion
// messages came out. A test typically builds an entity, adds an apply to it, then ticks: the clock
// is set, due applies run, and the queue is pumped into a list of codes paired with arrival times.
// That list keeps growing unless a test clears it, and later parts of a test count on from the
// current clock. Owned message data is followed through a live count of blocks, which has to be
// back at zero once its apply is over.
class ApplyTest : public EngineFixture {
protected:
    // Running the scheduler once at 0 gives a known start: a 30 ms apply built right after it
    // takes its first step at 30.
    ApplyTest() {
        system->SetFrameInterval(30);
        Tick(0);
    }
    // One apply run at `now`, then the queue pumped; untargeted codes are
    // recorded with the time they arrived.
    void Tick(std::uint32_t now) {
        // The clock is set before the run, and the pump follows the run, so a completion posted by
        // a step is recorded with that step's time.
        host.now = now;
        system->RunApplies();
        system->PumpMessages([&](ENGINEMSG& m) {
            arrived.push_back({m.nCode, now});
            return 1;
        });
    }
    // Runs every 30 ms up to `until`, or until `code` arrives; the time it arrived.
    std::uint32_t RunUntil(std::uint32_t code, std::uint32_t until) {
        // Starts one interval past the current clock, so the present moment isn't run twice. Codes
        // recorded before the call count too: one that has already arrived is returned with its
        // old time after a single further tick.
        for (std::uint32_t t = host.now + 30; t <= until; t += 30) {
            Tick(t);
            for (auto& [c, at] : arrived)
                if (c == code) return at;
        }
        return 0;
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> arrived;
};

TEST_F(ApplyTest, ASecondMoveOnAChannelStartsOneIntervalAfterTheFirstEnds) {
    CEngineEntity* e = Plain(0, 50);
    std::uint32_t channel = system->NewEventId();
    ASSERT_NE(ApplyMove(*system, e, channel, 30, 50, 10, 30, 501, {}, 0), 0u);
    ASSERT_NE(ApplyMove(*system, e, channel, 30, 70, 10, 30, 502, {}, 0), 0u);
    // 10, 20, 30 at 30, 60, 90; at the target at 120.
    EXPECT_EQ(RunUntil(501, 300), 120u);
    // The second move hasn't stepped in the run that ended the first.
    EXPECT_EQ(e->GetY(), 50);
    Tick(150);
    EXPECT_EQ(e->GetY(), 60);
    // y is 60 at 150 and 70 at 180; the step at 210 finds the entity on its target and sends 502.
    // Arriving takes one step more than the distance does.
    EXPECT_EQ(RunUntil(502, 600), 210u);
    EXPECT_FALSE(system->HasChannelApply(channel));
    EXPECT_FALSE(system->HasPendingWork());
}

// The fade starts at 0.1 and adds 0.1 a step. In doubles, nine additions give 0.9999999999999999,
// still below 1.0, so the tenth step is the one held at 1.0, and the eleventh finds the fade done
// and sends 600.
TEST_F(ApplyTest, AFadeByATenthReachesOneOnStepTenAndFinishesOnStepEleven) {
    CEngineEntity* e = Plain();
    e->SetAlpha(0.1);
    ASSERT_NE(ApplyAlpha(*system, e, 0.1, 1.0, 0, 30, 600, {}, false, 0), 0u);
    int step = 0;
    for (; step < 20 && arrived.empty(); ++step) {
        Tick(30 * (step + 1));
        if (step == 9) {
            EXPECT_DOUBLE_EQ(e->GetAlpha(), 1.0);
        }
        if (step < 9) {
            EXPECT_LT(e->GetAlpha(), 1.0);
        }
    }
    EXPECT_EQ(step, 11);
    EXPECT_DOUBLE_EQ(Entry(e)->alpha, 1.0);
}

TEST_F(ApplyTest, MovesRoundHalvesAwayAndAccelerateUpToTheLimit) {
    struct Row {
        int x, y, tx, ty, speed, wantX, wantY;
    } rows[] = {
        {0, 0, 30, 40, 10, 6, 8},
        {0, 0, 10, 5, 3, 3, 1},  // d = 11: 2.73, 1.36
        {0, 0, -10, -5, 3, -3, -1},
        {0, 0, 4, 0, 10, 4, 0},  // lands on the target
        // Parked far outside: the distance needs 64 bits.
        {-100000, -100000, 100000, 100000, 10, -99993, -99993},
    };
    // An axis moves speed * delta / distance, rounded. From (0, 0) to (30, 40) the distance is 50,
    // so speed 10 gives 6 and 8. In the last row a delta of 200000 squares to 4e10, past 32 bits;
    // 10 * 200000 / 282842 is 7.07, so both axes move 7.
    for (const Row& r : rows) {
        CEngineEntity* e = Plain(r.x, r.y);
        ApplyMove(*system, e, 0, r.tx, r.ty, r.speed, 30, 0, {}, 0);
        Tick(host.now + 30);
        EXPECT_EQ(e->GetX(), r.wantX);
        EXPECT_EQ(e->GetY(), r.wantY);
        // Mode 1 drops the row's move without a message, so it doesn't run on under the rows after
        // it.
        system->CancelApplies(e->GetId(), 7, 1);
    }
    // Speed 0 never arrives.
    CEngineEntity* still = Plain(0, 0);
    ApplyMove(*system, still, 0, 50, 0, 0, 30, 700, {}, 0);
    EXPECT_EQ(RunUntil(700, host.now + 3000), 0u);
    EXPECT_EQ(still->GetX(), 0);
    // Speed 1, +50 a step (hundredths), at most 250: steps 1, 1, 2, 2, 2, 2.
    CEngineEntity* fast = Plain(0, 0);
    // The start speed is in whole pixels, the limit and the gain in hundredths. The speed runs
    // 100, 150, 200, 250, 250, 250 and the fraction is cut off, not carried over, so 150 moves 1
    // pixel and 250 moves 2.
    ApplyMoveAccelerated(*system, fast, 0, 1000, 0, 1, 250, 50, 0.0, 30, 0, {}, 0, false);
    std::vector<int> xs;
    for (int i = 0; i < 6; ++i) {
        Tick(host.now + 30);
        xs.push_back(fast->GetX());
    }
    EXPECT_EQ(xs, (std::vector<int>{1, 2, 4, 6, 8, 10}));
    // A factor of 1.5: 100, 150, 225, then the limit of 300.
    CEngineEntity* factor = Plain(0, 0);
    // With the last argument true the speed is multiplied, and 0.5 is the part above 1. 225 * 1.5
    // is 337.5, cut to 300, so the steps are 1, 1, 2, 3, 3.
    ApplyMoveAccelerated(*system, factor, 0, 1000, 0, 1, 300, 0, 0.5, 30, 0, {}, 0, true);
    xs.clear();
    for (int i = 0; i < 5; ++i) {
        Tick(host.now + 30);
        xs.push_back(factor->GetX());
    }
    EXPECT_EQ(xs, (std::vector<int>{1, 2, 4, 7, 10}));
}

TEST_F(ApplyTest, CancelModeZeroStillSendsModeOneFreesAndSendsNothing) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        arrived.clear();
        CEngineEntity* e = Plain(0, 0);
        ApplyMove(*system, e, 0, 500, 0, 1, 30, 800, EngineData::Make<Block>(1), 0);
        Tick(host.now + 30);
        EXPECT_EQ(Block::alive, 1);
        system->CancelApplies(e->GetId(), 2, mode);
        Tick(host.now + 30);
        // The target is 500 pixels away at one pixel a step, so the message in mode 0 can't be an
        // arrival; it comes from the cancel.
        EXPECT_EQ(arrived.size(), mode == 0 ? 1u : 0u);
        EXPECT_EQ(Block::alive, 0);
        EXPECT_FALSE(system->HasObjectApply(e->GetId()));
    }
    // A level above the limit is out of reach.
    CEngineEntity* e = Plain(0, 0);
    APPLYPARAM p;
    system->InitApplyParam(p, 30, 0, {}, 0);
    // The last argument is the level: 9 here, against a cancel limit of 8 below.
    system->AddApply(e->GetId(), p, &ActionWait, 0, 0, 0, 9);
    Tick(host.now + 1);
    system->CancelApplies(e->GetId(), 8, 0);
    Tick(host.now + 1);
    EXPECT_TRUE(system->HasObjectApply(e->GetId()));
}

TEST_F(ApplyTest, APauseHoldsTheApplyUntilItIsResumed) {
    CEngineEntity* e = Plain(0, 0);
    std::uint32_t id = ApplyMove(*system, e, 0, 1000, 0, 1, 30, 0, {}, 0);
    Tick(30);
    EXPECT_EQ(e->GetX(), 1);
    EXPECT_EQ(system->StopApplies(id, 0), kEngineOk);
    // Steps missed during the hold aren't made up: nine intervals pass here, yet x only goes from
    // 1 to 2 on the first step after the release.
    for (std::uint32_t t = 60; t <= 300; t += 30) Tick(t);
    EXPECT_EQ(e->GetX(), 1);
    ASSERT_EQ(system->RunningApplies().size(), 1u);
    EXPECT_EQ(system->RunningApplies()[0].nHold, std::int32_t(id));
    EXPECT_EQ(system->ResumeApply(id), 1);  // at 300
    Tick(329);
    EXPECT_EQ(e->GetX(), 1);
    Tick(330);  // one interval after the release
    EXPECT_EQ(e->GetX(), 2);
    // The stop request hands back the value it was given when the apply exists, and 0 when the id
    // is unknown.
    EXPECT_EQ(system->RequestApplyStop(id, 77), 77);
    EXPECT_EQ(system->RequestApplyStop(9999, 77), 0);
    EXPECT_EQ(system->ResumeApply(9999), 0);
}

TEST_F(ApplyTest, RefusedApplies) {
    CEngineEntity* e = Plain();
    CEngineEntity* loose = Plain(0, 0, 10, 10, -1);
    APPLYPARAM p;
    system->InitApplyParam(p, 30, 0, {}, 0);
    // One past the counter is a number that hasn't been handed out yet, and such a channel is
    // refused.
    std::uint32_t next = system->GetEventCounter() + 1;
    EXPECT_EQ(system->AddApplyEx(e->GetId(), p, &ActionDone, next, 0, 0, 2), 0u);
    EXPECT_NE(system->AddApplyEx(e->GetId(), p, &ActionDone, system->NewEventId(), 0, 0, 2), 0u);
    EXPECT_EQ(system->AddApply(9999, p, &ActionDone, 0, 0, 0, 2), 0u);
    EXPECT_EQ(system->AddApply(loose->GetId(), p, &ActionDone, 0, 0, 0, 2), 0u);
    EXPECT_EQ(ApplyMove(*system, nullptr, 0, 0, 0, 1, 30, 0, {}, 0), 0u);
    EXPECT_EQ(ApplyFrames(*system, e, 0, 1, 0, 0, 0, {}, 0), 0u);  // not a frame picture
}

TEST_F(ApplyTest, AnEntityThatGoesWhilePendingOrRunningStillSendsTheCompletion) {
    CEngineEntity* pending = Plain(0, 0);
    // Both moves need a hundred steps, so neither can arrive in the two runs below. This entity
    // goes before its move has run at all, the other one after a step.
    ApplyMove(*system, pending, 0, 100, 0, 1, 30, 901, {}, 0);
    system->DestroyEntity(pending->GetId());
    CEngineEntity* running = Plain(0, 0);
    ApplyMove(*system, running, 0, 100, 0, 1, 30, 902, {}, 0);
    Tick(30);
    system->DestroyEntity(running->GetId());
    Tick(60);
    std::vector<std::uint32_t> codes;
    for (auto& [c, at] : arrived) codes.push_back(c);
    EXPECT_EQ(codes, (std::vector<std::uint32_t>{901, 902}));
    EXPECT_FALSE(system->HasPendingWork());
    // An apply that destroys its entity at the end, and one whose entity is
    // destroyed by someone else first.
    CEngineEntity* doomed = Plain();
    std::uint32_t id = doomed->GetId();
    ApplyDestroy(*system, doomed, 0, 0, 903, {});
    Tick(90);
    EXPECT_EQ(system->GetEntity(id), nullptr);
    EXPECT_EQ(arrived.back().first, 903u);
}

TEST_F(ApplyTest, AnApplyHeldWaitingIsNoWorkUntilItIsReleased) {
    CEngineEntity* e = Plain(0, 0);
    APPLYPARAM p;
    system->InitApplyParam(p, 30, 0, {}, 0);
    int steps = 0;
    // The step counts its calls and returns 0, which keeps the apply going, so it is work until
    // something holds it. The 1 after the two zeros makes it start held.
    const std::uint32_t id = system->AddApply(
        e->GetId(), p, [&](CEngineEntity*, APPLYPARAM&, CEngineSystem&, std::uint32_t) { return ++steps, 0; }, 0, 0, 1,
        2);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(system->HasPendingWork()) << "scheduled";
    Tick(30);
    EXPECT_FALSE(system->HasPendingWork()) << "held from the start";
    EXPECT_EQ(steps, 0);
    ASSERT_EQ(system->ResumeApply(id), 1);
    EXPECT_TRUE(system->HasPendingWork());
    EXPECT_FALSE(system->HasPendingWork(id)) << "not counting the one that runs";
    Tick(60);
    Tick(90);
    EXPECT_GT(steps, 0);
    (void)system->RequestApplyStop(id, 1);
    EXPECT_FALSE(system->HasPendingWork()) << "held again";
}

TEST_F(ApplyTest, AStepMessageWithOwnedDataIsSentEveryStepAndFreedOnce) {
    auto path = std::make_unique<Block>(42);
    const Block* raw = path.get();
    APPLYPARAM p;
    system->InitApplyParam(p, 100, 210040, {}, 0);
    p.ownedData = EngineData::Own(std::move(path));
    p.bOwned = 1;
    // The message carries a lent view while the parameter block keeps the ownership, so the same
    // block can go out with several messages.
    p.msg.data = p.ownedData.Lend();
    // The number of sends: six runs follow, but messages come from three of them.
    p[1] = 3;
    std::uint32_t channel = system->NewEventId();
    ASSERT_NE(system->AddApplyEx(0, p, &ActionPostMessage, channel, 0, 0, 2), 0u);
    p = APPLYPARAM{};  // the apply holds the only owner now
    int seen = 0;
    for (std::uint32_t t = 100; t <= 600; t += 100) {
        host.now = t;
        system->RunApplies();
        system->PumpMessages([&](ENGINEMSG& m) {
            EXPECT_EQ(m.data.As<Block>(), raw);
            if (m.data.As<Block>()) {
                EXPECT_EQ(m.data.As<Block>()->value, 42);
            }
            ++seen;
            return 1;  // the handler's "free" must not touch the apply's block
        });
    }
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(Block::alive, 0);
    EXPECT_FALSE(system->HasPendingWork());
}

TEST_F(ApplyTest, TimersDelaysShowHideAndResize) {
    ApplyTimer(*system, 100, 1001, {}, 0, 0);
    ApplyDelay(*system, 50, 1002, EngineData::Int(3), 0, 0);
    CEngineEntity* e = Plain(50, 50, 10, 10);
    ApplyShowHide(*system, e, false, 0, 40, 1003, {}, false);
    ApplyResize(*system, e, 4, 4, 10, 2, 3, -1, 0, 30, 1004, {}, 0);
    EXPECT_EQ(e->GetWidth(), 4);
    // Ticks of 10 ms show the delays of 40 and 50 at their exact times, which 30 ms ticks would
    // push to 60.
    for (std::uint32_t t = 10; t <= 200; t += 10) Tick(t);
    // The timer starts counting at its first step (30) and ends on the first
    // step 100 ms later.
    auto at = [&](std::uint32_t code) {
        for (auto& [c, when] : arrived)
            if (c == code) return when;
        // The unsigned suffix is needed: the lambda's return type is deduced, and both returns
        // have to agree with the std::uint32_t above.
        return 0u;
    };
    EXPECT_EQ(at(1003), 40u);
    EXPECT_EQ(at(1002), 50u);
    EXPECT_EQ(at(1001), 150u);
    // 4x4 -> 7x3 -> 10x2 -> done.
    EXPECT_EQ(at(1004), 90u);
    EXPECT_EQ(e->GetWidth(), 10);
    EXPECT_EQ(e->GetHeight(), 2);
    EXPECT_EQ(e->IsShown(), 0);
}

TEST_F(ApplyTest, TheDueTestSurvivesTheClockWrap) {
    Tick(0xFFFFFFE0u);
    CEngineEntity* e = Plain(0, 0);
    ApplyMove(*system, e, 0, 1000, 0, 1, 30, 0, {}, 0);
    Tick(0xFFFFFFFEu);
    EXPECT_EQ(e->GetX(), 1);  // 30 ms after the build
    // 0x0F - 0xFFFFFFFE is 17 in 32-bit unsigned arithmetic, so the step isn't due yet. It is at
    // 0x1C, where the difference is 30.
    Tick(0x0000000Fu);
    EXPECT_EQ(e->GetX(), 1);
    Tick(0x0000001Cu);
    EXPECT_EQ(e->GetX(), 2);
    ApplyTimer(*system, 50, 1100, {}, 0, 0);
    std::uint32_t t = 0x1C;
    for (int i = 0; i < 5 && arrived.empty(); ++i) Tick(t += 30);
    ASSERT_EQ(arrived.size(), 1u);
}

TEST_F(ApplyTest, CleanUpSendsNothingAndFreesOwnedData) {
    CEngineEntity* e = Plain(0, 0);
    ApplyMove(*system, e, 0, 100, 0, 1, 30, 1200, EngineData::Make<Block>(1), 0);
    Tick(30);
    // Added after the run, so the clean-up meets one apply that has stepped and one that hasn't,
    // both with a block of their own.
    ApplyTimer(*system, 10, 1201, EngineData::Make<Block>(2), 0, 0);
    system->CleanUp();
    EXPECT_EQ(system->GetQueueSize(), 0u);
    EXPECT_FALSE(system->HasPendingWork());
    EXPECT_EQ(Block::alive, 0);
    EXPECT_TRUE(system->Entities().empty());
}

TEST_F(ApplyTest, CommandRecordsReleaseAndCancelByEntityAndChannel) {
    CEngineEntity* e = Plain(0, 0);
    std::uint32_t channel = system->NewEventId();
    APPLYPARAM p;
    system->InitApplyParam(p, 30, 1300, {}, 0);
    std::uint32_t held = system->AddApply(e->GetId(), p, &ActionDone, 0, 0, 5, 2);
    Tick(30);
    Tick(60);
    EXPECT_TRUE(system->HasObjectApply(e->GetId()));  // held from the start
    APPLYREC release;
    // A release record names its entity in nSuccessor, while the cancel record below names its
    // target in nChannel.
    release.nFlags = APPLYCMD_RELEASE_ENTITY;
    release.nSuccessor = e->GetId();
    system->QueueApply(release);
    // The release is taken up at 61, and the step follows a full interval later, at 91.
    Tick(61);
    Tick(91);
    EXPECT_FALSE(system->HasObjectApply(e->GetId()));
    EXPECT_EQ(arrived.back().first, 1300u);
    (void)held;
    p[1] = 100000;
    system->AddApplyEx(0, p, &ActionWait, channel, 0, 0, 2);
    Tick(92);
    EXPECT_TRUE(system->HasChannelApply(channel));
    APPLYREC cancel;
    cancel.nFlags = APPLYCMD_CANCEL;
    cancel.nChannel = channel;
    cancel.nLevel = 2;
    cancel.bWaiting = 1;
    system->QueueApply(cancel);
    Tick(93);
    EXPECT_FALSE(system->HasChannelApply(channel));
}

}  // namespace
}  // namespace enginetest
