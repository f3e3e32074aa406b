// Layout, markup and blending of the font renderer with a stand-in glyph
// source that fills whole cells, so every pixel is known without a font.
#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <cstdio>
#include <chrono>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "engine/FontRenderer.h"

namespace {

struct Rendered {
    char32_t code;
    GlyphFont font;
};

// Fills the whole cell with one coverage value and records what it drew.
class CellSource final : public IGlyphSource {
public:
    CellSource(std::vector<Rendered>* log, std::uint8_t coverage) : m_log(log), m_coverage(coverage) {}
    bool SelectFont(const GlyphFont& font) override {
        m_font = font;
        return true;
    }
    void RenderGlyph(char32_t code, int columns, int rows, std::uint8_t* surface, int stride) override {
        m_log->push_back({code, m_font});
        for (int y = 0; y < rows; ++y) std::memset(surface + y * stride, m_coverage, columns);
    }

private:
    std::vector<Rendered>* m_log;
    std::uint8_t m_coverage;
    GlyphFont m_font;
};

struct Canvas {
    int w, h;
    std::vector<std::uint8_t> px;
    Canvas(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(width) * height * 4, 0) {}
    const std::uint8_t* at(int x, int y) const { return &px[(static_cast<std::size_t>(y) * w + x) * 4]; }
    std::uint8_t alpha(int x, int y) const { return at(x, y)[3]; }
    // COLORREF of a pixel, read back from its B, G, R bytes.
    std::uint32_t color(int x, int y) const { return at(x, y)[2] | at(x, y)[1] << 8 | at(x, y)[0] << 16; }
    int inkedColumns(int y) const {
        int n = 0;
        for (int x = 0; x < w; ++x) n += alpha(x, y) ? 1 : 0;
        return n;
    }
};

constexpr std::uint32_t kBase = 0x00306090;  // three distinct channels

class FontRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = std::make_unique<CFontRenderer>(std::make_unique<CellSource>(&log, 255));
        ASSERT_TRUE(font->Init());
        font->SelectFont(10, 400, "宋体", 0, 0);
        font->SetColor(kBase);
    }
    void Draw(Canvas& c, std::string_view text, int x = 0, int y = 0) {
        font->DrawText(c.px.data(), c.w, c.h, x, y, text);
    }
    int MeasuredWidth(std::string_view text) {
        int w = 0, h = 0;
        font->MeasureText(0, 0, text, w, h);
        return w;
    }
    std::vector<Rendered> log;
    std::unique_ptr<CFontRenderer> font;
};

TEST_F(FontRendererTest, ColourTagsAndClosers) {
    Canvas c(60, 12);
    Draw(c, "a<color=255>b</color>c");
    // One-byte cells are 5 wide at size 10.
    EXPECT_EQ(c.color(2, 5), kBase);
    EXPECT_EQ(c.color(7, 5), 0x0000FFu);
    EXPECT_EQ(c.color(12, 5), kBase);
    EXPECT_EQ(c.alpha(12, 5), 255);
    EXPECT_EQ(c.alpha(16, 5), 0);

    Canvas g(60, 12);
    Draw(g, "<rgb=0,255,0>x<rgb=1,2,258>y");
    EXPECT_EQ(g.color(2, 5), 0x00FF00u);
    EXPECT_EQ(g.color(7, 5), 0x020201u);  // each number taken modulo 256
}

TEST_F(FontRendererTest, TextThatIsNoTagIsDrawnLiterally) {
    const std::string longTag = "<" + std::string(260, 'a') + ">";
    struct Case {
        std::string text;
        int width;  // 5 per one-byte character drawn
    } cases[] = {
        {"<rgb=0,255>", 55}, {"<>", 10},  {"<// note>", 45},  {"<bogus>", 35},          {"<//>", 0},
        {"<script:foo>", 0}, {"a<b", 15}, {longTag, 5 * 262}, {"<color=255;bogus>", 0}, {"<bogus;color=255>", 85},
    };
    for (const auto& k : cases) EXPECT_EQ(MeasuredWidth(k.text), k.width) << k.text;
    // The '>' is looked for in the 256 bytes after the '<'.
    EXPECT_EQ(MeasuredWidth("<script:" + std::string(248, 'a') + ">"), 0);
    EXPECT_EQ(MeasuredWidth("<script:" + std::string(249, 'a') + ">"), 5 * 258);
}

