#include "engine/ResPicture.h"

#include <new>

std::uint8_t* NewPixelBytes(std::uint32_t count) { return new (std::nothrow) std::uint8_t[count == 0 ? 1 : count](); }

std::uint8_t* NewPalette() { return new (std::nothrow) std::uint8_t[kPaletteBytes](); }

std::uint32_t* NewDelays(std::uint16_t frames) {
    return new (std::nothrow) std::uint32_t[frames == 0 ? 1 : frames]();
}

void RESPICTURE::Release() {
    delete[] pDelays;
    if (!(nFlags & PIC_GLOBALPAL)) delete[] pPalette;
    delete[] pPixels;
    Forget();
}
