// JpegFile: writes an RGB image as a baseline JPEG file through libjpeg.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace JpegFile {

// Compresses the image (width × height × 3 bytes, red, green, blue, rows
// packed end to end, the bottom row first) into the file at the GBK path,
// top row first, with libjpeg's defaults but the quality (forced baseline).
// 1 when the file was written, 0 otherwise: no image, a file that cannot be
// opened (told in a message box) or an error inside the encoder, after which
// no partial file is left.
int WriteRgbJpeg(const std::string& path, std::span<const std::uint8_t> rgb, int width, int height, int quality);

}  // namespace JpegFile
