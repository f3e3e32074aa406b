// The generated window pictures against the client's own list of names:
// both skins load through the skin module and hand out every bitmap the
// panes ask for, each face has its picture and remark, and the portraits,
// icons and default bitmap decode at their sizes.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>

#include <filesystem>
#include <string>

#include "client/ClientAssets.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/ui/SkinLibrary.h"
#include "tests/client/QtTestApp.h"

namespace {

namespace fs = std::filesystem;
// The pictures are read from the build tree, so they must have been generated there before these
// tests run.
const fs::path kProgramDir = fs::path(VARNEL_BINARY_DIR) / "bin";

QImage Load(const fs::path& file) { return QImage(QString::fromStdString(file.string())); }

// Loads each skin in turn over the previous one and looks up every bitmap by name. The application
// object comes first because QPixmap needs one.
TEST(ClientAssets, EverySkinHandsOutItsBitmapsAndTheSkinsDiffer) {
    TestApp();
    std::vector<QRgb> frames;
    for (std::string_view folder : clientassets::kSkinFolders) {
        const fs::path ini = kProgramDir / "skins" / std::string(folder) / "skin.ini";
        SCOPED_TRACE(ini.string());
        ASSERT_TRUE(fs::is_regular_file(ini));
        ASSERT_TRUE(fs::is_regular_file(ini.parent_path() / "skin.ico"));
        platform::ui::SkinLoad(platform::PathToGbk(ini), 1);
        for (std::string_view name : clientassets::kSkinBitmaps) {
            const QPixmap* bitmap = platform::ui::skinppGetBitmapRes(name);
            ASSERT_NE(bitmap, nullptr) << name;
            EXPECT_GT(bitmap->width(), 0) << name;
        }
        EXPECT_NE(platform::GetPrivateProfileString("SKIN", "Name", "", ini), "");
        // One pixel of the same bitmap is kept per skin; the two skins must differ at exactly this
        // point for the last check to pass.
        frames.push_back(platform::ui::skinppGetBitmapRes("OperateBK")->toImage().pixel(0, 20));
    }
    platform::ui::SkinRemove();
    // The check below indexes both entries, so the list must hold exactly two skins; adding a
    // third means changing this test.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_NE(frames[0], frames[1]) << "switching skin must change the window";
}

TEST(ClientAssets, FacesHaveTheirPicturesAndRemarks) {
    const fs::path dir = kProgramDir / std::string(clientassets::kFacesFolder);
    const fs::path ini = dir / std::string(clientassets::kFaceIni);
    // Faces are numbered from 1 up to and including kFaceCount, whereas the portraits below start
    // at 0.
    for (int n = 1; n <= clientassets::kFaceCount; ++n) {
        const QImage face = Load(dir / (std::to_string(n) + ".bmp"));
        // A missing or unreadable file gives a null image of size 0 by 0, so it fails here.
        EXPECT_EQ(face.size(), QSize(clientassets::kFaceSize, clientassets::kFaceSize)) << n;
        EXPECT_EQ(face.pixel(0, 0), qRgb(255, 255, 255)) << "white is the faces' transparent colour";
        // The default is empty, so a missing remark and an empty one both fail.
        EXPECT_NE(platform::GetPrivateProfileString("Remark", std::to_string(n), "", ini), "") << n;
    }
}

TEST(ClientAssets, PortraitsIconsAndTheDefaultBitmapDecode) {
    TestApp();
    const fs::path portraits = kProgramDir / std::string(clientassets::kPortraitFolder);
    for (int k = 0; k < clientassets::kPortraitCount; ++k) {
        // The number comes first and "_0" is fixed: portrait 3 is "3_0.bmp".
        const QImage p = Load(portraits / (std::to_string(k) + "_0.bmp"));
        EXPECT_EQ(p.size(), QSize(clientassets::kPortraitSize, clientassets::kPortraitSize)) << k;
        EXPECT_EQ(p.pixel(0, 0), qRgb(0, 128, 128)) << "the avatar lists' mask colour";
    }
    for (const auto& r : clientassets::kResourceFiles) {
        const fs::path file = kProgramDir / std::string(clientassets::kResourceFolder) / std::string(r.file);
        SCOPED_TRACE(file.string());
        const QImage image = Load(file);
        ASSERT_FALSE(image.isNull());
        // Entry 162 is checked as a plain 32 by 32 bitmap; the others must open as icons offering
        // at least one size.
        if (r.id == 162) EXPECT_EQ(image.size(), QSize(32, 32));
        else EXPECT_FALSE(QIcon(QString::fromStdString(file.string())).availableSizes().isEmpty());
    }
}

}  // namespace
