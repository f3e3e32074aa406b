/*
 * Turns an encoded picture into a RESPICTURE. The extension picks a reader, the reader fills a
 * DecodedImage, and the frames are then repacked back to back into one pixel block of 1, 2 or 4
 * bytes per pixel. The result is built in a local and moved into the caller's picture as the last
 * step, so an early return leaves that picture alone. The file variant loads the bytes and takes
 * the same path.
 */
#include "engine/PictureDecoder.h"

#include <cstring>
#include <span>
#include <utility>

#include "engine/DecodedImage.h"
#include "engine/EngineUtil.h"

namespace {

// None makes the decode fail, while Empty succeeds without any reader being called.
enum class Format { None, Empty, Bmp, Gif, Jpg, Png, Ico, Tif, Tga, Wbmp };

// The match is exact and case-sensitive, so ".BMP" or ".jpeg" gives None.
Format FormatOf(std::string_view ext) {
    if (ext == ".gif") return Format::Gif;
    if (ext == ".bmp") return Format::Bmp;
    if (ext == ".png") return Format::Png;
    if (ext == ".jpg") return Format::Jpg;
    if (ext == ".ico") return Format::Ico;
    if (ext == ".tif") return Format::Tif;
    if (ext == ".tga") return Format::Tga;
    if (ext == ".wbmp") return Format::Wbmp;
    if (ext == ".mng" || ext == ".pcx" || ext == ".wmf") return Format::Empty;
    return Format::None;
}

bool Read(Format f, std::span<const std::uint8_t> bytes, DecodedImage& img) {
    switch (f) {
        case Format::Bmp: return ReadBmp(bytes, img);
        case Format::Gif: return ReadGif(bytes, img);
        case Format::Jpg: return ReadJpeg(bytes, img);
        case Format::Png: return ReadPng(bytes, img);
        case Format::Ico: return ReadIco(bytes, img);
        case Format::Tif: return ReadTiff(bytes, img);
        case Format::Tga: return ReadTga(bytes, img);
        case Format::Wbmp: return ReadWbmp(bytes, img);
        default: return false;
    }
}

// The transparent index of a format that names none: the first palette
// entry that is exactly the key colour (magenta).
int MagentaIndex(const DecodedImage& img) {
    for (int i = 0; i < img.paletteCount; ++i) {
        const std::uint8_t* c = &img.palette[std::size_t(i) * 3];
        if (c[0] == 0xFF && c[1] == 0 && c[2] == 0xFF) return i;
    }
    return -1;
}

}  // namespace

