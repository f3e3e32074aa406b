// What the drawn-table tests share: the generated program folder, a game
// that notes the events reaching it, the host's start-up steps, a pixel of
// the shown buffer or of a loaded picture, and a frame written as a PNG for
// a person to look at.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/DisplaySurface.h"
#include "engine/EngineData.h"
#include "engine/ResPicture.h"

inline const std::filesystem::path kTableProgramDir = std::filesystem::path(VARNEL_BINARY_DIR) / "bin";
inline const std::filesystem::path kTableArtefacts = std::filesystem::path(VARNEL_BINARY_DIR) / "artefacts" / "table";

// A game that notes every event the engine hands it.
template <class G>
class RecordingGame : public G {
public:
    using G::G;
    std::vector<std::uint32_t> events;
    int OnGameEvent(std::uint32_t code, EngineData& data, std::uint32_t target) override {
        events.push_back(code);
        return G::OnGameEvent(code, data, target);
    }
};

// The host's start-up steps: attach, screen, enter the game.
template <class G>
void EnterTable(G& game, int width, int height, bool loadPictures = true) {
    game.InitDefaults();
    game.Init();
    game.InitScreen(nullptr, width, height);
    game.OnScreenInit();
    if (loadPictures) game.OnScreenReady();
    game.OnGameEnter();
}

struct Bgra {
    std::uint8_t b, g, r, a;
    bool operator==(const Bgra& o) const { return b == o.b && g == o.g && r == o.r; }
};

inline Bgra SurfacePixel(const CDisplaySurface& s, int x, int y) {
    const std::uint8_t* p = s.Pixels() + std::size_t(y) * s.Stride() + std::size_t(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

inline Bgra PicturePixel(const RESPICTURE& pic, int x, int y) {
    const int bytes = PixelBytes(pic);
    const std::uint8_t* p = pic.pPixels + (std::size_t(y) * pic.nWidth + x) * bytes;
    if (!IsIndexed(pic)) return {p[0], p[1], p[2], p[3]};
    const std::uint8_t* c = pic.pPalette + p[0] * 3;
    // The key index, where one is in force, is transparent.
    if ((pic.nFlags & PIC_KEY) && p[0] == pic.nKey) return {c[2], c[1], c[0], 0};
    return {c[2], c[1], c[0], std::uint8_t(bytes == 2 ? p[1] : 255)};
}

inline void WritePng(const CDisplaySurface& s, const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        FAIL() << "libpng failed";
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, png_uint_32(s.Width()), png_uint_32(s.Height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < s.Height(); ++y)
        png_write_row(png, const_cast<png_bytep>(s.Pixels() + std::size_t(y) * s.Stride()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}