TEST_F(FontRendererTest, ScriptTagsAreCollectedOnceAndChangeNothing) {
    Canvas c(60, 12);
    RICHTEXTSTYLE before;
    font->GetStyle(before);
    Draw(c, "<script:Foo>ab<//>");
    RICHTEXTSTYLE after;
    font->GetStyle(after);
    ASSERT_EQ(font->GetScriptTags().size(), 1u);
    EXPECT_EQ(font->GetScriptTags()[0], "script:foo");
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(c.inkedColumns(5), 10);
    font->ClearScriptTags();
    EXPECT_TRUE(font->GetScriptTags().empty());

    // A text drawn again and again keeps only the latest tags.
    for (int i = 0; i < 300; ++i) Draw(c, "<script:n" + std::to_string(i) + ">");
    ASSERT_EQ(font->GetScriptTags().size(), 256u);
    EXPECT_EQ(font->GetScriptTags().front(), "script:n44");
    EXPECT_EQ(font->GetScriptTags().back(), "script:n299");
}

TEST_F(FontRendererTest, FontTagsSwitchItalicAndUnderlineOff) {
    Canvas c(200, 60);
    Draw(c, "<italic><underline>a<size=40>b<bold>c</bold>d<fontname=\"楷体_GB2312\">e");
    ASSERT_EQ(log.size(), 5u);
    EXPECT_TRUE(log[0].font.italic);
    EXPECT_TRUE(log[0].font.underline);
    EXPECT_FALSE(log[1].font.italic);
    EXPECT_FALSE(log[1].font.underline);
    EXPECT_EQ(log[1].font.size, 40);
    EXPECT_EQ(log[2].font.weight, 700);
    EXPECT_EQ(log[3].font.weight, 400);
    EXPECT_EQ(log[4].font.face, "楷体_gb2312");  // tags are lower-cased, values too
    // Tag changes stay in force after the call.
    RICHTEXTSTYLE s;
    font->GetStyle(s);
    EXPECT_EQ(s.nSize, 40);
    EXPECT_STREQ(s.szFace, "楷体_gb2312");
}

TEST_F(FontRendererTest, EveryTagSetsItsFieldAndItsCloserRestoresIt) {
    RICHTEXTSTYLE start;
    font->GetStyle(start);
    struct Case {
        const char* text;
        int RICHTEXTSTYLE::*field;
        int opened;
    } cases[] = {
        {"<size=14>", &RICHTEXTSTYLE::nSize, 14},
        {"<bold=900>", &RICHTEXTSTYLE::nWeight, 900},
        {"<italic>", &RICHTEXTSTYLE::bItalic, 1},
        {"<underline>", &RICHTEXTSTYLE::bUnderline, 1},
        {"<rowspace=4>", &RICHTEXTSTYLE::nRowSpace, 4},
        {"<pitch=3>", &RICHTEXTSTYLE::nPitch, 3},
        {"<rightmargin=5>", &RICHTEXTSTYLE::nRightMargin, 5},
        {"<leftmargin=6>", &RICHTEXTSTYLE::nLeftMargin, 6},
    };
    Canvas c(80, 20);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        font->SetStyle(start);
        Draw(c, k.text);
        RICHTEXTSTYLE s;
        font->GetStyle(s);
        EXPECT_EQ(s.*k.field, k.opened);
        std::string closer = k.text;
        closer.insert(1, "/");
        closer = closer.substr(0, closer.find('=')) + (closer.find('=') == std::string::npos ? "" : ">");
        font->SetStyle(start);
        Draw(c, std::string(k.text) + "a" + closer + "b");
        font->GetStyle(s);
        EXPECT_EQ(s.*k.field, start.*k.field);
    }
    font->SetStyle(start);
    Draw(c, "<fontname=黑体>a</fontname>");
    RICHTEXTSTYLE s;
    font->GetStyle(s);
    EXPECT_STREQ(s.szFace, "宋体");
    Draw(c, "<size=14;bold;italic>");
    font->GetStyle(s);
    EXPECT_EQ(s.nSize, 14);
    EXPECT_EQ(s.nWeight, 700);
    EXPECT_EQ(s.bItalic, 1);
}

