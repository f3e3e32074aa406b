// The ".pps" reader against pictures written by the Python encoder in every
// coding and layout, the two run-length codes on hand-made vectors, the
// palettes, and damaged files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/PpsReader.h"
#include "engine/ResPalette.h"
#include "engine/ResourceManager.h"
#include "tests/engine/pictures/TestFiles.h"

namespace {

using enginetest::ReadBytes;
using enginetest::TempDir;
using Bytes = std::vector<std::uint8_t>;

// The unpacker reports through written how many bytes it produced, and the buffer is cut to that,
// so the caller compares just the output. Room the code did not fill holds 0xEE, so a count larger
// than what was really stored shows up as a mismatch. Passing ok is needed only where failure
// itself is tested.
Bytes Rle8(const Bytes& in, std::size_t capacity, bool* ok = nullptr) {
    Bytes out(capacity, 0xEE);
    std::size_t written = 0;
    bool r = UnpackRle8(in, out, written);
    if (ok) *ok = r;
    out.resize(written);
    return out;
}

Bytes Rle24(const Bytes& in, std::size_t capacity, bool* ok = nullptr) {
    Bytes out(capacity, 0xEE);
    std::size_t written = 0;
    bool r = UnpackRle24(in, out, written);
    if (ok) *ok = r;
    out.resize(written);
    return out;
}

// Bit 0 of a control byte picks literals (1) or a repeat (0), bit 1 says a second count byte
// follows, and the upper six bits are the low part of the count. So 0x14 repeats 0x14 >> 2 = 5
// times, 0x0D copies 3 literals, and 0x02 0x01 gives 0 + 1 * 64 = 64.
TEST(PpsCodes, ByteCodeSteps) {
    EXPECT_EQ(Rle8({0x14, 0x07}, 10), Bytes(5, 0x07));
    EXPECT_EQ(Rle8({0x0D, 0x41, 0x42, 0x43}, 10), (Bytes{0x41, 0x42, 0x43}));
    EXPECT_EQ(Rle8({0x02, 0x01, 0xFF}, 100), Bytes(64, 0xFF));
    Bytes lit{0x03, 0x01};
    for (int i = 0; i < 64; ++i) lit.push_back(std::uint8_t(i * 3));
    Bytes want(lit.begin() + 2, lit.end());
    EXPECT_EQ(Rle8(lit, 64), want);
    // If the value after an empty run were left in the stream, 0x55 would be taken as a control
    // byte for 21 literals and the last pair would never be read as a run of one 0x66.
    EXPECT_EQ(Rle8({0x00, 0x55, 0x04, 0x66}, 4), Bytes{0x66}) << "n = 0 writes nothing but consumes its value";
}

// The control bytes are the same as in the byte code, but the count is in units of three bytes:
// 0x08 repeats one triple twice for 6 bytes, 0x05 copies one literal triple, and a count of 64
// gives 192 bytes.
TEST(PpsCodes, TripleCodeSteps) {
    EXPECT_EQ(Rle24({0x08, 0x10, 0x20, 0x30}, 12), (Bytes{0x10, 0x20, 0x30, 0x10, 0x20, 0x30}));
    EXPECT_EQ(Rle24({0x00, 1, 2, 3, 0x05, 9, 8, 7}, 12), (Bytes{9, 8, 7}));
    EXPECT_EQ(Rle24({0x02, 0x01, 1, 2, 3}, 64 * 3).size(), 64u * 3);
}

TEST(PpsCodes, RunsPastTheirBuffersFail) {
    bool ok = true;
    Rle8({0x14, 0x07}, 4, &ok);  // five bytes into four
    EXPECT_FALSE(ok);
    Rle8({0x0D, 0x41}, 10, &ok);  // three literals, one given
    EXPECT_FALSE(ok);
    Rle8({0x02}, 10, &ok);  // a long count without its second byte
    EXPECT_FALSE(ok);
    Rle24({0x08, 0x10, 0x20}, 12, &ok);  // a repeat without its whole unit
    EXPECT_FALSE(ok);
    // The largest count the two control bytes can hold is 63 + 255 * 64 = 16383, which would need
    // 49149 bytes of output.
    Rle24({0xFE, 0xFF, 1, 2, 3}, 1000, &ok);  // 16383 units into 1000 bytes
    EXPECT_FALSE(ok);
}

TEST(PpsPalette, NearestColourAndQuadFiles) {
    RESPALETTE pal;
    const std::uint8_t colours[] = {10, 10, 10, 30, 30, 30, 20, 20, 20, 200, 0, 100};
    pal.SetColors(colours, 4, "t");
    EXPECT_EQ(pal.FindNearest(20, 20, 20), 2) << "an exact match wins over an earlier close entry";
    EXPECT_EQ(pal.FindNearest(25, 25, 25), 1) << "entries 1 and 2 lie equally near: the lower wins";
    const std::uint8_t tie[] = {10, 0, 0, 30, 0, 0};
    pal.SetColors(tie, 2, "tie");
    EXPECT_EQ(pal.FindNearest(20, 0, 0), 0) << "ties keep the lower index";
    // Entry 1 is the closer of the two to white, so the answer 0 comes from the range limit and
    // not from the distance.
    EXPECT_EQ(pal.FindNearest(255, 255, 255), 0) << "nothing within range answers 0";
    pal.SetColors(colours, 4, "t");
    // The red byte is the lowest: 0xC8 = 200, green 0 and blue 0x64 = 100, which is entry 3
    // exactly. The four colours had to be set again because the tie palette replaced them.
    EXPECT_EQ(pal.FindNearestColor(0x006400C8), 3) << "COLORREF is 0x00BBGGRR";
}

// The Python encoder runs once for the whole suite and its files are shared, so tests must only
// read them. Its success is kept in s_made, which each test asserts before it opens a file.
class PpsFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir();
        s_made = enginetest::RunPython("tests/engine/pictures/make_pps.py", "'" + s_dir->path().string() + "'");
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    static TempDir* s_dir;
    static bool s_made;
};
TempDir* PpsFiles::s_dir = nullptr;
bool PpsFiles::s_made = false;

