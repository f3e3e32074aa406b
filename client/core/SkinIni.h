// What one skin.ini says, read without any window: texts, numbers, colours
// and the pictures it names, resolved inside the skin's own folder. Paths are
// GBK text with '/' separators. Every key is read afresh from the file;
// without a path every read answers its default.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "client/core/ClientUtil.h"

// Folder part of a GBK path with its closing '/'; empty when it has none.
std::string SkinFolderOf(std::string_view gbkPath);

class CSkinIni {
public:
    explicit CSkinIni(std::string gbkPath) : m_strPath(std::move(gbkPath)) {}

    const std::string& Path() const { return m_strPath; }
    // The skin's folder with its closing '/'; empty without a path.
    std::string Dir() const { return SkinFolderOf(m_strPath); }
    // The key's text with blanks trimmed; empty when absent.
    std::string ReadText(std::string_view section, std::string_view key) const;
    int ReadInt(std::string_view section, std::string_view key, int def) const;
    // "r g b" of the key, the default when empty.
    ColorRef ReadColor(std::string_view section, std::string_view key, ColorRef def) const;
    // The skin folder followed by the file the key names; the folder alone
    // when the key is absent or its file would leave the folder.
    std::string ResourcePath(std::string_view section, std::string_view key) const;
    // "SKIN" "Name", cut to 255 bytes on a character boundary and trimmed;
    // "方案" when absent.
    std::string Name() const;
    // "FRAMECOLOR": LeftIn, LeftOut, RightIn, RightOut.
    std::array<ColorRef, 4> FrameColors() const;

private:
    std::string m_strPath;
};
