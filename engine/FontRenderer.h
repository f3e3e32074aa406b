// The engine's text renderer: GBK text with the engine's markup drawn into
// 32-bit B,G,R,A pixel buffers (rows top-down, width × 4 bytes a row), one
// glyph at a time through a 300 × 300 coverage surface. Advances are fixed:
// half the size (rounded up) for a one-byte character, the size for a
// two-byte one, so layout and measuring do not depend on the font.
//
// Markup: <color=N>/<c=N>, <rgb=r,g,b>, <size=N>, <fontname=F>, <bold[=W]>,
// <underline>, <italic>, <rowspace=N>, <pitch=N>, <rightmargin=N>,
// <leftmargin=N>, each closed by its "/" form (one level); <break>;
// several name=value pairs in one tag separated by ';'; <script:...> tags
// are collected, <//> is a comment. A '<' that opens no accepted tag is
// drawn as text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GlyphSource.h"

struct RICHTEXTSTYLE {
    char szFace[32] = {};       // NUL-terminated GBK family name
    std::uint32_t crColor = 0;  // COLORREF 0x00BBGGRR; the top byte is ignored
    int nSize = 0;              // pixel height, at most 300
    int nFullAdvance = 0;       // = nSize
    int nWeight = 400;          // 0-1000
    int nPitch = 0;             // extra pixels before each character but a line's first
    int nRowSpace = 0;          // extra pixels between lines
    int nLeftMargin = 0;
    int nRightMargin = 0;
    int bWrap = 0;
    int bUnderline = 0;
    int bItalic = 0;
};

// Where a fitted caption goes inside its box.
struct CaptionPos {
    int x = 0;
    int y = 0;
};

class CFontRenderer {
public:
    static constexpr int kMaxSize = 300;

    // Without a glyph source, Init makes the FreeType one.
    CFontRenderer();
    explicit CFontRenderer(std::unique_ptr<IGlyphSource> source);
    ~CFontRenderer();
    CFontRenderer(const CFontRenderer&) = delete;
    CFontRenderer& operator=(const CFontRenderer&) = delete;

    // Makes the drawing surface (and the glyph source when none was given);
    // false, with a log line and an error box, when it cannot.
    bool Init();
    void Release();

    void SelectFont(int size, int weight, std::string_view face, int italic, int underline);
    void SetSize(int size);
    void SetStyle(const RICHTEXTSTYLE& style);
    void GetStyle(RICHTEXTSTYLE& style) const { style = m_style; }
    void SetColor(std::uint32_t color) { m_style.crColor = color; }

    void DrawText(std::uint8_t* pixels, int width, int height, int x, int y, std::string_view text);
    // The widest extent and the final bottom of the text laid out at (x, y)
    // in an unbounded box.
    void MeasureText(int x, int y, std::string_view text, int& width, int& height);

    void ClearScriptTags() { m_scriptTags.clear(); }
    // The script tags met in texts, oldest first; the latest 256 are kept.
    const std::vector<std::string>& GetScriptTags() const { return m_scriptTags; }

private:
    void Layout(std::uint8_t* pixels, int width, int height, int x, int y, std::string_view text);
    bool ParseTag(std::string_view tag);
    bool ApplyTag(std::string_view name, std::string_view value);
    void DrawChar(std::string_view bytes, int advance, int pitch);
    void NewLine();
    void RestoreLineStart();
    void RestoreSaved();
    char32_t CodePoint(std::string_view bytes);

    std::unique_ptr<IGlyphSource> m_source;
    std::vector<std::uint8_t> m_surface;  // kMaxSize × kMaxSize coverage, 0 when idle
    bool m_bFontSelected = false;

    RICHTEXTSTYLE m_style;
    int m_nHalfAdvance = 0;
    RICHTEXTSTYLE m_saved;  // at the call's start; its colour holds the previous colour

    // Layout state of the current call.
    std::uint8_t* m_pTarget = nullptr;
    int m_nTargetW = 0;
    int m_nTargetH = 0;
    int m_nPenX = 0;
    int m_nLineTop = 0;
    int m_nLineHeight = 0;
    int m_nLineBottom = 0;
    std::size_t m_nPos = 0;
    std::size_t m_nLineStartPos = 0;
    int m_nLineStartPenX = 0;
    RICHTEXTSTYLE m_lineStartStyle;
    bool m_bLineHasChar = false;
    int m_nPass = 0;
    int m_nEmptyWraps = 0;  // wraps in a row that took nothing of the text
    bool m_bMeasure = false;
    int m_nWidest = 0;
    int m_nFinalBottom = 0;

    std::vector<std::string> m_scriptTags;
};

// Fits a caption into a box of W × H: the size, pitch, row spacing and left
// margin go into `style`, the caption is shortened in place when it does not
// fit, and the result is where it is drawn. Margins 0 and size 0 are chosen
// automatically. Texts of two-byte characters may get two rows.
CaptionPos FitCaptionFont(int boxWidth, int boxHeight, std::string& caption, RICHTEXTSTYLE& style, int marginH,
                          int marginV, int fixedSize);
