/*
 * Keeps a block of 32-bit pixels that fills, borders, text and scaled or turned pictures are drawn
 * into, and publishes it through the entity's kind descriptor. Setup makes the block, and until
 * then the drawing methods do nothing. Colours come in as 0x00BBGGRR and pass through
 * ConvertColor; text and picture draws end in ApplyColorKey, which renews the transparency and
 * asks for a redraw. The descriptor holds raw pointers into the block, so SyncDescriptor must
 * follow whatever reallocates the pixels.
 */
#include "engine/CanvasEntity.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/DrawPicture.h"
#include "engine/EngineSystem.h"
#include "engine/FrameAnimEntity.h"
#include "engine/ResourceManager.h"

// The canvas block lives in m_data; the descriptor points at its leading
// CANVASPIXELS, and the entity frees it itself.
CCanvasEntity::CCanvasEntity() : CEngineEntity(ENTITY_CANVAS, nullptr) {}

// Members die after this body but before the base destructor runs, so leaving the work to the base
// would have the descriptor point at freed memory.
CCanvasEntity::~CCanvasEntity() {
    // Leave the plane before the pixels go.
    DestroyKind();
}

void CCanvasEntity::SyncDescriptor() {
    CANVASPIXELS& px = m_data->px;
    px.pPixels = m_data->pixels.data();
    px.nByteSize = std::uint32_t(m_data->pixels.size() * 4);
    KINDDATA& k = KindDescriptor();
    k.nKind = ENTITY_CANVAS;
    k.pPicture = nullptr;
    k.nSize = sizeof(CANVASDATA);
    k.nWidth = px.nWidth;
    k.nHeight = px.nHeight;
    k.pBlock = &px;
}

// A size of 0 or less returns before anything is freed, so an earlier canvas survives it. A valid
// call starts afresh: old pixels, style and attached renderer are dropped.
void CCanvasEntity::Setup(int width, int height, int, std::uint32_t fillColor) {
    if (width <= 0 || height <= 0) return;
    FreeKindData();
    m_data = std::make_unique<CANVASDATA>();
    m_data->px.nWidth = std::uint32_t(width);
    m_data->px.nHeight = std::uint32_t(height);
    m_data->pixels.assign(std::size_t(width) * height, 0);
    m_data->px.nFillColor = fillColor;
    RICHTEXTSTYLE& st = m_data->style;
    std::strncpy(st.szFace, "宋体", sizeof st.szFace - 1);
    st.crColor = 0;
    // Text starts at half the canvas height: a canvas 40 high gets size 20.
    st.nSize = st.nFullAdvance = height / 2;
    st.nWeight = 400;
    st.bWrap = 1;
    SyncDescriptor();
    MarkKindPresent();
    SetSize(width, height);
    Clear();
}

// Swaps red and blue and adds alpha: 0x0000FF (red) becomes 0xFFFF0000. A colour equal to the key
// keeps its RGB but gets alpha 0, so with key 0xFF00FF the result is 0x00FF00FF.
std::uint32_t CCanvasEntity::ConvertColor(std::uint32_t c) const {
    std::uint32_t key = m_data ? m_data->px.nKeyColor : kNoColor;
    std::uint32_t rgb = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    return ((c & 0xFFFFFF) == (key & 0xFFFFFF) ? 0u : 0xFF000000u) | rgb;
}

void CCanvasEntity::Clear() {
    if (!m_data) return;
    bool transparent = (m_data->px.nFillColor & 0xFFFFFF) == (m_data->px.nKeyColor & 0xFFFFFF);
    // A key-coloured fill is stored as plain 0, where ConvertColor would have kept the key's RGB
    // under alpha 0.
    std::fill(m_data->pixels.begin(), m_data->pixels.end(), transparent ? 0u : ConvertColor(m_data->px.nFillColor));
}

void CCanvasEntity::SetFillColor(std::uint32_t c) {
    if (!m_data) return;
    m_data->px.nFillColor = c;
    Clear();
}

// Whole words are compared, alpha included, so a pixel changes only if it equals the converted old
// colour exactly.
void CCanvasEntity::ReplaceColor(std::uint32_t oldColor, std::uint32_t newColor) {
    if (!m_data) return;
    std::uint32_t from = ConvertColor(oldColor), to = ConvertColor(newColor);
    std::replace(m_data->pixels.begin(), m_data->pixels.end(), from, to);
}

void CCanvasEntity::SetPixel(int column, int row, std::uint32_t c) {
    // Points off the canvas are ignored, so callers need not clip. The sign tests come first
    // because the casts would turn a negative into a huge unsigned value.
    if (!m_data || column < 0 || row < 0 || std::uint32_t(column) >= m_data->px.nWidth ||
        std::uint32_t(row) >= m_data->px.nHeight)
        return;
    m_data->pixels[std::size_t(row) * m_data->px.nWidth + column] = ConvertColor(c);
}

std::uint32_t CCanvasEntity::PixelAt(int column, int row) const {
    if (!m_data || column < 0 || row < 0 || std::uint32_t(column) >= m_data->px.nWidth ||
        std::uint32_t(row) >= m_data->px.nHeight)
        return 0;
    return m_data->pixels[std::size_t(row) * m_data->px.nWidth + column];
}

void CCanvasEntity::DrawBorder(std::uint32_t c) {
    if (!m_data) return;
    int w = int(m_data->px.nWidth), h = int(m_data->px.nHeight);
    for (int x = 0; x < w; ++x) SetPixel(x, 0, c);
    for (int y = 0; y < h; ++y) SetPixel(0, y, c);
    for (int y = 0; y < h; ++y) SetPixel(w - 1, y, c);
    for (int x = 0; x < w; ++x) SetPixel(x, h - 1, c);
}

