// The decoded picture: RESPICTURE owns its buffers (the resource manager
// keeps one per picture entry); the drawing code reads a PICTUREVIEW.
#pragma once

#include <cstdint>
#include <memory>

class CExpandedPixels;

// Picture flags.
inline constexpr std::uint32_t PIC_KEY = 0x01;        // key colour or key index in force
inline constexpr std::uint32_t PIC_GLOBALPAL = 0x02;  // palette belongs to the palette table
inline constexpr std::uint32_t PIC_INDEXED = 0x04;    // palette indices (own palette)
inline constexpr std::uint32_t PIC_ALPHA = 0x08;      // alpha channel present
inline constexpr std::uint32_t PIC_DELAYS = 0x10;     // per-frame delays
inline constexpr std::uint32_t PIC_TRAILER = 0x20;    // trailer values present

// COLORREF meaning "no colour": no key, no back colour.
inline constexpr std::uint32_t kNoColor = 0xff00ff;

// Every palette a picture points at holds 256 R, G, B triples (unused ones
// zero), so an index byte can never read past it.
inline constexpr int kPaletteBytes = 256 * 3;

// The fields of a decoded picture.
struct PICTUREFIELDS {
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

// What the drawing code reads of a picture, owning nothing: a RESPICTURE's
// View(), or pixels that another owner keeps (a canvas, a particle area).
struct PICTUREVIEW {
    std::uint16_t nWidth = 0;
    std::uint16_t nHeight = 0;
    const std::uint8_t* pPixels = nullptr;
    std::uint32_t nPixelBytes = 0;
    std::uint32_t nKey = 0;
    std::uint16_t nFrames = 0;
    std::uint32_t nFlags = 0;
    const std::uint8_t* pPalette = nullptr;
    std::uint16_t nPaletteCount = 0;
    // A RESPICTURE's colours looked up ahead (one-byte indexed pictures);
    // null for pixels of another owner.
    CExpandedPixels* pExpanded = nullptr;
};

// A decoded picture that owns its pixels, delays and own palette: it moves
// but cannot be copied, and frees what it owns when it goes.
// A one-byte indexed picture also keeps its colours looked up for drawing
// (CExpandedPixels), which its first draw builds.
struct RESPICTURE : PICTUREFIELDS {
    RESPICTURE();
    RESPICTURE(const RESPICTURE&) = delete;
    RESPICTURE& operator=(const RESPICTURE&) = delete;
    RESPICTURE(RESPICTURE&& other) noexcept;
    RESPICTURE& operator=(RESPICTURE&& other) noexcept;
    ~RESPICTURE();

    PICTUREVIEW View() const;
    operator PICTUREVIEW() const { return View(); }
    // Frees what the picture owns and zeroes every field.
    void Release();

private:
    void Forget() { PICTUREFIELDS::operator=(PICTUREFIELDS{}); }

    mutable std::unique_ptr<CExpandedPixels> m_expanded;
};

inline bool IsIndexed(const PICTUREVIEW& pic) { return (pic.nFlags & (PIC_GLOBALPAL | PIC_INDEXED)) != 0; }
// Bytes of one pixel in the picture's buffer.
inline int PixelBytes(const PICTUREVIEW& pic) { return IsIndexed(pic) ? ((pic.nFlags & PIC_ALPHA) ? 2 : 1) : 4; }
// Rows the buffer holds: frames are stacked when there are more than one.
inline int StackedHeight(const PICTUREVIEW& pic) {
    return pic.nFrames > 1 ? int(pic.nHeight) * pic.nFrames : int(pic.nHeight);
}

// Allocations made for a RESPICTURE; FreePicture releases them.
std::uint8_t* NewPixelBytes(std::uint32_t count);  // zero-filled, null on failure
std::uint8_t* NewPalette();                        // kPaletteBytes zeroes
std::uint32_t* NewDelays(std::uint16_t frames);    // zero-filled

// Frees delays, the own palette and the pixels, and zeroes the record.
inline void FreePicture(RESPICTURE& pic) { pic.Release(); }
