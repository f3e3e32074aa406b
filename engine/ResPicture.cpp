/*
 * Gives a picture its zero-filled buffers, moves them between records and frees them. A move
 * copies the plain fields and then blanks the source, so the source's destructor finds only null
 * pointers, and View() lends the buffers out without ownership.
 */
#include "engine/ResPicture.h"

#include <new>

#include "engine/ExpandedPixels.h"

std::uint8_t* NewPixelBytes(std::uint32_t count) { return new (std::nothrow) std::uint8_t[count == 0 ? 1 : count](); }

std::uint8_t* NewPalette() { return new (std::nothrow) std::uint8_t[kPaletteBytes](); }

std::uint32_t* NewDelays(std::uint16_t frames) { return new (std::nothrow) std::uint32_t[frames == 0 ? 1 : frames](); }

RESPICTURE::RESPICTURE() = default;

RESPICTURE::RESPICTURE(RESPICTURE&& other) noexcept : PICTUREFIELDS(other), m_expanded(std::move(other.m_expanded)) {
    other.Forget();
}

RESPICTURE& RESPICTURE::operator=(RESPICTURE&& other) noexcept {
    if (this != &other) {
        Release();
        PICTUREFIELDS::operator=(other);
        m_expanded = std::move(other.m_expanded);
        other.Forget();
    }
    return *this;
}

RESPICTURE::~RESPICTURE() { Release(); }

PICTUREVIEW RESPICTURE::View() const {
    PICTUREVIEW v{nWidth, nHeight, pPixels, nPixelBytes, nKey, nFrames, nFlags, pPalette, nPaletteCount};
    // The table is made at the first view and kept in a mutable member, so a const picture can
    // hand it out; if the allocation fails, pExpanded is null.
    if (IsIndexed(v) && !(nFlags & PIC_ALPHA) && pPixels) {
        if (!m_expanded) m_expanded.reset(new (std::nothrow) CExpandedPixels);
        v.pExpanded = m_expanded.get();
    }
    return v;
}

void RESPICTURE::Release() {
    m_expanded.reset();
    delete[] pDelays;
    if (!(nFlags & PIC_GLOBALPAL)) delete[] pPalette;
    delete[] pPixels;
    Forget();
}
