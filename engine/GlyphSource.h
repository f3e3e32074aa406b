// Where the font renderer's glyphs come from: one character at a time as
// 8-bit coverage into a surface, white on black, with the character cell's
// top-left corner at (0, 0). The renderer reads back `rows` rows of
// `columns` columns, so anything drawn outside the cell is cut.
#pragma once

#include <cstdint>
#include <string>

struct GlyphFont {
    std::string face;  // GBK family name
    int size = 0;      // pixel height of the character cell (the em)
    int weight = 400;  // 0-1000
    bool italic = false;
    bool underline = false;

    bool operator==(const GlyphFont&) const = default;
};

class IGlyphSource {
public:
    virtual ~IGlyphSource() = default;
    // Makes the font current; false when no font could be had for it (the
    // characters then render empty).
    virtual bool SelectFont(const GlyphFont& font) = 0;
    // Draws the character (a code point) into `surface` (`stride` bytes a
    // row, at least `rows` rows of `columns` columns).
    virtual void RenderGlyph(char32_t code, int columns, int rows, std::uint8_t* surface, int stride) = 0;
};
