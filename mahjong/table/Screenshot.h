// The screenshot's pieces that need no window: the file name from the
// moment of the click, the conversion of captured screen pixels to the RGB
// image the JPEG writer takes, and the chat line that reports the result.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Clock.h"

// "<code>_<user id>_<year><month × 100 + day>_<hour × 10000 + minute × 100 + second>",
// the numbers without leading zeros.
std::string MakeScreenshotName(const std::string& gameCode, int userId, const platform::LocalTime& now);

// A captured screen as a device-independent bitmap: the bottom row first,
// each row padded to a multiple of 4 bytes; 32 bits per pixel (blue, green,
// red, unused) or 16 (5 bits each of red, green and blue from bit 10 down).
// The RGB image (width × height × 3 bytes, red, green, blue, the rows in the
// same order, packed), or empty for any other depth or a bitmap too small
// for its size.
std::vector<std::uint8_t> ConvertDibToRgb(std::span<const std::uint8_t> dib, int width, int height, int bitsPerPixel);

// A 5-bit colour value as 8 bits: 0 → 0, 31 → 255, any other v → 8v + 8.
std::uint8_t Expand5To8(unsigned v);

// The chat line that says where the screenshot went, or that it was not saved.
std::string ScreenshotChatLine(bool written, const std::string& path);
