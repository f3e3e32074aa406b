/*
 * Loads a ".pps" picture by moving one cursor through header, palette part, frames and trailer,
 * checking each length before the bytes are read. Each frame's planes go to DecodePpsFrame, which
 * chooses a decoder from the coding number and frame flags and interleaves alpha where the layout
 * has it. Two kinds of trouble are kept apart: sizes that disagree end in Corrupt, which frees the
 * picture, while damaged run-length or zlib data is only logged and loading goes on.
 */
#include "engine/PpsReader.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "engine/EngineUtil.h"

namespace {

// Larger pictures than this are no engine asset.
constexpr std::uint64_t kMaxDecoded = 256ull * 1024 * 1024;

// Little-endian, built byte by byte so that alignment and host order do not matter: 0x34 0x12
// gives 0x1234.
std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
    // Each byte is widened before its shift, since a top byte of 0x80 or more shifted by 24 would
    // not fit a signed int.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// One run-length decoder for both unit sizes.
template <std::size_t Unit>
bool UnpackRle(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::size_t& written) {
    std::size_t i = 0, o = 0;
    written = 0;
    while (i < in.size()) {
        std::uint8_t c = in[i];
        // For example c = 0x0D gives n = 3 and op = 1: three literal units follow.
        std::size_t n = c >> 2;
        int op = c & 3;
        std::size_t head = 1;
        if (op >= 2) {
            if (i + 1 >= in.size()) return false;
            // The second byte extends the count: c = 0x0A followed by 1 gives 2 + 64 = 66 repeats.
            // The largest count is 63 + 255 * 64 = 16383.
            n += std::size_t(in[i + 1]) * 64;
            head = 2;
        }
        std::size_t bytes = n * Unit;
        // A step that does not fit is dropped whole, not cut. Breaking leaves i short of the
        // input's end, which is what makes the final return false.
        if (o + bytes > out.size()) break;
        if (op == 0 || op == 2) {
            if (i + head + Unit > in.size()) break;
            const std::uint8_t* v = &in[i + head];
            if (bytes == 0) {
                // A run of nothing still consumes its value.
            } else if constexpr (Unit == 1) {
                std::memset(out.data() + o, *v, bytes);
            } else {
                for (std::size_t k = 0; k < n; ++k) std::memcpy(out.data() + o + k * Unit, v, Unit);
            }
            i += head + Unit;
        } else {
            if (i + head + bytes > in.size()) break;
            if (bytes) std::memcpy(out.data() + o, &in[i + head], bytes);
            i += head + bytes;
        }
        o += bytes;
    }
    written = o;
    // True means that the input was used up, not that the output is full: a short but well-formed
    // input leaves the tail of `out` untouched.
    return i >= in.size();
}

// A plane whose data does not decode whole (a damaged zlib stream, one cut
// short or too long, a run past the plane or the frame) keeps what was
// decoded up to there, and the rest of the frame stays as it was: a damaged
// picture is drawn as far as it goes rather than failing its load, which
// would end the program.
void Inflate(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    uLongf len = uLongf(out.size());
    int rc = uncompress(out.data(), &len, in.data(), uLong(in.size()));
    // A valid stream that is too short returns Z_OK with a smaller len, so both are tested; the
    // logged code is then 0.
    if (rc != Z_OK || len != out.size()) WriteGameLog("pps:zlib解压失败(%d)", rc);
}

// Turns a failed decode into a log line, so the caller carries on with what was written.
void ByteCode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    std::size_t w;
    if (!UnpackRle8(in, out, w)) WriteGameLog("%s", "pps:帧数据损坏!");
}
void TripleCode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    std::size_t w;
    if (!UnpackRle24(in, out, w)) WriteGameLog("%s", "pps:帧数据损坏!");
}

}  // namespace

bool UnpackRle8(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::size_t& written) {
    return UnpackRle<1>(in, out, written);
}

bool UnpackRle24(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::size_t& written) {
    return UnpackRle<3>(in, out, written);
}

void UnpackPpsData(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::uint16_t frameFlags) {
    // The zlib flag is tested first and wins over the index flag: flags 0x21 are inflated, not
    // run-length decoded.
    if (frameFlags & PPSF_ZLIB) Inflate(in, out);
    else if (frameFlags & PPSF_INDEX) ByteCode(in, out);
    else TripleCode(in, out);
}

void MergeAlphaPlane(const std::uint8_t* colour, const std::uint8_t* alpha, std::uint8_t* out, std::size_t pixels,
                     int mode) {
    // `out` must hold 2 bytes per pixel for mode 8 and 4 for mode 0x20; any other mode writes
    // nothing.
    if (mode == 8) {
        for (std::size_t i = 0; i < pixels; ++i) {
            out[2 * i] = colour[i];
            out[2 * i + 1] = alpha[i];
        }
    } else if (mode == 0x20) {
        for (std::size_t i = 0; i < pixels; ++i) {
            std::memcpy(out + 4 * i, colour + 3 * i, 3);
            out[4 * i + 3] = alpha[i];
        }
    }
}