// Frees the picture when the scope ends, which also covers a failed ASSERT, since that returns
// from the test body at once. It runs after failed reads too, so FreePicture has to cope with what
// the reader leaves behind.
struct PicGuard {
    RESPICTURE pic;
    ~PicGuard() { FreePicture(pic); }
};

// Each manifest line gives a name, coding, flags, frame count, width and height. The name leads to
// a .pps file and to a .raw file with the expected pixels of all frames in a row, and the other
// values are compared with the header fields the reader filled in.
TEST_F(PpsFiles, EveryCodingAndLayoutReadsBackExactly) {
    ASSERT_TRUE(s_made);
    std::ifstream in(s_dir->path() / "manifest.txt");
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string name;
        int coding, flags, frames, w, h;
        s >> name >> coding >> flags >> frames >> w >> h;
        // This picture takes its palette from elsewhere and has a test of its own, so it is not
        // counted among the cases.
        if (name == "global") continue;
        SCOPED_TRACE(name);
        ++cases;
        Bytes bytes = ReadBytes(s_dir->path() / (name + ".pps"));
        Bytes raw = ReadBytes(s_dir->path() / (name + ".raw"));
        PicGuard g;
        std::string palName;
        ASSERT_EQ(ReadPpsPicture(bytes, g.pic, palName), PpsResult::Ok);
        EXPECT_EQ(g.pic.nFlags, std::uint32_t(flags));
        EXPECT_EQ(g.pic.nWidth, w);
        EXPECT_EQ(g.pic.nHeight, h);
        EXPECT_EQ(g.pic.nFrames, frames);
        // This must stop the test on a mismatch, because the memcmp below reads raw.size() bytes
        // from the picture.
        ASSERT_EQ(g.pic.nPixelBytes, raw.size());
        EXPECT_EQ(0, std::memcmp(g.pic.pPixels, raw.data(), raw.size()));
        if (flags & PIC_DELAYS) {
            ASSERT_NE(g.pic.pDelays, nullptr);
            EXPECT_EQ(g.pic.pDelays[0], 40u);
            EXPECT_EQ(g.pic.pDelays[1], 250u);
        } else {
            EXPECT_EQ(g.pic.pDelays, nullptr) << "delays are kept only with flag 0x10";
        }
        if (flags & PIC_TRAILER) {
            EXPECT_EQ(g.pic.nTrailerHigh, 0x1234);
            EXPECT_EQ(g.pic.nTrailerLow, 0x5678);
        }
        if (flags & PIC_INDEXED) {
            ASSERT_NE(g.pic.pPalette, nullptr);
            EXPECT_EQ(g.pic.nPaletteCount, 256);
            EXPECT_EQ(g.pic.nKey, 7u);
        }
    }
    // Without a fixed count, an absent or empty manifest would skip the loop and pass. Adding a
    // case to the encoder means changing this number.
    EXPECT_EQ(cases, 28);
}

