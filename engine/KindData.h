// The kind descriptor an entity hands the display, and the kind data
// blocks the display itself reads to draw an entity.
#pragma once

#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "engine/ResPicture.h"

// Kind codes.
inline constexpr std::uint32_t BIT_SINGLE = 1;
inline constexpr std::uint32_t ENTITY_RESPICTURE = 16;
inline constexpr std::uint32_t ENTITY_BATCH = 256;
inline constexpr std::uint32_t ENTITY_RECTLIST = 512;
inline constexpr std::uint32_t ENTITY_FOLLOW = 1024;
inline constexpr std::uint32_t ENTITY_CANVAS = 4096;
inline constexpr std::uint32_t ENTITY_PARTICLE = 0x10000;

// A kind's data block: the pointer and the type it was stored as. Reading it
// as any other type yields null, so a drawer handed another kind's block
// draws nothing instead of misreading it. It does not own the block: the
// entity's free routine releases it.
class KindBlock {
public:
    KindBlock() = default;
    template <class T>
    KindBlock(T* block) : m_block(const_cast<std::remove_const_t<T>*>(block)), m_type(block ? &typeid(T) : nullptr) {}

    template <class T>
    T* As() const {
        using Plain = std::remove_const_t<T>;
        return m_type && *m_type == typeid(Plain) ? static_cast<Plain*>(m_block) : nullptr;
    }
    // The untyped address, for the free routine.
    void* Address() const { return m_block; }
    explicit operator bool() const { return m_block != nullptr; }

private:
    void* m_block = nullptr;
    const std::type_info* m_type = nullptr;
};

struct KINDDATA {
    std::uint32_t nKind = 0;
    RESPICTURE* pPicture = nullptr;  // source picture, or null
    std::uint32_t nSize = 0;         // bytes of the block
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    KindBlock pBlock;          // the kind's data block
    std::uint32_t nExtra = 0;  // kind 1: the back colour at setup (the display reads the block's)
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
