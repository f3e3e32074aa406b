/*
 * Looks for the avatar's picture by number, so id 7 means 7_0.bmp in the folder, and answers null
 * unless it is a regular file that loads.
 */
#include "client/AvatarPixmap.h"

#include <filesystem>

#include "platform/Paths.h"

std::optional<QPixmap> LoadPortraitFile(const std::string& portraitDir, int avatarId) {
    auto file = platform::ResolveUnder(platform::GbkToPath(portraitDir), std::to_string(avatarId) + "_0.bmp");
    std::error_code ec;
    if (!file || !std::filesystem::is_regular_file(*file, ec)) return std::nullopt;
    QPixmap picture;
    if (!picture.load(QString::fromStdString(file->string())) || picture.isNull()) return std::nullopt;
    return picture;
}
