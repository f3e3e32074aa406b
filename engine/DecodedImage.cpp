/*
 * Checks picture sizes against the limits and allocates zeroed frames for the readers.
 */
#include "engine/DecodedImage.h"

// Sides are tested first, so the product cannot overflow: 65535 x 1024 passes, 65535 x 1025 does
// not.
bool SizeAcceptable(std::uint64_t width, std::uint64_t height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

// Width, height and paletteCount must be set beforehand. The reference is good only until the next
// frame is added.
DecodedFrame& DecodedImage::AddFrame(bool withAlpha) {
    std::size_t n = std::size_t(width) * height;
    DecodedFrame& f = frames.emplace_back();
    f.pixels.assign(n * (Indexed() ? 1 : 3), 0);
    if (withAlpha) f.alpha.assign(n, 255);
    return f;
}