TEST_F(FontRendererTest, LeftMarginTagMovesTheLineStart) {
    Canvas c(60, 12);
    Draw(c, "<leftmargin=20>ab");
    EXPECT_EQ(c.alpha(19, 5), 0);
    EXPECT_EQ(c.alpha(20, 5), 255);
    EXPECT_EQ(c.alpha(29, 5), 255);
    EXPECT_EQ(c.alpha(30, 5), 0);
}

TEST_F(FontRendererTest, GlyphsOfTwoSizesShareTheLineBottom) {
    Canvas c(60, 40);
    Draw(c, "<size=12>a<size=24>b", 0, 5);
    // The line is 24 high from y 5: 'a' (6 wide) fills rows 17-28, 'b' 5-28.
    EXPECT_EQ(c.alpha(3, 16), 0);
    EXPECT_EQ(c.alpha(3, 17), 255);
    EXPECT_EQ(c.alpha(3, 28), 255);
    EXPECT_EQ(c.alpha(3, 29), 0);
    EXPECT_EQ(c.alpha(10, 5), 255);
    EXPECT_EQ(c.alpha(10, 28), 255);
    EXPECT_EQ(c.alpha(10, 29), 0);
}

TEST_F(FontRendererTest, PitchGoesBeforeEveryCharacterButTheFirst) {
    Canvas c(60, 12);
    Draw(c, "<pitch=2>ab中x");
    // a 0-4, b 7-11, 中 (twice the pitch) 16-25, x 28-32.
    const int inked[] = {0, 4, 7, 11, 16, 25, 28, 32};
    const int blank[] = {5, 6, 12, 15, 26, 27, 33};
    for (int x : inked) EXPECT_EQ(c.alpha(x, 3), 255) << x;
    for (int x : blank) EXPECT_EQ(c.alpha(x, 3), 0) << x;
}

TEST_F(FontRendererTest, WrapContinuesAtTheLeftMarginAndStopsWithoutRoom) {
    RICHTEXTSTYLE s;
    font->GetStyle(s);
    s.bWrap = 1;
    s.nRowSpace = 3;
    s.nLeftMargin = 2;
    font->SetStyle(s);

    Canvas wrapped(32, 30);
    Draw(wrapped, "aaaaaaaaaa", 2);
    // Six cells from x 2 fill the first line; four go on at x 2, 13 lower.
    EXPECT_EQ(wrapped.inkedColumns(4), 30);
    EXPECT_EQ(wrapped.inkedColumns(12), 0);
    EXPECT_EQ(wrapped.inkedColumns(13), 20);
    EXPECT_EQ(wrapped.alpha(2, 13), 255);
    EXPECT_EQ(wrapped.alpha(22, 13), 0);

    Canvas noRoom(32, 20);  // 3 + 10 + 0 + 10 > 20: no second line
    Draw(noRoom, "aaaaaaaaaa", 2);
    EXPECT_EQ(noRoom.inkedColumns(4), 30);
    EXPECT_EQ(noRoom.inkedColumns(13), 0);

    s.bWrap = 0;
    font->SetStyle(s);
    Canvas stopped(32, 30);
    Draw(stopped, "aaaaaaaaaa", 2);
    EXPECT_EQ(stopped.inkedColumns(4), 30);
    EXPECT_EQ(stopped.inkedColumns(13), 0);
}

TEST_F(FontRendererTest, AnEarlyStopRestoresTheStyleAndANormalEndKeepsTags) {
    Canvas c(12, 12);
    Draw(c, "<color=255>a");
    RICHTEXTSTYLE s;
    font->GetStyle(s);
    EXPECT_EQ(s.crColor, 0x0000FFu);
    font->SetColor(kBase);
    Draw(c, "<color=255>aaaa");  // wrap off: stops at the right edge
    font->GetStyle(s);
    EXPECT_EQ(s.crColor, kBase);
}

TEST_F(FontRendererTest, MeasureTextReportsWidestExtentAndFinalBottom) {
    int w = 0, h = 0;
    font->MeasureText(0, 4, "ab中", w, h);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 14);
    // A break ends the line: without wrap the text stops there, with wrap
    // it goes on below.
    font->MeasureText(0, 0, "<rowspace=3>aaa<break>b", w, h);
    EXPECT_EQ(w, 15);
    EXPECT_EQ(h, 10);
    RICHTEXTSTYLE s;
    font->GetStyle(s);
    s.bWrap = 1;
    font->SetStyle(s);
    font->MeasureText(0, 0, "<rowspace=3>aaa<break>b<rightmargin=7>", w, h);
    EXPECT_EQ(w, 15);
    EXPECT_EQ(h, 23);  // second line at 10 + 3, 10 high
}

