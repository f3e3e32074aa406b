/*
 * Runs the engine's animations as pairs of a builder and a step function. A builder checks its
 * entity, fills an APPLYPARAM block and queues it under the entity's id; the step function is then
 * called with that block until it returns nonzero. Progress lives in the block between calls, so
 * the step functions hold no state of their own. Words 7 to 10 mean something different for each
 * action, so a builder and its step function must change together. A builder returns 0 when its
 * entity is missing or of the wrong kind.
 */
#include "engine/ApplyActions.h"

#include <cmath>
#include <cstdlib>

#include "engine/EngineSystem.h"
#include "engine/FrameAnimEntity.h"

namespace {

constexpr std::int32_t kBuilderLevel = 2;

// An interval of zero or less selects the system's frame interval.
std::int32_t IntervalOr(CEngineSystem& s, int interval) {
    return interval > 0 ? interval : std::int32_t(s.GetFrameInterval());
}

std::uint32_t Queue(CEngineSystem& s, std::uint32_t entityId, const APPLYPARAM& p, ApplyCallback step,
                    std::uint32_t channel, std::uint32_t flags) {
    return channel ? s.AddApplyEx(entityId, p, std::move(step), channel, flags, 0, kBuilderLevel)
                   : s.AddApply(entityId, p, std::move(step), 0, flags, 0, kBuilderLevel);
}

// The frame for the elapsed time; its delay becomes the interval, or the
// frame interval when the frame stayed.
void FrameForElapsed(CFrameAnimEntity& f, APPLYPARAM& p, CEngineSystem& s, std::uint32_t elapsed) {
    std::uint32_t delay = f.GetFrameAtTime(elapsed);
    p[3] = delay ? std::int32_t(delay) : std::int32_t(s.GetFrameInterval());
}

}  // namespace

// Ends at its first step. It serves applies whose effect lies in what follows the end: the
// completion message or the destruction of the entity.
int ActionDone(CEngineEntity*, APPLYPARAM&, CEngineSystem&, std::uint32_t) { return 1; }

int ActionShowHide(CEngineEntity* e, APPLYPARAM& p, CEngineSystem&, std::uint32_t) {
    if (!e) return 1;
    if (p[7]) e->Show();
    else e->Hide();
    e->Redraw();
    return 1;
}

int ActionWait(CEngineEntity*, APPLYPARAM& p, CEngineSystem&, std::uint32_t now) {
    // The wait counts from the first step, not from queueing, so time spent waiting for that step
    // is not deducted.
    if (!p[6]) {
        p.SetTime(7, now);
        p[6] = 1;
    }
    // Unsigned subtraction stays right when the clock wraps: a start of 0xFFFFFFFB and a now of 5
    // give 10.
    return std::uint32_t(now - p.Time(7)) >= std::uint32_t(p[1]) ? 1 : 0;
}

int ActionMoveTo(CEngineEntity* e, APPLYPARAM& p, CEngineSystem&, std::uint32_t) {
    if (!e) return 1;
    const int ax = e->GetX(), ay = e->GetY(), tx = p[4], ty = p[5];
    // The step that lands on the target still returns 0; the arrival is noticed here on the next
    // call, so the end comes one step later.
    if (ax == tx && ay == ty) return 1;
    // Word 7 holds the speed in hundredths of a pixel per step, so small increments add up: 300,
    // 350, 400 move 3, 3, 4 pixels.
    const std::int64_t step = p[7] / 100;
    // Distances in 64 bits: parked entities lie far outside the scene.
    const std::int64_t dx = std::int64_t(tx) - ax, dy = std::int64_t(ty) - ay;
    int mx = 0, my = 0;
    if (dy == 0) {
        if (step < std::llabs(dx)) mx = int(dx > 0 ? step : -step);
        else mx = int(dx);
    } else if (dx == 0) {
        if (step < std::llabs(dy)) my = int(dy > 0 ? step : -step);
        else my = int(dy);
    } else {
        // On a slanted path the step is shared out in proportion: with dx 30, dy 40 and step 10
        // the distance is 50 and the move is 6, 8. A step that reaches the distance lands exactly
        // on the target.
        std::int64_t d = std::int64_t(std::trunc(std::sqrt(double(dx * dx + dy * dy))));
        if (step < d) {
            mx = RoundAway(double(step) * double(dx) / double(d));
            my = RoundAway(double(step) * double(dy) / double(d));
        } else {
            mx = int(dx);
            my = int(dy);
        }
    }
    e->MoveBy(mx, my);
    e->Redraw();
    // The speed for the next step: first the increment is added, then the factor applied, then the
    // limit. With word 10 at 500, a speed of 300 becomes 450. The limit caps the size and keeps
    // the sign; 0 means no limit.
    if (p[9]) p[7] += p[9];
    if (p[10]) p[7] = std::int32_t((std::int64_t(p[10]) + 1000) * p[7] / 1000);
    if (p[8] && std::abs(p[7]) > std::abs(p[8])) p[7] = p[7] < 0 ? -std::abs(p[8]) : std::abs(p[8]);
    return 0;
}

