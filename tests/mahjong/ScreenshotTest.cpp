/*
 * Checks the steps that make a screenshot file: naming it from the clock, converting bitmap rows
 * to RGB bytes, writing the JPEG and wording the chat line. The pixel buffers hold the bottom row
 * first, both out of ConvertDibToRgb and into WriteRgbJpeg, so the two fit together without a
 * flip. The written JPEG is judged by an outside decoder, which needs /usr/bin/python3 with
 * Pillow.
 */
#include "mahjong/table/Screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/JpegFile.h"
#include "platform/MessageBox.h"
#include "tests/support/TempDir.h"

namespace {

// The date part is the year followed by month * 100 + day, so January 2 gives 102. The time is
// hour * 10000 + minute * 100 + second without leading zeros: 9:30:05 gives 93005 and 0:00:07 just
// 7.
TEST(Screenshot, NameFromTheClock) {
    struct Case {
        platform::LocalTime now;
        const char* name;
    } kCases[] = {
        {{2026, 3, 15, 9, 30, 5}, "Tarq_1001_2026315_93005"},
        {{2026, 12, 31, 23, 59, 59}, "Tarq_1001_20261231_235959"},
        {{2027, 1, 2, 0, 0, 7}, "Tarq_1001_2027102_7"},
    };
    for (const Case& c : kCases) EXPECT_EQ(MakeScreenshotName("Tarq", 1001, c.now), c.name);
}

// The nonzero inputs tested give (in + 1) * 8, capped at 255: 1 gives 16, and 31 would give 256.
// Zero stays 0, so black remains black.
TEST(Screenshot, SixteenBitChannelsExpand) {
    const struct {
        unsigned in;
        int out;
    } kCases[] = {{0, 0}, {1, 16}, {2, 24}, {30, 248}, {31, 255}};
    for (const auto& c : kCases) EXPECT_EQ(Expand5To8(c.in), c.out) << c.in;

    // Width 3 at 16 bits: 6 bytes a row, padded to 8. Bottom row first.
    const std::vector<std::uint8_t> dib = {
        0xFF, 0x7F, 0x00, 0x7C, 0x1F, 0x00, 0xEE, 0xEE,  // white, red 31, blue 31, padding
        0x21, 0x04, 0xE0, 0x03, 0x1E, 0x00, 0xEE, 0xEE,  // 1/1/1, green 31, blue 30
    };
    // The rows keep the bitmap's order, but the padding is dropped and each pixel becomes red,
    // green, blue: 2 rows of 9 bytes.
    const std::vector<std::uint8_t> expected = {
        255, 255, 255, 255, 0, 0, 0, 0, 255, 16, 16, 16, 0, 255, 0, 0, 0, 248,
    };
    EXPECT_EQ(ConvertDibToRgb(dib, 3, 2, 16), expected);
    // Two padded rows need 16 bytes, so 15 are one short.
    EXPECT_TRUE(ConvertDibToRgb(std::span(dib).first(15), 3, 2, 16).empty()) << "too small for its size";
    // A 2 by 2 image at 24 bits also needs 16 bytes, so the depth alone causes the empty result.
    EXPECT_TRUE(ConvertDibToRgb(dib, 2, 2, 24).empty()) << "another depth writes nothing";
}

TEST(Screenshot, ThirtyTwoBitPixelsLoseTheirFourthByte) {
    const std::vector<std::uint8_t> dib = {1, 2, 3, 99, 4, 5, 6, 99};  // blue, green, red, unused
    EXPECT_EQ(ConvertDibToRgb(dib, 2, 1, 32), (std::vector<std::uint8_t>{3, 2, 1, 6, 5, 4}));
}

TEST(Screenshot, ChatLineSaysWhereTheFileWentOrThatItFailed) {
    EXPECT_EQ(ScreenshotChatLine(true, "/s/temp/a.jpg"),
              "<c=255>[系统]：<c=16711680>游戏截图已保存到/s/temp/a.jpg\r\n");
    // Angle brackets in the path become full-width ones, so that it cannot be read as one of the
    // line's own <c=...> tags.
    EXPECT_EQ(ScreenshotChatLine(false, "/s/<x>.jpg"), "<c=255>[系统]：<c=16711680>游戏截图没能保存到/s/＜x＞.jpg\r\n");
}

// The file decoded by Pillow: a baseline JPEG of the image's size whose
// first pixel is the top row's, at quality 75.
TEST(JpegFile, WritesABaselineJpegTopRowFirst) {
    TempDir dir;
    const int w = 64, h = 48;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w * h * 3));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgb[static_cast<std::size_t>((y * w + x) * 3)];
            // Bottom row first: the last rows of the buffer are the top of the picture.
            const bool top = y >= h / 2;
            p[0] = top ? 250 : 10;
            p[1] = top ? 20 : 10;
            p[2] = top ? 30 : 240;
        }
    }
    const auto file = dir / "shot.jpg";
    ASSERT_EQ(JpegFile::WriteRgbJpeg(file.string(), rgb, w, h, 75), 1);
    // A failed assertion makes Python exit with a nonzero status, which is what the test sees. The
    // colour limits are loose because JPEG is lossy; the pixels at rows 2 and 45 lie well inside
    // the two halves.
    auto script = dir.Write("check.py",
                            "import sys\n"
                            "from PIL import Image\n"
                            "im = Image.open(sys.argv[1])\n"
                            "assert im.format == 'JPEG' and im.mode == 'RGB', (im.format, im.mode)\n"
                            "assert im.size == (64, 48), im.size\n"
                            "assert not im.info.get('progressive') and not im.info.get('progression'), im.info\n"
                            "assert im.quantization[0][0] == 8, im.quantization[0][:4]\n"  // 16 at quality 50, halved
                            "r, g, b = im.getpixel((2, 2))\n"
                            "assert r > 200 and g < 60 and b < 70, (r, g, b)\n"
                            "r, g, b = im.getpixel((2, 45))\n"
                            "assert r < 50 and b > 200, (r, g, b)\n");
    // The single quotes keep a path with spaces as one argument.
    const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + file.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(JpegFile, NoImageOrNoFolderWritesNothing) {
    TempDir dir;
    std::string shown;
    // The handler captures the local string by reference, so it must be removed before the test
    // returns.
    platform::SetMessageBoxHandler(
        [&](std::string_view text, std::string_view, platform::MessageBoxType, platform::MessageBoxIcon) {
            shown = std::string(text);
            return platform::MessageBoxResult::Ok;
        });
    // Exactly 2 * 2 * 3 bytes, so the last call fails over the folder and not over the pixels.
    std::vector<std::uint8_t> rgb(12, 128);
    EXPECT_EQ(JpegFile::WriteRgbJpeg((dir / "a.jpg").string(), {}, 2, 2, 75), 0);
    EXPECT_EQ(JpegFile::WriteRgbJpeg((dir / "a.jpg").string(), rgb, 0, 2, 75), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "a.jpg"));
    // The temp folder is not created, so the file cannot be opened; this failure is also reported
    // in a message box that names the path.
    const std::string missing = (dir / "temp" / "b.jpg").string();
    EXPECT_EQ(JpegFile::WriteRgbJpeg(missing, rgb, 2, 2, 75), 0);
    EXPECT_EQ(shown, "JpegFile :\nCan't open " + missing + "\n");
    platform::SetMessageBoxHandler({});
}

}  // namespace
