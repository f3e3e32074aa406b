// TIFF through libtiff, first page only. Palette and grey pages of up to 8
// bits in strips stay indexed; 8-bit RGB(A) strips are read as stored;
// everything else through libtiff's RGBA interface, with alpha when the
// page has an extra alpha sample.
#include <tiffio.h>

#include <cstring>

#include "engine/DecodedImage.h"

namespace {
// As much as the largest picture's RGBA pixels take.
constexpr std::uint64_t kMaxTiffChunkBytes = kMaxPicturePixels * 4;

// The whole file in memory, handed to libtiff as its client handle. The bytes are borrowed, and
// pos may lie beyond their end after a seek.
struct Source {
    std::span<const std::uint8_t> bytes;
    toff_t pos = 0;
};
// Copies what is left and returns that count, so a read across the end comes back short: at pos 8
// of 10 bytes, a request for 4 yields 2. The test on pos comes first because the unsigned
// subtraction below it would wrap.
tsize_t ReadFn(thandle_t h, tdata_t buf, tsize_t size) {
    auto* s = static_cast<Source*>(h);
    if (size < 0 || s->pos > s->bytes.size()) return 0;
    std::size_t n = std::min<std::size_t>(std::size_t(size), s->bytes.size() - s->pos);
    std::memcpy(buf, s->bytes.data() + s->pos, n);
    s->pos += n;
    return tsize_t(n);
}
tsize_t WriteFn(thandle_t, tdata_t, tsize_t) { return 0; }
// toff_t is unsigned, so a backward seek relies on wraparound: pos 8 with an offset of -4 gives 4.
// The result is not held to the file's size; ReadFn returns 0 from a position past the end.
toff_t SeekFn(thandle_t h, toff_t off, int whence) {
    auto* s = static_cast<Source*>(h);
    toff_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : s->bytes.size();
    s->pos = base + off;
    return s->pos;
}
int CloseFn(thandle_t) { return 0; }
toff_t SizeFn(thandle_t h) { return static_cast<Source*>(h)->bytes.size(); }
// Returning 0 declines memory mapping, which leaves libtiff to fetch its data through ReadFn and
// SeekFn.
int MapFn(thandle_t, tdata_t*, toff_t*) { return 0; }
void UnmapFn(thandle_t, tdata_t, toff_t) {}

// libtiff's plain handlers are process-wide, so the previous ones are kept and put back when the
// read ends.
struct Quiet {
    TIFFErrorHandler err, warn;
    Quiet() : err(TIFFSetErrorHandler(nullptr)), warn(TIFFSetWarningHandler(nullptr)) {}
    ~Quiet() {
        TIFFSetErrorHandler(err);
        TIFFSetWarningHandler(warn);
    }
};

// Builds the palette first, then unpacks each row to one index byte per pixel. A false return can
// leave the palette and a partly filled frame in out, which the caller must clear.
bool ReadIndexed(TIFF* tif, std::uint32_t w, std::uint32_t h, int bps, int photometric, DecodedImage& out) {
    int entries = 1 << bps;
    out.paletteCount = entries;
    out.palette.assign(std::size_t(entries) * 3, 0);
    if (photometric == PHOTOMETRIC_PALETTE) {
        std::uint16_t *r, *g, *b;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b)) return false;
        for (int i = 0; i < entries; ++i) {
            // Colour map entries are 16 bits wide and the high byte is kept, so 65535 becomes 255.
            // The palette is stored red first, unlike the blue-first pixels of the colour paths.
            out.palette[i * 3] = std::uint8_t(r[i] >> 8);
            out.palette[i * 3 + 1] = std::uint8_t(g[i] >> 8);
            out.palette[i * 3 + 2] = std::uint8_t(b[i] >> 8);
        }
    } else {
        for (int i = 0; i < entries; ++i) {
            // Spreads the grey levels evenly over 0 to 255: 2 bits give 0, 85, 170 and 255, and a
            // page where zero is white gets the same steps reversed.
            int v = entries > 1 ? i * 255 / (entries - 1) : 0;
            if (photometric == PHOTOMETRIC_MINISWHITE) v = 255 - v;
            std::memset(&out.palette[i * 3], v, 3);
        }
    }
    DecodedFrame& f = out.AddFrame(false);
    tmsize_t lineSize = TIFFScanlineSize(tif);
    // A row must hold w * bps bits, or the unpacking below would read past the line buffer. Ten
    // 1-bit pixels, for instance, need more than the 8 bits of a single byte.
    if (lineSize <= 0 || std::uint64_t(lineSize) * 8 < std::uint64_t(w) * bps) return false;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineSize));
    for (std::uint32_t y = 0; y < h; ++y) {
        if (TIFFReadScanline(tif, line.data(), y, 0) < 0) return false;
        std::uint8_t* d = f.pixels.data() + std::size_t(y) * w;
        for (std::uint32_t x = 0; x < w; ++x) {
            std::size_t bit = std::size_t(x) * bps;
            // Samples are packed from the high bits down. With 4 bits and x = 3, bit is 12, so
            // byte 1 is shifted by 8 - 4 - 4 = 0 and the mask 15 keeps its low half.
            d[x] = bps == 8 ? line[x] : std::uint8_t((line[bit >> 3] >> (8 - bps - (bit & 7))) & (entries - 1));
        }
    }
    return true;
}
}  // namespace

