// libFuzzer target for skin.ini as the client reads it: the input is the
// file, in a skin folder of its own. Every read answers; a picture it names
// resolves to the skin's folder or a file inside it, never elsewhere.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "client/core/SkinIni.h"

namespace {

std::filesystem::path Folder() {
    const char* dir = std::getenv("VARNEL_STATE_DIR");
    auto folder = std::filesystem::path(dir && *dir ? dir : "/tmp") / (std::to_string(::getpid()) + "-skin");
    std::filesystem::create_directories(folder);
    return folder;
}

constexpr const char* kPictures[][2] = {
    {"BitmapResource", "SplitterVerBK"}, {"BitmapResource", "DlgBarBK"}, {"BitmapResource", "DialogBK"},
    {"JPGResource", "DlgBarBK"},         {"JPGResource", "x"},
};
constexpr const char* kNumbers[][2] = {
    {"BitmapResource", "DlgBarBKLeftWidth"},
    {"DLGBAR", "AdvertLeft"},
    {"DLGBAR", "BTNWidth"},
    {"SPLITTER", "VerWidth"},
    {"SPLITTER", "HorHeight"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = Folder();
    static const std::string path = (folder / "skin.ini").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const CSkinIni ini(path);
    const std::string dir = ini.Dir();
    if (dir != folder.string() + "/") __builtin_trap();
    (void)ini.Name();
    (void)ini.FrameColors();
    (void)ini.ReadColor("SkinFrame", "Color", 0);
    for (const auto& [section, key] : kNumbers) (void)ini.ReadInt(section, key, 3);
    for (const auto& [section, key] : kPictures) {
        const std::string file = ini.ResourcePath(section, key) + "/";
        if (file.compare(0, dir.size(), dir) != 0) __builtin_trap();  // left the skin's folder
    }
    return 0;
}
