/*
 * Finds a font file for a requested face through fontconfig and draws its glyphs with FreeType as
 * 8-bit coverage. Create sets up both libraries, SelectFont resolves a request to an open face
 * plus the styles to imitate, and RenderGlyph then draws into the caller's surface with that
 * selection. Opened faces, font choices and rendered glyphs are each cached in Impl, which owns
 * them until it is destroyed. The selection is shared state, so SelectFont must succeed before
 * RenderGlyph draws anything.
 */
#include "engine/FreeTypeGlyphSource.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/EngineUtil.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"

namespace {

constexpr std::size_t kMaxCachedGlyphs = 4096;
constexpr char kAliasFileName[] = "fonts-alias.conf";
constexpr char kDefaultFace[] = "宋体";

// The outcome of one font match. The face is borrowed from Impl::faces and is null when nothing
// could be opened; embolden and oblique ask Glyph to imitate a style the face lacks.
struct Choice {
    FT_Face face = nullptr;
    bool embolden = false;
    bool oblique = false;
    std::string family;
    std::string file;
};

// Coverage packed without row padding, width bytes a row. left is the offset from the cell's left
// edge, top the height of the first row above the baseline. A glyph that could not be rendered
// stays 0 × 0.
struct CachedGlyph {
    int width = 0, height = 0, left = 0, top = 0;
    std::vector<std::uint8_t> pixels;
};

// The imitated styles belong to the key because one face can serve both plain and bold or italic
// requests. The face pointer can identify the font since faces stay open as long as the cache
// lives.
struct GlyphKey {
    FT_Face face;
    int size;
    bool embolden;
    bool oblique;
    char32_t code;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& k) const {
        std::size_t h = std::hash<const void*>()(k.face);
        h = h * 131 + static_cast<std::size_t>(k.size);
        h = h * 131 + (k.embolden ? 1 : 0) + (k.oblique ? 2 : 0);
        return h * 131 + k.code;
    }
};

