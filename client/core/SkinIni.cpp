/*
 * Reads a skin.ini on behalf of the skin code, one profile lookup per request, with nothing
 * cached. Colours and picture paths go through ReadText, so an absent key reaches them as an empty
 * text and turns into the caller's default or the bare skin folder. The stored path is GBK and is
 * converted just before each lookup.
 */
#include "client/core/SkinIni.h"

#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

namespace {

constexpr std::size_t kNameBytes = 255;  // "SKIN" "Name" is read into 256 bytes

}  // namespace

std::string SkinFolderOf(std::string_view gbkPath) {
    std::string s = platform::ToSlashes(gbkPath);
    std::size_t slash = s.rfind('/');  // '/' is never the second byte of a GBK character
    // The +1 keeps the slash: "skins/a/skin.ini" has its last slash at 7, so the first 8 bytes,
    // "skins/a/", are the answer.
    return slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
}

std::string CSkinIni::ReadText(std::string_view section, std::string_view key) const {
    if (m_strPath.empty()) return {};
    std::string value = platform::GetPrivateProfileString(section, key, "", platform::GbkToPath(m_strPath));
    TrimSpaces(value);
    return value;
}

int CSkinIni::ReadInt(std::string_view section, std::string_view key, int def) const {
    if (m_strPath.empty()) return def;
    return platform::GetPrivateProfileInt(section, key, def, platform::GbkToPath(m_strPath));
}

ColorRef CSkinIni::ReadColor(std::string_view section, std::string_view key, ColorRef def) const {
    return ParseRGB(ReadText(section, key), def);
}

std::string CSkinIni::ResourcePath(std::string_view section, std::string_view key) const {
    std::string dir = Dir();
    std::string file = ReadText(section, key);
    if (file.empty() || dir.empty()) return dir;
    // The key's text comes from the skin's author, so it is resolved against the folder; with no
    // result the folder alone is answered.
    auto inside = platform::ResolveUnder(platform::GbkToPath(dir), file);
    if (!inside) return dir;
    return platform::PathToGbk(*inside);
}

std::string CSkinIni::Name() const {
    std::string name = platform::GetPrivateProfileString("SKIN", "Name", "方案", platform::GbkToPath(m_strPath));
    // Cutting comes before trimming, so blanks left at the cut end go too.
    name = platform::GbkCut(name, kNameBytes);
    TrimSpaces(name);
    return name;
}

std::array<ColorRef, 4> CSkinIni::FrameColors() const {
    std::array<ColorRef, 4> c{};
    c[0] = ReadColor("FRAMECOLOR", "LeftIn", MakeRgb(0, 0, 0));
    c[1] = ReadColor("FRAMECOLOR", "LeftOut", MakeRgb(128, 128, 128));
    c[2] = ReadColor("FRAMECOLOR", "RightIn", MakeRgb(212, 208, 200));
    c[3] = ReadColor("FRAMECOLOR", "RightOut", MakeRgb(255, 255, 255));
    return c;
}
