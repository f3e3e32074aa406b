// BIT_SINGLE: an entity showing one frame of a picture whose frames are
// stacked top to bottom, with the picture's per-frame delays.
//
// A picture that claims 0 frames counts as one, and delays that add up to 0
// give frame 0 and no advance, so no frame arithmetic ever divides by 0.
#pragma once

#include <cstdint>

#include "engine/EngineEntity.h"

// A picture's shown area as the game describes it.
struct PICTUREFRAME {
    std::uint32_t nPictureKey = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    void* pUnused = nullptr;
    std::uint32_t nBackColor = 0xff00ff;
};

class CFrameAnimEntity : public CEngineEntity {
public:
    CFrameAnimEntity();

    void SetupEx(const PICTUREFRAME& frame);
    void Setup(std::uint32_t pictureKey, int srcX, int srcY, int width, int height, std::uint32_t backColor);
    void SetBackColor(std::uint32_t color);
    std::uint32_t GetBackColor() const;

    // Current frame := n modulo the frame count; redraws; the frame's delay
    // (0 without a delay table). Nothing without a picture.
    std::uint32_t SetFrame(std::uint32_t n);
    // The next frame, redrawn only when in view and shown; its delay.
    std::uint32_t NextFrame();
    std::uint32_t GetFrameDelay() const;
    std::uint32_t GetTotalTime() const;
    std::uint32_t GetTimeBetween(std::uint32_t a, std::uint32_t b) const;
    // Sets the frame shown at time t of a loop of all frames; its delay, or
    // 0 when the frame stays.
    std::uint32_t GetFrameAtTime(std::uint32_t t);
    std::uint32_t GetFrame() const;
    std::uint32_t GetFrameCount() const;
    const FRAMEPICDATA* Block() const;

private:
    FRAMEPICDATA* MutableBlock();
    void ShowFrame(std::uint32_t frame);
    std::uint32_t DelayOf(std::uint32_t frame) const;
};
