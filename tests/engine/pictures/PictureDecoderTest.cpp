// The picture decoder against files made by Pillow and ImageMagick, in
// every format and depth it reads, compared pixel by pixel (and index by
// index for palette pictures) with what those tools report.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <span>
#include <sstream>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/PictureDecoder.h"
#include "tests/engine/pictures/TestFiles.h"

#if defined(__SANITIZE_ADDRESS__)
#include <tiffio.h>
// The sanitizer runtime calls these hooks on every allocation and free.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));
// Under the address sanitizer this switches on the allocation-measuring tests at the end. In other
// builds they are not compiled at all, so they don't show up as skipped.
#define VARNEL_SEES_ALLOCATIONS 1
#endif

namespace {

using enginetest::ReadBytes;
using enginetest::TempDir;

// One manifest row. A key of -2 means the key colour is not compared, and another negative key
// means the picture must report kNoColor. A negative palcount leaves the palette size unchecked.
// An indexed value of 1 also promises index bytes in the .expect file, while another nonzero value
// says just that the picture has a palette.
struct Case {
    std::string name, ext;
    int indexed, alpha, keyflag;
    long long key;
    int palcount, width, height, frames;
};

class PictureDecoderTest : public ::testing::Test {
protected:
    // Runs once for the suite, so the generator's cost is shared. Its result is only stored here,
    // which is why tests that read the files assert s_made first: without a manifest, Cases() is
    // empty and a loop over it would pass without checking anything.
    static void SetUpTestSuite() {
        s_dir = new TempDir();
        s_made = enginetest::RunPython("tests/engine/pictures/make_pictures.py", "'" + s_dir->path().string() + "'");
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    // Reads ten whitespace-separated fields a line. A line that doesn't parse in full is dropped
    // without a message, and a missing manifest gives an empty list, so callers need their own
    // lower bound on how many cases they saw.
    static std::vector<Case> Cases() {
        std::vector<Case> out;
        std::ifstream in(s_dir->path() / "manifest.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            Case c;
            if (s >> c.name >> c.ext >> c.indexed >> c.alpha >> c.keyflag >> c.key >> c.palcount >> c.width >>
                c.height >> c.frames)
                out.push_back(c);
        }
        return out;
    }
    static TempDir* s_dir;
    static bool s_made;
};
TempDir* PictureDecoderTest::s_dir = nullptr;
bool PictureDecoderTest::s_made = false;

// What the picture shows: R, G, B, A per pixel, keyed pixels transparent.
std::vector<std::uint8_t> Shown(const RESPICTURE& pic, int frame) {
    std::size_t n = std::size_t(pic.nWidth) * pic.nHeight;
    std::vector<std::uint8_t> out(n * 4);
    int bpp = PixelBytes(pic);
    // Frames lie back to back. For a 13 x 9 picture of 4 bytes a pixel, a frame is 468 bytes and
    // frame 2 starts at byte 936.
    const std::uint8_t* px = pic.pPixels + n * bpp * frame;
    for (std::size_t i = 0; i < n; ++i) {
        if (IsIndexed(pic)) {
            std::uint8_t v = px[i * bpp];
            std::memcpy(&out[4 * i], pic.pPalette + 3 * v, 3);
            // With PIC_ALPHA an indexed pixel is two bytes, index then alpha, and the key is not
            // consulted. Without it the key index alone decides, giving 0 or 255.
            out[4 * i + 3] = (pic.nFlags & PIC_ALPHA) ? px[i * bpp + 1] : (v == pic.nKey ? 0 : 255);
        } else {
            // Unindexed pixels are stored B, G, R, A, so the outer colours swap: 10, 20, 30, 255
            // comes out as 30, 20, 10, 255.
            out[4 * i] = px[4 * i + 2];
            out[4 * i + 1] = px[4 * i + 1];
            out[4 * i + 2] = px[4 * i];
            out[4 * i + 3] = px[4 * i + 3];
        }
    }
    return out;
}

TEST_F(PictureDecoderTest, MatchesWhatTheToolsReport) {
    ASSERT_TRUE(s_made) << "the picture generator failed";
    std::vector<Case> cases = Cases();
    // Catches a manifest that is missing or badly formed, which would otherwise leave the loop
    // with little or nothing to compare.
    ASSERT_GE(cases.size(), 35u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = ReadBytes(s_dir->path() / (c.name + "." + c.ext));
        std::vector<std::uint8_t> expect = ReadBytes(s_dir->path() / (c.name + ".expect"));
        RESPICTURE pic;
        ASSERT_EQ(DecodePicture(bytes.data(), bytes.size(), "." + c.ext, pic), 1);
        EXPECT_EQ(pic.nWidth, c.width);
        EXPECT_EQ(pic.nHeight, c.height);
        EXPECT_EQ(pic.nFrames, c.frames);
        EXPECT_EQ(IsIndexed(pic), c.indexed != 0);
        EXPECT_EQ((pic.nFlags & PIC_ALPHA) != 0, c.alpha != 0);
        EXPECT_EQ((pic.nFlags & PIC_KEY) != 0, c.keyflag != 0);
        if (c.key != -2) {
            EXPECT_EQ(pic.nKey, c.key < 0 ? kNoColor : std::uint32_t(c.key));
        }
        if (c.indexed && c.palcount >= 0) {
            EXPECT_EQ(pic.nPaletteCount, c.palcount);
        }
        std::size_t n = std::size_t(c.width) * c.height;
        // The .expect file holds R, G, B, A for each frame, then one index byte a pixel if indexed
        // is 1, then a 4-byte delay a frame if there are several. Two 13 x 9 indexed frames take
        // 936, 234 and 8 bytes.
        ASSERT_GE(expect.size(), n * 4 * c.frames);
        for (int f = 0; f < c.frames; ++f) {
            std::vector<std::uint8_t> shown = Shown(pic, f);
            std::vector<std::uint8_t> want(expect.begin() + n * 4 * f, expect.begin() + n * 4 * (f + 1));
            for (std::size_t i = 0; i < n * 4; i += 4) {
                // Transparent pixels show no colour of their own.
                if (want[i + 3] == 0 && shown[i + 3] == 0) continue;
                // Compares whole pixels, so a failure prints the four channels together.
                ASSERT_EQ(std::vector<std::uint8_t>(shown.begin() + i, shown.begin() + i + 4),
                          std::vector<std::uint8_t>(want.begin() + i, want.begin() + i + 4))
                    << "frame " << f << " pixel " << i / 4;
            }
        }
        std::size_t pos = n * 4 * c.frames;
        // Two palettes in different orders can show the same colours, so the colour check above
        // can't tell whether the indices were kept. This one can.
        if (c.indexed == 1) {
            int bpp = PixelBytes(pic);
            for (std::size_t i = 0; i < n * c.frames; ++i)
                ASSERT_EQ(pic.pPixels[i * bpp], expect[pos + i]) << "index of pixel " << i;
            // Moves past the index bytes; without this the delays below would be read from them.
            pos += n * c.frames;
        }
        if (c.frames > 1) {
            ASSERT_TRUE(pic.nFlags & PIC_DELAYS);
            ASSERT_NE(pic.pDelays, nullptr);
            for (int f = 0; f < c.frames; ++f) {
                std::uint32_t d;
                // Copied because the offset need not be a multiple of four. The bytes are taken in
                // the machine's own order.
                std::memcpy(&d, &expect[pos + 4 * f], 4);
                EXPECT_EQ(pic.pDelays[f], d) << "delay of frame " << f;
            }
        }
    }
}

TEST_F(PictureDecoderTest, TruncatedAndDamagedFilesFailCleanly) {
    ASSERT_TRUE(s_made);
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = ReadBytes(s_dir->path() / (c.name + "." + c.ext));
        // Every cut of the file either fails or yields a whole picture; the
        // sanitizers catch any read outside the buffer.
        for (std::size_t cut : {std::size_t(0), std::size_t(5), bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
            // The clamp matters for tiny files: with 3 bytes the cut at 5 would run past the end,
            // and for an empty file size() - 1 wraps to a huge number.
            std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + std::min(cut, bytes.size()));
            RESPICTURE pic;
            if (DecodePicture(part.data(), part.size(), "." + c.ext, pic)) {
                EXPECT_GT(pic.nWidth, 0);
                EXPECT_NE(pic.pPixels, nullptr);
            }
            // Reached after a refusal as well as a success, so FreePicture must also accept a
            // picture that DecodePicture did not fill.
            FreePicture(pic);
        }
    }
}

TEST_F(PictureDecoderTest, AnUncompressedBmpOneByteShortIsRefused) {
    ASSERT_TRUE(s_made);
    int checked = 0;
    for (const Case& c : Cases()) {
        // Run-length files are left out because their data can end in a marker, so losing the last
        // byte need not lose a pixel.
        if (c.ext != "bmp" || c.name.find("rle") != std::string::npos) continue;
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = ReadBytes(s_dir->path() / (c.name + "." + c.ext));
        RESPICTURE whole;
        // The full file must decode first; otherwise the refusal below could have some cause other
        // than the missing byte.
        ASSERT_EQ(DecodePicture(bytes.data(), bytes.size(), ".bmp", whole), 1);
        FreePicture(whole);
        // Cut into a buffer of its own size, so a read past it is a read
        // past the allocation in any build.
        auto part = std::make_unique<std::uint8_t[]>(bytes.size() - 1);
        std::memcpy(part.get(), bytes.data(), bytes.size() - 1);
        RESPICTURE pic;
        EXPECT_EQ(DecodePicture(part.get(), bytes.size() - 1, ".bmp", pic), 0);
        FreePicture(pic);
        ++checked;
    }
    EXPECT_GE(checked, 5);
}

TEST_F(PictureDecoderTest, ADecodedPictureOwnsItsBuffersAndMovesThem) {
    // A copy would leave two pictures owning the same buffers, so copying must not even compile.
    static_assert(!std::is_copy_constructible_v<RESPICTURE> && !std::is_copy_assignable_v<RESPICTURE>);
    ASSERT_TRUE(s_made);
    const Case c = Cases().front();
    std::vector<std::uint8_t> bytes = ReadBytes(s_dir->path() / (c.name + "." + c.ext));
    RESPICTURE first;
    ASSERT_EQ(DecodePicture(bytes.data(), bytes.size(), "." + c.ext, first), 1);
    const std::uint8_t* pixels = first.pPixels;
    // Moving hands the buffers over once: the source is left empty, and
    // decoding again over a picture replaces (and frees) what it held.
    RESPICTURE second = std::move(first);
    EXPECT_EQ(first.pPixels, nullptr);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(first.nWidth, 0);
    EXPECT_EQ(second.pPixels, pixels);
    // The view points at the same pixels as the picture it came from. It is not used after the
    // decode below, which replaces those buffers.
    PICTUREVIEW view = second;
    EXPECT_EQ(view.pPixels, pixels);
    EXPECT_EQ(view.nWidth, c.width);
    ASSERT_EQ(DecodePicture(bytes.data(), bytes.size(), "." + c.ext, second), 1);
    // Compares with null and not with the old address, since the allocator may hand the freed
    // block out again.
    EXPECT_NE(second.pPixels, nullptr);
}

TEST(PictureDecoderFormats, ExtensionPicksTheFormat) {
    static const std::uint8_t kJunk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const char* ext : {".jpeg", ".tiff", ".xyz", ""}) {
        RESPICTURE pic;
        // A marker value: if a refused decode reset the picture, 77 would be gone.
        pic.nKey = 77;
        EXPECT_EQ(DecodePicture(kJunk, sizeof kJunk, ext, pic), 0) << ext;
        EXPECT_EQ(pic.nKey, 77u) << "a refused picture is left as it was";
    }
    // These extensions report success with a 0 x 0 picture, so a result of 1 alone does not
    // promise pixels.
    for (const char* ext : {".mng", ".pcx", ".wmf"}) {
        RESPICTURE pic;
        EXPECT_EQ(DecodePicture(kJunk, sizeof kJunk, ext, pic), 1) << ext;
        EXPECT_EQ(pic.nWidth, 0);
        EXPECT_EQ(pic.nHeight, 0);
    }
    // A BMP's bytes under ".png" are not sniffed into a picture.
    RESPICTURE pic;
    static const std::uint8_t kBmpHead[] = {'B', 'M', 0, 0};
    EXPECT_EQ(DecodePicture(kBmpHead, sizeof kBmpHead, ".png", pic), 0);
}

