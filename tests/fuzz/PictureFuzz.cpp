// libFuzzer target for one picture reader, chosen at build time by
// FUZZ_READER (bmp, png, ...; pps for the engine's own format). A
// decoded picture is also drawn, plain and rotated, so the blitters meet
// whatever the reader let through.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/DrawPicture.h"
#include "engine/PictureDecoder.h"
#include "engine/PpsReader.h"

// FUZZ_READER names the reader by its extension without the dot (bmp, png...).
#ifndef FUZZ_READER
#error "FUZZ_READER names the reader"
#endif
#define FUZZ_TEXT2(x) #x
#define FUZZ_TEXT(x) FUZZ_TEXT2(x)
#define FUZZ_EXT "." FUZZ_TEXT(FUZZ_READER)

namespace {

void Draw(const RESPICTURE& pic) {
    if (!pic.pPixels || IsIndexed(pic) && !pic.pPalette) return;
    static std::vector<std::uint8_t> frame(64 * 48 * 4);
    PIXELBUF target{frame.data(), 64, 48};
    ENTITYGEOM g;
    g.sx = g.x = 30;
    g.sy = g.y = 20;
    g.width = pic.nWidth > 80 ? 80 : pic.nWidth;
    g.height = pic.nHeight > 60 ? 60 : pic.nHeight;
    DrawPicture(target, g, pic, 0, 0, pic.nWidth, StackedHeight(pic), 0.7, 0xff00ff);
    g.angle = 33.5;
    g.flags = GEOM_SMOOTH;
    DrawPicture(target, g, pic, 0, 0, pic.nWidth, StackedHeight(pic), 1.0, 0xff00ff);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string kExt = FUZZ_EXT;
    RESPICTURE pic;
    if (kExt == ".pps") {
        std::string palette;
        if (ReadPpsPicture(std::span<const std::uint8_t>(data, size), pic, palette) == PpsResult::Ok &&
            !(pic.nFlags & PIC_GLOBALPAL))
            Draw(pic);
    } else if (DecodePicture(data, size, kExt, pic)) {
        Draw(pic);
    }
    FreePicture(pic);
    return 0;
}
