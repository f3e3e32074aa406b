// ICO (the first image of the file: a DIB with its AND mask, or a PNG),
// TGA (colour-mapped, true-colour and grey, plain and run-length) and WBMP.
#include <cstring>

#include "engine/DecodedImage.h"

namespace {
// Builds a little-endian value byte by byte, so p needs no alignment and the host's byte order
// does not matter: 0x34 0x12 gives 0x1234. No length is checked here; the caller must have made
// sure that the bytes exist.
std::uint32_t U16(const std::uint8_t* p) { return std::uint32_t(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
// Spreads the entries evenly from black to white with equal red, green and blue: 256 entries give
// entry i the grey i, and two entries give 0 and 255. A single entry becomes black, which also
// avoids dividing by zero.
void GreyPalette(DecodedImage& out, int entries) {
    out.paletteCount = entries;
    out.palette.resize(std::size_t(entries) * 3);
    for (int i = 0; i < entries; ++i)
        std::memset(&out.palette[std::size_t(i) * 3], entries > 1 ? i * 255 / (entries - 1) : 0, 3);
}
}  // namespace

// Needs the 6-byte header and one 16-byte directory entry. Types 1 and 2 are icon and cursor;
// further entries are not looked at, whatever the count says.
bool ReadIco(std::span<const std::uint8_t> bytes, DecodedImage& out) {
    if (bytes.size() < 6 + 16) return false;
    std::uint32_t type = U16(bytes.data() + 2), count = U16(bytes.data() + 4);
    if (U16(bytes.data()) != 0 || (type != 1 && type != 2) || count == 0) return false;
    const std::uint8_t* e = bytes.data() + 6;
    std::uint32_t size = U32(e + 8), offset = U32(e + 12);
    // Subtracting only after the offset has passed its own test keeps the sum of two 32-bit file
    // values from wrapping past the check.
    if (offset > bytes.size() || size > bytes.size() - offset) return false;
    std::span<const std::uint8_t> image = bytes.subspan(offset, size);
    static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (image.size() >= 8 && std::memcmp(image.data(), kPng, 8) == 0) return ReadPng(image, out);
    return ReadDib(image, 0, true, out);
}

// Works in three steps: check the header and take the colour map, unpack the pixels into raw in
// file order, then copy them into the frame from the top left. False can come back after out has
// been partly filled, so the caller must not use it then.
bool ReadTga(std::span<const std::uint8_t> bytes, DecodedImage& out) {
    if (bytes.size() < 18) return false;
    const std::uint8_t* h = bytes.data();
    int idLength = h[0], mapType = h[1], imageType = h[2];
    std::uint32_t mapFirst = U16(h + 3), mapLength = U16(h + 5), mapBits = h[7];
    std::uint32_t width = U16(h + 12), height = U16(h + 14), bits = h[16], descriptor = h[17];
    bool rle = imageType >= 9;
    int kind = imageType & 7;  // 1 colour-mapped, 2 true colour, 3 grey
    // Clearing bit 3 folds the run-length types 9 to 11 onto 1 to 3, so one range test covers
    // both; type 10, for example, is run-length true colour.
    if ((imageType & ~8) < 1 || (imageType & ~8) > 3 || !SizeAcceptable(width, height)) return false;
    if (kind == 1 && (mapType != 1 || bits != 8)) return false;
    if (kind == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return false;
    if (kind == 3 && bits != 8) return false;

    std::size_t pos = 18 + std::size_t(idLength);
    out = DecodedImage{};
    out.width = int(width);
    out.height = int(height);
    // A map can also come with a true-colour or grey image. Its colours are then unused, but its
    // bytes must still be stepped over to reach the pixels.
    if (mapType == 1) {
        std::size_t entry = (mapBits + 7) / 8;
        if (entry < 2 || entry > 4) return false;
        std::size_t mapBytes = entry * mapLength;
        if (pos + mapBytes > bytes.size()) return false;
        if (kind == 1) {
            // Pixels are single bytes, so the map must end by index 256. Entries below mapFirst
            // stay black: first 16 and length 16 give 32 palette entries, the lower 16 of them
            // black.
            if (mapFirst + mapLength > 256 || mapFirst + mapLength == 0) return false;
            out.paletteCount = int(mapFirst + mapLength);
            out.palette.assign(std::size_t(out.paletteCount) * 3, 0);
            for (std::uint32_t i = 0; i < mapLength; ++i) {
                const std::uint8_t* c = bytes.data() + pos + i * entry;
                std::uint8_t* p = &out.palette[(mapFirst + i) * 3];
                if (entry == 2) {
                    // Two-byte entries hold five bits a channel with red on top. Scaling by 255 /
                    // 31 maps 31 to 255 and 16 to 131.
                    std::uint32_t v = U16(c);
                    p[0] = std::uint8_t(((v >> 10) & 31) * 255 / 31);
                    p[1] = std::uint8_t(((v >> 5) & 31) * 255 / 31);
                    p[2] = std::uint8_t((v & 31) * 255 / 31);
                } else {
                    // The file stores blue first while the palette is red first, so the outer
                    // bytes swap. A fourth byte is ignored.
                    p[0] = c[2];
                    p[1] = c[1];
                    p[2] = c[0];
                }
            }
        }
        pos += mapBytes;
    }
    if (kind == 3) GreyPalette(out, 256);
    bool alpha = kind == 2 && bits == 32;
    DecodedFrame& f = out.AddFrame(alpha);
    out.hasAlpha = alpha;
    std::size_t unit = (bits + 7) / 8, n = std::size_t(width) * height;

    // Gather the raw pixels in file order first.
    std::vector<std::uint8_t> raw(n * unit);
    if (!rle) {
        if (pos + raw.size() > bytes.size()) return false;
        std::memcpy(raw.data(), bytes.data() + pos, raw.size());
    } else {
        std::size_t o = 0;
        // Packets are unpacked until the image is full. They may run across row ends, because raw
        // is one continuous buffer.
        while (o < raw.size()) {
            if (pos >= bytes.size()) return false;
            std::uint8_t c = bytes[pos++];
            // The low seven bits hold the count less one and the top bit marks a run: 0x83 repeats
            // one stored pixel four times, 0x03 is followed by four separate pixels.
            std::size_t count = (c & 0x7F) + 1;
            // A packet that would run past the last pixel fails the whole image instead of being
            // cut short.
            if (o + count * unit > raw.size()) return false;
            if (c & 0x80) {
                if (pos + unit > bytes.size()) return false;
                for (std::size_t k = 0; k < count; ++k) std::memcpy(&raw[o + k * unit], &bytes[pos], unit);
                pos += unit;
            } else {
                if (pos + count * unit > bytes.size()) return false;
                std::memcpy(&raw[o], &bytes[pos], count * unit);
                pos += count * unit;
            }
            o += count * unit;
        }
    }
    // Without these bits rows run bottom up and columns left to right. In a bottom-up image of
    // height 10, output row 0 comes from file row 9.
    bool top = descriptor & 0x20, right = descriptor & 0x10;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint32_t sy = top ? y : height - 1 - y;
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t sx = right ? width - 1 - x : x;
            const std::uint8_t* s = &raw[(std::size_t(sy) * width + sx) * unit];
            std::size_t d = std::size_t(y) * width + x;
            if (out.Indexed()) {
                f.pixels[d] = s[0];
            } else if (unit == 2) {
                std::uint32_t v = U16(s);
                // Frame pixels are blue first, unlike the palette, so the lowest five bits go into
                // the first byte.
                f.pixels[3 * d] = std::uint8_t((v & 31) * 255 / 31);
                f.pixels[3 * d + 1] = std::uint8_t(((v >> 5) & 31) * 255 / 31);
                f.pixels[3 * d + 2] = std::uint8_t(((v >> 10) & 31) * 255 / 31);
            } else {
                std::memcpy(&f.pixels[3 * d], s, 3);
                if (alpha) f.alpha[d] = s[3];
            }
        }
    }
    return true;
}

bool ReadWbmp(std::span<const std::uint8_t> bytes, DecodedImage& out) {
    std::size_t pos = 0;
    // Reads a number in groups of seven bits, highest first, where a set top bit says that another
    // byte follows: 0x81 0x00 gives 128. It fails at the end of the data or when a fifth byte
    // still asks for more.
    auto multiByte = [&](std::uint32_t& v) {
        v = 0;
        for (int k = 0; k < 5; ++k) {
            if (pos >= bytes.size()) return false;
            std::uint8_t b = bytes[pos++];
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    };
    std::uint32_t type, width, height;
    if (!multiByte(type) || type != 0 || pos >= bytes.size()) return false;
    ++pos;  // fixed header field
    if (!multiByte(width) || !multiByte(height) || !SizeAcceptable(width, height)) return false;
    // Rows are padded to whole bytes, so a width of 10 takes 2 bytes a row.
    std::size_t stride = (width + 7) / 8;
    if (bytes.size() - pos < stride * height) return false;
    out = DecodedImage{};
    out.width = int(width);
    out.height = int(height);
    GreyPalette(out, 2);
    DecodedFrame& f = out.AddFrame(false);
    // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1, shifted right by 5.
    // The bit serves directly as an index into the two-entry palette.
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            f.pixels[std::size_t(y) * width + x] = (bytes[pos + y * stride + (x >> 3)] >> (7 - (x & 7))) & 1;
    return true;
}
