// The pointer and key state the mouse manager attaches (as a fresh copy) to
// every event message that carries no data of its own.
#pragma once

#include <cstdint>

#include "engine/Geometry.h"

inline constexpr std::uint32_t MOUSE_LEFT = 0x10;
inline constexpr std::uint32_t MOUSE_RIGHT = 0x20;
inline constexpr std::uint32_t MOUSE_MOVING = 0x1000;
inline constexpr std::uint32_t MOUSE_HOVERSENT = 0x10000;
inline constexpr std::uint32_t MOUSE_MIDDLE = 0x80000;

struct MOUSESTATE {
    std::uint32_t nEntity = 0;         // under the cursor
    std::uint32_t nHitEntity = 0;      // found by the last hit test
    std::uint32_t nPressedEntity = 0;  // captured by a left or middle press
    std::uint32_t nControl = 0;        // bound to the entity under the cursor
    std::uint32_t nFlags = 0;
    int x = 0;  // logical coordinates
    int y = 0;
    int dx = 0;  // change of the last move
    int dy = 0;
    std::int32_t nSpare = 0;
    ENTITYGEOM geom;  // of the entity under the cursor, taken when it was entered
    std::uint32_t nKeyFlags = 0;
    std::uint32_t nKeyDown = 0;
    std::uint32_t nKeyUp = 0;
    std::uint32_t nRepeat = 0;
};
