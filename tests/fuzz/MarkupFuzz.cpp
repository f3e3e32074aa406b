// libFuzzer target for chat and caption markup through the font renderer's
// layout: drawn (wrapping and not) into a small buffer of its own size,
// measured, and fitted as a caption and drawn where the fitting puts it.
// Bytes 0-4: box width and height, pen x and y (also the caption's
// margins), the caption's fixed size; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/FontRenderer.h"

namespace {

// Fills whole cells: every column the layout hands out is written.
class CellSource final : public IGlyphSource {
public:
    bool SelectFont(const GlyphFont&) override { return true; }
    void RenderGlyph(char32_t, int columns, int rows, std::uint8_t* surface, int stride) override {
        for (int y = 0; y < rows; ++y) std::memset(surface + y * stride, 200, static_cast<std::size_t>(columns));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    static CFontRenderer* font = [] {
        auto* f = new CFontRenderer(std::make_unique<CellSource>());
        f->Init();
        return f;
    }();
    const int w = 1 + data[0] % 64, h = 1 + data[1] % 48;
    const int x = data[2] % 80 - 16, y = data[3] % 64 - 16;
    const int fixedSize = data[4] % 20;  // 0: the caption's size is chosen
    const std::string text(reinterpret_cast<const char*>(data + 5), size - 5);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    for (int wrap = 0; wrap < 2; ++wrap) {
        RICHTEXTSTYLE s;
        s.nSize = 4 + data[0] % 20;
        s.bWrap = wrap;
        s.crColor = 0x336699;
        font->SetStyle(s);
        font->DrawText(pixels.data(), w, h, x, y, text);
        int mw = 0, mh = 0;
        font->MeasureText(x, y, text, mw, mh);
    }
    // The text as a caption of the box, with margins from the input.
    std::string caption = text.substr(0, 64);
    RICHTEXTSTYLE style;
    const CaptionPos at = FitCaptionFont(w, h, caption, style, data[2] % 9 - 4, data[3] % 9 - 4, fixedSize);
    font->SetStyle(style);
    font->DrawText(pixels.data(), w, h, at.x, at.y, caption);
    return 0;
}