int ActionFade(CEngineEntity* e, APPLYPARAM& p, CEngineSystem&, std::uint32_t) {
    if (!e) return 1;
    const double a = e->GetAlpha(), t = p[8] / 100.0, s = p[7] / 100.0;
    // An alpha at or past the target in the direction of the step is set to the target and ends
    // the fade. From 0.8 to 0.3 by -0.2 the steps give 0.6, 0.4, 0.3, and the fourth call ends it.
    if ((a <= t && s < 0) || (a >= t && s > 0)) {
        e->SetAlpha(t);
        e->Redraw();
        return 1;
    }
    // A zero step could never reach the target, so it ends at once and leaves the alpha alone.
    if (s == 0) return 1;
    double next = a + s;
    if ((s > 0 && next > t) || (s < 0 && next < t)) next = t;
    e->SetAlpha(next);
    e->Redraw();
    return 0;
}

int ActionResize(CEngineEntity* e, APPLYPARAM& p, CEngineSystem&, std::uint32_t) {
    if (!e) return 1;
    const int tw = p[7], th = p[8];
    if (e->GetWidth() == tw && e->GetHeight() == th) return 1;
    // Clamps on the side the step is heading for: 100 to 40 by -25 goes 75, 50, 40. A step
    // pointing away from the target passes the clamp at once and jumps to it.
    auto stepTo = [](int v, int step, int target) {
        v += step;
        return step > 0 ? (v > target ? target : v) : (v < target ? target : v);
    };
    e->SetSize(stepTo(e->GetWidth(), p[9], tw), stepTo(e->GetHeight(), p[10], th));
    e->Redraw();
    return 0;
}

int ActionAnimate(CEngineEntity* e, APPLYPARAM& p, CEngineSystem& s, std::uint32_t now) {
    auto* f = dynamic_cast<CFrameAnimEntity*>(e);
    if (!f) return 1;
    if (p[6] == 0) p.SetTime(2, now);
    ++p[6];
    const std::uint32_t elapsed = now - p.Time(2);
    switch (p[7]) {
        case 0: {
            std::uint32_t count = f->GetFrameCount();
            if (count == 0) return 1;
            // At the time limit the animation rests on its last frame, whatever frame the elapsed
            // time would give.
            if (p[1] && elapsed > std::uint32_t(p[1])) {
                f->SetFrame(count - 1);
                return 1;
            }
            // Counts the steps that find the last frame showing, and a count of 1 ends at the
            // first of them. A negative count is never lowered.
            if (f->GetFrame() == count - 1 && p[8] >= 0) {
                if (--p[8] == 0) return 1;
            }
            FrameForElapsed(*f, p, s, elapsed);
            return 0;
        }
        case 1: {
            // Advances one frame per step: a count of 3 calls NextFrame three times and ends with
            // the third.
            if (p[8] < 1) return 1;
            --p[8];
            std::uint32_t delay = f->NextFrame();
            p[3] = delay ? std::int32_t(delay) : std::int32_t(s.GetFrameInterval());
            return p[8] == 0 ? 1 : 0;
        }
        case 2:
            // Here word 8 is a time limit compared with the elapsed time, and a negative one lets
            // the animation run on.
            p[1] = std::int32_t(elapsed);
            if (p[8] >= 0 && p[8] < p[1]) return 1;
            FrameForElapsed(*f, p, s, elapsed);
            return 0;
        case 3: f->SetFrame(std::uint32_t(p[8]) & 0xFFFF); return 1;
        default: return 1;
    }
}

