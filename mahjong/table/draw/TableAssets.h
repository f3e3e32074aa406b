// The names of every picture, voice and music file the table loads, with
// the size, frame count and colour key each loader expects: the one list
// that the table's loaders and the asset tests both read. The files are
// made by tools/assets into the program folder at build time.
//
// Folders: a style's pictures lie in "skins/<style>/" (default "Classic"),
// the shared ones in "skins/Common/", the voices in "sound/<voice folder>/"
// and the music in "sound/<style>/". Names are GBK, as the program keeps
// its texts.
//
// Tile sheets hold 47 frames in picture-column order: characters (萬) 1-9,
// circles 1-9, bamboo 1-9, the winds 東 南 西 北, the dragons 中 發 白, the
// flowers 春 夏 秋 冬 梅 蘭 竹 菊 and four more, and the back (column 46).
// The own-tile sheets are 11 rows taller than a tile: below the face lies
// the tile's body, which the joker display shows.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace mjassets {

inline constexpr std::uint32_t kKeyMagenta = 0xFF00FF;  // COLORREF; also "no colour"
inline constexpr std::uint32_t kKeyGreen = 0x00FF00;
inline constexpr std::uint32_t kKeyBlue = 0xFF0000;  // the dice strips' key

// Where the key colour lies: a keyed picture has it in a corner, an opaque
// one nowhere (a key pixel would be a hole), and an alpha picture is
// transparent at its top-left corner instead.
enum class Edge { Keyed, Opaque, Alpha };

struct PictureAsset {
    std::string_view caption;  // the name the loader registers it under
    std::string_view file;
    int width;  // the whole picture
    int height;
    int frames;     // frames of a ".pps" or GIF; 1 for a single picture
    int cellWidth;  // one cell of a strip (the picture itself when not a strip)
    int cellHeight;
    int pitch;  // x step between cells
    std::uint32_t key;
    Edge edge;
};

inline constexpr std::string_view kSkinsFolder = "skins/";
inline constexpr std::string_view kCommonFolder = "Common";
inline constexpr std::string_view kDefaultStyle = "Classic";
inline constexpr std::string_view kSoundFolder = "sound/";

inline constexpr int kTileColumns = 47;
inline constexpr int kBackColumn = 46;
inline constexpr int kOwnTileExtraRows = 11;

// A style's pictures (the table loader). The own-tile sheet is the 800 one
// on a small screen and the 1024 one otherwise.
inline constexpr PictureAsset kStylePictures[] = {
    {"桌面", "TableCloth0.bmp", 744, 710, 1, 744, 710, 744, kKeyMagenta, Edge::Opaque},
    {"牌墙背面0", "mj_smallback0.bmp", 23, 22, 1, 23, 22, 23, kKeyMagenta, Edge::Keyed},
    {"牌墙背面1", "mj_smallback1.bmp", 16, 27, 1, 16, 27, 16, kKeyMagenta, Edge::Keyed},
    {"牌墙正面0", "mj_small0.bmp", 22 * 47 + 1, 22, 1, 23, 22, 22, kKeyMagenta, Edge::Keyed},
    {"牌墙正面1", "mj_small1.bmp", 17 * 47, 27, 1, 16, 27, 17, kKeyMagenta, Edge::Keyed},
    {"背面0", "mj_back0.bmp", 33, 32, 1, 33, 32, 33, kKeyMagenta, Edge::Keyed},
    {"背面1", "mj_back1.bmp", 26, 36, 1, 26, 36, 26, kKeyMagenta, Edge::Keyed},
    {"正面大图", "mj_large800.bmp", 42 * 47, 60 + 11, 1, 42, 60, 42, kKeyMagenta, Edge::Keyed},
    {"正面大图", "mj_large1024.bmp", 54 * 47, 77 + 11, 1, 54, 77, 54, kKeyMagenta, Edge::Keyed},
    {"正面中图0", "mj_middle0.bmp", 33 * 47, 32, 1, 33, 32, 33, kKeyMagenta, Edge::Keyed},
    {"正面中图1", "mj_middle1.bmp", 26 * 47, 36, 1, 26, 36, 26, kKeyMagenta, Edge::Keyed},
    {"正面中图2", "mj_middle2.bmp", 33 * 47, 32, 1, 33, 32, 33, kKeyMagenta, Edge::Keyed},
    {"正面中图3", "mj_middle3.bmp", 26 * 47, 36, 1, 26, 36, 26, kKeyMagenta, Edge::Keyed},
    {"侧面0", "mj_side0.bmp", 19, 49, 1, 19, 49, 19, kKeyMagenta, Edge::Keyed},
    {"侧面1", "mj_side1.bmp", 26, 37, 1, 26, 37, 26, kKeyMagenta, Edge::Keyed},
    {"侧面2", "mj_side2.bmp", 19, 49, 1, 19, 49, 19, kKeyMagenta, Edge::Keyed},
    {"计时钟", "clock.bmp", 65, 65, 1, 65, 65, 65, kKeyMagenta, Edge::Keyed},
    {"钟指针", "clock_hand.bmp", 56 * 8, 56, 1, 56, 56, 56, kKeyMagenta, Edge::Keyed},
    {"财神", "mj_joker.bmp", 60, 60, 1, 60, 60, 60, kKeyMagenta, Edge::Keyed},
    {"碰杠吃胡过", "PGCHG.png", 240, 40, 1, 40, 40, 40, kKeyMagenta, Edge::Alpha},
    {"操作栏左", "frame0_left.bmp", 12, 50, 1, 12, 50, 12, kKeyMagenta, Edge::Keyed},
    {"操作栏中", "frame0_main.bmp", 44, 50, 1, 44, 50, 44, kKeyMagenta, Edge::Opaque},
    {"操作栏右", "frame0_right.bmp", 12, 50, 1, 12, 50, 12, kKeyMagenta, Edge::Keyed},
    {"系统栏左", "frame1_left.bmp", 12, 34, 1, 12, 34, 12, kKeyMagenta, Edge::Keyed},
    {"系统栏中", "frame1_main.bmp", 44, 34, 1, 44, 34, 44, kKeyMagenta, Edge::Opaque},
    {"系统栏右", "frame1_right.bmp", 12, 34, 1, 12, 34, 12, kKeyMagenta, Edge::Keyed},
    // The product's addition to the style loader.
    {"结算", "结算.pps", 200, 60, 1, 200, 60, 200, kKeyMagenta, Edge::Alpha},
};