// The executable's directory wins over the program directory. The error_code overload keeps an
// unreadable path from throwing; an empty path means neither has the file.
std::filesystem::path FindAliasFile() {
    for (const auto& dir : {platform::ExecutableDir(), platform::ProgramDir()}) {
        std::error_code ec;
        const auto path = dir / kAliasFileName;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

}  // namespace

struct CFreeTypeGlyphSource::Impl {
    FT_Library library = nullptr;
    FcConfig* config = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> faces;          // file, index
    std::map<std::tuple<std::string, int, bool>, Choice> choices;  // face, weight, italic
    std::unordered_map<GlyphKey, CachedGlyph, GlyphKeyHash> glyphs;
    Choice current;
    GlyphFont font;

    ~Impl() {
        glyphs.clear();
        // Faces go before the library, because FT_Done_FreeType destroys the faces still open and
        // would leave these pointers dangling. The null checks below serve a Create that gave up
        // halfway.
        for (auto& [key, face] : faces) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
        if (config) FcConfigDestroy(config);
    }

    // The map owns the face, so callers must not close it. A failed open is stored as null too,
    // and the same file and index are not tried again.
    FT_Face OpenFace(const std::string& file, int index) {
        const auto key = std::make_pair(file, index);
        if (auto it = faces.find(key); it != faces.end()) return it->second;
        FT_Face face = nullptr;
        if (FT_New_Face(library, file.c_str(), index, &face) != 0) face = nullptr;
        // Glyph and CurrentCovers look characters up by Unicode code point.
        if (face) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        faces[key] = face;
        return face;
    }

    Choice Match(const GlyphFont& f) {
        // A weight of 0 or less means regular, 400; larger ones are capped at 1000. The normalised
        // weight goes into the key, so 0 and 400 share one entry.
        const int weight = f.weight > 0 ? std::clamp(f.weight, 1, 1000) : 400;
        const auto key = std::make_tuple(f.face, weight, f.italic);
        if (auto it = choices.find(key); it != choices.end()) return it->second;

        Choice choice;
        const std::string family = platform::GbkToUtf8(f.face.empty() ? std::string_view(kDefaultFace) : f.face);
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
        const int fcWeight = FcWeightFromOpenType(weight);
        FcPatternAddInteger(pattern, FC_WEIGHT, fcWeight);
        FcPatternAddInteger(pattern, FC_SLANT, f.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        // Applies the configured rules, the alias file's among them, before the defaults fill what
        // is still unset; FcFontMatch expects both steps done.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcPatternDestroy(pattern);
        if (match) {
            FcChar8* file = nullptr;
            FcChar8* matchedFamily = nullptr;
            int index = 0;
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch)
                choice.family = reinterpret_cast<const char*>(matchedFamily);
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                // The strings belong to the match pattern, so they are copied before it is
                // destroyed.
                choice.file = reinterpret_cast<const char*>(file);
                choice.face = OpenFace(choice.file, index);
            }
            // Bold and italic are made when the face itself is neither.
            if (choice.face) {
                // Compares on fontconfig's own scale: weight 700 maps to 200, above the demibold
                // 180, so a face without the bold flag gets thickened.
                choice.embolden = fcWeight >= FC_WEIGHT_DEMIBOLD && !(choice.face->style_flags & FT_STYLE_FLAG_BOLD);
                choice.oblique = f.italic && !(choice.face->style_flags & FT_STYLE_FLAG_ITALIC);
            }
            FcPatternDestroy(match);
        }
        if (!choice.face) WriteGameLog("字体未找到:%s", f.face.c_str());
        // Failures are remembered as well, so the log line above appears once for each face,
        // weight and slant.
        choices[key] = choice;
        return choice;
    }

    // Needs a non-null current.face, which RenderGlyph checks. The returned pointer holds until a
    // later call empties the full cache.
    const CachedGlyph* Glyph(char32_t code, int size) {
        const GlyphKey key{current.face, size, current.embolden, current.oblique, code};
        if (auto it = glyphs.find(key); it != glyphs.end()) return &it->second;
        // The whole cache is dropped before the new entry goes in, so the pointer returned below
        // is not affected.
        if (glyphs.size() >= kMaxCachedGlyphs) glyphs.clear();

        FT_Face face = current.face;
        CachedGlyph glyph;
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) == 0) {
            // In 16.16 fixed point 0x3800 is 0.21875, so a point 16 pixels above the baseline
            // moves 3.5 pixels to the right.
            FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};  // about 12 degrees
            FT_Set_Transform(face, current.oblique ? &shear : nullptr, nullptr);
            // Embedded bitmaps are refused because shearing and thickening work on outlines.
            if (FT_Load_Char(face, code, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) == 0 &&
                face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
                if (current.embolden) {
                    // One 24th of the em in 26.6 units: at size 24 that is 1536 / 24 = 64, one
                    // pixel. It has to happen before the outline is rendered.
                    const FT_Pos strength = FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24;
                    FT_Outline_Embolden(&face->glyph->outline, strength);
                }
                if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
                    const FT_Bitmap& bm = face->glyph->bitmap;
                    glyph.width = static_cast<int>(bm.width);
                    glyph.height = static_cast<int>(bm.rows);
                    glyph.left = face->glyph->bitmap_left;
                    glyph.top = face->glyph->bitmap_top;
                    glyph.pixels.resize(static_cast<std::size_t>(glyph.width) * glyph.height);
                    // Copied row by row because the bitmap's pitch may differ from its width.
                    for (int y = 0; y < glyph.height; ++y)
                        std::copy_n(bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch, glyph.width,
                                    glyph.pixels.begin() + static_cast<std::ptrdiff_t>(y) * glyph.width);
                }
            }
            // The face is shared by other choices, so it is left without the shear.
            FT_Set_Transform(face, nullptr, nullptr);
        }
        return &glyphs.emplace(key, std::move(glyph)).first->second;
    }

    // Row of the baseline in a cell of `size` rows: the face's ascent share
    // of its height, as the cell of the program's fonts holds ascent and
    // descent in one em.
    int Baseline(int size) const {
        // descender is normally negative, so subtracting it adds to the height. Ascender 880 and
        // descender -120 give 0.88, and size 16 puts the baseline at row 14. The clamp keeps odd
        // metrics from pushing glyphs far out of the cell; 0.86 serves when the metrics are
        // unusable.
        const FT_Face face = current.face;
        double share = 0.86;
        if (face->ascender > 0 && face->ascender - face->descender > 0)
            share = std::clamp(static_cast<double>(face->ascender) / (face->ascender - face->descender), 0.75, 0.92);
        return static_cast<int>(std::lround(size * share));
    }
};

