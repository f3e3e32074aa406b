// JPEG through libjpeg-turbo: grey pictures stay indexed over 256 greys,
// colour ones become B, G, R.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "engine/DecodedImage.h"

namespace {
// The libjpeg part comes first so that ErrorExit can cast the err pointer back to this structure
// and find the jump buffer.
struct ErrorMgr {
    jpeg_error_mgr pub;
    jmp_buf jump;
};
// ReadJpeg also calls this itself to refuse a picture, so those refusals share the cleanup at its
// setjmp.
void ErrorExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<ErrorMgr*>(cinfo->err)->jump, 1); }
// Drops warnings and trace messages; slightly damaged data still decodes, without printing.
void Silent(j_common_ptr, int) {}
}  // namespace

bool ReadJpeg(std::span<const std::uint8_t> bytes, DecodedImage& out) {
    if (bytes.size() < 4) return false;
    jpeg_decompress_struct cinfo;
    ErrorMgr err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = Silent;
    // Declared before setjmp, so a jump does not skip its destructor and the buffer is freed on
    // the failing return.
    std::vector<std::uint8_t> row;
    out = DecodedImage{};
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        out = DecodedImage{};
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) ErrorExit(reinterpret_cast<j_common_ptr>(&cinfo));
    bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    // libjpeg has no conversion from these four-channel spaces to RGB, so they are refused before
    // decoding starts.
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK)
        ErrorExit(reinterpret_cast<j_common_ptr>(&cinfo));
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The header's size is checked before decompression starts and before pixels are allocated.
    if (!SizeAcceptable(cinfo.image_width, cinfo.image_height)) ErrorExit(reinterpret_cast<j_common_ptr>(&cinfo));
    jpeg_start_decompress(&cinfo);
    out.width = int(cinfo.output_width);
    out.height = int(cinfo.output_height);
    if (grey) {
        out.paletteCount = 256;
        out.palette.resize(768);
        // Each index maps to its own grey, so 200 becomes 200, 200, 200 and the samples serve
        // directly as indices.
        for (int i = 0; i < 256; ++i) std::memset(&out.palette[i * 3], i, 3);
    }
    DecodedFrame& f = out.AddFrame(false);
    row.resize(std::size_t(out.width) * cinfo.output_components);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, which advances output_scanline; afterwards it would name the
        // following row.
        std::size_t y = cinfo.output_scanline;
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&cinfo, &r, 1);
        std::uint8_t* d = f.pixels.data() + y * out.width * (grey ? 1 : 3);
        if (grey) {
            std::memcpy(d, row.data(), out.width);
        } else {
            for (int x = 0; x < out.width; ++x) {
                // Swaps the outer channels: 10, 20, 30 in the row is stored as 30, 20, 10.
                d[3 * x] = row[3 * x + 2];
                d[3 * x + 1] = row[3 * x + 1];
                d[3 * x + 2] = row[3 * x];
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}
