/*
 * Writes an RGB buffer held bottom row first to disk as a JPEG. WriteRgbJpeg checks the buffer,
 * opens the file and hands libjpeg a flipped copy of the rows in one call. An encoder error
 * reaches OnJpegError, which jumps back into WriteRgbJpeg; there the encoder is destroyed and the
 * file closed, then removed.
 */
#include "engine/JpegFile.h"

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <jpeglib.h>

#include "platform/MessageBox.h"
#include "platform/Paths.h"

namespace {

// libjpeg's standard handler ends the process on an error; this one jumps
// back to the writer instead, which then fails.
struct ErrorManager {
    // Must stay the first member: libjpeg holds only a pointer to this part, and OnJpegError casts
    // it back to the whole structure.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->output_message)(info);
    // libjpeg requires that error_exit not return, so control leaves by the jump once the message
    // is out.
    std::longjmp(errors->jump, 1);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

namespace JpegFile {

int WriteRgbJpeg(const std::string& path, std::span<const std::uint8_t> rgb, int width, int height, int quality) {
    if (width <= 0 || height <= 0 ||
        rgb.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
        return 0;
    }
    const std::filesystem::path file = platform::GbkToPath(path);
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wb"));
    if (!out) {
        char text[600];
        std::snprintf(text, sizeof text, "JpegFile :\nCan't open %s\n", path.c_str());
        platform::ShowMessageBox(text, "", platform::MessageBoxType::Ok, platform::MessageBoxIcon::None);
        return 0;
    }

    // Zeroed so that a jump before creation completes leaves the destroy call no memory manager to
    // release.
    jpeg_compress_struct cinfo{};
    ErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnJpegError;
    // Nothing with a destructor lives between here and the jump.
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_compress(&cinfo);
        out.reset();
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing.
        std::filesystem::remove(file, ec);
        return 0;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out.get());
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);

    // The image comes bottom row first; the file starts with the top row.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    // The rows live in libjpeg's image pool, so destroying the encoder frees them after a jump as
    // well.
    JSAMPARRAY rows = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                 static_cast<JDIMENSION>(rowBytes), static_cast<JDIMENSION>(height));
    for (int j = 0; j < height; ++j) {
        const std::uint8_t* from = rgb.data() + static_cast<std::size_t>(j) * rowBytes;
        // With a height of 3, buffer row 0 goes to rows[2] and row 2 to rows[0].
        std::copy(from, from + rowBytes, rows[height - 1 - j]);
    }
    jpeg_write_scanlines(&cinfo, rows, static_cast<JDIMENSION>(height));
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Ownership is released so the file is closed once. The result matters because buffered bytes
    // may reach the disk only now, and a full disk would show here.
    const bool closed = std::fclose(out.release()) == 0;
    return closed ? 1 : 0;
}

}  // namespace JpegFile
