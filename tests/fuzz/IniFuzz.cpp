// libFuzzer target for ini text (the game's own file, skin.ini, the
// platform's files: one reader for all) and the key file. The input is the
// file; reads must not fail, and a key just written must read back.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/KeyFile.h"
#include "platform/Profile.h"

namespace {

std::filesystem::path File(const char* name) {
    const char* dir = std::getenv("VARNEL_STATE_DIR");
    return std::filesystem::path(dir && *dir ? dir : "/tmp") / (std::to_string(::getpid()) + "-" + name);
}

void Write(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path ini = File("fuzz.ini"), keys = File("keys.ini");
    Write(ini, data, size);
    (void)platform::GetPrivateProfileString("GameSet", "Volume", "def", ini);
    (void)platform::GetPrivateProfileInt("SKIN", "Color", 7, ini);
    (void)platform::GetPrivateProfileString("PROXY", "Host", "", ini);
    if (platform::WritePrivateProfileString("GameSet", "Volume", "9", ini) &&
        platform::GetPrivateProfileString("GameSet", "Volume", "", ini) != "9")
        __builtin_trap();  // a write the reader cannot find
    (void)platform::WritePrivateProfileString("GameSet", "Volume", std::nullopt, ini);

    Write(keys, data, size);
    ::chmod(keys.c_str(), 0600);
    (void)platform::ReadKeyFile(keys);
    return 0;
}