TEST_F(FontRendererTest, CoverageBlendsIntoPixelsThatHoldSomething) {
    font = std::make_unique<CFontRenderer>(std::make_unique<CellSource>(&log, 128));
    ASSERT_TRUE(font->Init());
    font->SelectFont(10, 400, "宋体", 0, 0);
    font->SetColor(0x000000FF);  // red
    Canvas c(10, 10);
    for (int x = 0; x < 10; ++x) {
        std::uint8_t* p = &c.px[(5 * 10 + x) * 4];
        p[0] = 100, p[1] = 50, p[2] = 200, p[3] = x < 5 ? 200 : 100;
    }
    Draw(c, "a");
    const std::uint8_t* p = c.at(2, 5);
    // Coverage 128 weighs 129 out of 256.
    EXPECT_EQ(p[0], (0 * 129 + 100 * 127) >> 8);
    EXPECT_EQ(p[1], (0 * 129 + 50 * 127) >> 8);
    EXPECT_EQ(p[2], (255 * 129 + 200 * 127) >> 8);
    EXPECT_EQ(p[3], 200);                   // the greater alpha stays
    EXPECT_EQ(c.at(7, 5)[3], 100);          // outside the cell: untouched
    EXPECT_EQ(c.color(2, 4), 0x000000FFu);  // an empty pixel takes the colour
    EXPECT_EQ(c.alpha(2, 4), 128);          // and the coverage as alpha

    // No coverage leaves every pixel as it was (the blend would otherwise
    // darken the background by a level under each empty cell).
    font = std::make_unique<CFontRenderer>(std::make_unique<CellSource>(&log, 0));
    ASSERT_TRUE(font->Init());
    font->SelectFont(10, 400, "宋体", 0, 0);
    const std::vector<std::uint8_t> before = c.px;
    Draw(c, "ab");
    EXPECT_EQ(c.px, before);
}

TEST_F(FontRendererTest, SizesOfThreeHundredDrawNothing) {
    Canvas c(40, 40);
    Draw(c, "<size=300>a");
    font->SetSize(500);
    RICHTEXTSTYLE s;
    font->GetStyle(s);
    EXPECT_EQ(s.nSize, 300);
    Draw(c, "a");
    EXPECT_TRUE(log.empty());
}

TEST_F(FontRendererTest, BadMarkupStaysInsideItsBuffers) {
    // A text ending inside a double-byte character: the cut-off lead byte
    // ends it. The copy leaves no byte after the buffer to read.
    const std::string cut = "ab\xD6";
    auto exact = std::make_unique<char[]>(cut.size());
    std::memcpy(exact.get(), cut.data(), cut.size());
    Canvas c(60, 12);
    Draw(c, std::string_view(exact.get(), cut.size()));
    EXPECT_EQ(c.inkedColumns(5), 10);
    EXPECT_EQ(log.size(), 2u);

    // An over-long face name is cut to the field on a character boundary.
    std::string longFace;
    for (int i = 0; i < 40; ++i) longFace += "宋";
    Draw(c, "<fontname=" + longFace + ">");
    RICHTEXTSTYLE s;
    font->GetStyle(s);
    EXPECT_EQ(std::strlen(s.szFace), 30u);

    // A negative left margin: the wrapped line starts left of the buffer and
    // only its visible columns are drawn.
    font->SelectFont(10, 400, "宋体", 0, 0);
    s.nLeftMargin = -12;
    s.bWrap = 1;
    s.nRowSpace = 0;
    font->SetStyle(s);
    Canvas m(20, 30);
    Draw(m, "aaaaaaaa");
    EXPECT_EQ(m.inkedColumns(5), 20);
    // Second line from x -12: cells at -12, -7, -2 and 3; columns 0-7 show.
    EXPECT_EQ(m.inkedColumns(15), 8);
}

