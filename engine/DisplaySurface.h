// The target the display presents to: a persistent pixel buffer of the
// screen's depth (32, 24 or 16 bits) that keeps its contents between frames,
// because only the changed rectangles are copied into it. The window layer
// shows it; tests read it and the record of what was copied.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Geometry.h"

class CDisplaySurface {
public:
    CDisplaySurface(int width, int height, int bitsPerPixel = 32);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitsPerPixel() const { return m_bits; }
    int BytesPerPixel() const { return m_bits / 8; }
    // A new size keeps nothing.
    void Resize(int width, int height);

    std::uint8_t* Pixels() { return m_pixels.data(); }
    const std::uint8_t* Pixels() const { return m_pixels.data(); }
    std::size_t Stride() const { return std::size_t(m_width) * BytesPerPixel(); }

    // Writes a whole frame of the surface's depth (null: it was drawn in place).
    void WriteAll(const std::uint8_t* converted);
    // Copies one rectangle of a same-sized, same-depth buffer.
    void CopyRect(const std::uint8_t* source, RECT rect);
    // Records a rectangle that was drawn in place as presented.
    void MarkWritten(RECT rect);

    // What was presented since the last ClearLog: whole writes and rectangles.
    int WholeWrites() const { return m_wholeWrites; }
    const std::vector<RECT>& CopiedRects() const { return m_copied; }
    void ClearLog() {
        m_wholeWrites = 0;
        m_copied.clear();
    }

private:
    int m_width, m_height, m_bits;
    std::vector<std::uint8_t> m_pixels;
    int m_wholeWrites = 0;
    std::vector<RECT> m_copied;
};

// Depth conversion of 32-bit B, G, R, A pixels: 24-bit keeps B, G, R;
// 16-bit packs 5-6-5 (red from bits 19-23, green 10-15, blue 3-7).
void ConvertPixels(const std::uint8_t* bgra, std::uint8_t* out, std::size_t count, int bitsPerPixel);
std::uint16_t PackRgb565(std::uint32_t pixel);
