/*
 * Runs a particle emitter that copies an area of a picture, creates particles over time through
 * replaceable callbacks and draws them with that area. Setup must come first, because the other
 * setters do nothing until it has made the PARTICLEDATA they share. SetCallbacks zeroes the
 * remaining count, so SetRate belongs after it, and Start then restarts the emission clock. Emit
 * creates the particles that are due, updates them all, drops the dead and requests a redraw while
 * some still live; DrawParticles only reads the result.
 */
#include "engine/ParticleEntity.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/DrawPicture.h"
#include "engine/EngineSystem.h"
#include "engine/ResourceManager.h"
#include "platform/Random.h"

namespace {

// The block holds vectors and owned particles, so it must be deleted under its real type for their
// destructors to run.
void FreeParticles(void* block, std::uint32_t) { delete static_cast<PARTICLEDATA*>(block); }

const PARTICLEPARAMS& ParamsOr(const EngineData& params) {
    static const PARTICLEPARAMS defaults;
    const PARTICLEPARAMS* p = params.As<PARTICLEPARAMS>();
    return p ? *p : defaults;
}

}  // namespace

std::unique_ptr<PARTICLE> DefaultCreateParticle(const EngineData&) {
    auto p = std::make_unique<PARTICLE>();
    p->alpha = 1.0;
    p->life = 100;
    p->speedX = platform::Rand() % 10 - 5;
    p->speedY = platform::Rand() % 10 - 5;
    return p;
}

// Pairs with DefaultCreateParticle, whose life of 100 matches the divisor: the first update gives
// alpha 1.0, the 99th 0.02, and the 100th returns 0.
int DefaultUpdateParticle(PARTICLE& p, const EngineData&) {
    p.offsetX += p.speedX;
    p.offsetY += p.speedY;
    std::int32_t old = p.life--;
    p.alpha = old / 100.0;
    return p.life != 0;
}

// Made for UpdateParticle, which reads speedX as the upward speed and speedY as its acceleration,
// so these particles have no sideways motion.
std::unique_ptr<PARTICLE> CreateParticle(const EngineData& params) {
    const PARTICLEPARAMS& q = ParamsOr(params);
    auto p = std::make_unique<PARTICLE>();
    p->alpha = 1.0;
    p->life = q.lifeRange > 0 ? platform::Rand() % q.lifeRange + 1 : 1;
    // Centres the start on the emitter: with a spread of 10, a remainder of 0 gives -5 and 9 gives
    // 4. The test also avoids a remainder by zero.
    if (q.xSpread) p->baseX = platform::Rand() % q.xSpread - q.xSpread / 2;
    if (q.ySpread) p->baseY = platform::Rand() % q.ySpread - q.ySpread / 2;
    if (q.speedRange) p->speedX = platform::Rand() % q.speedRange + 1;
    if (q.accelRange) p->speedY = platform::Rand() % q.accelRange + 1;
    return p;
}

int UpdateParticle(PARTICLE& p, const EngineData& params) {
    const PARTICLEPARAMS* q = params.As<PARTICLEPARAMS>();
    // The speed grows before it is applied: from speedX 3 and speedY 1, two updates move offsetY
    // to -4 and then -9.
    p.speedX += p.speedY;
    p.offsetY -= p.speedX;
    std::int32_t old = p.life--;
    std::int32_t range = q && q->lifeRange ? q->lifeRange : 100;
    // Alpha follows the life left, not the particle's own starting life, so one created with life
    // 40 in a range of 100 starts at 0.4.
    p.alpha = double(old) / range;
    return p.life != 0;
}

CParticleEntity::CParticleEntity() : CEngineEntity(ENTITY_PARTICLE, &FreeParticles) {}

const PARTICLEDATA* CParticleEntity::Data() const {
    if (!HasKindData()) return nullptr;
    return const_cast<CParticleEntity*>(this)->GetKindData()->pBlock.As<const PARTICLEDATA>();
}