TEST_F(FontRendererTest, RandomMarkupNeverLeavesTheBuffersOrLoops) {
    // Pieces of markup, glued at random: tags with huge and negative values,
    // unfinished tags, lead bytes without their second byte.
    const std::string pieces[] = {"<",
                                  ">",
                                  "=",
                                  ";",
                                  "a",
                                  "中",
                                  "\xD6",
                                  "\x81\x40",
                                  "<size=",
                                  "<pitch=",
                                  "<rowspace=",
                                  "<leftmargin=",
                                  "<rightmargin=",
                                  "<break>",
                                  "<color=",
                                  "<rgb=1,2,",
                                  "2147483647",
                                  "-2147483648",
                                  "-300",
                                  "0",
                                  "40",
                                  "</size>",
                                  "</pitch>",
                                  "<//>",
                                  "<script:x",
                                  "<bold",
                                  "<italic;underline>",
                                  "</leftmargin>",
                                  " "};
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    RICHTEXTSTYLE start;
    font->GetStyle(start);
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int count = static_cast<int>(next() % 40);
        for (int i = 0; i < count; ++i) text += pieces[next() % std::size(pieces)];
        RICHTEXTSTYLE s = start;
        s.bWrap = static_cast<int>(next() % 2);
        s.nLeftMargin = static_cast<int>(next() % 41) - 20;
        s.nRightMargin = static_cast<int>(next() % 41) - 20;
        font->SetStyle(s);
        auto exact = std::make_unique<char[]>(text.size() + 1);
        std::memcpy(exact.get(), text.data(), text.size());
        Canvas c(37, 23);
        font->DrawText(c.px.data(), c.w, c.h, static_cast<int>(next() % 50) - 10, static_cast<int>(next() % 30) - 10,
                       std::string_view(exact.get(), text.size()));
        int w = 0, h = 0;
        font->MeasureText(0, 0, std::string_view(exact.get(), text.size()), w, h);
    }
}

TEST_F(FontRendererTest, MarkupThatCannotAdvanceStillEnds) {
    // A line start past the right edge and line tops that do not move down:
    // every wrap would open the same line again.
    std::atomic<bool> done{false};
    std::thread watchdog([&done] {
        for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done) {
            std::fprintf(stderr, "the layout did not end\n");
            std::abort();
        }
    });
    for (const char* text : {"<rowspace=-12>a<leftmargin=99><break>a", "<size=0><pitch=1>a<leftmargin=99><break>a",
                             "<rowspace=-12><leftmargin=99>a<break>a", "<rowspace=-12>a<break><leftmargin=61>ab"}) {
        SCOPED_TRACE(text);
        RICHTEXTSTYLE s;
        font->GetStyle(s);
        s.bWrap = 1;
        s.nRowSpace = 0;
        s.nLeftMargin = 0;
        font->SetStyle(s);
        font->SetSize(12);
        Canvas c(60, 20);
        Draw(c, text);
        int w = 0, h = 0;
        font->MeasureText(0, 0, text, w, h);
    }
    done = true;
    watchdog.join();
    // A text that starts near the right edge still goes on on the next line.
    RICHTEXTSTYLE s;
    font->GetStyle(s);
    s.bWrap = 1;
    s.nRowSpace = s.nPitch = s.nLeftMargin = s.nRightMargin = 0;
    font->SetStyle(s);
    font->SetSize(10);
    Canvas c(30, 30);
    log.clear();
    Draw(c, "ab", 28, 0);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(FontRendererTest, ExtremeStyleValuesAndPositionsNeverOverflow) {
    // Margins, pitch and row spacing set directly (not through markup) and
    // pen positions at the ends of the int range: the sanitizer fails the
    // test on any overflowing sum.
    const int extremes[] = {INT_MIN, -1000000000, -1, 0, 1000000000, INT_MAX};
    for (int a : extremes) {
        for (int b : extremes) {
            RICHTEXTSTYLE s;
            font->GetStyle(s);
            s.nLeftMargin = a;
            s.nRightMargin = b;
            s.nPitch = a;
            s.nRowSpace = b;
            s.bWrap = 1;
            font->SetStyle(s);
            Canvas c(30, 30);
            Draw(c, "ab<break>cd中<leftmargin=5>ef", a, b);
            Draw(c, "ab<break>cd中ef");
            int w = 0, h = 0;
            font->MeasureText(a, b, "ab<break>cd中ef", w, h);
        }
    }
    // Set directly, the fields keep their sign and reach the same bounds as
    // tag values.
    RICHTEXTSTYLE s;
    font->GetStyle(s);
    s.nLeftMargin = INT_MIN;
    s.nRightMargin = 7;
    font->SetStyle(s);
    font->GetStyle(s);
    EXPECT_LT(s.nLeftMargin, -1000000);
    EXPECT_EQ(s.nRightMargin, 7);
}

