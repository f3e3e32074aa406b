// A one-byte indexed picture with its colours looked up ahead: 32-bit
// B, G, R, A pixels whose A is 0xFF where the index draws and which are 0
// where it does not (the key index, indices past the palette). Drawing
// copies these as a keyed 32-bit picture instead of reading the palette for
// every pixel of every frame.
//
// The picture that owns the pixels owns this too (4 bytes a pixel) and frees
// it with them. It is built on the first draw and built again whenever the
// pixel buffer, the palette's colours, the key or the palette's length
// differ from what it was built from, so a palette reloaded in place or a
// key set after loading is never drawn stale. (Nothing rewrites a picture's
// indices in place.) Drawing is single-threaded; so is this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/ResPicture.h"

class CExpandedPixels {
public:
    // The expanded pixels of every frame of `pic` as it is now, or null when
    // it is not a one-byte indexed picture with a palette, its pixels fall
    // short of its size or are too many, or memory runs out.
    const std::uint8_t* For(const PICTUREVIEW& pic);

private:
    bool Matches(const PICTUREVIEW& pic, int limit) const;

    std::unique_ptr<std::uint32_t[]> m_pixels;
    std::size_t m_count = 0;
    const std::uint8_t* m_source = nullptr;
    std::uint32_t m_key = 0;
    int m_limit = -1;
    std::uint8_t m_palette[kPaletteBytes] = {};
};

// How many indices a picture's palette gives a colour: all 256 of a global
// palette, else its own count.
inline int PaletteLimit(const PICTUREVIEW& pic) {
    return (pic.nFlags & PIC_GLOBALPAL) ? 256 : (pic.nPaletteCount < 256 ? int(pic.nPaletteCount) : 256);
}

// The 32-bit value of each index as above: B, G, R and 0xFF, or 0.
void BuildIndexColors(const std::uint8_t* palette, std::uint32_t key, int limit, std::uint32_t (&colors)[256]);
