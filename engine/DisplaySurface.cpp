/*
 * Keeps the presented picture in a pixel buffer and logs what was written to it. A frame arrives
 * whole through WriteAll or in pieces through CopyRect, or is drawn straight into the buffer and
 * then reported. ConvertPixels turns 32-bit pixels into the layout of each depth.
 */
#include "engine/DisplaySurface.h"

#include <cstring>

// Negative sizes become 0, and a depth other than 16 or 24 becomes 32.
CDisplaySurface::CDisplaySurface(int width, int height, int bitsPerPixel)
    : m_width(width > 0 ? width : 0),
      m_height(height > 0 ? height : 0),
      m_bits(bitsPerPixel == 16 || bitsPerPixel == 24 ? bitsPerPixel : 32),
      m_pixels(std::size_t(m_width) * m_height * (m_bits / 8), 0) {}

void CDisplaySurface::Resize(int width, int height) {
    m_width = width > 0 ? width : 0;
    m_height = height > 0 ? height : 0;
    m_pixels.assign(std::size_t(m_width) * m_height * BytesPerPixel(), 0);
}

void CDisplaySurface::WriteAll(const std::uint8_t* converted) {
    // The source must hold a full buffer's bytes; null or the buffer itself leaves just the count
    // to update.
    if (converted && converted != m_pixels.data()) std::memcpy(m_pixels.data(), converted, m_pixels.size());
    ++m_wholeWrites;
}

void CDisplaySurface::CopyRect(const std::uint8_t* source, RECT r) {
    // Cutting first keeps the row copies inside the buffer, and the log gets the cut rectangle.
    r = IntersectRects(r, RECT{0, 0, m_width, m_height});
    if (RectEmpty(r)) return;
    std::size_t bpp = BytesPerPixel(), stride = Stride();
    for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(m_pixels.data() + y * stride + r.left * bpp, source + y * stride + r.left * bpp,
                    std::size_t(r.right - r.left) * bpp);
    m_copied.push_back(r);
}

void CDisplaySurface::MarkWritten(RECT r) {
    r = IntersectRects(r, RECT{0, 0, m_width, m_height});
    if (!RectEmpty(r)) m_copied.push_back(r);
}

// Low bits are dropped, not rounded: 0xFF8040 gives 31, 32 and 8, packed as 0xFC08.
std::uint16_t PackRgb565(std::uint32_t v) {
    return std::uint16_t((((v >> 19) & 0x1F) << 11) | (((v >> 10) & 0x3F) << 5) | ((v >> 3) & 0x1F));
}

void ConvertPixels(const std::uint8_t* bgra, std::uint8_t* out, std::size_t count, int bits) {
    if (bits == 32) {
        std::memcpy(out, bgra, count * 4);
    } else if (bits == 24) {
        for (std::size_t i = 0; i < count; ++i) std::memcpy(out + 3 * i, bgra + 4 * i, 3);
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t v = std::uint32_t(bgra[4 * i]) | (std::uint32_t(bgra[4 * i + 1]) << 8) |
                              (std::uint32_t(bgra[4 * i + 2]) << 16);
            std::uint16_t p = PackRgb565(v);
            // Stored low byte first, whatever the machine's byte order.
            out[2 * i] = std::uint8_t(p);
            out[2 * i + 1] = std::uint8_t(p >> 8);
        }
    }
}
