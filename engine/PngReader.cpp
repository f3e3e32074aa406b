// PNG through libpng. Palette and grey pictures of up to 8 bits stay
// indexed (16-bit grey is cut to 8 bits); grey with alpha gives index and
// alpha; RGB and RGBA become B, G, R with or without alpha. tRNS: a palette
// picture's one-entry table makes index 0 transparent (a longer table is not
// used), a grey picture's names its transparent index, an RGB picture's its
// transparent colour.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "engine/DecodedImage.h"

namespace {

// Five bytes a chunk: its name and the terminating zero.
constexpr png_byte kSkippedChunks[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0pCAL\0sCAL\0eXIf";
constexpr int kSkippedChunkCount = sizeof kSkippedChunks / 5;

struct Source {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
};

void ReadFn(png_structp png, png_bytep data, png_size_t length) {
    auto* src = static_cast<Source*>(png_get_io_ptr(png));
    if (length > src->bytes.size() - src->pos) png_error(png, "truncated");
    std::memcpy(data, src->bytes.data() + src->pos, length);
    src->pos += length;
}

void ErrorFn(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }
void WarnFn(png_structp, png_const_charp) {}

}  // namespace

bool ReadPng(std::span<const std::uint8_t> bytes, DecodedImage& out) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorFn, WarnFn);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    Source src{bytes};
    // Everything that must be freed on a longjmp lives outside the jump.
    std::vector<std::uint8_t> rows;
    std::vector<png_bytep> rowPointers;
    out = DecodedImage{};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        out = DecodedImage{};
        return false;
    }
    png_set_read_fn(png, &src, ReadFn);
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    // libpng reads a text, profile or other variable-sized chunk whole into
    // a buffer of the length its header claims, before the short file runs
    // out: those chunks, which no picture here needs, are skipped unread.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, kSkippedChunkCount);
    png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_WARN_DISCARD);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
    if (!SizeAcceptable(width, height)) png_error(png, "size");

    // Transparency as the file names it, before any transform.
    png_bytep transAlpha = nullptr;
    int numTrans = 0;
    png_color_16p transValue = nullptr;
    bool hasTrns = png_get_tRNS(png, info, &transAlpha, &numTrans, &transValue) != 0;

    out.width = int(width);
    out.height = int(height);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp pal = nullptr;
        int count = 0;
        if (!png_get_PLTE(png, info, &pal, &count) || count < 1) png_error(png, "palette");
        out.paletteCount = count > 256 ? 256 : count;
        out.palette.resize(std::size_t(out.paletteCount) * 3);
        for (int i = 0; i < out.paletteCount; ++i) {
            out.palette[i * 3] = pal[i].red;
            out.palette[i * 3 + 1] = pal[i].green;
            out.palette[i * 3 + 2] = pal[i].blue;
        }
        if (hasTrns && numTrans == 1) out.transIndex = 0;
    } else if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) {
        int entries = depth >= 8 ? 256 : (1 << depth);
        out.paletteCount = entries;
        out.palette.resize(std::size_t(entries) * 3);
        for (int i = 0; i < entries; ++i) std::memset(&out.palette[i * 3], i * 255 / (entries - 1), 3);
        if (hasTrns && transValue && type == PNG_COLOR_TYPE_GRAY)
            out.transIndex = depth == 16 ? (transValue->gray >> 8) : (transValue->gray & 0xFF);
        out.hasAlpha = type == PNG_COLOR_TYPE_GRAY_ALPHA;
    } else {
        if (hasTrns && transValue && type == PNG_COLOR_TYPE_RGB) {
            int shift = depth == 16 ? 8 : 0;
            out.hasTransColor = true;
            out.transColor[0] = std::uint8_t(transValue->red >> shift);
            out.transColor[1] = std::uint8_t(transValue->green >> shift);
            out.transColor[2] = std::uint8_t(transValue->blue >> shift);
        }
        out.hasAlpha = type == PNG_COLOR_TYPE_RGB_ALPHA;
    }
    if (depth == 16) png_set_strip_16(png);
    if (depth < 8) png_set_packing(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    std::size_t rowBytes = png_get_rowbytes(png, info);
    int channels = png_get_channels(png, info);
    rows.resize(rowBytes * height);
    rowPointers.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rowPointers[y] = rows.data() + rowBytes * y;
    png_read_image(png, rowPointers.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    DecodedFrame& f = out.AddFrame(out.hasAlpha);
    for (png_uint_32 y = 0; y < height; ++y) {
        const std::uint8_t* s = rowPointers[y];
        for (png_uint_32 x = 0; x < width; ++x) {
            std::size_t d = std::size_t(y) * width + x;
            const std::uint8_t* p = s + std::size_t(x) * channels;
            if (out.Indexed()) {
                f.pixels[d] = p[0];
                if (out.hasAlpha) f.alpha[d] = p[1];
            } else {
                f.pixels[3 * d] = p[2];
                f.pixels[3 * d + 1] = p[1];
                f.pixels[3 * d + 2] = p[0];
                if (out.hasAlpha) f.alpha[d] = p[3];
            }
        }
    }
    return true;
}