// Caption fitting ------------------------------------------------------------

struct FitCase {
    const char* name;
    int w, h;
    std::string caption;
    int mh, mv, fixed;
    std::string fitted;
    int x, y, size, pitch, rowSpace;
};

TEST(FitCaptionFontTest, Table) {
    const FitCase cases[] = {
        {"one row", 80, 30, "OK", 0, 0, 0, "OK", 20, 5, 20, 20, 0},
        {"two rows", 60, 80, "一二三四", 0, 0, 0, "一二三四", 10, 13, 20, 0, 14},
        {"shortened to the minimum", 60, 60, "ABCDEFGHIJKLMNOP", 0, 0, 0, "ABCDEF..", 6, 24, 12, 0, 0},
        {"two-byte characters stay whole", 40, 40, "中文字幕测试标题", 0, 0, 0, "中..", 6, 14, 12, 2, 0},
        {"second byte below 0x80", 40, 40, "中丂x", 0, 0, 0, "中..", 6, 14, 12, 2, 0},
        {"fixed size shortens to fit", 50, 30, "ABCDEFGH", 0, 0, 16, "AB..", 6, 7, 16, 2, 0},
        {"fixed size too big for anything", 10, 30, "ABC", 0, 0, 16, "", 0, 0, 16, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        RICHTEXTSTYLE style;
        std::string caption = k.caption;
        const CaptionPos pos = FitCaptionFont(k.w, k.h, caption, style, k.mh, k.mv, k.fixed);
        EXPECT_EQ(caption, k.fitted);
        EXPECT_EQ(pos.x, k.x);
        EXPECT_EQ(pos.y, k.y);
        EXPECT_EQ(style.nSize, k.size);
        if (!k.fitted.empty()) {
            EXPECT_EQ(style.nPitch, k.pitch);
            EXPECT_EQ(style.nRowSpace, k.rowSpace);
            EXPECT_EQ(style.nLeftMargin, pos.x);
        }
    }
    RICHTEXTSTYLE style;
    std::string empty;
    const CaptionPos pos = FitCaptionFont(50, 50, empty, style, 0, 0, 0);
    EXPECT_EQ(pos.x, 0);
    EXPECT_EQ(pos.y, 0);
}

TEST(FitCaptionFontTest, ACaptionWiderThanItsBoxIsDrawnInsideTheBuffer) {
    // Negative margins put the caption left of the box: drawn at the place
    // it is given, nothing is written, nor any pixel address formed, left
    // of the buffer (the sanitizer watches the pointer arithmetic).
    std::vector<Rendered> log;
    CFontRenderer font(std::make_unique<CellSource>(&log, 255));
    ASSERT_TRUE(font.Init());
    RICHTEXTSTYLE style;
    std::string caption = ">>";
    const CaptionPos pos = FitCaptionFont(1, 5, caption, style, -3, -3, 4);
    ASSERT_LT(pos.x, 0);
    ASSERT_EQ(pos.y, 0);
    font.SetStyle(style);
    std::vector<std::uint8_t> exact(1 * 5 * 4, 0);
    font.DrawText(exact.data(), 1, 5, pos.x, pos.y, caption);
    EXPECT_FALSE(log.empty());
    int inked = 0;
    for (std::size_t i = 3; i < exact.size(); i += 4) inked += exact[i] ? 1 : 0;
    EXPECT_GT(inked, 0);
}

TEST(FitCaptionFontTest, BoxesMarginsAndSizesAtTheEndsOfTheRangeNeverOverflow) {
    // The sanitizer fails the test on any overflowing product or sum; the
    // shortening still ends.
    const int extremes[] = {INT_MIN, -1, 0, 100, INT_MAX};
    for (int w : extremes)
        for (int h : extremes)
            for (int margin : extremes)
                for (int fixed : extremes)
                    for (const char* text : {"ab", "ABCDEFGHIJ", "一二三四"}) {
                        std::string caption = text;
                        RICHTEXTSTYLE style;
                        FitCaptionFont(w, h, caption, style, margin, margin, fixed);
                        EXPECT_LE(caption.size(), std::strlen(text));
                    }
}

}  // namespace