// `out` must already be exactly the size of the layout the frame flags describe, since the merge
// writes by pixel count without looking at its length. ReadPpsPicture checks this before calling.
bool DecodePpsFrame(std::span<const std::uint8_t> plane1, std::span<const std::uint8_t> plane2,
                    std::span<std::uint8_t> out, const PPSHEADER& header, const PPSFRAMEHEADER& frame, int coding) {
    std::size_t pixels = std::size_t(header.width) * header.height;
    bool indexed = frame.flags & PPSF_INDEX, alphaPlane = frame.flags & PPSF_ALPHAPLANE;
    if (coding == 1) {
        // Already in the decoded layout, planes read as one run of bytes.
        if (plane1.size() + plane2.size() < out.size()) return false;
        // The split between the planes carries no meaning here. With 100 bytes wanted and planes
        // of 60 and 50, all 60 are copied, then 40, and the last 10 are ignored.
        std::size_t first = std::min(plane1.size(), out.size());
        if (first) std::memcpy(out.data(), plane1.data(), first);
        if (first < out.size()) std::memcpy(out.data() + first, plane2.data(), out.size() - first);
        return true;
    }
    if (coding < 3 || coding > 6) {
        // Coding 2 and unknown codings have no decoding step: the frame stays zero.
        return true;
    }
    // Plane 1 is zlib in coding 5, chosen by the frame flags in coding 6, and run-length coded in
    // 3 and 4, with the unit set by the index flag.
    auto plane1Code = [&](std::span<std::uint8_t> dst) {
        if (coding == 5) Inflate(plane1, dst);
        else if (coding == 6) UnpackPpsData(plane1, dst, frame.flags);
        else if (indexed) ByteCode(plane1, dst);
        else TripleCode(plane1, dst);
    };
    // Alpha is run-length coded only in coding 3; codings 4 to 6 use zlib.
    auto plane2Code = [&](std::span<std::uint8_t> dst) {
        if (coding == 3) ByteCode(plane2, dst);
        else Inflate(plane2, dst);
    };
    if (indexed && !alphaPlane) {
        plane1Code(out);  // layout C: straight into the frame
        return true;
    }
    // Starts opaque, so a frame without an alpha plane, or the part of a damaged one that did not
    // decode, shows fully.
    std::vector<std::uint8_t> alpha(pixels, 255);
    if (alphaPlane) plane2Code(alpha);
    if (indexed) {
        std::vector<std::uint8_t> index(pixels, 0);
        plane1Code(index);
        MergeAlphaPlane(index.data(), alpha.data(), out.data(), pixels, 8);
    } else {
        std::vector<std::uint8_t> colour(pixels * 3, 0);
        plane1Code(colour);
        MergeAlphaPlane(colour.data(), alpha.data(), out.data(), pixels, 0x20);
    }
    return true;
}

namespace {

// Common exit for failures after the magic check: it frees whatever was allocated so far, so
// callers return its result directly.
PpsResult Corrupt(RESPICTURE& pic, const char* what) {
    WriteGameLog("pps:结构加载错误,%s", what);
    FreePicture(pic);
    return PpsResult::Corrupt;
}

}  // namespace