TEST_F(PpsFiles, KeyedColourPictureFromTheCommandLine) {
    ASSERT_TRUE(s_made);
    Bytes raw = ReadBytes(s_dir->path() / "keyed.raw");
    PicGuard g;
    std::string palName;
    ASSERT_EQ(ReadPpsPicture(ReadBytes(s_dir->path() / "keyed.pps"), g.pic, palName), PpsResult::Ok);
    EXPECT_EQ(g.pic.nFlags, PIC_KEY) << "keyed, without an alpha channel";
    EXPECT_EQ(g.pic.nKey, 0xff00ffu);
    ASSERT_EQ(g.pic.nPixelBytes, raw.size());
    EXPECT_EQ(0, std::memcmp(g.pic.pPixels, raw.data(), raw.size())) << "alpha 0 exactly under magenta";
}

// The reader does not look up a global palette itself: it succeeds, hands back the name and leaves
// pPalette null. Finding the table by that name is left to the caller, as
// ResourceManager::LoadPpsPicture does.
TEST_F(PpsFiles, GlobalPaletteNameAndKey) {
    ASSERT_TRUE(s_made);
    PicGuard g;
    std::string palName;
    ASSERT_EQ(ReadPpsPicture(ReadBytes(s_dir->path() / "global.pps"), g.pic, palName), PpsResult::Ok);
    EXPECT_EQ(palName, "table");
    // Pixel indices are single bytes, 0 to 255, so 256 can stand for no key at all.
    EXPECT_EQ(g.pic.nKey, 256u) << "a global palette without a key flag matches no index";
    EXPECT_EQ(g.pic.pPalette, nullptr);

    RESPALETTE pal;
    Bytes quad = ReadBytes(s_dir->path() / "big.quad");
    ASSERT_TRUE(pal.Load(quad));
    EXPECT_EQ(pal.nCount, 256u) << "300 declared colours are cut to 256";
    EXPECT_EQ(pal.Name(), "table");
    Bytes want = ReadBytes(s_dir->path() / "big.quadraw");
    EXPECT_EQ(0, std::memcmp(pal.colors, want.data(), 768));
    EXPECT_FALSE(pal.Load(Bytes(quad.begin(), quad.begin() + 100))) << "fewer colours than declared";
}

