/*
 * Lays out GBK text with markup tags, draws it into a 32-bit pixel buffer, and fits captions to a
 * box. DrawText and MeasureText share Layout, which walks the text while ParseTag and ApplyTag
 * change m_style. Drawing goes through each line twice: pass 0 finds its height, then NewLine
 * rewinds and pass 1 draws with all glyphs on one bottom edge; measuring goes once. Init must come
 * before SelectFont, as a font chosen without a glyph source is merely recorded. FitCaptionFont
 * works apart from the renderer, on a caption and a style.
 */
#include "engine/FontRenderer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/Blitters.h"
#include "engine/EngineUtil.h"
#include "engine/FreeTypeGlyphSource.h"
#include "platform/Gbk.h"

namespace {

constexpr std::size_t kTagReach = 256;  // bytes after '<' searched for '>'
// Script tags kept; texts drawn again and again would otherwise grow the
// list without end, so the oldest give way.
constexpr std::size_t kMaxScriptTags = 256;

// Numbers from markup and the pen are kept in these bounds, so that no sum
// of them overflows.
constexpr int kTagValueLimit = 1 << 20;
constexpr int kCoordLimit = 1 << 28;

int TagValue(std::string_view text) { return std::clamp(StrToInt(text), -kTagValueLimit, kTagValueLimit); }
int Bounded(long long v) { return static_cast<int>(std::clamp<long long>(v, -kCoordLimit, kCoordLimit)); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

CFontRenderer::CFontRenderer() = default;
CFontRenderer::CFontRenderer(std::unique_ptr<IGlyphSource> source) : m_source(std::move(source)) {}
CFontRenderer::~CFontRenderer() = default;

bool CFontRenderer::Init() {
    m_style.crColor = 0xff7d327d;
    m_style.nPitch = 0;
    m_style.nRowSpace = 0;
    m_scriptTags.clear();
    m_surface.assign(static_cast<std::size_t>(kMaxSize) * kMaxSize, 0);
    // A source given to the constructor is kept; one is created here when there is none. If that
    // fails, layout still works but DrawChar draws nothing.
    if (!m_source) m_source = CFreeTypeGlyphSource::Create();
    if (!m_source) {
        WriteGameLog("%s", "字体创建错误，m_hBitmap==NULL||m_data==NULL");
        ShowLastErrorBox("字体创建");
        return false;
    }
    return true;
}

void CFontRenderer::Release() {
    m_source.reset();
    m_surface.clear();
    // Makes the next SelectFont reach the new source even when the same font is asked for.
    m_bFontSelected = false;
}

void CFontRenderer::SelectFont(int size, int weight, std::string_view face, int italic, int underline) {
    size = std::clamp(size, 0, kMaxSize);
    // A face name that does not fit is cut on a character boundary.
    const std::string cut = platform::GbkCut(face.substr(0, face.find('\0')), sizeof m_style.szFace - 1);
    italic = italic ? 1 : 0;
    underline = underline ? 1 : 0;
    // Layout selects fonts again on each rewind, so an unchanged font returns here without
    // troubling the glyph source.
    if (m_bFontSelected && size == m_style.nSize && weight == m_style.nWeight && cut == m_style.szFace &&
        italic == m_style.bItalic && underline == m_style.bUnderline)
        return;
    std::memset(m_style.szFace, 0, sizeof m_style.szFace);
    std::memcpy(m_style.szFace, cut.data(), cut.size());
    m_style.nSize = size;
    m_style.nFullAdvance = size;
    // Rounded up: size 15 gives one-byte characters an advance of 8 and two-byte ones 15.
    m_nHalfAdvance = (size + 1) / 2;
    m_style.nWeight = weight;
    m_style.bItalic = italic;
    m_style.bUnderline = underline;
    m_bFontSelected = true;
    if (m_source) m_source->SelectFont({cut, size, weight, italic != 0, underline != 0});
}

// Turns italic and underline off, so a size tag also ends both.
void CFontRenderer::SetSize(int size) { SelectFont(size, m_style.nWeight, m_style.szFace, 0, 0); }

void CFontRenderer::SetStyle(const RICHTEXTSTYLE& style) {
    RICHTEXTSTYLE copy = style;
    copy.szFace[sizeof copy.szFace - 1] = '\0';
    // The spacing fields get the bounds of tag values, so that no sum with
    // the pen or the box overflows.
    for (int* field : {&copy.nPitch, &copy.nRowSpace, &copy.nLeftMargin, &copy.nRightMargin})
        *field = std::clamp(*field, -kTagValueLimit, kTagValueLimit);
    const RICHTEXTSTYLE before = m_style;
    m_style = copy;
    // Keep the current font's fields until SelectFont compares them.
    m_style.nSize = before.nSize;
    m_style.nFullAdvance = before.nFullAdvance;
    m_style.nWeight = before.nWeight;
    std::memcpy(m_style.szFace, before.szFace, sizeof m_style.szFace);
    m_style.bItalic = before.bItalic;
    m_style.bUnderline = before.bUnderline;
    SelectFont(copy.nSize, copy.nWeight, copy.szFace, copy.bItalic, copy.bUnderline);
}

void CFontRenderer::RestoreSaved() { SetStyle(m_saved); }

void CFontRenderer::DrawText(std::uint8_t* pixels, int width, int height, int x, int y, std::string_view text) {
    m_bMeasure = false;
    Layout(pixels, width, height, x, y, text);
}

// The results are edges, not extents: width is the right edge including x and the right margin,
// height the bottom edge including y. A caller starting away from 0, 0 has to subtract its start.
void CFontRenderer::MeasureText(int x, int y, std::string_view text, int& width, int& height) {
    m_bMeasure = true;
    // The huge box leaves ordinary text to wrap at break tags alone, and no pixels are needed
    // because DrawChar skips drawing while measuring.
    Layout(nullptr, 9999999, 999999, x, y, text);
    m_bMeasure = false;
    width = m_nWidest;
    height = m_nFinalBottom;
}

void CFontRenderer::Layout(std::uint8_t* pixels, int width, int height, int x, int y, std::string_view text) {
    text = text.substr(0, text.find('\0'));
    x = Bounded(x);
    y = Bounded(y);
    m_nWidest = 0;
    m_nFinalBottom = y;
    if (m_style.nSize >= kMaxSize) return;
    // Closing tags and the early stops go back to this copy. The colour tags overwrite its colour
    // as they go.
    m_saved = m_style;
    m_pTarget = pixels;
    m_nTargetW = width;
    m_nTargetH = height;
    m_nPenX = x;
    if (m_style.nLeftMargin > 0 && m_style.nLeftMargin > m_nPenX) m_nPenX = m_style.nLeftMargin;
    // Nothing is drawn unless the first line fits whole: height 20 with y 10 and size 16 would
    // need 26.
    if (static_cast<long long>(height) < static_cast<long long>(y) + m_style.nSize) {
        RestoreSaved();
        return;
    }

    m_nLineTop = y;
    m_nLineHeight = 1;
    m_nLineBottom = y + 1;
    m_nPos = 0;
    m_nLineStartPos = 0;
    m_nLineStartPenX = m_nPenX;
    m_lineStartStyle = m_style;
    m_bLineHasChar = false;
    m_nPass = 0;
    m_nEmptyWraps = 0;

    while (true) {
        if (m_nPos >= text.size()) {
            // The end of the text ends the line, which is then drawn.
            if (m_nPass == 0 && !m_bMeasure) {
                NewLine();
                continue;
            }
            break;
        }
        const auto c = static_cast<unsigned char>(text[m_nPos]);
        if (c == '<') {
            const std::size_t reach = std::min(text.size(), m_nPos + 1 + kTagReach);
            const std::size_t close = text.substr(0, reach).find('>', m_nPos + 1);
            // An empty "<>", a '<' without a '>' in reach, and contents ParseTag rejects fall
            // through and are laid out as plain text.
            if (close != std::string_view::npos && close > m_nPos + 1 &&
                ParseTag(text.substr(m_nPos + 1, close - m_nPos - 1))) {
                m_nPos = close + 1;
                continue;
            }
        }
        const bool wide = platform::IsGbkLeadByte(c);
        if (wide && m_nPos + 1 >= text.size()) {
            // A lead byte without its second byte ends the text.
            text = text.substr(0, m_nPos);
            continue;
        }
        const int advance = wide ? m_style.nFullAdvance : m_nHalfAdvance;
        // Pitch goes before a character, and the line's first gets none. A two-byte character gets
        // it twice, matching its two half widths: pitch 3 adds 6.
        const int pitch = m_bLineHasChar ? (wide ? 2 * m_style.nPitch : m_style.nPitch) : 0;
        m_nPenX = Bounded(static_cast<long long>(m_nPenX) + pitch);
        if (static_cast<long long>(m_nPenX) + advance > static_cast<long long>(width) - m_style.nRightMargin) {
            if (m_nPass == 0 && !m_bMeasure) {
                // Draw the line as far as it goes; its drawing pass decides
                // whether the text goes on below or stops here.
                NewLine();
                continue;
            }
            // The next line must fit below this one: top 0, line height 16, row space 4 and size
            // 16 need a height of 36.
            const bool room = m_bMeasure ||
                              static_cast<long long>(height) >= static_cast<long long>(m_style.nRowSpace) +
                                                                    m_nLineHeight + m_nLineTop + m_style.nSize;
            // A character too wide even for an empty line would wrap again without end, so it
            // stops the text.
            const bool fitsNext = static_cast<long long>(m_style.nLeftMargin) + advance <=
                                  static_cast<long long>(width) - m_style.nRightMargin;
            // A line that took nothing may be followed by one more (its start
            // may lie past the right edge); a second would open the same line
            // again for ever, so the layout stops there.
            const bool progress = m_nPos > m_nLineStartPos;
            m_nEmptyWraps = progress ? 0 : m_nEmptyWraps + 1;
            if (m_style.bWrap && room && fitsNext && m_nEmptyWraps < 2) {
                NewLine();
                continue;
            }
            m_nFinalBottom = m_nLineBottom;
            RestoreSaved();
            return;
        }
        DrawChar(text.substr(m_nPos, wide ? 2 : 1), advance, pitch);
        m_nPos += wide ? 2 : 1;
        m_bLineHasChar = true;
        m_nWidest = std::max(m_nWidest, m_nPenX + m_style.nRightMargin);
    }
    // Text that runs to its end leaves the style its tags set in force for the next call, unlike
    // the stops above, which restore m_saved.
    m_nFinalBottom = m_nLineBottom;
}

// Moves the pen and grows the line in both passes, but touches pixels in pass 1 of a drawing
// layout alone. The pen must already include the pitch.
void CFontRenderer::DrawChar(std::string_view bytes, int advance, int pitch) {
    int columns = advance;
    // Layout has checked the advance against the right margin, so this cut takes effect just when
    // that margin is negative.
    if (static_cast<long long>(m_nPenX) + columns > m_nTargetW) columns = m_nTargetW - m_nPenX;
    if (columns <= 0) return;
    const int size = m_style.nSize;
    // The height found in pass 0 still stands in pass 1, which lines up the bottoms: on a line at
    // top 0 with sizes 16 and 24, the smaller glyph starts at row 8.
    m_nLineHeight = std::max(m_nLineHeight, size);
    m_nLineBottom = m_nLineTop + m_nLineHeight;
    if (m_nPass == 1 && !m_bMeasure) {
        const int top = m_nLineBottom - size;
        if (m_nPenX < m_style.nLeftMargin || top < 0) {
            m_nPenX = Bounded(static_cast<long long>(m_nPenX) + columns + pitch);
            return;
        }
        if (m_source && m_pTarget && !m_surface.empty() && size > 0) {
            m_source->RenderGlyph(CodePoint(bytes), advance, size, m_surface.data(), kMaxSize);
            const std::uint32_t cr = m_style.crColor;
            const unsigned r = cr & 0xff, g = (cr >> 8) & 0xff, b = (cr >> 16) & 0xff;
            // Comes out zero or negative when the glyph starts below the buffer, and the loop then
            // does not run.
            const int rowEnd = std::min(size, m_nTargetH - top);
            const int colBegin = std::max(0, -m_nPenX);  // a negative margin reaches no column left of 0
            const int colEnd = std::min(columns, m_nTargetW - m_nPenX);
            for (int row = 0; row < rowEnd && colBegin < colEnd; ++row) {
                const std::uint8_t* cov = &m_surface[static_cast<std::size_t>(row) * kMaxSize];
                // The row's first pixel inside the buffer: no pointer is ever
                // formed left of it.
                std::uint8_t* first = m_pTarget +
                                      (static_cast<std::size_t>(top + row) * m_nTargetW + (m_nPenX + colBegin)) * 4;
                for (int col = colBegin; col < colEnd; ++col) {
                    const unsigned k = cov[col];
                    if (k == 0) continue;  // no coverage leaves the pixel as it is
                    std::uint8_t* p = first + static_cast<std::ptrdiff_t>(col - colBegin) * 4;
                    // An untouched pixel has no colour to blend with, so it takes the text colour
                    // whole and the coverage as its alpha. Otherwise the colours are mixed and the
                    // alpha never falls.
                    if (p[3] == 0) {
                        p[0] = static_cast<std::uint8_t>(b);
                        p[1] = static_cast<std::uint8_t>(g);
                        p[2] = static_cast<std::uint8_t>(r);
                        p[3] = static_cast<std::uint8_t>(k);
                    } else {
                        const int w = engine::Weight(int(k));
                        p[0] = engine::Mix(int(b), p[0], w);
                        p[1] = engine::Mix(int(g), p[1], w);
                        p[2] = engine::Mix(int(r), p[2], w);
                        p[3] = std::max<std::uint8_t>(p[3], static_cast<std::uint8_t>(k));
                    }
                }
            }
            // The surface is shared by all glyphs and must be zero before the next one. The
            // clearing covers advance by size, so a glyph source has to stay inside that box.
            for (int row = 0; row < size; ++row)
                std::memset(&m_surface[static_cast<std::size_t>(row) * kMaxSize], 0, static_cast<std::size_t>(advance));
        }
    }
    m_nPenX = Bounded(static_cast<long long>(m_nPenX) + columns);
}

// Has three effects. While measuring it opens the next line at once. After pass 0 it rewinds to
// the start of the same line for drawing, and after pass 1 it moves down and starts pass 0 of the
// next line.
void CFontRenderer::NewLine() {
    if (m_bMeasure) {
        m_nPenX = m_nLineStartPenX = m_style.nLeftMargin;
        m_nLineTop = Bounded(static_cast<long long>(m_nLineTop) + m_nLineHeight + m_style.nRowSpace);
        // Starts at 1 so that DrawChar raises it to the largest size on the line.
        m_nLineHeight = 1;
        m_nLineBottom = m_nLineTop + 1;
        m_nLineStartPos = m_nPos;
        m_lineStartStyle = m_style;
        m_bLineHasChar = false;
        return;
    }
    if (m_nPass == 0) {
        m_nPass = 1;
        RestoreLineStart();
        return;
    }
    m_nPenX = m_nLineStartPenX = m_style.nLeftMargin;
    m_nLineTop = Bounded(static_cast<long long>(m_nLineTop) + m_nLineHeight + m_style.nRowSpace);
    m_nLineHeight = m_style.nSize;
    m_nLineBottom = m_nLineTop + m_style.nSize;
    m_nLineStartPos = m_nPos;
    m_lineStartStyle = m_style;
    m_bLineHasChar = false;
    m_nPass = 0;
}

void CFontRenderer::RestoreLineStart() {
    m_nPos = m_nLineStartPos;
    m_nPenX = m_nLineStartPenX;
    // Goes through SetStyle rather than a plain copy, so the glyph source also gets back the font
    // the line began with.
    SetStyle(m_lineStartStyle);
    m_bLineHasChar = false;
}

// Bytes that do not convert become U+FFFD, the replacement character.
char32_t CFontRenderer::CodePoint(std::string_view bytes) {
    if (bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) < 0x80) return static_cast<unsigned char>(bytes[0]);
    const std::u32string code = platform::GbkToUcs4(bytes);
    return code.empty() ? U'\uFFFD' : code[0];
}

// True means the tag is swallowed, false that its '<' is drawn as text. Parts are applied in order
// up to the first unknown one: "size=20;foo=1;bold" sets the size, stops at foo, never reaches
// bold, and still returns true.
bool CFontRenderer::ParseTag(std::string_view tagText) {
    std::string tag(tagText.substr(0, kTagReach - 1));
    // Makes tag names case-insensitive, and also lower-cases values, so a face name reaches
    // SelectFont in lower case.
    StrLowerGBK(tag);
    const std::string_view t = tag;

    std::size_t i = 0;
    while (i < t.size() && IsBlank(t[i])) ++i;
    const std::size_t colon = t.find(':', i);
    const std::string_view first = t.substr(i, colon == std::string_view::npos ? std::string_view::npos : colon - i);
    if (first == "script") {
        // Collected once per layout, not again by the drawing pass.
        if (m_nPass == 0) {
            if (m_scriptTags.size() >= kMaxScriptTags) m_scriptTags.erase(m_scriptTags.begin());
            m_scriptTags.push_back(tag);
        }
        return true;
    }
    // Just the text before the first colon counts: "//:note" is swallowed here, "// note" is not.
    if (first == "//") return true;

    bool applied = false;
    std::size_t p = 0;
    while (p < t.size()) {
        while (p < t.size() && (IsBlank(t[p]) || t[p] == ';')) ++p;
        if (p >= t.size()) break;
        const std::size_t nameStart = p;
        while (p < t.size() && t[p] != '=' && t[p] != ';') ++p;
        // Blanks before '=' stay part of the name, so "size =20" is unknown while "size= 20"
        // works.
        const std::string_view name = t.substr(nameStart, p - nameStart);
        if (p >= t.size()) {
            if (ApplyTag(name, {})) applied = true;
            break;
        }
        while (p < t.size() && (IsBlank(t[p]) || t[p] == '=')) ++p;
        const std::size_t valueStart = p;
        while (p < t.size() && t[p] != ';') ++p;
        if (!ApplyTag(name, t.substr(valueStart, p - valueStart))) break;
        applied = true;
    }
    return applied;
}

// Closing tags return to m_saved, which for most fields holds the values from the start of the
// layout. The colour tags save the colour they replace, one level deep: after two colour tags, a
// second "/color" stays at the first tag's colour.
bool CFontRenderer::ApplyTag(std::string_view name, std::string_view value) {
    const int v = TagValue(value);
    RICHTEXTSTYLE& s = m_style;
    if (name == "color" || name == "c") {
        m_saved.crColor = s.crColor;
        // Read without the bounds of TagValue, which would cut colours above 1048576, such as
        // white at 16777215.
        s.crColor = static_cast<std::uint32_t>(StrToInt(value));
    } else if (name == "rgb") {
        std::vector<std::string> parts;
        // Checked before m_saved changes, so a malformed value leaves both colours alone.
        if (SplitByComma(value, parts) != 3) return false;
        const auto channel = [&](int k) { return static_cast<std::uint32_t>(StrToInt(parts[k])) & 0xff; };
        m_saved.crColor = s.crColor;
        // Red sits in the low byte: "255,128,0" gives 255 + 32768 = 33023.
        s.crColor = channel(0) + channel(1) * 256 + channel(2) * 65536;
    } else if (name == "/color") {
        s.crColor = m_saved.crColor;
    } else if (name == "size") {
        SetSize(v);
    } else if (name == "/size") {
        SetSize(m_saved.nSize);
    } else if (name == "fontname") {
        SelectFont(s.nSize, s.nWeight, StripQuotes(value), 0, 0);
    } else if (name == "/fontname") {
        SelectFont(s.nSize, s.nWeight, m_saved.szFace, 0, 0);
    } else if (name == "bold") {
        SelectFont(s.nSize, value.empty() ? 700 : v, s.szFace, 0, 0);
    } else if (name == "/bold") {
        SelectFont(s.nSize, m_saved.nWeight, s.szFace, 0, 0);
    } else if (name == "underline" || name == "/underline") {
        SelectFont(s.nSize, s.nWeight, s.szFace, s.bItalic, name == "underline");
    } else if (name == "italic" || name == "/italic") {
        SelectFont(s.nSize, s.nWeight, s.szFace, name == "italic", s.bUnderline);
    } else if (name == "rowspace") {
        s.nRowSpace = v;
    } else if (name == "/rowspace") {
        s.nRowSpace = m_saved.nRowSpace;
    } else if (name == "pitch") {
        s.nPitch = v;
    } else if (name == "/pitch") {
        s.nPitch = m_saved.nPitch;
    } else if (name == "rightmargin") {
        s.nRightMargin = v;
    } else if (name == "/rightmargin") {
        s.nRightMargin = m_saved.nRightMargin;
    } else if (name == "leftmargin") {
        s.nLeftMargin = v;
        // The pen is not moved here. Raising the line's start makes the rewind in pass 1 begin at
        // the new margin, so even a tag in mid-line shifts the whole line.
        if (m_nLineStartPenX < v) m_nLineStartPenX = v;
    } else if (name == "/leftmargin") {
        s.nLeftMargin = m_saved.nLeftMargin;
    } else if (name == "break") {
        // Puts the pen at the right limit, so the next character overflows and Layout wraps. Two
        // breaks with nothing between them therefore end one line, and without bWrap the text
        // stops there.
        m_nPenX = m_nTargetW - s.nRightMargin;
    } else {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Caption fitting

namespace {

std::size_t FirstCharLength(std::string_view text) {
    return text.size() >= 2 && platform::IsGbkLeadByte(static_cast<unsigned char>(text[0]))
               ? 2
               : std::min<std::size_t>(1, text.size());
}

bool OnBoundary(std::string_view text, std::size_t cut) { return platform::GbkCutLength(text, cut) == cut; }

// Ends the text in ".." in place of its last three or four bytes, whichever
// keeps every two-byte character whole; a text of four bytes or less keeps
// only its first character.
void ShortenCaption(std::string& text) {
    // "ABCDEFGH" has no high bytes at its end, so the cut is at 4 and gives "ABCD..". Texts over
    // four bytes lose one or two bytes a call, which lets the loops in FitCaptionFont end.
    const std::size_t n = text.size();
    if (n <= 4) {
        text.resize(FirstCharLength(text));
        return;
    }
    int high = 0;
    for (std::size_t i = n - 4; i < n; ++i) high += (static_cast<unsigned char>(text[i]) & 0x80) ? 1 : 0;
    std::size_t cut = (5 - high) % 2 == 0 ? n - 3 : n - 4;
    // The count of high bytes guesses the boundary; a second byte below 0x80
    // can fool it, so the cut is checked against the real boundaries.
    if (!OnBoundary(text, cut)) cut = cut == n - 3 ? n - 4 : n - 3;
    text.resize(cut);
    text += "..";
}

struct CharCounts {
    int singles = 0;  // one-byte characters after the first
    int doubles = 0;  // two-byte characters after the first
    bool allWide = true;
};

// The first character is left out of the counts because Layout puts no pitch before it.
CharCounts CountChars(std::string_view text) {
    CharCounts counts;
    std::size_t i = 0;
    bool first = true;
    while (i < text.size()) {
        const bool wide = platform::IsGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
        if (!wide) counts.allWide = false;
        if (!first) (wide ? counts.doubles : counts.singles)++;
        first = false;
        i += wide ? 2 : 1;
    }
    return counts;
}

}  // namespace

// Picks size, pitch and margins so that the caption fills the box, and returns where to start
// drawing; the caption may be shortened or emptied. A margin or fixedSize of 0 means choose one.
// "OK" in a 100 by 30 box without margins gets size 20, pitch 28 and position 26, 5.
CaptionPos FitCaptionFont(int boxWidth, int boxHeight, std::string& caption, RICHTEXTSTYLE& style, int marginH,
                          int marginV, int fixedSize) {
    // Wide arithmetic throughout, so that no box, margin or size overflows;
    // what is stored is brought back into the int range.
    using Wide = long long;
    const auto Narrow = [](Wide v) { return static_cast<int>(std::clamp<Wide>(v, INT_MIN, INT_MAX)); };
    const Wide W = boxWidth, H = boxHeight, F = fixedSize;
    bool shortened = false;
    while (true) {
        Wide n = static_cast<Wide>(caption.size());
        if (n == 0) return {0, 0};
        // Each byte is half a size wide. Without a margin, half a size is left at either end, so n
        // * s / 2 + s = W; with one, n * s / 2 + 2 * marginH = W.
        Wide s = marginH ? (2 * W - 4 * Wide{marginH}) / n : 2 * W / (n + 2);
        const Wide limit = marginV ? H - 2 * Wide{marginV} : static_cast<Wide>(static_cast<double>(H) / 1.5);
        s = std::min(s, limit);
        const Wide mh = marginH ? marginH : s / 2;
        if (F) s = F;
        // Rounded down to an even size, so that half of it is exact.
        style.nSize = Narrow(s) & ~1;
        const Wide minimum = std::max<Wide>(std::min(W, H) / 5, 12);

        if (F) {
            // A fixed size cannot shrink, so the caption does until it fits. One of fewer than
            // three bytes that still does not fit is emptied.
            while (W - 2 * mh - Wide{style.nSize} * n / 2 < 0) {
                if (n < 3) {
                    caption.clear();
                    return {0, 0};
                }
                ShortenCaption(caption);
                shortened = true;
                n = static_cast<Wide>(caption.size());
            }
        }

        const CharCounts counts = CountChars(caption);
        const Wide gaps = counts.singles + 2 * Wide{counts.doubles};
        Wide size = style.nSize;
        const Wide w = n * size / 2;
        // The spare width is shared among the gaps and both ends, each end getting at least mh.
        // For "OK" above, 80 / 3 gives 26, leaving 100 - 52 - 20 = 28 for the one gap.
        const Wide q = std::max((W - w) / (gaps + 2), mh);
        Wide pitch = 0;
        if (gaps > 0 && (n > 2 || (n == 2 && counts.singles > 0))) pitch = (W - 2 * q - w) / gaps;
        style.nPitch = Narrow(pitch);
        style.nRowSpace = 0;
        Wide x = (W - gaps * pitch - w) / 2;
        Wide y = (H - size) / 2;
        // Wrapped lines start at the left margin, so it has to match the first line's x.
        style.nLeftMargin = Narrow(x);

        // An even number of two-byte characters may go on two lines if that makes them no smaller.
        // Four of them in an 80 by 60 box get size 16 on one line but 20 on two, at 10, 10 with
        // pitch 10. No break is inserted, so the second line depends on bWrap.
        if (counts.allWide && n % 4 == 0 && !shortened && !F) {
            const Wide s2 = marginH ? (4 * W - 8 * Wide{marginH}) / n : 2 * W / (n / 2 + 2);
            const Wide limit2 = marginV ? (H - 2 * Wide{marginV}) / 2 : H / 3;
            const Wide c2 = std::min(s2, limit2);
            const Wide e = c2 / 2;
            const Wide mh2 = marginH ? marginH : e;
            const Wide mv2 = marginV ? marginV : e;
            if (c2 >= size) {
                size = 2 * e;
                style.nSize = Narrow(size);
                // The pitch units in one of the two lines: four characters have 6 in all, and each
                // pair keeps 2.
                const Wide g2 = gaps / 2 - 1;
                const Wide r = size * n / 4;
                const Wide q2 = std::max((W - r) / (g2 + 2), mh2);
                y = std::max((H - 4 * e) / 3, mv2);
                pitch = n > 4 && g2 > 0 ? (W - 2 * q2 - r) / g2 : 0;
                style.nPitch = Narrow(pitch);
                style.nRowSpace = Narrow(H - 4 * e - 2 * y);
                x = (W - g2 * pitch - r) / 2;
                style.nLeftMargin = Narrow(x);
            }
        }

        // A caption too small to read loses its end and is fitted afresh with the shorter length.
        // At four bytes or fewer the small size is accepted, which ends the loop.
        if (style.nSize < minimum && n > 4 && !F) {
            ShortenCaption(caption);
            shortened = true;
            continue;
        }
        return {Narrow(x), Narrow(y)};
    }
}
