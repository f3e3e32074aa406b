// The generated program folder against the table's own list of names: each
// picture goes through the real resource manager and decoders and must have
// the size, frame count and key colour its loader expects; each voice and
// the music must decode through the sound layer, a voice lasting 0.2 to 2 s.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/ResourceManager.h"
#include "mahjong/table/draw/TableAssets.h"
#include "platform/audio/AudioMci.h"
#include "platform/audio/AudioSampleLibrary.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;
using mjassets::Edge;
using mjassets::PictureAsset;

const fs::path kProgramDir = fs::path(VARNEL_BINARY_DIR) / "bin";

// The pixel at (x, y) of frame 0 as B, G, R, A, with indexed pictures looked
// up in their palette (a missing alpha byte reads as opaque).
struct Pixel {
    std::uint8_t b, g, r, a;
};
// Rows are packed without padding and nothing is added for a frame, so this reads frame 0. A
// picture that is not indexed must have 4 bytes per pixel, as p[3] is read. A palette entry is 3
// bytes: index 10 starts at byte 30.
Pixel PixelAt(const RESPICTURE& pic, int x, int y) {
    const int bytes = PixelBytes(pic);
    const std::uint8_t* p = pic.pPixels + (std::size_t(y) * pic.nWidth + x) * bytes;
    if (!IsIndexed(pic)) return {p[0], p[1], p[2], p[3]};
    const std::uint8_t* c = pic.pPalette + p[0] * 3;  // R, G, B
    return {c[2], c[1], c[0], std::uint8_t(bytes == 2 ? p[1] : 255)};
}
// The key holds red in its lowest byte and blue in its third, so 0x0000FF is pure red. Alpha takes
// no part.
bool IsKey(const Pixel& p, std::uint32_t key) {
    return p.r == (key & 0xFF) && p.g == ((key >> 8) & 0xFF) && p.b == ((key >> 16) & 0xFF);
}

// Gives each test a fresh resource manager with VARNEL_PROGRAM_DIR set to the generated folder.
// The variable is set before the manager is made and removed after it is destroyed. TearDown runs
// even when SetUp stops at its first check, and resetting the still empty pointer is then
// harmless.
class TableAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::is_directory(kProgramDir / "skins")) << "the assets were not generated";
        setenv("VARNEL_PROGRAM_DIR", kProgramDir.c_str(), 1);
        rm = std::make_unique<ResourceManager>();
        // A request to exit aborts the test program, so it cannot pass for a normal end of the
        // run.
        rm->SetExitFunction([](int) { std::abort(); });
    }
    void TearDown() override {
        rm.reset();
        unsetenv("VARNEL_PROGRAM_DIR");
    }

    // Loads each picture of the list from `folder` and checks it.
    void CheckPictures(std::string_view folder, std::span<const PictureAsset> list) {
        const std::string dir = platform::PathToGbk(kProgramDir) + "/" + std::string(mjassets::kSkinsFolder) +
                                std::string(folder) + "/";
        for (const PictureAsset& a : list) {
            SCOPED_TRACE(platform::GbkToUtf8(dir + std::string(a.file)));
            const std::string path = dir + std::string(a.file);
            // A failed ASSERT leaves CheckPictures only: the rest of this list is skipped, while
            // the calling test goes on with its next folder or list.
            ASSERT_TRUE(fs::is_regular_file(platform::GbkToPath(path)));
            // Registered under a name of its own: captions repeat between lists.
            const std::string name = std::string(folder) + "/" + std::string(a.file);
            const std::uint32_t key = rm->AddResource(path, name.c_str(), ".imge", false, false);
            RESPICTURE* pic = rm->GetPicture(key);
            ASSERT_NE(pic, nullptr);
            EXPECT_EQ(pic->nWidth, a.width);
            EXPECT_EQ(pic->nHeight, a.height);
            EXPECT_EQ(pic->nFrames, a.frames);
            // Whole pitches give the number of cells, and the last cell has to end inside the
            // picture. With width 120, pitch 40 and cellWidth 38 the third cell starts at 80 and
            // ends at 118. The pitch must not be 0.
            EXPECT_GE(a.width, (a.width / a.pitch - 1) * a.pitch + a.cellWidth);
            EXPECT_LE(a.cellHeight, a.height);
            const Pixel corner = PixelAt(*pic, 0, 0);
            switch (a.edge) {
                // One matching corner out of the four is enough, and a fully transparent pixel
                // counts like a key-coloured one.
                case Edge::Keyed: {
                    bool keyed = false;
                    for (int y : {0, pic->nHeight - 1})
                        for (int x : {0, pic->nWidth - 1}) {
                            const Pixel p = PixelAt(*pic, x, y);
                            keyed = keyed || IsKey(p, a.key) || p.a == 0;
                        }
                    EXPECT_TRUE(keyed) << "no key colour in a corner";
                    break;
                }
                case Edge::Alpha:
                    EXPECT_TRUE(pic->nFlags & PIC_ALPHA);
                    EXPECT_EQ(corner.a, 0);
                    break;
                // Scans the whole of frame 0, as one pixel in the key colour anywhere would be a
                // hole. Each match adds 1, so a failure prints how many there are.
                case Edge::Opaque: {
                    int keyed = 0;
                    for (int y = 0; y < pic->nHeight; ++y)
                        for (int x = 0; x < pic->nWidth; ++x) keyed += IsKey(PixelAt(*pic, x, y), a.key);
                    EXPECT_EQ(keyed, 0) << "key-coloured holes in an opaque picture";
                    break;
                }
            }
        }
    }

    std::unique_ptr<ResourceManager> rm;
};