void CCanvasEntity::SetBaseColor(std::uint32_t c) {
    if (m_data) m_data->px.nBackColor = c;
}

// Takes the alpha from each pixel whose RGB equals the key, whatever its alpha was. The key must
// go through ConvertColor first, since the pixels hold red and blue the other way round.
void CCanvasEntity::ApplyColorKey() {
    if (!m_data || !HasKindData()) return;
    std::uint32_t key = ConvertColor(m_data->px.nKeyColor) & 0xFFFFFF;
    for (std::uint32_t& p : m_data->pixels)
        if ((p & 0xFFFFFF) == key) p &= 0xFFFFFF;
    Redraw();
}

void CCanvasEntity::Resize(int width, int height) {
    if (!m_data || width < 1 || height < 1) return;
    CANVASPIXELS& px = m_data->px;
    if (std::uint32_t(width) == px.nWidth && std::uint32_t(height) == px.nHeight) return;
    // Scaling reads the old pixels, so it has to finish before the buffer is replaced. If it
    // yields nothing, the resized canvas is left all 0.
    auto scaled = ScalePicture(reinterpret_cast<const std::uint8_t*>(m_data->pixels.data()), int(px.nWidth),
                               RECT{0, 0, int(px.nWidth), int(px.nHeight)}, width, height);
    std::vector<std::uint32_t> next(std::size_t(width) * height, 0);
    if (scaled) std::memcpy(next.data(), scaled.get(), next.size() * 4);
    m_data->pixels = std::move(next);
    px.nWidth = std::uint32_t(width);
    px.nHeight = std::uint32_t(height);
    SyncDescriptor();
}

// The renderer is borrowed, not owned: it must outlive its use here or be detached by passing
// null.
void CCanvasEntity::AttachFontRenderer(CFontRenderer* renderer, bool copyStyle) {
    if (!m_data) return;
    m_data->pFont = renderer;
    if (renderer && copyStyle) renderer->GetStyle(m_data->style);
}

void CCanvasEntity::SetStyleColor(std::uint32_t c) {
    if (m_data) m_data->style.crColor = c;
}

void CCanvasEntity::SetFont(int size, int weight, std::string_view face) {
    if (!m_data) return;
    RICHTEXTSTYLE& st = m_data->style;
    st.nSize = st.nFullAdvance = size;
    st.nWeight = weight;
    std::memset(st.szFace, 0, sizeof st.szFace);
    // The copy stops one byte short of the zeroed array, so a long face name is cut and still ends
    // in a null.
    std::memcpy(st.szFace, face.data(), std::min(face.size(), sizeof st.szFace - 1));
}

// Callers check m_data first. If a temporary renderer fails to initialise, `f` is never run.
template <class F>
void CCanvasEntity::WithRenderer(F&& f) {
    if (m_data->pFont) {
        RICHTEXTSTYLE saved;
        m_data->pFont->GetStyle(saved);
        m_data->pFont->SetStyle(m_data->style);
        f(*m_data->pFont);
        m_data->pFont->SetStyle(saved);
        return;
    }
    CFontRenderer temporary;
    if (!temporary.Init()) return;
    temporary.SetStyle(m_data->style);
    f(temporary);
}

void CCanvasEntity::DrawText(int x, int y, std::string_view text) {
    if (!m_data) return;
    WithRenderer([&](CFontRenderer& r) {
        r.DrawText(reinterpret_cast<std::uint8_t*>(m_data->pixels.data()), int(m_data->px.nWidth),
                   int(m_data->px.nHeight), x, y, text);
    });
    ApplyColorKey();
}

// Only sizes the canvas for the text and draws none of it; what was there is scaled along. A
// measured side of 0 makes Resize do nothing.
void CCanvasEntity::SetTextFit(std::string_view text, int) {
    if (!m_data) return;
    int w = 0, h = 0;
    WithRenderer([&](CFontRenderer& r) { r.MeasureText(0, 0, text, w, h); });
    Resize(w, h);
    ApplyColorKey();
}

void CCanvasEntity::DrawPicture(int x, int y, const PICTUREFRAME& frame, int width, int height, double angle,
                                double alpha, std::uint32_t backColor) {
    if (!m_data || !System()) return;
    RESPICTURE* pic = System()->Resources().GetPicture(frame.nPictureKey);
    if (!pic || !pic->pPixels) return;
    const int cw = int(m_data->px.nWidth), ch = int(m_data->px.nHeight);
    // A side of 0 stands for the whole canvas side.
    if (width == 0) width = cw;
    if (height == 0) height = ch;
    ENTITYGEOM g;
    // The geometry is kept by its centre, while x and y name the top left corner: x = 10 with
    // width 5 gives 10 + 3 = 13.
    g.x = g.sx = x + (width + 1) / 2;
    g.y = g.sy = y + (height + 1) / 2;
    g.width = width;
    g.height = height;
    g.angle = angle;
    g.radius = HalfDiagonal(width, height);
    // A turned picture can reach half its diagonal from the centre, so its box is the square that
    // holds it at any angle. A box that misses the canvas skips the drawing.
    RECT box = angle == 0.0 ? RECT{x, y, x + width, y + height}
                            : RECT{g.sx - g.radius, g.sy - g.radius, g.sx + g.radius, g.sy + g.radius};
    if (!RectsMeet(box, RECT{0, 0, cw, ch})) return;
    PIXELBUF into{reinterpret_cast<std::uint8_t*>(m_data->pixels.data()), cw, ch};
    ::DrawPicture(into, g, *pic, frame.x, frame.y, frame.width, frame.height, alpha, backColor);
    ApplyColorKey();
}
