// The kind descriptor an entity hands the display, and the kind data
// blocks the display itself reads to draw an entity.
#pragma once

#include <cstdint>

#include "engine/ResPicture.h"

// Kind codes.
inline constexpr std::uint32_t BIT_SINGLE = 1;
inline constexpr std::uint32_t ENTITY_RESPICTURE = 16;
inline constexpr std::uint32_t ENTITY_BATCH = 256;
inline constexpr std::uint32_t ENTITY_RECTLIST = 512;
inline constexpr std::uint32_t ENTITY_FOLLOW = 1024;
inline constexpr std::uint32_t ENTITY_CANVAS = 4096;
inline constexpr std::uint32_t ENTITY_PARTICLE = 0x10000;

struct KINDDATA {
    std::uint32_t nKind = 0;
    RESPICTURE* pPicture = nullptr;  // source picture, or null
    std::uint32_t nSize = 0;         // bytes of the block
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    void* pBlock = nullptr;          // the kind's data block
    std::uint32_t nExtra = 0;        // kind 1: the back colour at setup (the display reads the block's)
};

// Kind 1: a picture with frames; the shown area of the current frame.
struct FRAMEPICDATA {
    std::uint32_t nPictureKey = 0;
    std::int32_t x = 0;  // top-left of the shown area; y = frame * frame height
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t nBackColor = 0xff00ff;  // COLORREF the picture is drawn onto; 0xff00ff none
    std::uint16_t nFrame = 0;
    RESPICTURE* pPicture = nullptr;
};

// Kind 1024: the followed entity's display handle and plane, and its id
// (when not 0, an entry under the handle that names another entity is not
// drawn).
struct FOLLOWDATA {
    std::uint32_t hFollowed = 0;
    std::uint32_t nPlane = 0;
    std::uint32_t nFollowedId = 0;
};

// The leading fields of a canvas block (kind 4096) that the display reads:
// width x height pixels 0xAARRGGBB (B, G, R, A bytes), rows from the top.
struct CANVASPIXELS {
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    std::uint32_t* pPixels = nullptr;
    std::uint32_t nByteSize = 0;
    std::uint32_t nFillColor = 0;
    std::uint32_t nKeyColor = 0xff00ff;
    std::uint32_t nBackColor = 0xff00ff;
};
