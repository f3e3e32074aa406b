/*
 * Turns indexed pictures into ready 32-bit pixels and keeps the result until its source changes.
 * For checks the picture, asks Matches whether the kept pixels still hold, and otherwise rebuilds
 * them through a colour table from BuildIndexColors.
 */
#include "engine/ExpandedPixels.h"

#include <cstring>
#include <new>

void BuildIndexColors(const std::uint8_t* palette, std::uint32_t key, int limit, std::uint32_t (&colors)[256]) {
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t* c = palette + i * 3;
        const bool draws = i < limit && std::uint32_t(i) != key;
        // Palette bytes 0x10, 0x20, 0x30 give 0xFF102030, stored on a little-endian machine as 30
        // 20 10 FF.
        colors[i] = draws
                        ? (std::uint32_t(c[2]) | (std::uint32_t(c[1]) << 8) | (std::uint32_t(c[0]) << 16) | 0xFF000000u)
                        : 0u;
    }
}

// The cheap comparisons come first; the palette bytes are compared last, which catches colours
// changed behind an unchanged pointer.
bool CExpandedPixels::Matches(const PICTUREVIEW& pic, int limit) const {
    return m_pixels && m_source == pic.pPixels && m_count == std::size_t(pic.nWidth) * StackedHeight(pic) &&
           m_key == pic.nKey && m_limit == limit && std::memcmp(m_palette, pic.pPalette, kPaletteBytes) == 0;
}

const std::uint8_t* CExpandedPixels::For(const PICTUREVIEW& pic) {
    if (!IsIndexed(pic) || (pic.nFlags & PIC_ALPHA) || !pic.pPixels || !pic.pPalette) return nullptr;
    const std::size_t count = std::size_t(pic.nWidth) * StackedHeight(pic);
    // A view of the expanded pixels counts its bytes in 32 bits.
    if (count == 0 || count > pic.nPixelBytes || count > 0xFFFFFFFFu / 4) return nullptr;
    const int limit = PaletteLimit(pic);
    if (Matches(pic, limit)) return reinterpret_cast<const std::uint8_t*>(m_pixels.get());

    if (m_count != count || !m_pixels) {
        m_pixels.reset(new (std::nothrow) std::uint32_t[count]);
        // A failed allocation leaves count 0 and no pixels, so Matches fails and the next call
        // tries again.
        m_count = m_pixels ? count : 0;
        if (!m_pixels) return nullptr;
    }
    m_source = pic.pPixels;
    m_key = pic.nKey;
    m_limit = limit;
    std::memcpy(m_palette, pic.pPalette, kPaletteBytes);
    std::uint32_t colors[256];
    BuildIndexColors(pic.pPalette, pic.nKey, limit, colors);
    for (std::size_t i = 0; i < count; ++i) m_pixels[i] = colors[pic.pPixels[i]];
    return reinterpret_cast<const std::uint8_t*>(m_pixels.get());
}