TEST_F(TableAssetsTest, EveryStyleHoldsTheTablePictures) {
    for (std::string_view style : mjassets::kStyles) CheckPictures(style, mjassets::kStylePictures);
}

TEST_F(TableAssetsTest, CommonFolderHoldsTheSharedAndTheProductPictures) {
    CheckPictures(mjassets::kCommonFolder, mjassets::kCommonPictures);
    CheckPictures(mjassets::kCommonFolder, mjassets::kProductPictures);
}

// A sample through the sound layer, and its length through the music device.
void CheckSound(platform::SampleLibrary& samples, const fs::path& file, double shortest, double longest) {
    SCOPED_TRACE(file.string());
    ASSERT_TRUE(fs::is_regular_file(file));
    const std::string gbk = platform::PathToGbk(file);
    EXPECT_NE(samples.SampleLoadFile(gbk, 0, 0, 1, 0), 0u);
    std::string reply;
    // The file is opened under its path, and the same path names it in the status and close
    // commands. The ASSERTs leave this helper only, so the voice loops go on after a bad file.
    ASSERT_EQ(platform::mciSendString("open " + gbk, reply), 0);
    ASSERT_EQ(platform::mciSendString("status " + gbk + " length", reply), 0);
    // The length comes back as text in milliseconds: 1500 becomes 1.5 seconds.
    const double seconds = std::atof(reply.c_str()) / 1000.0;
    EXPECT_GE(seconds, shortest);
    EXPECT_LE(seconds, longest);
    EXPECT_EQ(platform::mciSendString("close " + gbk, reply), 0);
}

TEST_F(TableAssetsTest, EveryVoiceAndTheMusicDecode) {
    auto samples = platform::MakeSdlSampleLibrary();
    ASSERT_TRUE(samples->Init(-1, 22050, 0));
    const fs::path sound = kProgramDir / std::string(mjassets::kSoundFolder);
    for (std::string_view folder : mjassets::kVoiceFolders) {
        const fs::path dir = sound / std::string(folder);
        for (int index : mjassets::kVoiceIndices)
            CheckSound(*samples, dir / (std::to_string(index) + ".wav"), 0.2, 2.0);
        for (std::string_view name : mjassets::kActionVoices)
            CheckSound(*samples, dir / (std::string(name) + ".wav"), 0.2, 2.0);
        CheckSound(*samples, dir / std::string(mjassets::kDiceVoice), 0.2, 2.0);
    }
    for (std::string_view style : mjassets::kStyles) {
        const fs::path music = sound / std::string(style) / std::string(mjassets::kMusicFile);
        std::string reply;
        const std::string gbk = platform::PathToGbk(music);
        // The music goes through the music device alone and is not loaded as a sample. A failed
        // ASSERT here ends the whole test, unlike one inside CheckSound.
        ASSERT_EQ(platform::mciSendString("open " + gbk, reply), 0) << music;
        ASSERT_EQ(platform::mciSendString("status " + gbk + " length", reply), 0);
        EXPECT_GT(std::atoi(reply.c_str()), 5000) << "a loop of some seconds";
        EXPECT_EQ(platform::mciSendString("close " + gbk, reply), 0);
    }
    samples->Free();
}

}  // namespace
