// ENTITY_PARTICLE: an emitter that copies an area of a 32-bit picture and
// emits particles that move, fade and die, each drawn with that area.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ApplyActions.h"
#include "engine/EngineData.h"
#include "engine/EngineEntity.h"

struct PARTICLE {
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    std::int32_t baseX = 0;
    std::int32_t baseY = 0;
    double angle = 0.0;
    double alpha = 0.0;
    std::int32_t life = 0;
    std::int32_t speedX = 0;
    std::int32_t speedY = 0;
};

// The parameters of CreateParticle and UpdateParticle.
struct PARTICLEPARAMS {
    std::int32_t xSpread = 10;
    std::int32_t ySpread = 10;
    std::int32_t lifeRange = 100;
    std::int32_t speedRange = 10;
    std::int32_t accelRange = 1;
};

// (parameters) -> a new particle; (particle, parameters) -> nonzero while
// it lives on.
using CreateParticleFn = std::unique_ptr<PARTICLE> (*)(const EngineData& params);
using UpdateParticleFn = int (*)(PARTICLE& particle, const EngineData& params);

std::unique_ptr<PARTICLE> DefaultCreateParticle(const EngineData& params);
int DefaultUpdateParticle(PARTICLE& particle, const EngineData& params);
std::unique_ptr<PARTICLE> CreateParticle(const EngineData& params);
int UpdateParticle(PARTICLE& particle, const EngineData& params);

struct PARTICLEDATA {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t nLiving = 0;
    std::vector<std::uint32_t> pixels;                 // the copied area, B, G, R, A
    std::vector<std::unique_ptr<PARTICLE>> particles;  // in emission order
    EngineData params;
    CreateParticleFn create = &DefaultCreateParticle;
    UpdateParticleFn update = &DefaultUpdateParticle;
    std::int32_t bRunning = 0;
    std::int32_t bEnded = 0;
    std::uint32_t nRemaining = 0;
    std::uint32_t nInterval = 10000;
    std::uint32_t nLastEmission = 0;
    std::int32_t nPlane = -1;
    std::uint32_t nPictureFlags = 0;
    std::uint32_t nKey = 0xff00ff;
};

class CParticleEntity : public CEngineEntity, public IParticleEmitter {
public:
    CParticleEntity();

    // The area is cut to the picture; only 32-bit pictures can be copied.
    void Setup(std::uint32_t pictureKey, int x, int y, int width, int height);
    void SetRate(std::uint32_t count, int interval, EngineData params = {});
    void SetCallbacks(CreateParticleFn create, UpdateParticleFn update);
    void Start(int flag);

    // IParticleEmitter.
    void StartEmitter() override { Start(1); }
    bool IsEmitterRunning() const override;
    bool IsEmitterEnded() const override;
    void StopEmitter() override;
    // now 0: the display's current frame time.
    void Emit(std::uint32_t now) override;

    const PARTICLEDATA* Data() const;

private:
    PARTICLEDATA* MutableData() { return const_cast<PARTICLEDATA*>(Data()); }
    std::uint32_t LastClock() const;
};

// The display's drawer for emitters.
class CEngineDisplay;
struct PLANEENTRY;
struct PIXELBUF;
void DrawParticles(CEngineDisplay& display, const PLANEENTRY& entry, PIXELBUF& frame);