// The shared pictures of the common loader (the product's loader skips the
// three marked base-only at the end).
inline constexpr PictureAsset kCommonPictures[] = {
    {"骰子1", "dice1.bmp", 106 * 9, 99, 1, 106, 99, 106, kKeyBlue, Edge::Keyed},
    {"骰子2", "dice2.bmp", 106 * 9, 99, 1, 106, 99, 106, kKeyBlue, Edge::Keyed},
    {"骰子3", "dice3.bmp", 106 * 9, 99, 1, 106, 99, 106, kKeyBlue, Edge::Keyed},
    {"骰子4", "dice4.bmp", 106 * 9, 99, 1, 106, 99, 106, kKeyBlue, Edge::Keyed},
    {"骰子5", "dice5.bmp", 106 * 9, 99, 1, 106, 99, 106, kKeyBlue, Edge::Keyed},
    {"骰子6", "dice6.bmp", 106 * 9, 99, 1, 106, 99, 106, kKeyBlue, Edge::Keyed},
    {"骰子7", "dice7.bmp", 106 * 9, 99, 1, 106, 99, 106, kKeyBlue, Edge::Keyed},
    {"骰子8", "dice8.bmp", 106 * 9, 99, 1, 106, 99, 106, kKeyBlue, Edge::Keyed},
    {"骰子9", "dice9.bmp", 106 * 9, 99, 1, 106, 99, 106, kKeyBlue, Edge::Keyed},
    {"骰子10", "dice10.bmp", 106 * 9, 99, 1, 106, 99, 106, kKeyBlue, Edge::Keyed},
    {"骰子11", "dice11.bmp", 106 * 9, 99, 1, 106, 99, 106, kKeyBlue, Edge::Keyed},
    {"骰子12", "dice12.bmp", 106 * 9, 99, 1, 106, 99, 106, kKeyBlue, Edge::Keyed},
    {"数字", "clock_digit.bmp", 80, 17, 1, 8, 17, 8, kKeyGreen, Edge::Keyed},
    {"BUFF", "buff.bmp", 180, 30, 1, 30, 30, 30, kKeyMagenta, Edge::Keyed},
    {"系统栏箭头", "arrowhead.bmp", 16, 16, 1, 16, 16, 16, kKeyMagenta, Edge::Keyed},
    {"托管", "Autoplay.bmp", 40, 40, 1, 40, 40, 40, kKeyMagenta, Edge::Keyed},
    {"胡牌", "hu.bmp", 110, 110, 1, 110, 110, 110, kKeyMagenta, Edge::Keyed},
    {"说明板", "note.bmp", 200, 120, 1, 200, 120, 200, kKeyMagenta, Edge::Keyed},
    {"手", "hand.png", 48, 48, 1, 48, 48, 48, kKeyMagenta, Edge::Alpha},
    {"粒子", "partical.png", 100, 20, 1, 20, 20, 20, kKeyMagenta, Edge::Alpha},
    {"开始", "start.bmp", 96 * 4, 36, 1, 96, 36, 96, kKeyMagenta, Edge::Keyed},
    {"看牌", "AskKanPai.bmp", 96 * 4, 36, 1, 96, 36, 96, kKeyMagenta, Edge::Keyed},
    {"东南西北", "dnxb.png", 59 * 4, 61, 1, 59, 61, 59, kKeyMagenta, Edge::Alpha},
};
inline constexpr int kCommonBaseOnly = 3;  // start, AskKanPai, dnxb

