// BMP and device-independent bitmaps: 1, 4, 8, 16, 24 and 32 bits, RLE4 and
// RLE8, bottom-up and top-down rows, Windows and OS/2 headers. Palettes keep
// their own entry count (biClrUsed, else 2^bpp). A 32-bit BI_RGB bitmap
// whose fourth bytes are all zero is opaque; otherwise they are its alpha.
#include <bit>
#include <cstring>

#include "engine/DecodedImage.h"

namespace {

// Builds the value from single bytes, low byte first, so neither the alignment of p nor the host's
// byte order matters: 34 12 (hex) gives 0x1234. Callers check that the bytes exist.
std::uint32_t U16(const std::uint8_t* p) { return std::uint32_t(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// One channel of a packed pixel. The shift drops the zero bits below the mask and max is the
// largest value the channel can hold: 0x7C00 gives shift 10 and max 31.
struct Mask {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;
    explicit Mask(std::uint32_t m = 0) : mask(m) {
        // A zero mask leaves max at 0, which is why Get returns before its division.
        if (!m) return;
        shift = std::countr_zero(m);
        max = m >> shift;
    }
    std::uint8_t Get(std::uint32_t px) const {
        if (!mask) return 0;
        // Scaled to 0..255 in 64 bits, because a mask may be up to 32 bits wide and the product
        // with 255 would overflow. A 5-bit 16 becomes 16 * 255 / 31 = 131, and 31 becomes 255.
        std::uint64_t v = (px & mask) >> shift;
        return std::uint8_t(v * 255 / max);
    }
};

// Run-length decoding into a bottom-up index buffer.
bool DecodeRle(std::span<const std::uint8_t> in, int width, int height, bool four, std::vector<std::uint8_t>& idx) {
    // The cursor in stored order: y counts up from the bottom row, and x and y may run past the
    // picture.
    int x = 0, y = 0;
    std::size_t i = 0;
    auto put = [&](std::uint8_t v) {
        // Pixels beyond the right or top edge are dropped while x still advances, so an overlong
        // run cannot spill into the next row. Row y = 0 lands in the last row of the buffer.
        if (x < width && y < height) idx[std::size_t(height - 1 - y) * width + x] = v;
        ++x;
    };
    // Codes come in byte pairs; a lone last byte is ignored.
    while (i + 1 < in.size()) {
        std::uint8_t n = in[i], v = in[i + 1];
        i += 2;
        if (n > 0) {
            // In RLE4 the two nibbles alternate, high one first: count 5 with value 0x3A gives 3,
            // A, 3, A, 3.
            for (int k = 0; k < n; ++k) put(four ? ((k & 1) ? (v & 0x0F) : (v >> 4)) : v);
            continue;
        }
        // A zero count is an escape: 0 ends the row, 1 ends the bitmap, 2 moves the cursor, and 3
        // or more is the length of a literal run.
        if (v == 0) {
            x = 0;
            ++y;
        } else if (v == 1) {
            return true;
        } else if (v == 2) {
            if (i + 2 > in.size()) return false;
            // Pixels jumped over are not written and keep what the buffer held.
            x += in[i];
            y += in[i + 1];
            i += 2;
        } else {
            // Literal pixels fill whole bytes and are padded to an even count: 5 pixels in RLE4
            // take 3 bytes, padded to 4.
            std::size_t bytes = four ? (v + 1) / 2 : v;
            std::size_t padded = (bytes + 1) & ~std::size_t(1);
            if (i + bytes > in.size()) return false;
            for (int k = 0; k < v; ++k) {
                std::uint8_t b = in[i + (four ? k / 2 : k)];
                put(four ? ((k & 1) ? (b & 0x0F) : (b >> 4)) : b);
            }
            // The pad byte may be absent at the end of the data, so the step is limited to what is
            // left and i never passes the end.
            i += std::min(padded, in.size() - i);
        }
        if (y >= height) return true;
    }
    return true;  // a missing end-of-bitmap keeps what was decoded
}

}  // namespace

// The span starts at the info header, and pixelOffset counts from there; 0 means the pixels follow
// the header, masks and palette. With iconMask the header's height covers both the colour rows and
// the AND mask. On failure out may already have been reset or partly filled.
bool ReadDib(std::span<const std::uint8_t> dib, std::size_t pixelOffset, bool iconMask, DecodedImage& out) {
    if (dib.size() < 12) return false;
    const std::uint8_t* d = dib.data();
    // The header's first field is its own size and selects the layout: 12 is OS/2, 40 or more is
    // Windows, and sizes between them are refused.
    std::uint32_t infoSize = U32(d);
    if (infoSize < 12 || infoSize > dib.size()) return false;
    // 64 bits, so that negating the lowest 32-bit height stays defined.
    std::int64_t width, height;
    std::uint32_t bpp, compression = 0, clrUsed = 0;
    bool os2 = infoSize == 12;
    if (os2) {
        width = U16(d + 4);
        height = std::int16_t(U16(d + 6));
        bpp = U16(d + 10);
    } else {
        if (infoSize < 40) return false;
        width = std::int32_t(U32(d + 4));
        height = std::int32_t(U32(d + 8));
        bpp = U16(d + 14);
        compression = U32(d + 16);
        clrUsed = U32(d + 32);
    }
    bool topDown = height < 0;
    if (topDown) height = -height;
    // An icon of 32 rows declares 64. The sign is already gone here, so both row orders halve
    // alike.
    if (iconMask) height /= 2;
    // A negative width is passed as 0, since converting it to unsigned would turn it into a huge
    // number; the next line then refuses it.
    if (!SizeAcceptable(std::uint64_t(width < 0 ? 0 : width), std::uint64_t(height))) return false;
    if (width <= 0) return false;
    int w = int(width), h = int(height);

    std::size_t pos = infoSize;
    Mask rm, gm, bm, am;
    bool bitfields = compression == 3 || compression == 6;
    if (bitfields) {
        if (bpp != 16 && bpp != 32) return false;
        std::size_t masks = compression == 6 ? 16 : 12;
        const std::uint8_t* m;
        // Headers of 52 bytes or more hold the masks themselves, at offset 40. Shorter ones are
        // followed by them, so pos must step over the masks to reach what comes next.
        if (infoSize >= 52) {
            m = d + 40;
            if (infoSize >= 56) masks = 16;
            else masks = 12;
        } else {
            if (pos + masks > dib.size()) return false;
            m = d + pos;
            pos += masks;
        }
        rm = Mask(U32(m));
        gm = Mask(U32(m + 4));
        bm = Mask(U32(m + 8));
        if (masks == 16) am = Mask(U32(m + 12));
    } else if (compression == 0 || compression == 1 || compression == 2) {
        if (compression == 1 && bpp != 8) return false;
        if (compression == 2 && bpp != 4) return false;
        // DecodeRle fills rows from the bottom up only.
        if (compression != 0 && topDown) return false;
    } else {
        return false;
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;

    out = DecodedImage{};
    out.width = w;
    out.height = h;
    if (bpp <= 8) {
        // Limited to 256 because a pixel index is one byte at most.
        std::uint32_t count = clrUsed ? clrUsed : (1u << bpp);
        if (count > 256) count = 256;
        std::size_t entry = os2 ? 3 : 4;
        if (pos + count * entry > dib.size()) return false;
        out.paletteCount = int(count);
        out.palette.resize(count * 3);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* e = d + pos + i * entry;
            // File entries are blue first, with a fourth byte except in OS/2 files; the palette is
            // stored red first.
            out.palette[i * 3] = e[2];
            out.palette[i * 3 + 1] = e[1];
            out.palette[i * 3 + 2] = e[0];
        }
        pos += count * entry;
    }
    if (pixelOffset != 0) {
        if (pixelOffset > dib.size()) return false;
        // An explicit offset overrides the computed position. Either way pos has been checked
        // against the size, as subspan requires.
        pos = pixelOffset;
    }
    std::span<const std::uint8_t> data = dib.subspan(pos);
    // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, giving (120 + 31) / 32 * 4 =
    // 16 bytes.
    std::size_t stride = ((std::size_t(w) * bpp + 31) / 32) * 4;
    DecodedFrame& f = out.AddFrame(false);
    auto rowOf = [&](int y) { return topDown ? y : h - 1 - y; };  // stored row of picture row y

    if (compression == 1 || compression == 2) {
        if (!DecodeRle(data, w, h, compression == 2, f.pixels)) return false;
        return true;
    }
    // The loops below read without further bounds checks and rely on this test.
    if (data.size() < stride * std::size_t(h)) return false;
    bool anyAlpha = false;
    std::vector<std::uint8_t> alpha;
    if (bpp == 32) alpha.assign(std::size_t(w) * h, 255);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = data.data() + stride * std::size_t(rowOf(y));
        std::uint8_t* px = f.pixels.data() + std::size_t(y) * w * (bpp <= 8 ? 1 : 3);
        for (int x = 0; x < w; ++x) {
            switch (bpp) {
                case 1: px[x] = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
                case 4: px[x] = (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4); break;
                case 8: px[x] = row[x]; break;
                case 16: {
                    std::uint32_t v = U16(row + 2 * x);
                    // Without masks, 16-bit pixels are 5-5-5 with the top bit unused.
                    if (!bitfields) {
                        rm = Mask(0x7C00);
                        gm = Mask(0x03E0);
                        bm = Mask(0x001F);
                    }
                    // Channels are written blue, green, red, the order the 24-bit case copies
                    // straight from the file.
                    px[3 * x] = bm.Get(v);
                    px[3 * x + 1] = gm.Get(v);
                    px[3 * x + 2] = rm.Get(v);
                    break;
                }
                case 24: std::memcpy(px + 3 * x, row + 3 * x, 3); break;
                case 32: {
                    std::uint32_t v = U32(row + 4 * x);
                    std::uint8_t a;
                    if (bitfields) {
                        px[3 * x] = bm.Get(v);
                        px[3 * x + 1] = gm.Get(v);
                        px[3 * x + 2] = rm.Get(v);
                        // With no alpha mask a stays 0, so anyAlpha is never set and the picture
                        // ends up opaque.
                        a = am.mask ? am.Get(v) : 0;
                    } else {
                        std::memcpy(px + 3 * x, row + 4 * x, 3);
                        a = row[4 * x + 3];
                    }
                    alpha[std::size_t(y) * w + x] = a;
                    anyAlpha |= a != 0;
                    break;
                }
            }
        }
    }
    if (anyAlpha) {
        f.alpha = std::move(alpha);
        out.hasAlpha = true;
    }
    if (iconMask) {
        // The AND mask: a set bit is a transparent pixel. A 32-bit icon with
        // a real alpha channel keeps it; the others take the mask as alpha.
        std::size_t maskStride = ((std::size_t(w) + 31) / 32) * 4;
        // The mask follows the colour rows, one bit per pixel in the same row order, each row
        // padded to 4 bytes. If the data is too short for it, the picture stays without alpha.
        std::size_t maskPos = stride * std::size_t(h);
        if (!out.hasAlpha && data.size() >= maskPos + maskStride * h) {
            f.alpha.assign(std::size_t(w) * h, 255);
            for (int y = 0; y < h; ++y) {
                const std::uint8_t* row = data.data() + maskPos + maskStride * std::size_t(rowOf(y));
                for (int x = 0; x < w; ++x)
                    if ((row[x >> 3] >> (7 - (x & 7))) & 1) f.alpha[std::size_t(y) * w + x] = 0;
            }
            out.hasAlpha = true;
        }
    }
    return true;
}

bool ReadBmp(std::span<const std::uint8_t> bytes, DecodedImage& out) {
    if (bytes.size() < 14 + 12 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    std::uint32_t offBits = U32(bytes.data() + 10);
    // The file counts the pixel offset from its own start, while ReadDib counts from behind the
    // 14-byte file header: 54 becomes 40. An offset below 26 would point into the headers and is
    // passed as 0, so the position is computed.
    std::size_t offset = offBits >= 14 + 12 ? offBits - 14 : 0;
    return ReadDib(bytes.subspan(14), offset, false, out);
}
