// The font renderer with real glyphs: the alias file maps the program's
// face names to installed CJK faces, and a line of mixed text is written
// to a PNG for a look.
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <filesystem>

#include "engine/FontRenderer.h"
#include "engine/FreeTypeGlyphSource.h"

namespace {

// The path starts at the source tree given by the build, so the tests find the alias file whatever
// directory they are run from.
const std::filesystem::path kAlias = std::filesystem::path(VARNEL_SOURCE_DIR) / "res/fonts-alias.conf";

// Each face is selected on one shared source, and the family it ended up with is searched for a
// part of the expected name. The lower-case spelling of 楷体_GB2312 has its own row because markup
// tags lower-case their values before a face is selected.
TEST(FreeTypeGlyphSourceTest, ProgramFaceNamesResolveToCjkFaces) {
    auto source = CFreeTypeGlyphSource::Create(kAlias);
    ASSERT_TRUE(source);
    struct Case {
        const char* face;
        const char* family;
    } cases[] = {{"宋体", "UMing"}, {"楷体_GB2312", "UKai"}, {"楷体_gb2312", "UKai"}, {"SimSun", "UMing"}};
    for (const auto& k : cases) {
        ASSERT_TRUE(source->SelectFont({k.face, 20, 400, false, false})) << k.face;
        EXPECT_NE(source->CurrentFamily().find(k.family), std::string::npos)
            << k.face << " " << source->CurrentFamily();
        EXPECT_TRUE(source->CurrentCovers(U'中')) << k.face;
    }
    // A face the system does not know still gets a face that covers Chinese.
    ASSERT_TRUE(source->SelectFont({"NoSuchFace", 20, 700, true, false}));
    // Coverage is checked instead of a family name, since the substitute face depends on what the
    // system has installed.
    EXPECT_TRUE(source->CurrentCovers(U'中'));
}

// A cleared canvas with four bytes per pixel in the order B, G, R, alpha. In a 60 wide image the
// alpha of pixel (10, 10) is byte (10 * 60 + 10) * 4 + 3 = 2443. Coordinates are not checked, so
// callers must stay inside w and h.
struct Image {
    int w, h;
    std::vector<std::uint8_t> px;
    Image(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(width) * height * 4, 0) {}
    std::uint8_t alpha(int x, int y) const { return px[(static_cast<std::size_t>(y) * w + x) * 4 + 3]; }
};

TEST(FreeTypeGlyphSourceTest, ZhongAtTwentyPixelsStaysInsideItsCell) {
    CFontRenderer font(CFreeTypeGlyphSource::Create(kAlias));
    ASSERT_TRUE(font.Init());
    font.SelectFont(20, 400, "宋体", 0, 0);
    // Black ink leaves the colour bytes at zero, just like an empty pixel, so the counts below go
    // by alpha.
    font.SetColor(0x00000000);
    Image img(60, 40);
    font.DrawText(img.px.data(), img.w, img.h, 10, 10, "中");
    int inside = 0, strong = 0;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            // Drawn at (10, 10) with size 20, the cell covers columns and rows 10 to 29.
            const bool cell = x >= 10 && x < 30 && y >= 10 && y < 30;
            if (!cell) {
                EXPECT_EQ(img.alpha(x, y), 0) << x << "," << y;
                continue;
            }
            inside += img.alpha(x, y) ? 1 : 0;
            strong += img.alpha(x, y) > 160 ? 1 : 0;
        }
    EXPECT_GT(strong, 30);
    // The middle stroke runs down most of the cell; the glyph is not cut
    // at the cell's top or bottom.
    int strokeRows = 0;
    for (int y = 10; y < 30; ++y) {
        int best = 0;
        // Columns 17 to 22 lie around the middle of the cell, which leaves the stroke some room to
        // sit off centre.
        for (int x = 17; x < 23; ++x) best = std::max<int>(best, img.alpha(x, y));
        strokeRows += best > 128 ? 1 : 0;
    }
    EXPECT_GE(strokeRows, 15);
    // A solid block would ink all 400 pixels and pass the checks above, so at least one must stay
    // empty.
    EXPECT_LT(inside, 20 * 20);
}

TEST(FreeTypeGlyphSourceTest, StylesChangeTheInk) {
    CFontRenderer font(CFreeTypeGlyphSource::Create(kAlias));
    ASSERT_TRUE(font.Init());
    font.SelectFont(24, 400, "宋体", 0, 0);
    // Sums the alpha of a fresh canvas, so earlier drawings add no ink. The font is shared,
    // though, and a tag left open stays in force for the next call: the plain text has to be
    // measured first.
    const auto ink = [&](std::string_view text) {
        Image img(100, 30);
        font.DrawText(img.px.data(), img.w, img.h, 0, 0, text);
        long sum = 0;
        for (std::size_t i = 3; i < img.px.size(); i += 4) sum += img.px[i];
        return sum;
    };
    const long plain = ink("中文");
    EXPECT_GT(ink("<bold>中文"), plain * 11 / 10);
    EXPECT_GT(ink("<underline>中文"), plain);
    EXPECT_GT(ink("<italic>中文"), 0);
}

TEST(FreeTypeGlyphSourceTest, MixedLineWithColourTagsToPng) {
    CFontRenderer font(CFreeTypeGlyphSource::Create(kAlias));
    ASSERT_TRUE(font.Init());
    font.SelectFont(20, 400, "宋体", 0, 0);
    font.SetColor(0x00202020);
    const int w = 520, h = 80;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    // Opaque white from the start, so the glyphs are blended into existing pixels and not just
    // stored.
    for (std::size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = px[i + 3] = 255;
    font.DrawText(px.data(), w, h, 8, 8,
                  "玩家<color=255>张三</color>打出 <rgb=0,128,0>East 东风</color><c=16711680> 胡了!</color> "
                  "<size=28><fontname=楷体_GB2312>托管<bold>中</bold>");
    // Replaces the whole style, because the first text ends with size 28 and 楷体 still in force.
    font.SetStyle([] {
        RICHTEXTSTYLE s;
        std::strcpy(s.szFace, "宋体");
        s.nSize = 16;
        s.crColor = 0x00800080;
        return s;
    }());
    font.DrawText(px.data(), w, h, 8, 50, "<underline>Score 123 <italic>斜体</italic></underline> done");

    // The PNG wants R, G, B, A.
    std::vector<std::uint8_t> rgba(px.size());
    for (std::size_t i = 0; i < px.size(); i += 4) {
        rgba[i] = px[i + 2];
        rgba[i + 1] = px[i + 1];
        rgba[i + 2] = px[i];
        rgba[i + 3] = 255;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGBA;
    const auto path = std::filesystem::path(VARNEL_BINARY_DIR) / "font-line.png";
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), w * 4, nullptr));
    // Red ink where the red name stands (after two characters from x 8).
    bool red = false;
    for (int y = 8; y < 36 && !red; ++y)
        for (int x = 48; x < 88 && !red; ++x) {
            const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            red = p[2] > 200 && p[1] < 90 && p[0] < 90;
        }
    EXPECT_TRUE(red);
}

}  // namespace