// The product's own pictures in "Common", registered at game entry. The
// state buttons hold four frames: normal, hot, pressed, disabled.
inline constexpr PictureAsset kProductPictures[] = {
    {"音乐", "音乐.pps", 46, 22, 4, 46, 22, 46, kKeyMagenta, Edge::Alpha},
    {"换肤", "换肤.pps", 46, 22, 4, 46, 22, 46, kKeyMagenta, Edge::Alpha},
    {"排序", "排序.pps", 46, 22, 4, 46, 22, 46, kKeyMagenta, Edge::Alpha},
    {"托管", "托管.pps", 46, 22, 4, 46, 22, 46, kKeyMagenta, Edge::Alpha},
    {"截图", "截图.pps", 46, 22, 4, 46, 22, 46, kKeyMagenta, Edge::Alpha},
    {"财神框", "joker.pps", 102, 87, 1, 102, 87, 102, kKeyMagenta, Edge::Alpha},
    {"剩余图标", "剩余.pps", 114, 27, 1, 114, 27, 114, kKeyMagenta, Edge::Keyed},
    {"台分图标", "分.pps", 26, 27, 1, 26, 27, 26, kKeyMagenta, Edge::Alpha},
    {"台两图标", "两.pps", 26, 27, 1, 26, 27, 26, kKeyMagenta, Edge::Alpha},
    {"数字图标", "数字.pps", 120, 17, 1, 12, 17, 12, kKeyMagenta, Edge::Alpha},
    {"台图标", "台.pps", 114, 27, 1, 114, 27, 114, kKeyMagenta, Edge::Keyed},
    {"dice1", "dice1.png", 240, 40, 1, 35, 40, 40, kKeyMagenta, Edge::Alpha},
    {"dice2", "dice2.png", 240, 40, 1, 35, 40, 40, kKeyMagenta, Edge::Alpha},
    {"托管中图", "托管中.pps", 160, 40, 4, 160, 40, 160, kKeyMagenta, Edge::Alpha},
    {"askkanpai", "askkanpai.pps", 96, 36, 4, 96, 36, 96, kKeyMagenta, Edge::Alpha},
    {"start", "start.pps", 96, 36, 4, 96, 36, 96, kKeyMagenta, Edge::Alpha},
};

// Voices: "<counting index>.wav" for every tile face the table calls out,
// the claim names, and the dice rattle. Voice folders are the sub-folders
// of "sound/" whose names begin with '0' (male) or '1' (female).
inline constexpr int kVoiceIndices[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13, 14, 15,
                                        16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31,
                                        32, 33, 34, 35, 36, 37, 41, 42, 43, 44, 45, 46, 47, 48};
inline constexpr std::string_view kActionVoices[] = {"peng0", "peng1", "gang0", "gang1", "gang2", "chi0",
                                                     "chi1",  "hu0",   "hu1",   "hua0",  "hua1"};
inline constexpr std::string_view kDiceVoice = "dice.wav";
inline constexpr std::string_view kVoiceFolders[] = {"0male", "1female"};
inline constexpr std::string_view kMusicFile = "default.mp3";

// The table styles the generator makes; the game's ini names them as
// [SKIN] Style0, Style1, Style2.
inline constexpr std::string_view kStyles[] = {"Classic", "Ocean"};

}  // namespace mjassets
