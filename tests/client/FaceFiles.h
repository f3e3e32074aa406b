// Small face pictures for the chat and face-picker tests: 20x20 BMP files of
// one colour each, written into a test folder.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <filesystem>
#include <string>

inline void WriteFace(const std::filesystem::path& dir, const std::string& name, QColor color = Qt::red,
                      int size = 20) {
    std::filesystem::create_directories(dir);
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(color);
    img.save(QString::fromStdString((dir / name).string()), "BMP");
}

// The folder as the program names folders: GBK text ending in a separator.
inline std::string FolderText(const std::filesystem::path& dir) { return dir.string() + "/"; }