int ActionPostMessage(CEngineEntity*, APPLYPARAM& p, CEngineSystem& s, std::uint32_t) {
    // Word 1 is the number of messages still to send. The call after the last one ends the apply
    // here.
    if (p[1] <= 0) return 1;
    // Each step lends the data: only the end of the apply frees what it owns.
    ENGINEMSG m = p.msg;
    m.data = m.data.Lend();
    s.DispatchMessage(std::move(m), 0);
    // p.msg is also the completion message, so its code is cleared after the last repeat to keep
    // the end from carrying it once more.
    if (--p[1] == 0) p.msg.nCode = 0;
    return 0;
}

int ActionEmitParticles(CEngineEntity* e, APPLYPARAM&, CEngineSystem&, std::uint32_t now) {
    auto* emitter = dynamic_cast<IParticleEmitter*>(e);
    if (!emitter) return 1;
    // An emitter that is not running keeps its apply alive without emitting. Only one that is
    // running and has ended is stopped and finishes it.
    if (!emitter->IsEmitterRunning()) return 0;
    if (emitter->IsEmitterEnded()) {
        emitter->StopEmitter();
        return 1;
    }
    emitter->Emit(now);
    return 0;
}

// ---- builders -------------------------------------------------------------

std::uint32_t ApplyMove(CEngineSystem& s, CEngineEntity* e, std::uint32_t channel, int x, int y, int speed,
                        int interval, std::uint32_t code, EngineData data, std::uint32_t target) {
    if (!e) return 0;
    APPLYPARAM p;
    s.InitApplyParam(p, IntervalOr(s, interval), code, std::move(data), target);
    p[4] = x;
    p[5] = y;
    p[7] = speed * 100;
    return Queue(s, e->GetId(), p, &ActionMoveTo, channel, 0);
}

std::uint32_t ApplyMoveAccelerated(CEngineSystem& s, CEngineEntity* e, std::uint32_t channel, int x, int y, int speed,
                                   int limit, int increment, double factor, int interval, std::uint32_t code,
                                   EngineData data, std::uint32_t target, bool destroy) {
    if (!e) return 0;
    // The cancel must come before the new move is queued, or it could reach that move too. With a
    // channel given, no cancel is made.
    if (!channel) s.CancelApplies(e->GetId(), 3, 1);
    APPLYPARAM p;
    s.InitApplyParam(p, IntervalOr(s, interval), code, std::move(data), target);
    p[4] = x;
    p[5] = y;
    p[7] = speed * 100;
    // Limit and increment are already in the hundredths of word 7, while speed is in whole pixels:
    // speed 3, increment 50 and limit 400 move 3, 3, 4, 4 pixels.
    p[8] = limit;
    p[9] = increment;
    // The factor is kept in thousandths, so 0.5 becomes 500 and makes each step half as fast
    // again.
    p[10] = std::int32_t(std::trunc(factor * 1000));
    return Queue(s, e->GetId(), p, &ActionMoveTo, channel, destroy ? APPLY_DESTROY : 0);
}

std::uint32_t ApplyTimer(CEngineSystem& s, int duration, std::uint32_t code, EngineData data, std::uint32_t target,
                         std::uint32_t channel) {
    APPLYPARAM p;
    s.InitApplyParam(p, std::int32_t(s.GetFrameInterval()), code, std::move(data), target);
    // The time is checked once per frame interval, so the end can come a little after the
    // duration. Entity id 0 ties the timer to no entity.
    p[1] = duration;
    return Queue(s, 0, p, &ActionWait, channel, 0);
}

std::uint32_t ApplyDelay(CEngineSystem& s, int interval, std::uint32_t code, EngineData data, std::uint32_t target,
                         std::uint32_t channel) {
    APPLYPARAM p;
    s.InitApplyParam(p, IntervalOr(s, interval), code, std::move(data), target);
    // The delay is the step interval itself, since the first step already finishes the apply.
    return Queue(s, 0, p, &ActionDone, channel, 0);
}

