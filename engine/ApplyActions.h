// The engine's apply step functions and the builders that queue them.
// Each step gets (entity or null, parameters, system, now) and returns
// nonzero when the apply is finished; their arithmetic is the engine's own:
// pi = 3.14159, halves rounded away from zero, speeds and alphas kept as
// trunc(x 100) words, fades stepped in doubles.
#pragma once

#include <cstdint>

#include "engine/Apply.h"

class CEngineEntity;
class CEngineSystem;

// What the emission step needs of a particle entity; the particle kind
// implements it.
class IParticleEmitter {
public:
    virtual ~IParticleEmitter() = default;
    virtual void StartEmitter() = 0;
    virtual bool IsEmitterRunning() const = 0;
    virtual bool IsEmitterEnded() const = 0;
    // Stops the emitter and clears its ended flag.
    virtual void StopEmitter() = 0;
    // Emits for the step; sets the ended flag when nothing remains to emit
    // and no particle lives.
    virtual void Emit(std::uint32_t now) = 0;
};

int ActionDone(CEngineEntity* e, APPLYPARAM& p, CEngineSystem& s, std::uint32_t now);
int ActionShowHide(CEngineEntity* e, APPLYPARAM& p, CEngineSystem& s, std::uint32_t now);
int ActionWait(CEngineEntity* e, APPLYPARAM& p, CEngineSystem& s, std::uint32_t now);
int ActionMoveTo(CEngineEntity* e, APPLYPARAM& p, CEngineSystem& s, std::uint32_t now);
int ActionFade(CEngineEntity* e, APPLYPARAM& p, CEngineSystem& s, std::uint32_t now);
int ActionResize(CEngineEntity* e, APPLYPARAM& p, CEngineSystem& s, std::uint32_t now);
int ActionAnimate(CEngineEntity* e, APPLYPARAM& p, CEngineSystem& s, std::uint32_t now);
int ActionPostMessage(CEngineEntity* e, APPLYPARAM& p, CEngineSystem& s, std::uint32_t now);
int ActionEmitParticles(CEngineEntity* e, APPLYPARAM& p, CEngineSystem& s, std::uint32_t now);

// Builders. A channel of 0 means none; an interval of 0 or less means the
// system's frame interval; code, data and target form the completion
// message. All use level 2. They return the apply id, 0 when refused (a
// null, unknown or detached entity, a channel not yet handed out).
std::uint32_t ApplyMove(CEngineSystem& s, CEngineEntity* e, std::uint32_t channel, int x, int y, int speed,
                        int interval, std::uint32_t code, EngineData data, std::uint32_t target);
std::uint32_t ApplyMoveAccelerated(CEngineSystem& s, CEngineEntity* e, std::uint32_t channel, int x, int y, int speed,
                                   int limit, int increment, double factor, int interval, std::uint32_t code,
                                   EngineData data, std::uint32_t target, bool destroy);
std::uint32_t ApplyTimer(CEngineSystem& s, int duration, std::uint32_t code, EngineData data, std::uint32_t target,
                         std::uint32_t channel);
std::uint32_t ApplyDelay(CEngineSystem& s, int interval, std::uint32_t code, EngineData data, std::uint32_t target,
                         std::uint32_t channel);
// Modes: 0 play rounds, 1 step frames, 2 play for a time, 3 jump.
std::uint32_t ApplyFrames(CEngineSystem& s, CEngineEntity* e, int mode, int count, int startFrame,
                          std::uint32_t channel, std::uint32_t code, EngineData data, std::uint32_t target);
std::uint32_t ApplyDestroy(CEngineSystem& s, CEngineEntity* e, std::uint32_t channel, std::uint32_t target,
                           std::uint32_t code, EngineData data);
std::uint32_t ApplyShowHide(CEngineSystem& s, CEngineEntity* e, bool show, std::uint32_t channel, int interval,
                            std::uint32_t code, EngineData data, bool destroy);
std::uint32_t ApplyAlpha(CEngineSystem& s, CEngineEntity* e, double step, double targetAlpha, std::uint32_t channel,
                         int interval, std::uint32_t code, EngineData data, bool destroy, std::uint32_t target);
std::uint32_t ApplyResize(CEngineSystem& s, CEngineEntity* e, int width, int height, int targetWidth, int targetHeight,
                          int widthStep, int heightStep, std::uint32_t channel, int interval, std::uint32_t code,
                          EngineData data, std::uint32_t target);
std::uint32_t ApplyEmit(CEngineSystem& s, CEngineEntity* e, std::uint32_t channel, std::uint32_t code, EngineData data,
                        bool destroy);