// Returns null when FreeType or the font configuration cannot be set up; Impl's destructor then
// releases what was already made. A missing alias file is just logged.
std::unique_ptr<CFreeTypeGlyphSource> CFreeTypeGlyphSource::Create(const std::filesystem::path& aliasFile) {
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0) {
        impl->library = nullptr;
        return nullptr;
    }
    // Loads the configuration without scanning fonts, so the alias file can be added before
    // FcConfigBuildFonts builds the font set.
    impl->config = FcInitLoadConfig();
    if (!impl->config) return nullptr;
    const auto alias = aliasFile.empty() ? FindAliasFile() : aliasFile;
    if (alias.empty() || !FcConfigParseAndLoad(impl->config, reinterpret_cast<const FcChar8*>(alias.c_str()), FcFalse))
        WriteGameLog("字体别名文件未能载入:%s", alias.c_str());
    if (!FcConfigBuildFonts(impl->config)) return nullptr;
    return std::unique_ptr<CFreeTypeGlyphSource>(new CFreeTypeGlyphSource(std::move(impl)));
}

CFreeTypeGlyphSource::CFreeTypeGlyphSource(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
CFreeTypeGlyphSource::~CFreeTypeGlyphSource() = default;

// The request is stored even when no face is found; RenderGlyph then returns without drawing.
bool CFreeTypeGlyphSource::SelectFont(const GlyphFont& font) {
    m_impl->font = font;
    m_impl->current = m_impl->Match(font);
    return m_impl->current.face != nullptr;
}

// Draws into the top-left cell of columns × rows and clips whatever falls outside. The surface is
// not cleared here, so old coverage must be zeroed by the caller.
void CFreeTypeGlyphSource::RenderGlyph(char32_t code, int columns, int rows, std::uint8_t* surface, int stride) {
    Impl& im = *m_impl;
    const int size = im.font.size;
    if (!im.current.face || size <= 0 || rows <= 0 || columns <= 0) return;
    const int baseline = im.Baseline(size);
    // A space needs no glyph, but it still gets its underline.
    if (code != U' ') {
        const CachedGlyph* g = im.Glyph(code, size);
        for (int y = 0; y < g->height; ++y) {
            // With the baseline at 14 and top = 12, the glyph's first row lands on row 2.
            const int row = baseline - g->top + y;
            if (row < 0 || row >= rows) continue;
            for (int x = 0; x < g->width; ++x) {
                const int col = g->left + x;
                if (col < 0 || col >= columns) continue;
                std::uint8_t& out = surface[static_cast<std::ptrdiff_t>(row) * stride + col];
                // Keeps the stronger coverage, so overlapping drawings never erase each other.
                out = std::max(out, g->pixels[static_cast<std::size_t>(y) * g->width + x]);
            }
        }
    }
    if (im.font.underline) {
        const FT_Face face = im.current.face;
        const double scale = static_cast<double>(size) / face->units_per_EM;
        const int thickness = std::max(1, static_cast<int>(std::lround(face->underline_thickness * scale)));
        // The font's position is the middle of the line and negative below the baseline, so
        // subtracting it moves down. With baseline 14, position -2 and thickness 1 the top is 16;
        // in a 16-row cell the clamp below lifts it to row 15.
        int top = baseline - static_cast<int>(std::lround(face->underline_position * scale)) - thickness / 2;
        // The inner max keeps the upper bound from going below 0 when the line is thicker than the
        // cell, as std::clamp requires.
        top = std::clamp(top, 0, std::max(0, rows - thickness));
        for (int row = top; row < std::min(rows, top + thickness); ++row)
            std::fill_n(surface + static_cast<std::ptrdiff_t>(row) * stride, columns, std::uint8_t{255});
    }
}

std::string CFreeTypeGlyphSource::CurrentFamily() const { return m_impl->current.family; }
std::string CFreeTypeGlyphSource::CurrentFile() const { return m_impl->current.file; }

// Index 0 is the font's missing-glyph entry, so it counts as not covered; without a face the
// answer is false.
bool CFreeTypeGlyphSource::CurrentCovers(char32_t code) const {
    return m_impl->current.face && FT_Get_Char_Index(m_impl->current.face, code) != 0;
}