std::uint32_t CParticleEntity::LastClock() const { return System() ? System()->GetLastEngineTime() : 0; }

void CParticleEntity::Setup(std::uint32_t pictureKey, int x, int y, int width, int height) {
    FreeKindData();
    auto* d = new PARTICLEDATA;
    RESPICTURE* pic = System() ? System()->Resources().GetPicture(pictureKey) : nullptr;
    if (pic && pic->pPixels && !IsIndexed(*pic) && x >= 0 && y >= 0) {
        // Cuts the area to the picture: in a picture 100 wide, x 80 and width 50 leave 20. An x
        // past the edge leaves 0.
        width = std::max(0, std::min(width, int(pic->nWidth) - x));
        height = std::max(0, std::min(height, StackedHeight(*pic) - y));
        // A picture with fewer bytes than its dimensions need gives an empty area, so the row copy
        // never reads past its pixels.
        if (std::uint64_t(pic->nWidth) * StackedHeight(*pic) * 4 > pic->nPixelBytes) width = height = 0;
        d->width = width;
        d->height = height;
        d->pixels.resize(std::size_t(width) * height);
        for (int row = 0; row < height; ++row)
            std::memcpy(d->pixels.data() + std::size_t(row) * width,
                        pic->pPixels + (std::size_t(y + row) * pic->nWidth + x) * 4, std::size_t(width) * 4);
        d->nPictureFlags = pic->nFlags;
        d->nKey = pic->nKey;
    }
    // Counting starts now, so the first Emit does not see the whole engine time as elapsed.
    d->nLastEmission = LastClock();
    KINDDATA& k = KindDescriptor();
    k.nKind = ENTITY_PARTICLE;
    k.pPicture = pic;
    k.nSize = 4;
    k.nWidth = std::uint32_t(d->width);
    k.nHeight = std::uint32_t(d->height);
    k.pBlock = d;
    k.nExtra = 2;
    MarkKindPresent();
}

// Drops the living particles as well. Null parameters keep those set earlier.
void CParticleEntity::SetRate(std::uint32_t count, int interval, EngineData params) {
    PARTICLEDATA* d = MutableData();
    if (!d) return;
    d->nRemaining = count;
    // Emit divides by the interval, so it must never be zero.
    d->nInterval = interval > 0 ? std::uint32_t(interval) : 1000000u;
    d->particles.clear();
    d->nLiving = 0;
    if (!params.IsNull()) d->params = std::move(params);
}

void CParticleEntity::SetCallbacks(CreateParticleFn create, UpdateParticleFn update) {
    PARTICLEDATA* d = MutableData();
    if (!d) return;
    d->create = create ? create : &DefaultCreateParticle;
    d->update = update ? update : &DefaultUpdateParticle;
    d->particles.clear();
    d->nLiving = 0;
    d->nRemaining = 0;
    d->bRunning = 0;
    d->bEnded = 0;
    d->nLastEmission = LastClock();
}

void CParticleEntity::Start(int flag) {
    PARTICLEDATA* d = MutableData();
    if (!d) return;
    d->bRunning = flag;
    // An attached emitter takes the display's time, the same clock Emit falls back on when now is
    // 0.
    d->nLastEmission = IsAttached() && GetDisplay() ? GetDisplay()->CurrentTime() : LastClock();
}

bool CParticleEntity::IsEmitterRunning() const {
    const PARTICLEDATA* d = Data();
    return d && d->bRunning;
}

bool CParticleEntity::IsEmitterEnded() const {
    const PARTICLEDATA* d = Data();
    return d && d->bEnded;
}

void CParticleEntity::StopEmitter() {
    if (PARTICLEDATA* d = MutableData()) {
        d->bRunning = 0;
        d->bEnded = 0;
    }
}