// Cut files must fail and leave no pixels. The cut moves on by 1 + cut / 8, so it tries every
// length up to 8 and then takes growing steps, which tests the header closely and keeps long files
// quick.
TEST_F(PpsFiles, DamagedFilesFailWithoutStrayAccess) {
    ASSERT_TRUE(s_made);
    for (const char* name : {"c3D", "c4B", "c5D", "c6Cz", "c1A", "c3A"}) {
        SCOPED_TRACE(name);
        Bytes good = ReadBytes(s_dir->path() / (std::string(name) + ".pps"));
        // Every truncation fails (the last byte belongs to the last plane or trailer).
        for (std::size_t cut = 0; cut < good.size(); cut += 1 + cut / 8) {
            PicGuard g;
            std::string pn;
            Bytes part(good.begin(), good.begin() + cut);
            EXPECT_NE(ReadPpsPicture(part, g.pic, pn), PpsResult::Ok) << "cut at " << cut;
            EXPECT_EQ(g.pic.pPixels, nullptr);
        }
        // Flipped bytes anywhere either fail or give a whole picture.
        for (std::size_t at = 0; at < good.size(); at += 7) {
            Bytes bad = good;
            // XOR with a value other than zero always changes the byte. Success is still allowed,
            // because a byte inside a plane may change without harming the layout, but then the
            // pixel count must agree with the header.
            bad[at] ^= 0xA5;
            PicGuard g;
            std::string pn;
            if (ReadPpsPicture(bad, g.pic, pn) == PpsResult::Ok) {
                // Widening the first factor makes the whole product 64 bits wide, so a damaged
                // width or height does not wrap it in 32 bits.
                std::uint64_t size = std::uint64_t(g.pic.nWidth) * g.pic.nHeight * PixelBytes(g.pic) *
                                     (g.pic.nFrames ? g.pic.nFrames : 1);
                EXPECT_EQ(g.pic.nPixelBytes, g.pic.nFrames ? size : 0u);
            }
        }
    }
    PicGuard g;
    std::string pn;
    EXPECT_EQ(ReadPpsPicture(Bytes{'p', 'p', 'x', 3}, g.pic, pn), PpsResult::BadMagic);
}

TEST(PpsLayout, FramesMustMatchTheHeader) {
    // A 2 x 1 indexed picture whose one frame claims 32-bit pixels.
    Bytes f(32, 0);
    f[0] = 'p';
    f[1] = 'p';
    f[2] = 's';
    f[3] = 1;
    f[4] = PIC_INDEXED;
    f[8] = 1;   // frames
    f[10] = 2;  // width
    f[12] = 1;  // height
    f[20] = 2;  // decoded size: 2 index bytes
    f[28] = 1;  // palette count
    Bytes pal{1, 2, 3};
    f.insert(f.end(), pal.begin(), pal.end());
    Bytes frame(20, 0);
    // A picture of indices needs one byte a pixel, so the 2 decoded bytes fit the header but not a
    // frame of four-byte pixels. The reader must refuse it even though all the lengths agree.
    frame[0] = 0;  // no index flag: B, G, R, A pixels
    frame[8] = 2;
    frame[16] = 2;
    f.insert(f.end(), frame.begin(), frame.end());
    f.push_back(5);
    f.push_back(6);
    PicGuard g;
    std::string pn;
    EXPECT_EQ(ReadPpsPicture(f, g.pic, pn), PpsResult::Corrupt);
    // The frame header begins after the 32-byte file header and the one 3-byte palette colour, so
    // its first byte is at 35. Nothing else changes, which pins the earlier failure on this flag.
    f[32 + 3] = PPSF_INDEX;  // now an index frame
    PicGuard ok;
    ASSERT_EQ(ReadPpsPicture(f, ok.pic, pn), PpsResult::Ok);
    EXPECT_EQ(ok.pic.pPixels[0], 5);
    EXPECT_EQ(ok.pic.pPixels[1], 6);
}

// A one-frame picture of palette indices (layout C, one byte a pixel)
// whose only plane is `plane`, coded by `coding`.
Bytes IndexPicture(int coding, int width, int height, const Bytes& plane) {
    // Width and height go into single bytes here, so each must stay below 256. The sizes are
    // copied in the machine's own byte order, which has to be little-endian to match the file. The
    // frame states the plane's true length, so damage lies in the coding and not in a file that is
    // too short.
    Bytes f(32, 0);
    f[0] = 'p';
    f[1] = 'p';
    f[2] = 's';
    f[3] = std::uint8_t(coding);
    f[4] = PIC_INDEXED;
    f[8] = 1;
    f[10] = std::uint8_t(width);
    f[12] = std::uint8_t(height);
    const std::uint32_t size = std::uint32_t(width * height);
    std::memcpy(&f[20], &size, 4);
    f[28] = 1;  // one palette colour
    f.insert(f.end(), {1, 2, 3});
    Bytes frame(20, 0);
    frame[0] = PPSF_INDEX;
    const std::uint32_t length = std::uint32_t(plane.size());
    std::memcpy(&frame[8], &length, 4);
    std::memcpy(&frame[16], &size, 4);
    f.insert(f.end(), frame.begin(), frame.end());
    f.insert(f.end(), plane.begin(), plane.end());
    return f;
}

