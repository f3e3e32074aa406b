/*
 * Supplies the pieces of a screenshot that need no window or file: its base name, its pixels as
 * packed RGB, and the chat line that reports the outcome. The functions share no state, and a
 * bitmap of an unsupported depth or too few bytes gives an empty result.
 */
#include "mahjong/table/Screenshot.h"

#include <cstdio>

#include "client/core/ChatMarkup.h"

namespace {

constexpr int kChatColour = 0xFF0000;

std::size_t AlignedRowBytes(int width, int bitsPerPixel) {
    // Rows are padded to whole 32-bit words: 3 pixels of 16 bits are 48 bits, which take 8 bytes,
    // not 6.
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel) + 31) / 32 * 4;
}

}  // namespace

std::string MakeScreenshotName(const std::string& gameCode, int userId, const platform::LocalTime& now) {
    char name[128];
    // The numbers are not zero-padded: month 3, day 5 gives 305, and 9:07:05 gives 90705.
    std::snprintf(name, sizeof name, "%s_%d_%d%d_%d", gameCode.c_str(), userId, now.year, now.month * 100 + now.day,
                  now.hour * 10000 + now.minute * 100 + now.second);
    return name;
}

std::uint8_t Expand5To8(unsigned v) {
    v &= 31u;
    if (v == 0) return 0;
    if (v == 31) return 255;
    // 1 gives 16 and 30 gives 248. The ends are handled above because 31 would give 256, which
    // wraps to 0 in a byte.
    return static_cast<std::uint8_t>(8 * v + 8);
}

std::vector<std::uint8_t> ConvertDibToRgb(std::span<const std::uint8_t> dib, int width, int height, int bitsPerPixel) {
    if (width <= 0 || height <= 0 || (bitsPerPixel != 32 && bitsPerPixel != 16)) return {};
    const std::size_t stride = AlignedRowBytes(width, bitsPerPixel);
    if (dib.size() < stride * static_cast<std::size_t>(height)) return {};
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    std::uint8_t* out = rgb.data();
    for (int y = 0; y < height; ++y) {
        // Rows keep their order in the input; nothing is flipped here.
        const std::uint8_t* row = dib.data() + stride * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x) {
            if (bitsPerPixel == 32) {
                const std::uint8_t* p = row + 4 * static_cast<std::size_t>(x);
                *out++ = p[2];
                *out++ = p[1];
                *out++ = p[0];
            } else {
                const std::uint8_t* p = row + 2 * static_cast<std::size_t>(x);
                // Five bits per colour with red on top: 0x7C00 gives 255, 0, 0. Expand5To8 masks
                // off the higher bits.
                const unsigned word = p[0] | (static_cast<unsigned>(p[1]) << 8);
                *out++ = Expand5To8(word >> 10);
                *out++ = Expand5To8(word >> 5);
                *out++ = Expand5To8(word);
            }
        }
    }
    return rgb;
}

std::string ScreenshotChatLine(bool written, const std::string& path) {
    const std::string shown = NeutraliseMarkup(path);
    const char* format = written ? "<c=255>[系统]：<c=%d>游戏截图已保存到%s\r\n"
                                 : "<c=255>[系统]：<c=%d>游戏截图没能保存到%s\r\n";
    // The first pass only measures. The length leaves out the closing null, hence the extra byte,
    // which the resize drops again.
    const int length = std::snprintf(nullptr, 0, format, kChatColour, shown.c_str());
    if (length <= 0) return {};
    std::string line(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(line.data(), line.size(), format, kChatColour, shown.c_str());
    line.resize(static_cast<std::size_t>(length));
    return line;
}