std::uint32_t ApplyFrames(CEngineSystem& s, CEngineEntity* e, int mode, int count, int startFrame,
                          std::uint32_t channel, std::uint32_t code, EngineData data, std::uint32_t target) {
    auto* f = dynamic_cast<CFrameAnimEntity*>(e);
    if (!f || mode < 0 || mode > 3) return 0;
    // The start frame is set now, even if the apply has to wait in a channel.
    f->SetFrame(std::uint32_t(startFrame));
    APPLYPARAM p;
    s.InitApplyParam(p, IntervalOr(s, int(f->GetFrameDelay())), code, std::move(data), target);
    p[7] = mode;
    // The meaning of count follows the mode: visits to the last frame in 0, frames to advance in
    // 1, a time limit in 2, a frame number in 3.
    p[8] = count;
    // With count 2, a total time of 400 and a start frame 100 into the animation, the limit is 4 *
    // 400 - 100 = 1500.
    if (mode == 0 && count != -1) {
        // The count squared, as the engine always had it.
        std::int64_t limit = std::int64_t(count) * count * f->GetTotalTime() - f->GetTimeBetween(0, f->GetFrame());
        p[1] = std::int32_t(limit);
    }
    return Queue(s, f->GetId(), p, &ActionAnimate, channel, 0);
}

std::uint32_t ApplyDestroy(CEngineSystem& s, CEngineEntity* e, std::uint32_t channel, std::uint32_t target,
                           std::uint32_t code, EngineData data) {
    if (!e) return 0;
    APPLYPARAM p;
    s.InitApplyParam(p, std::int32_t(s.GetFrameInterval()), code, std::move(data), target);
    return Queue(s, e->GetId(), p, &ActionDone, channel, APPLY_DESTROY);
}

std::uint32_t ApplyShowHide(CEngineSystem& s, CEngineEntity* e, bool show, std::uint32_t channel, int interval,
                            std::uint32_t code, EngineData data, bool destroy) {
    if (!e) return 0;
    APPLYPARAM p;
    s.InitApplyParam(p, IntervalOr(s, interval), code, std::move(data), 0);
    p[7] = show ? 1 : 0;
    return Queue(s, e->GetId(), p, &ActionShowHide, channel, destroy ? APPLY_DESTROY : 0);
}

std::uint32_t ApplyAlpha(CEngineSystem& s, CEngineEntity* e, double step, double targetAlpha, std::uint32_t channel,
                         int interval, std::uint32_t code, EngineData data, bool destroy, std::uint32_t target) {
    if (!e) return 0;
    APPLYPARAM p;
    s.InitApplyParam(p, IntervalOr(s, interval), code, std::move(data), target);
    // Step and target are cut to hundredths. A step below 0.01 in size becomes 0, and ActionFade
    // then ends without a change.
    p[7] = std::int32_t(std::trunc(step * 100));
    p[8] = std::int32_t(std::trunc(targetAlpha * 100));
    return Queue(s, e->GetId(), p, &ActionFade, channel, destroy ? APPLY_DESTROY : 0);
}

std::uint32_t ApplyResize(CEngineSystem& s, CEngineEntity* e, int width, int height, int targetWidth, int targetHeight,
                          int widthStep, int heightStep, std::uint32_t channel, int interval, std::uint32_t code,
                          EngineData data, std::uint32_t target) {
    if (!e) return 0;
    // The starting size takes effect at once, before the first step runs.
    e->SetSize(width, height);
    e->Redraw();
    APPLYPARAM p;
    s.InitApplyParam(p, IntervalOr(s, interval), code, std::move(data), target);
    p[7] = targetWidth;
    p[8] = targetHeight;
    p[9] = widthStep;
    p[10] = heightStep;
    return Queue(s, e->GetId(), p, &ActionResize, channel, 0);
}

std::uint32_t ApplyEmit(CEngineSystem& s, CEngineEntity* e, std::uint32_t channel, std::uint32_t code, EngineData data,
                        bool destroy) {
    auto* emitter = dynamic_cast<IParticleEmitter*>(e);
    if (!emitter) return 0;
    // The emitter must be started here, because ActionEmitParticles only waits while it is not
    // running.
    emitter->StartEmitter();
    APPLYPARAM p;
    s.InitApplyParam(p, std::int32_t(s.GetFrameInterval()), code, std::move(data), 0);
    return Queue(s, e->GetId(), p, &ActionEmitParticles, channel, destroy ? APPLY_DESTROY : 0);
}
