// Decoding of every picture format but ".pps" into a RESPICTURE. The
// lower-cased extension picks the format (".bmp", ".gif", ".jpg", ".png",
// ".ico", ".tif", ".tga", ".wbmp"); ".mng", ".pcx" and ".wmf" decode to an
// empty 0 x 0 picture that still counts as loaded; any other extension, and
// any malformed or truncated file, fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/ResPicture.h"

// 1 on success, 0 on failure (the picture is then left as it was).
// Palettes of 1 to 256 entries give indexed pixels with PIC_INDEXED; the
// others give B, G, R, A. A GIF keeps all its frames, composited, with
// PIC_DELAYS: frame 0 lasts 100 ms, frame k its own delay times ten.
int DecodePicture(const std::uint8_t* bytes, std::size_t count, std::string_view ext, RESPICTURE& pic);

// Reads the file (through the path layer) and decodes it.
int DecodePictureFile(std::string_view path, std::string_view ext, RESPICTURE& pic);
