// ENTITY_CANVAS: an entity that owns a 32-bit pixel buffer the engine
// writes text, pictures, fills and borders into. Pixels are 0xAARRGGBB
// values (B, G, R, A bytes), rows from the top.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/EngineEntity.h"
#include "engine/FontRenderer.h"

struct PICTUREFRAME;

struct CANVASDATA {
    CANVASPIXELS px;  // what the display reads: size, pixels, colours
    std::vector<std::uint32_t> pixels;
    CFontRenderer* pFont = nullptr;  // attached renderer, or null
    RICHTEXTSTYLE style;
};

class CCanvasEntity : public CEngineEntity {
public:
    CCanvasEntity();
    ~CCanvasEntity() override;

    // Nothing when width or height is 0.
    void Setup(int width, int height, int ignored, std::uint32_t fillColor);
    std::uint32_t ConvertColor(std::uint32_t colorref) const;
    void Clear();
    void SetFillColor(std::uint32_t colorref);
    void ReplaceColor(std::uint32_t oldColor, std::uint32_t newColor);
    void SetPixel(int column, int row, std::uint32_t colorref);
    void DrawBorder(std::uint32_t colorref);
    void SetBaseColor(std::uint32_t colorref);
    void ApplyColorKey();
    // Scales the pixels to the new size; the entity's own size stays.
    void Resize(int width, int height);
    void ResizeTo(int width, int height) { Resize(width, height); }
    void AttachFontRenderer(CFontRenderer* renderer, bool copyStyle);
    void SetStyleColor(std::uint32_t colorref);
    void SetFont(int size, int weight, std::string_view face);
    // The whole text style at once (a fitted caption's size and margins).
    void SetTextStyle(const RICHTEXTSTYLE& style) {
        if (m_data) m_data->style = style;
    }
    void DrawText(int x, int y, std::string_view text);
    void SetTextFit(std::string_view text, int ignored);
    void DrawPicture(int x, int y, const PICTUREFRAME& frame, int width, int height, double angle, double alpha,
                     std::uint32_t backColor);

    const CANVASDATA* Data() const { return m_data.get(); }
    std::uint32_t PixelAt(int column, int row) const;

private:
    // Runs `f` with a renderer set to the canvas style: the attached one
    // (its own style restored afterwards) or a temporary one.
    template <class F>
    void WithRenderer(F&& f);
    void SyncDescriptor();

    std::unique_ptr<CANVASDATA> m_data;
};