// A short file whose headers claim a huge chunk or strip must fail without
// allocating what they claim.
#ifdef VARNEL_SEES_ALLOCATIONS
// The runtime keeps a hook for the life of the process: it is installed
// once and records only while a decode is watched.
std::atomic<bool> g_watching{false};
// Holds the largest single request, not a running total. It is atomic because the hook runs on
// whichever thread allocates.
std::atomic<std::size_t> g_largestAllocation{0};

// Runs inside the allocator, so it must not allocate: that would call the hook again.
void NoteAllocation(const volatile void*, std::size_t size) {
    if (!g_watching.load()) return;
    std::size_t seen = g_largestAllocation.load();
    // A failed exchange reloads seen. With size 500 and seen 300, if another thread stores 400
    // first the loop tries again; if it stores 600 the loop ends and 600 stays.
    while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {}
}
void NoteFree(const volatile void*) {}

// Decodes the bytes and gives the result and the largest allocation made.
std::pair<int, std::size_t> DecodeWatched(const std::vector<std::uint8_t>& bytes, const char* ext) {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree) != 0;
    EXPECT_TRUE(installed);
    RESPICTURE pic;
    // Cleared before watching starts, so neither an earlier decode nor the test's own setup counts
    // towards the result.
    g_largestAllocation = 0;
    g_watching = true;
    int result = DecodePicture(bytes.data(), bytes.size(), ext, pic);
    g_watching = false;
    return {result, g_largestAllocation.load()};
}