int DecodePicture(const std::uint8_t* bytes, std::size_t count, std::string_view ext, RESPICTURE& pic) {
    Format format = FormatOf(ext);
    if (format == Format::None) return 0;
    if (format == Format::Empty) {
        // No reader for these: an empty picture that counts as loaded.
        std::uint32_t id = pic.nResId;
        // The id is taken out before the free and put back after it, so the emptied picture keeps
        // its identity.
        FreePicture(pic);
        pic.nResId = id;
        pic.nFlags = PIC_KEY;
        pic.nKey = kNoColor;
        pic.nFrames = 1;
        return 1;
    }
    DecodedImage img;
    if (!bytes || !Read(format, std::span<const std::uint8_t>(bytes, count), img) || img.frames.empty()) return 0;

    bool formatKey = format == Format::Gif || format == Format::Png;
    bool alpha = img.hasAlpha;
    bool indexed = img.Indexed();
    std::size_t frames = img.frames.size(), pixels = std::size_t(img.width) * img.height;
    // Index alone takes 1 byte, index with alpha 2, and B, G, R, A 4.
    std::size_t bpp = indexed ? (alpha ? 2 : 1) : 4;
    // Multiplied in 64 bits and tested before the casts below: the byte count must fit 32 bits and
    // the frame count 16. Three 640 x 480 frames at 4 bytes give 3686400.
    std::uint64_t total = std::uint64_t(frames) * pixels * bpp;
    if (total > 0xFFFFFFFFull || frames > 0xFFFF) return 0;

    RESPICTURE out;
    out.nResId = pic.nResId;
    out.nWidth = std::uint16_t(img.width);
    out.nHeight = std::uint16_t(img.height);
    // PIC_KEY is provisional: without alpha it is dropped at the end if no pixel had the key
    // colour.
    out.nFlags = PIC_KEY | (alpha ? PIC_ALPHA : 0);
    out.nFrames = std::uint16_t(frames);
    // The flag follows multiFrame but the table follows the frame count, so a single frame can
    // carry PIC_DELAYS with no table allocated here.
    if (img.multiFrame) out.nFlags |= PIC_DELAYS;
    out.nPixelBytes = std::uint32_t(total);
    out.pPixels = NewPixelBytes(out.nPixelBytes);
    if (!out.pPixels) return 0;
    if (frames > 1) {
        out.pDelays = NewDelays(out.nFrames);
        if (!out.pDelays) return 0;
        out.pDelays[0] = 100;
        for (std::size_t k = 1; k < frames; ++k) out.pDelays[k] = std::uint32_t(img.frames[k].delayCs) * 10;
    }

    std::size_t counted = 0;
    if (indexed) {
        out.nFlags |= PIC_INDEXED;
        out.pPalette = NewPalette();
        if (!out.pPalette) return 0;
        out.nPaletteCount = std::uint16_t(img.paletteCount);
        std::memcpy(out.pPalette, img.palette.data(), std::size_t(img.paletteCount) * 3);
        // A key of -1 means that no entry is transparent; it is stored as kNoColor and matches no
        // pixel below.
        int key = formatKey ? img.transIndex : MagentaIndex(img);
        out.nKey = key >= 0 ? std::uint32_t(key) : kNoColor;
        for (std::size_t k = 0; k < frames; ++k) {
            const DecodedFrame& f = img.frames[k];
            std::uint8_t* dst = out.pPixels + k * pixels * bpp;
            for (std::size_t i = 0; i < pixels; ++i) {
                std::uint8_t v = f.pixels[i];
                if (alpha) {
                    dst[2 * i] = v;
                    // In a picture with alpha, a frame that has no alpha plane of its own is
                    // written fully opaque.
                    dst[2 * i + 1] = f.alpha.empty() ? 255 : f.alpha[i];
                } else {
                    dst[i] = v;
                    if (key >= 0 && v == key) ++counted;
                }
            }
        }
    } else {
        // The colour that keys a picture without alpha: for PNG and GIF the
        // transparent colour the file names, black when it names none (an
        // RGB PNG without tRNS thus keys its black pixels); magenta for the
        // other formats.
        std::uint8_t kr = 0xFF, kg = 0, kb = 0xFF;
        if (formatKey) {
            kr = img.hasTransColor ? img.transColor[0] : 0;
            kg = img.hasTransColor ? img.transColor[1] : 0;
            kb = img.hasTransColor ? img.transColor[2] : 0;
        }
        // Red goes in the low byte, so r 0x10, g 0x20, b 0x30 give 0x302010. Pixels are stored B,
        // G, R, which is why the test below compares s[2] with kr.
        out.nKey = std::uint32_t(kr) | (std::uint32_t(kg) << 8) | (std::uint32_t(kb) << 16);
        for (std::size_t k = 0; k < frames; ++k) {
            const DecodedFrame& f = img.frames[k];
            std::uint8_t* dst = out.pPixels + k * pixels * 4;
            for (std::size_t i = 0; i < pixels; ++i) {
                const std::uint8_t* s = &f.pixels[3 * i];
                dst[4 * i] = s[0];
                dst[4 * i + 1] = s[1];
                dst[4 * i + 2] = s[2];
                if (alpha) {
                    dst[4 * i + 3] = f.alpha.empty() ? 255 : f.alpha[i];
                } else if (s[2] == kr && s[1] == kg && s[0] == kb) {
                    // Keyed pixels also get alpha 0, so the key shows in the pixel data as well as
                    // in nKey.
                    dst[4 * i + 3] = 0;
                    ++counted;
                } else {
                    dst[4 * i + 3] = 255;
                }
            }
        }
    }
    // Keying stays on only if some pixel in some frame matched; nKey itself is kept.
    if (!alpha && counted == 0) out.nFlags &= ~PIC_KEY;
    pic = std::move(out);
    return 1;
}

// The file buffer is released on return, which is fine because the picture holds its own copies of
// pixels and palette.
int DecodePictureFile(std::string_view path, std::string_view ext, RESPICTURE& pic) {
    std::size_t count = 0;
    auto bytes = LoadWholeFile(path, count);
    if (!bytes) return 0;
    return DecodePicture(reinterpret_cast<const std::uint8_t*>(bytes.get()), count, ext, pic);
}
