#include "client/AvatarPixmap.h"

#include <QPainter>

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

QPixmap DefaultAvatar32() {
    QPixmap big(32, 32);
    big.fill(QColor(0, 128, 128));
    QPainter p(&big);
    p.setBrush(QColor(240, 220, 180));
    p.drawEllipse(9, 4, 14, 14);
    p.drawRoundedRect(5, 19, 22, 12, 5, 5);
    return big;
}
