// ENTITY_RESPICTURE: an entity that plays a chain of frame strips, each a
// list of {picture, x, y, delay} frames with a repeat count, on the
// display's clock and at a time factor.
#pragma once

#include <cstdint>

#include "engine/EngineEntity.h"

class ResourceManager;

struct FRAMEENTRY {
    std::uint32_t nPictureKey = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t nDelay = 0;  // ms
};

struct FRAMESTRIP {
    std::int32_t nFrameWidth = 0;
    std::int32_t nFrameHeight = 0;
    FRAMEENTRY* pFrames = nullptr;
    std::uint32_t nFrameCount = 0;
    std::uint32_t nTotalTime = 0;  // sum of the delays, computed at setup
    std::uint32_t nRepeat = 0;
    FRAMESTRIP* pNext = nullptr;
};

// Play flags.
inline constexpr std::uint32_t RESPIC_PLAYING = 0x1;
inline constexpr std::uint32_t RESPIC_LOOP_LAST = 0x8;
inline constexpr std::uint32_t RESPIC_OWNS_STRIPS = 0x10;  // freed with FreeMemRes
inline constexpr std::uint32_t RESPIC_END_4096 = 0x20;
inline constexpr std::uint32_t RESPIC_END_REPORT = 0x40;
inline constexpr std::uint32_t kFrameListEnd = 4096;

struct RESFRAMESTATE {
    std::int32_t bFrameValid = 0;
    FRAMESTRIP* pStrip = nullptr;  // current
    std::uint32_t nStart = 0;
    std::uint32_t nFrame = 0;    // index within the strip
    std::uint32_t nElapsed = 0;  // time of the frames before the current one
    std::uint32_t nRepeatsLeft = 0;
    std::uint32_t nPictureKey = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t nWidth = 0;
    std::int32_t nHeight = 0;
    double factor = 1.0;
    std::uint32_t nFlags = 0;
    FRAMESTRIP* pFirst = nullptr;           // the chain as set, for freeing owned strips
    ResourceManager* pResources = nullptr;  // frees owned strips
};

// Frames i = 0..count-1 become {key, i * step, 0, delay}; the strip's size
// is step x height; total, repeats and next are cleared. `frames` holds
// count entries.
void BuildFrameTable(FRAMESTRIP& strip, FRAMEENTRY* frames, std::uint32_t count, std::uint32_t pictureKey,
                     std::int32_t step, std::int32_t height, std::uint32_t delay);

// Advances the state to `now`: 1 with a frame, 0 with none, 2 while paused,
// 1 or 4096 at an end reported by flag 0x40. A strip of no time ends the
// chain instead of looping without end.
std::uint32_t FrameListStep(RESFRAMESTATE& state, std::uint32_t now);

class CResPictureEntity : public CEngineEntity {
public:
    CResPictureEntity();

    std::uint32_t Setup(FRAMESTRIP* strip, double factor, std::uint32_t flags);
    std::uint32_t SetPicture(FRAMESTRIP* strip, double factor, std::uint32_t flags);
    void Play();
    // Clears the playing flag; the next step keeps the frame where it is.
    void Stop();
    bool IsPlaying() const;
    std::uint32_t GetFrame(std::uint32_t now);
    const RESFRAMESTATE* State() const;
};