// Writes a PNG chunk whose length field is whatever the caller claims, independent of how much
// data follows. Numbers go out high byte first, so 0x60000000 becomes 60 00 00 00.
void PutChunk(std::vector<std::uint8_t>& out, const char* type, std::uint32_t length,
              std::span<const std::uint8_t> data) {
    for (int shift : {24, 16, 8, 0}) out.push_back(std::uint8_t(length >> shift));
    // Marks the spot after the length because a PNG checksum covers the type and data but not the
    // length.
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
    for (int shift : {24, 16, 8, 0}) out.push_back(std::uint8_t(crc >> shift));
}

// 300 MiB, or 314,572,800 bytes. It must stay below the sizes the files claim, about 1.6 billion
// bytes for the PNG chunks and 458 million for the TIFF strip, or the tests would prove nothing.
constexpr std::size_t kModestAllocation = std::size_t(300) << 20;

TEST(PictureDecoderLimits, APngChunkClaimingAGigabyteIsNotAllocated) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const std::uint8_t header[] = {0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0};  // 1 x 1, 8-bit grey
    PutChunk(png, "IHDR", sizeof header, header);
    const std::uint8_t text[] = {'d', 'a', 't', 'e', 0, '2', '0'};
    // A lowercase first letter marks a PNG chunk as optional to a decoder. Each claims 1.5 GiB
    // while seven bytes of data are present.
    for (const char* type : {"tEXt", "iCCP", "eXIf", "prVt"}) {
        std::vector<std::uint8_t> file = png;
        PutChunk(file, type, 0x60000000u, text);
        auto [result, largest] = DecodeWatched(file, ".png");
        EXPECT_EQ(result, 0) << type;
        EXPECT_LT(largest, kModestAllocation) << type;
    }
}

TEST(PictureDecoderLimits, ATiffStripOfAbsurdSamplesIsNotAllocated) {
    // One LZW row of 33805 pixels of 13560 samples: 458 MB decoded, from a
    // file of a few hundred bytes.
    TempDir dir;
    std::string path = (dir.path() / "wide.tif").string();
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 33805u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 13560);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1u);
    std::uint8_t strip[16] = {0x80};
    // The raw call stores these 16 bytes without encoding them, so the file stays small while its
    // tags describe the huge row.
    ASSERT_GE(TIFFWriteRawStrip(tif, 0, strip, sizeof strip), 0);
    // Closing writes the tag directory, so it has to come before the file is read back.
    TIFFClose(tif);
    auto [result, largest] = DecodeWatched(ReadBytes(path), ".tif");
    EXPECT_EQ(result, 0);
    EXPECT_LT(largest, kModestAllocation);
}
#endif

}  // namespace
