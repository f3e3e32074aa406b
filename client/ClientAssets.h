// The names of the window side's picture files: faces, portraits, skins and
// the program's own icons and bitmaps, as tools/assets makes them into the
// program folder. Qt-free: the loaders read the names here, and so do the
// asset tests.
#pragma once

#include <string_view>

namespace clientassets {

// Chat faces: "<n>.bmp", 20 x 20 on white (white is their transparent
// colour), with tooltips in "face.ini" section "Remark", key n.
inline constexpr std::string_view kFacesFolder = "face/";
inline constexpr std::string_view kFaceIni = "face.ini";
inline constexpr int kFaceCount = 16;
inline constexpr int kFaceSize = 20;

// Portraits "<avatar>_0.bmp", 32 x 32, masked with red 0, green 128, blue
// 128, under the platform folder.
inline constexpr std::string_view kPortraitFolder = "Share/Image/portrait/";
inline constexpr int kPortraitCount = 12;
inline constexpr int kPortraitSize = 32;

// The program's own resources by id, as files in "res/" of the program
// folder: icon 151 (an avatar that does not load, the details window's
// default picture), icon 152 (the chat pane's face button) and bitmap 162
// (the pop-ups' default portrait, 32 x 32).
inline constexpr std::string_view kResourceFolder = "res/";
struct ResourceFile {
    int id;
    std::string_view file;
};
inline constexpr ResourceFile kResourceFiles[] = {{151, "151.ico"}, {152, "152.ico"}, {162, "162.bmp"}};

// Window skins: "skins/<folder>/skin.ini" and the bitmaps its section
// "BitmapResource" names.
inline constexpr std::string_view kSkinFolders[] = {"skin1", "skin2"};
inline constexpr std::string_view kSkinBitmaps[] = {"SplitterVerBK", "SplitterHorBK", "OperateBK",
                                                    "MJ_ZHUANG",     "CommDlgBK",     "DialogBK"};

}  // namespace clientassets
