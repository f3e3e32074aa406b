// GIF through giflib. Every frame is composited onto the logical screen by
// the previous frame's disposal method (1 keep, 2 background, 3 restore),
// so each kept frame is a whole picture. The palette is the global colour
// table (or the first frame's own); the transparent index is the first
// frame's; delays stay in hundredths of a second.
#include <gif_lib.h>

#include <cstring>

#include "engine/DecodedImage.h"

namespace {
// The read position giflib advances through UserData; it has to outlive the open handle.
struct Source {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
};
int ReadFn(GifFileType* gif, GifByteType* data, int length) {
    auto* src = static_cast<Source*>(gif->UserData);
    // The request is cut to the bytes left, so a truncated stream gives a short count, which
    // giflib takes as a read failure.
    std::size_t n = std::min<std::size_t>(std::size_t(length < 0 ? 0 : length), src->bytes.size() - src->pos);
    std::memcpy(data, src->bytes.data() + src->pos, n);
    src->pos += n;
    return int(n);
}
// Bounds on the work an animation may ask for.
constexpr std::uint64_t kMaxFramePixels = 256ull * 1024 * 1024;
}  // namespace

bool ReadGif(std::span<const std::uint8_t> bytes, DecodedImage& out) {
    Source src{bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&src, ReadFn, &error);
    if (!gif) return false;
    // Closes the handle on each return path. Being declared after src, it is destroyed first,
    // while the source still exists.
    struct Closer {
        GifFileType* g;
        ~Closer() {
            int e;
            DGifCloseFile(g, &e);
        }
    } closer{gif};
    int w = gif->SWidth, h = gif->SHeight;
    // The screen size is checked before the canvas is allocated from it.
    if (!SizeAcceptable(std::uint64_t(w < 0 ? 0 : w), std::uint64_t(h < 0 ? 0 : h))) return false;
    out = DecodedImage{};
    out.width = w;
    out.height = h;
    out.multiFrame = true;
    std::uint8_t background = std::uint8_t(gif->SBackGroundColor);
    std::vector<std::uint8_t> canvas(std::size_t(w) * h, 0), saved, line;
    std::uint64_t total = 0;
    // Holds the settings for the next image only. They arrive in an extension ahead of the image,
    // so they wait here until its descriptor is read.
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifRecordType record;
    do {
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) return false;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return false;
            // The first byte of an extension block is its length, and the control block needs four
            // bytes after it.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) DGifExtensionToGCB(ext[0], ext + 1, &gcb);
            // Reads the remaining sub-blocks until giflib returns null; otherwise the next record
            // type would be read from the middle of the extension.
            while (ext) {
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return false;
            }
        } else if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
            const GifImageDesc& d = gif->Image;
            if (d.Width <= 0 || d.Height <= 0 || d.Width > kMaxPictureSide || d.Height > kMaxPictureSide) return false;
            // Each frame is charged for the whole screen copied plus its own area, so tiny images
            // on a large screen count too. With full frames at 1000 x 1000 each adds 2,000,000,
            // and the 135th passes the limit of 268,435,456.
            total += std::uint64_t(w) * h + std::uint64_t(d.Width) * d.Height;
            if (total > kMaxFramePixels) return false;
            bool first = out.frames.empty();
            // This is -1 when the frame has no transparent index, and then no pixel byte can equal
            // it.
            int trans = gcb.TransparentColor;
            if (first) {
                const ColorMapObject* map = gif->SColorMap ? gif->SColorMap : d.ColorMap;
                if (!map || map->ColorCount < 1) return false;
                out.paletteCount = map->ColorCount > 256 ? 256 : map->ColorCount;
                out.palette.resize(std::size_t(out.paletteCount) * 3);
                for (int i = 0; i < out.paletteCount; ++i) {
                    out.palette[i * 3] = map->Colors[i].Red;
                    out.palette[i * 3 + 1] = map->Colors[i].Green;
                    out.palette[i * 3 + 2] = map->Colors[i].Blue;
                }
                out.transIndex = trans;
                // The screen starts as the transparent index, or the background.
                std::memset(canvas.data(), trans >= 0 ? trans : background, canvas.size());
            }
            // The copy is taken before any row is drawn, so restoring it later removes just this
            // frame.
            if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;
            line.resize(std::size_t(d.Width));
            // Interlaced rows arrive in four passes: for a height of 10 they are 0, 8, then 4,
            // then 2, 6, then 1, 3, 5, 7, 9.
            static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
            int passes = d.Interlace ? 4 : 1;
            for (int pass = 0; pass < passes; ++pass) {
                for (int y = d.Interlace ? kStart[pass] : 0; y < d.Height; y += d.Interlace ? kStep[pass] : 1) {
                    // A row is decoded even when it falls outside the screen, because the rows
                    // come from one compressed stream and skipping a read would shift all later
                    // ones.
                    if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return false;
                    int cy = d.Top + y;
                    if (cy < 0 || cy >= h) continue;
                    for (int x = 0; x < d.Width; ++x) {
                        int cx = d.Left + x;
                        // Transparent pixels leave the earlier canvas showing, and columns beyond
                        // the screen are dropped.
                        if (cx >= 0 && cx < w && line[x] != trans) canvas[std::size_t(cy) * w + cx] = line[x];
                    }
                }
            }
            DecodedFrame& f = out.frames.emplace_back();
            // The picture is stored before disposal, which therefore affects only what the next
            // frame is drawn over.
            f.pixels = canvas;
            f.delayCs = gcb.DelayTime;
            if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
                std::uint8_t fill = trans >= 0 ? std::uint8_t(trans) : background;
                // The image rectangle may reach past the screen, so the fill is clipped to it. A
                // frame at Left -3 with width 10 clears columns 0 to 6.
                for (int y = std::max(0, d.Top); y < std::min(h, d.Top + d.Height); ++y)
                    for (int x = std::max(0, d.Left); x < std::min(w, d.Left + d.Width); ++x)
                        canvas[std::size_t(y) * w + x] = fill;
            } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
                canvas = saved;
            }
            // Without this reset, an image lacking its own control extension would inherit this
            // frame's delay, disposal and transparency.
            gcb = GraphicsControlBlock{};
            gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        }
    } while (record != TERMINATE_RECORD_TYPE);
    // A stream can reach its terminator without an image; the caller then gets an empty picture
    // and false.
    if (out.frames.empty()) {
        out = DecodedImage{};
        return false;
    }
    return true;
}