// A plane whose data does not decode whole keeps what it decoded, and the
// picture loads: the rest of the frame stays zero.
TEST(PpsDamage, APlaneThatFailsToDecodeKeepsWhatItDecoded) {
    Bytes pixels(64 * 64);
    // Values run from 1 to 255, so a zero in the loaded frame can only be a place the decoder did
    // not reach.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(1 + ((i * 7919) >> 3) % 255);  // no 0
    Bytes stream(compressBound(uLong(pixels.size())));
    uLongf length = uLongf(stream.size());
    ASSERT_EQ(compress(stream.data(), &length, pixels.data(), uLong(pixels.size())), Z_OK);
    stream.resize(length);
    Bytes badCheck = stream;
    badCheck.back() ^= 0x5A;  // the check value at the end of the stream
    // The bounds say how much must survive: all 4096 pixels when only the check value is wrong,
    // between 1024 and 4095 for three quarters of the stream, and none when the header is not
    // zlib's.
    struct Case {
        const char* name;
        int coding;
        Bytes plane;
        std::size_t atLeast, atMost;  // pixels decoded before the damage
    } cases[] = {
        {"zlib stream with a wrong check value", 5, badCheck, pixels.size(), pixels.size()},
        {"zlib stream cut short", 5, Bytes(stream.begin(), stream.begin() + stream.size() * 3 / 4), pixels.size() / 4,
         pixels.size() - 1},
        {"no zlib stream at all", 5, Bytes(100, 0x77), 0, 0},
        // Three literals, then a repeat of 4 * 64 + 63 bytes past the frame.
        {"a run past the frame", 3, Bytes{0x0D, 9, 8, 7, 0xFE, 0x40, 0xAA}, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PicGuard g;
        std::string pn;
        ASSERT_EQ(ReadPpsPicture(IndexPicture(c.coding, 64, 64, c.plane), g.pic, pn), PpsResult::Ok);
        ASSERT_EQ(g.pic.nPixelBytes, pixels.size());
        // For coding 3 just the three literals are expected: the run that does not fit must write
        // none of its 0xAA bytes, not even those for which there is room.
        const Bytes& want = c.coding == 5 ? pixels : Bytes{9, 8, 7};
        // The frame is a beginning of the pixels, then zeros.
        std::size_t kept = 0;
        while (kept < want.size() && g.pic.pPixels[kept] == want[kept]) ++kept;
        EXPECT_GE(kept, c.atLeast);
        EXPECT_LE(kept, c.atMost);
        // Every byte after the matching start must be zero, so wrong pixels after the first
        // mismatch are caught as well.
        EXPECT_EQ(std::count(g.pic.pPixels + kept, g.pic.pPixels + g.pic.nPixelBytes, 0),
                  std::ptrdiff_t(g.pic.nPixelBytes - kept));
    }
    // Through the resource manager the damaged picture loads.
    ResourceManager rm;
    const Bytes cut = IndexPicture(5, 64, 64, Bytes(stream.begin(), stream.begin() + stream.size() / 2));
    // The loader takes ownership of the file's bytes, so they are copied into a heap array that
    // can be moved in.
    auto bytes = std::make_unique<std::uint8_t[]>(cut.size());
    std::memcpy(bytes.get(), cut.data(), cut.size());
    PicGuard g;
    EXPECT_EQ(rm.LoadPpsPicture(std::move(bytes), cut.size(), g.pic), 1);
}

}  // namespace
