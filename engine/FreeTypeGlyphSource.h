// Glyphs from FreeType, fonts chosen by fontconfig. The Windows face names
// the program asks for ("宋体", "楷体_GB2312") are mapped to installed CJK
// faces by an alias file of our own (fonts-alias.conf beside the
// executable or in the program folder), loaded into a private fontconfig
// configuration; other names fall back to fontconfig's choice for Chinese.
// Weight and slant come from the face when it has them, else are made
// (emboldened outline, sheared outline); underline is drawn at the face's
// underline position. Rendered glyphs are cached.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/GlyphSource.h"

class CFreeTypeGlyphSource final : public IGlyphSource {
public:
    // Null when FreeType or fontconfig cannot start. Without a path the
    // alias file is looked for beside the executable, then in the program
    // folder.
    static std::unique_ptr<CFreeTypeGlyphSource> Create(const std::filesystem::path& aliasFile = {});
    ~CFreeTypeGlyphSource() override;

    bool SelectFont(const GlyphFont& font) override;
    void RenderGlyph(char32_t code, int columns, int rows, std::uint8_t* surface, int stride) override;

    // The family and file of the current font (UTF-8), and whether it has a
    // glyph for the code point.
    std::string CurrentFamily() const;
    std::string CurrentFile() const;
    bool CurrentCovers(char32_t code) const;

    struct Impl;

private:
    explicit CFreeTypeGlyphSource(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