PpsResult ReadPpsPicture(std::span<const std::uint8_t> bytes, RESPICTURE& pic, std::string& paletteName) {
    // The length is tested first, which makes every fixed header offset read below valid.
    if (bytes.size() < kPpsHeaderSize || bytes[0] != 'p' || bytes[1] != 'p' || bytes[2] != 's')
        return PpsResult::BadMagic;
    const std::uint8_t* h = bytes.data();
    PPSHEADER header;
    header.coding = h[3];
    header.flags = U32(h + 4);
    header.frames = U16(h + 8);
    header.width = U16(h + 10);
    header.height = U16(h + 12);
    header.key = U32(h + 16);
    header.decodedSize = U32(h + 20);
    header.paletteCount = U16(h + 28);

    pic = RESPICTURE{};
    pic.nWidth = header.width;
    pic.nHeight = header.height;
    pic.nFrames = header.frames;
    pic.nKey = header.key;
    pic.nPixelBytes = header.decodedSize;
    pic.nPaletteCount = header.paletteCount;
    pic.nFlags = header.flags;

    // Every frame must hold the layout the picture's flags promise the
    // blitters: indices (and alpha) with a palette, else B, G, R, A.
    bool indexedPic = header.flags & (PIC_GLOBALPAL | PIC_INDEXED);
    std::uint64_t bpp = indexedPic ? ((header.flags & PIC_ALPHA) ? 2 : 1) : 4;
    std::uint64_t frameSize = std::uint64_t(header.width) * header.height * bpp;
    // The product is 64-bit, so it cannot wrap. A 100 x 50 picture with index and alpha needs
    // 10000 bytes a frame, and three frames must declare 30000. Zero frames would make any size
    // multiply to 0, hence the separate test.
    if (frameSize * header.frames != header.decodedSize || header.decodedSize > kMaxDecoded ||
        (header.frames == 0 && frameSize != 0))
        return Corrupt(pic, "帧尺寸与文件头不符!");

    std::size_t pos = kPpsHeaderSize;
    if (header.flags & PIC_GLOBALPAL) {
        if (bytes.size() < pos + 32) return Corrupt(pic, "文件数据不完整!");
        const char* name = reinterpret_cast<const char*>(bytes.data() + pos);
        // The name ends at the first NUL or after 31 characters, but the field takes 32 bytes
        // either way.
        paletteName.assign(name, strnlen(name, 31));
        pos += 32;
        // 256 is beyond any one-byte index, so no pixel can match the key.
        if (!(header.flags & PIC_KEY)) pic.nKey = 256;
    } else if (header.flags & PIC_INDEXED) {
        std::size_t n = std::size_t(header.paletteCount) * 3;
        if (bytes.size() < pos + n) return Corrupt(pic, "文件数据不完整!");
        pic.pPalette = NewPalette();
        if (!pic.pPalette) return Corrupt(pic, "内存不足!");
        // At most kPaletteBytes are kept, yet the cursor moves past all n bytes, or the first
        // frame header would be read from the wrong place.
        std::memcpy(pic.pPalette, bytes.data() + pos, std::min<std::size_t>(n, kPaletteBytes));
        pos += n;
    }
    if (header.flags & PIC_DELAYS) {
        pic.pDelays = NewDelays(header.frames);
        if (!pic.pDelays) return Corrupt(pic, "内存不足!");
    }
    pic.pPixels = NewPixelBytes(header.decodedSize);
    if (!pic.pPixels) return Corrupt(pic, "内存不足!");

    std::size_t outPos = 0;
    for (std::uint16_t f = 0; f < header.frames; ++f) {
        // pos never exceeds the size, because each advance was checked first, so this subtraction
        // cannot wrap.
        if (bytes.size() - pos < kPpsFrameHeaderSize) return Corrupt(pic, "文件数据不完整!");
        const std::uint8_t* fh = bytes.data() + pos;
        PPSFRAMEHEADER frame;
        frame.flags = fh[0];
        frame.delay = U32(fh + 4);
        frame.plane1 = U32(fh + 8);
        frame.plane2 = U32(fh + 12);
        frame.decodedSize = U32(fh + 16);
        pos += kPpsFrameHeaderSize;
        // Summed in 64 bits: in 32 bits, lengths of 0xFFFFFFFF and 2 would wrap to 1 and pass the
        // test.
        std::uint64_t planes = std::uint64_t(frame.plane1) + frame.plane2;
        if (planes > bytes.size() - pos) return Corrupt(pic, "文件数据不完整!");
        bool frameIndexed = frame.flags & PPSF_INDEX;
        std::uint64_t frameBpp = frameIndexed ? ((frame.flags & PPSF_ALPHAPLANE) ? 2 : 1) : 4;
        // Each frame must have the picture's own size and layout. With the total checked earlier,
        // this keeps outPos inside the pixel block.
        if (frame.decodedSize != frameSize || frameIndexed != indexedPic || frameBpp != bpp)
            return Corrupt(pic, "帧尺寸与文件头不符!");
        std::span<const std::uint8_t> plane1(bytes.data() + pos, frame.plane1);
        std::span<const std::uint8_t> plane2(bytes.data() + pos + frame.plane1, frame.plane2);
        std::span<std::uint8_t> out(pic.pPixels + outPos, frame.decodedSize);
        if (!DecodePpsFrame(plane1, plane2, out, header, frame, header.coding)) return Corrupt(pic, "帧数据损坏!");
        if (pic.pDelays) pic.pDelays[f] = frame.delay;
        pos += std::size_t(planes);
        outPos += frame.decodedSize;
    }
    // The trailer sits right after the last frame's planes; 0x00020001 gives high 2 and low 1.
    if (header.flags & PIC_TRAILER) {
        if (bytes.size() - pos < 4) return Corrupt(pic, "文件数据不完整!");
        std::uint32_t t = U32(bytes.data() + pos);
        pic.nTrailerHigh = std::uint16_t(t >> 16);
        pic.nTrailerLow = std::uint16_t(t & 0xFFFF);
    }
    return PpsResult::Ok;
}