// Checks the page's size and layout, then takes one of three paths: indexed, stored RGB(A), or
// libtiff's RGBA conversion. A failure before out is reset leaves it as the caller passed it; a
// later one leaves it empty.
bool ReadTiff(std::span<const std::uint8_t> bytes, DecodedImage& out) {
    Quiet quiet;
    Source src{bytes};
    TIFF* tif = TIFFClientOpen("memory", "rm", &src, ReadFn, WriteFn, SeekFn, CloseFn, SizeFn, MapFn, UnmapFn);
    if (!tif) return false;
    // Closes the handle on every return. It is declared after quiet and src, so it is destroyed
    // before them and TIFFClose still has its client data and silenced handlers.
    struct Closer {
        TIFF* t;
        ~Closer() { TIFFClose(t); }
    } closer{tif};
    std::uint32_t w = 0, h = 0;
    std::uint16_t bps = 1, spp = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
    if (!SizeAcceptable(w, h)) return false;
    // libtiff reads a strip or tile whole into a buffer of its decoded size,
    // which a short compressed file can make huge through its samples per
    // pixel or rows per strip: such a page is refused before it is read.
    std::uint64_t chunk = TIFFIsTiled(tif) ? TIFFTileSize64(tif) : TIFFStripSize64(tif);
    if (chunk == 0 || chunk > kMaxTiffChunkBytes) return false;
    out = DecodedImage{};
    out.width = int(w);
    out.height = int(h);
    // Tiled pages are kept out because TIFFReadScanline reads only pages stored in strips.
    bool indexable = spp == 1 && (bps == 1 || bps == 2 || bps == 4 || bps == 8) && !TIFFIsTiled(tif) &&
                     (photometric == PHOTOMETRIC_PALETTE || photometric == PHOTOMETRIC_MINISBLACK ||
                      photometric == PHOTOMETRIC_MINISWHITE);
    if (indexable) {
        if (ReadIndexed(tif, w, h, bps, photometric, out)) return true;
        // Drops the palette and any rows already unpacked, so a failed read leaves no partial
        // picture.
        out = DecodedImage{};
        return false;
    }
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    // Only the first extra sample is considered; one of unspecified meaning does not count as
    // alpha.
    bool alpha = extraCount > 0 && extra && (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
    // Contiguous planes are required because the loop below expects all samples of a pixel side by
    // side in one scanline.
    if (photometric == PHOTOMETRIC_RGB && bps == 8 && (spp == 3 || spp == 4) && planar == PLANARCONFIG_CONTIG &&
        !TIFFIsTiled(tif)) {
        // Plain 8-bit RGB(A) strips are read as stored, so straight alpha
        // stays straight (the RGBA interface would premultiply it).
        out.hasAlpha = alpha && spp == 4;
        DecodedFrame& f = out.AddFrame(out.hasAlpha);
        tmsize_t lineSize = TIFFScanlineSize(tif);
        // Each pixel takes spp bytes of the line, so a shorter scanline would be read past its
        // end.
        if (lineSize < tmsize_t(w) * spp) {
            out = DecodedImage{};
            return false;
        }
        std::vector<std::uint8_t> line(static_cast<std::size_t>(lineSize));
        for (std::uint32_t y = 0; y < h; ++y) {
            if (TIFFReadScanline(tif, line.data(), y, 0) < 0) {
                out = DecodedImage{};
                return false;
            }
            for (std::uint32_t x = 0; x < w; ++x) {
                std::size_t d = std::size_t(y) * w + x;
                const std::uint8_t* p = &line[std::size_t(x) * spp];
                // Pixels are stored blue first: samples 10, 20, 30 become 30, 20, 10. Alpha goes
                // to its own plane, so a pixel takes three bytes here even when the file has four
                // samples.
                f.pixels[3 * d] = p[2];
                f.pixels[3 * d + 1] = p[1];
                f.pixels[3 * d + 2] = p[0];
                if (out.hasAlpha) f.alpha[d] = p[3];
            }
        }
        return true;
    }
    std::vector<std::uint32_t> rgba(std::size_t(w) * h);
    // The top-left orientation makes row 0 the top one, as in the other paths. With the last
    // argument 0 libtiff carries on after decoding errors, so a damaged page may still be returned
    // partly filled.
    if (!TIFFReadRGBAImageOriented(tif, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0)) {
        out = DecodedImage{};
        return false;
    }
    out.hasAlpha = alpha;
    DecodedFrame& f = out.AddFrame(alpha);
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        std::uint32_t p = rgba[i];
        f.pixels[3 * i] = std::uint8_t(TIFFGetB(p));
        f.pixels[3 * i + 1] = std::uint8_t(TIFFGetG(p));
        f.pixels[3 * i + 2] = std::uint8_t(TIFFGetR(p));
        if (alpha) f.alpha[i] = std::uint8_t(TIFFGetA(p));
    }
    return true;
}
