/*
 * Plays a chain of frame strips by working out, from the time passed in, which frame is due. Setup
 * allocates a RESFRAMESTATE and hangs it on the entity's kind descriptor, SetPicture points it at
 * a chain and rewinds it, and GetFrame advances it through FrameListStep, which leaves the chosen
 * frame in the state. Play and Stop change just a flag that the next step reads. Strips are freed
 * here only when the state's flags say it owns them.
 */
#include "engine/ResPictureEntity.h"

#include <cmath>
#include <set>

#include "engine/EngineSystem.h"
#include "engine/ResourceManager.h"

namespace {

// Each strip of the chain once, however it is linked.
template <class F>
void ForEachStrip(FRAMESTRIP* first, F&& f) {
    // Insertion fails for a strip already visited, so a chain that links back to itself ends the
    // walk instead of circling.
    std::set<FRAMESTRIP*> seen;
    for (FRAMESTRIP* s = first; s && seen.insert(s).second; s = s->pNext) f(*s);
}

void FreeOwnedStrips(RESFRAMESTATE& st) {
    if (!(st.nFlags & RESPIC_OWNS_STRIPS) || !st.pResources) return;
    // The strips are gathered first because the walk reads pNext after each call, which would be
    // freed memory if the callback released the strip.
    std::vector<FRAMESTRIP*> strips;
    ForEachStrip(st.pFirst, [&](FRAMESTRIP& s) { strips.push_back(&s); });
    for (FRAMESTRIP* s : strips) {
        if (s->pFrames) st.pResources->FreeMemRes(s->pFrames);
        st.pResources->FreeMemRes(s);
    }
    st.pFirst = st.pStrip = nullptr;
}

void FreeResFrameState(void* block, std::uint32_t) {
    auto* st = static_cast<RESFRAMESTATE*>(block);
    FreeOwnedStrips(*st);
    delete st;
}

}  // namespace

void BuildFrameTable(FRAMESTRIP& strip, FRAMEENTRY* frames, std::uint32_t count, std::uint32_t pictureKey,
                     std::int32_t step, std::int32_t height, std::uint32_t delay) {
    for (std::uint32_t i = 0; frames && i < count; ++i)
        frames[i] = FRAMEENTRY{pictureKey, std::int32_t(i) * step, 0, delay};
    strip.pFrames = frames;
    strip.nFrameCount = frames ? count : 0;
    strip.nFrameWidth = step;
    strip.nFrameHeight = height;
    strip.nTotalTime = 0;
    strip.nRepeat = 0;
    strip.pNext = nullptr;
}

std::uint32_t FrameListStep(RESFRAMESTATE& st, std::uint32_t now) {
    if (st.nStart == 0) st.nStart = now;
    if (!(st.nFlags & RESPIC_PLAYING)) {
        // Paused time is swallowed by moving the start along with the clock. At factor 1 with
        // nElapsed 200 and now 5000, nStart becomes 4800, so play resumes at the start of the same
        // frame.
        st.nStart = now - st.nElapsed;
        return 2;
    }
    if (st.factor == 0.0 || !st.pStrip) return 0;
    std::int64_t c = std::int64_t(std::trunc(st.factor * double(std::uint32_t(now - st.nStart))));
    auto end = [&]() -> std::uint32_t {
        st.bFrameValid = 0;
        st.nFlags &= ~RESPIC_PLAYING;
        if (!(st.nFlags & RESPIC_END_REPORT)) return 0;
        st.nFrame = 0;
        st.nElapsed = 0;
        st.nStart = 0;
        return (st.nFlags & RESPIC_END_4096) ? kFrameListEnd : 1;
    };
    // Here c is strip time and nStart is clock time, hence the division by the factor. With factor
    // 2, total 300, nStart 1000 and now 1200, c is 400 and span 150; nStart moves to 1150 and c
    // drops to 100.
    while (c >= std::int64_t(st.pStrip->nTotalTime)) {
        std::uint32_t total = st.pStrip->nTotalTime;
        std::uint32_t span = std::uint32_t(std::trunc(double(total) / st.factor));
        // A strip that takes no time would be played again and again.
        if (total == 0 || span == 0) return end();
        st.nStart += span;
        st.nFrame = 0;
        st.nElapsed = 0;
        // nRepeat counts extra plays: a value of 2 shows the strip three times before pNext is
        // followed.
        if (st.nRepeatsLeft > 0) {
            --st.nRepeatsLeft;
        } else if (st.pStrip->pNext) {
            st.pStrip = st.pStrip->pNext;
            st.nRepeatsLeft = st.pStrip->nRepeat;
        } else if (!(st.nFlags & RESPIC_LOOP_LAST)) {
            return end();
        }
        c -= total;
    }
    const FRAMESTRIP& s = *st.pStrip;
    // The scan resumes from the stored frame. With three delays of 100 and c at 250, it passes two
    // frames and stops at index 2 with nElapsed 200.
    for (std::uint32_t i = st.nFrame; i < s.nFrameCount; ++i) {
        const FRAMEENTRY& f = s.pFrames[i];
        if (std::int64_t(st.nElapsed) + f.nDelay > c) {
            st.nFrame = i;
            st.nPictureKey = f.nPictureKey;
            st.x = f.x;
            st.y = f.y;
            st.nWidth = s.nFrameWidth;
            st.nHeight = s.nFrameHeight;
            st.bFrameValid = 1;
            return 1;
        }
        st.nElapsed += f.nDelay;
    }
    st.bFrameValid = 0;
    return 0;
}

