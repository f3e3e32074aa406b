// Scaling one display surface onto another of a different size, as the
// engine shows a fixed-size scene in a view of another size. Each target
// pixel is the area-weighted mean of the source pixels it covers (a box
// filter, which smooths both shrinking and enlarging); 16-bit surfaces,
// whose channels are packed, take the nearest source pixel instead.
#pragma once

#include "engine/DisplaySurface.h"

// Both surfaces must have the same depth; nothing happens otherwise, or
// when either is empty. The whole target is written.
void StretchSurface(const CDisplaySurface& from, CDisplaySurface& to);
