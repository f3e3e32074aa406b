// What each picture reader delivers before it becomes a RESPICTURE: the
// size, either palette indices with the palette's own entry count or B, G, R
// pixels, an optional alpha plane, the transparent index or colour the
// format carries, and the frames (composited to the full picture) with
// their delays. Internal to the picture decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct DecodedFrame {
    std::vector<std::uint8_t> pixels;  // rows from the top: 1 byte (index) or 3 (B, G, R) per pixel
    std::vector<std::uint8_t> alpha;   // one byte per pixel, or empty
    int delayCs = 0;                   // hundredths of a second
};

struct DecodedImage {
    int width = 0;
    int height = 0;
    int paletteCount = 0;               // 1..256 for indexed pictures, else 0
    std::vector<std::uint8_t> palette;  // paletteCount R, G, B triples
    int transIndex = -1;                // transparent index the format names
    bool hasTransColor = false;         // transparent colour the format names (R, G, B)
    std::uint8_t transColor[3] = {0, 0, 0};
    bool hasAlpha = false;
    bool multiFrame = false;  // the format reports frames (GIF)
    std::vector<DecodedFrame> frames;

    bool Indexed() const { return paletteCount > 0; }
    // Allocates one frame of the declared size and kind.
    DecodedFrame& AddFrame(bool withAlpha);
};

// Bounds on a decoded picture's size: the RESPICTURE keeps u16 sides.
inline constexpr int kMaxPictureSide = 65535;
inline constexpr std::uint64_t kMaxPicturePixels = 64ull * 1024 * 1024;
bool SizeAcceptable(std::uint64_t width, std::uint64_t height);

// The readers: false on any malformed or truncated input.
bool ReadBmp(std::span<const std::uint8_t> bytes, DecodedImage& out);
bool ReadIco(std::span<const std::uint8_t> bytes, DecodedImage& out);
bool ReadTga(std::span<const std::uint8_t> bytes, DecodedImage& out);
bool ReadWbmp(std::span<const std::uint8_t> bytes, DecodedImage& out);
bool ReadPng(std::span<const std::uint8_t> bytes, DecodedImage& out);
bool ReadJpeg(std::span<const std::uint8_t> bytes, DecodedImage& out);
bool ReadGif(std::span<const std::uint8_t> bytes, DecodedImage& out);
bool ReadTiff(std::span<const std::uint8_t> bytes, DecodedImage& out);

// A device-independent bitmap (info header, palette, pixels) as found in a
// BMP after its file header or in an ICO entry; `pixelOffset` is where the
// pixels start in `dib`, or 0 for "right after the palette". With
// `iconMask`, the height is doubled and an AND mask follows the pixels.
bool ReadDib(std::span<const std::uint8_t> dib, std::size_t pixelOffset, bool iconMask, DecodedImage& out);