void CParticleEntity::Emit(std::uint32_t now) {
    PARTICLEDATA* d = MutableData();
    if (!d) return;
    if (now == 0 && GetDisplay()) now = GetDisplay()->CurrentTime();
    d->nPlane = GetPlane();
    // Unsigned subtraction still gives the right distance when the clock wraps past zero.
    std::uint32_t elapsed = now - d->nLastEmission;
    if (elapsed > d->nInterval) {
        d->nLastEmission = now;
        // One particle for each full interval: at 100, an elapsed 350 creates 3 and the odd 50 is
        // dropped, while exactly 100 creates none yet.
        for (std::uint32_t n = elapsed / d->nInterval; n > 0 && d->nRemaining > 0; --n) {
            std::unique_ptr<PARTICLE> p = d->create(d->params);
            if (!p) break;
            // The emitter's position is added once, at birth, so moving the emitter later does not
            // move particles already out.
            p->baseX += GetX();
            p->baseY += GetY();
            d->particles.push_back(std::move(p));
            ++d->nLiving;
            --d->nRemaining;
        }
    }
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    auto keep = d->particles.begin();
    for (auto& p : d->particles) {
        int cx = p->baseX + p->offsetX, cy = p->baseY + p->offsetY;
        left = std::min(left, cx);
        top = std::min(top, cy);
        right = std::max(right, cx);
        bottom = std::max(bottom, cy);
        // Survivors slide down over the dead in order, and the erase below frees what is left at
        // the end. nLiving must stay equal to the number of particles.
        if (d->update(*p, d->params)) *keep++ = std::move(p);
        else --d->nLiving;
    }
    d->particles.erase(keep, d->particles.end());
    // With no particles the box still holds its INT_MAX and INT_MIN start values, so it is used
    // only while some live.
    if (d->nLiving > 0 && GetDisplay() && IsAttached()) {
        // The box the particles were drawn in (scene), on the screen.
        int dx = 0, dy = 0;
        if (CDisplayPlane* plane = GetDisplay()->Plane(GetPlane())) plane->SceneToScreen(dx, dy);
        int hw = d->width / 2, hh = d->height / 2;
        GetDisplay()->InvalidateRect(left - hw + dx, top - hh + dy, right + hw + dx + 1, bottom + hh + dy + 1);
        GetDisplay()->MarkForRedraw(GetPlane(), GetHandle());
    }
    // Ended means that nothing is left to emit and nothing is alive; a rate of 0 therefore ends at
    // the first Emit without particles.
    if (d->nRemaining == 0 && d->nLiving == 0) d->bEnded = 1;
}

void DrawParticles(CEngineDisplay&, const PLANEENTRY& e, PIXELBUF& frame) {
    auto* d = e.pKind->pBlock.As<const PARTICLEDATA>();
    // The view stores its size in 16 bits, so a larger area is not drawn.
    if (!d || d->pixels.empty() || d->width > 0xFFFF || d->height > 0xFFFF) return;
    PICTUREVIEW area;
    area.nWidth = std::uint16_t(d->width);
    area.nHeight = std::uint16_t(d->height);
    area.pPixels = reinterpret_cast<const std::uint8_t*>(d->pixels.data());
    area.nPixelBytes = std::uint32_t(d->pixels.size() * 4);
    area.nFrames = 1;
    area.nFlags = (d->nPictureFlags & PIC_ALPHA) ? PIC_ALPHA : PIC_KEY;
    area.nKey = d->nKey;
    // Scene to screen through the emitter's plane.
    const int dx = e.live.sx - e.live.x, dy = e.live.sy - e.live.y;
    for (const auto& p : d->particles) {
        ENTITYGEOM g;
        g.sx = p->baseX + p->offsetX + dx;
        g.sy = p->baseY + p->offsetY + dy;
        g.x = g.sx;
        g.y = g.sy;
        g.width = d->width;
        g.height = d->height;
        g.angle = p->angle;
        g.radius = HalfDiagonal(d->width, d->height);
        DrawPicture(frame, g, area, 0, 0, d->width, d->height, p->alpha, kNoColor);
    }
}