CResPictureEntity::CResPictureEntity() : CEngineEntity(ENTITY_RESPICTURE, &FreeResFrameState) {}

const RESFRAMESTATE* CResPictureEntity::State() const {
    if (!HasKindData()) return nullptr;
    return const_cast<CResPictureEntity*>(this)->GetKindData()->pBlock.As<const RESFRAMESTATE>();
}

std::uint32_t CResPictureEntity::Setup(FRAMESTRIP* strip, double factor, std::uint32_t flags) {
    FreeKindData();
    auto* st = new RESFRAMESTATE;
    st->pResources = System() ? &System()->Resources() : nullptr;
    KINDDATA& k = KindDescriptor();
    k.nKind = ENTITY_RESPICTURE;
    k.pBlock = st;
    k.nSize = sizeof(RESFRAMESTATE);
    // This comes before SetPicture, which reaches the new state through State() and gives up if
    // there is none.
    MarkKindPresent();
    return SetPicture(strip, factor, flags);
}

std::uint32_t CResPictureEntity::SetPicture(FRAMESTRIP* strip, double factor, std::uint32_t flags) {
    auto* st = const_cast<RESFRAMESTATE*>(State());
    if (!st) return 0;
    // The old flags still decide ownership here, as nFlags is overwritten further down. Passing
    // the same chain again keeps its strips.
    if (st->pFirst != strip) FreeOwnedStrips(*st);
    ForEachStrip(strip, [](FRAMESTRIP& s) {
        s.nTotalTime = 0;
        for (std::uint32_t i = 0; s.pFrames && i < s.nFrameCount; ++i) s.nTotalTime += s.pFrames[i].nDelay;
    });
    st->pFirst = st->pStrip = strip;
    st->factor = factor;
    st->nFlags = flags;
    st->nStart = st->nFrame = st->nElapsed = 0;
    st->nPictureKey = 0;
    st->x = st->y = 0;
    st->nRepeatsLeft = strip ? strip->nRepeat : 0;
    st->bFrameValid = 1;
    KINDDATA& k = KindDescriptor();
    k.pPicture = nullptr;
    if (strip && strip->nFrameCount && strip->pFrames && st->pResources)
        k.pPicture = st->pResources->GetPicture(strip->pFrames[0].nPictureKey);
    k.nWidth = strip ? std::uint32_t(strip->nFrameWidth) : 0;
    k.nHeight = strip ? std::uint32_t(strip->nFrameHeight) : 0;
    return kEngineOk;
}

void CResPictureEntity::Play() {
    if (auto* st = const_cast<RESFRAMESTATE*>(State())) st->nFlags |= RESPIC_PLAYING;
}

void CResPictureEntity::Stop() {
    if (auto* st = const_cast<RESFRAMESTATE*>(State())) st->nFlags &= ~RESPIC_PLAYING;
}

bool CResPictureEntity::IsPlaying() const {
    const RESFRAMESTATE* st = State();
    return st && (st->nFlags & RESPIC_PLAYING);
}

std::uint32_t CResPictureEntity::GetFrame(std::uint32_t now) {
    auto* st = const_cast<RESFRAMESTATE*>(State());
    return st ? FrameListStep(*st, now) : 0;
}
