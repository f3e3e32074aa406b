// The decoded picture every blitter reads, and the geometry types the
// drawing code shares. A RESPICTURE is a plain record passed by value to the
// blitters; its owner (the resource manager) frees it with FreePicture.
#pragma once

#include <cstdint>

// Picture flags.
inline constexpr std::uint32_t PIC_KEY = 0x01;         // key colour or key index in force
inline constexpr std::uint32_t PIC_GLOBALPAL = 0x02;   // palette belongs to the palette table
inline constexpr std::uint32_t PIC_INDEXED = 0x04;     // palette indices (own palette)
inline constexpr std::uint32_t PIC_ALPHA = 0x08;       // alpha channel present
inline constexpr std::uint32_t PIC_DELAYS = 0x10;      // per-frame delays
inline constexpr std::uint32_t PIC_TRAILER = 0x20;     // trailer values present

// COLORREF meaning "no colour": no key, no back colour.
inline constexpr std::uint32_t kNoColor = 0xff00ff;

// Every palette a picture points at holds 256 R, G, B triples (unused ones
// zero), so an index byte can never read past it.
inline constexpr int kPaletteBytes = 256 * 3;

struct RESPICTURE {
    std::uint32_t nResId = 0;
    std::uint16_t nWidth = 0;
    std::uint16_t nHeight = 0;
    // All frames one after another, rows from the top: B, G, R, A per pixel,
    // or an index byte (then an alpha byte with PIC_ALPHA) for indexed ones.
    std::uint8_t* pPixels = nullptr;
    std::uint32_t nPixelBytes = 0;
    // COLORREF for 32-bit pictures, palette index for indexed ones (256 when a
    // global palette has no key index).
    std::uint32_t nKey = 0;
    std::uint16_t nFrames = 0;
    std::uint32_t nFlags = 0;
    std::uint8_t* pPalette = nullptr;  // kPaletteBytes; owned unless PIC_GLOBALPAL
    std::uint16_t nPaletteCount = 0;
    std::uint32_t* pDelays = nullptr;  // one per frame, milliseconds
    std::uint16_t nTrailerHigh = 0;
    std::uint16_t nTrailerLow = 0;
};

inline bool IsIndexed(const RESPICTURE& pic) { return (pic.nFlags & (PIC_GLOBALPAL | PIC_INDEXED)) != 0; }
// Bytes of one pixel in the picture's buffer.
inline int PixelBytes(const RESPICTURE& pic) {
    return IsIndexed(pic) ? ((pic.nFlags & PIC_ALPHA) ? 2 : 1) : 4;
}
// Rows the buffer holds: frames are stacked when there are more than one.
inline int StackedHeight(const RESPICTURE& pic) {
    return pic.nFrames > 1 ? int(pic.nHeight) * pic.nFrames : int(pic.nHeight);
}

// Allocations made for a RESPICTURE; FreePicture releases them.
std::uint8_t* NewPixelBytes(std::uint32_t count);   // zero-filled, null on failure
std::uint8_t* NewPalette();                         // kPaletteBytes zeroes
std::uint32_t* NewDelays(std::uint16_t frames);     // zero-filled

// Frees delays, the own palette and the pixels, and zeroes the record.
void FreePicture(RESPICTURE& pic);
