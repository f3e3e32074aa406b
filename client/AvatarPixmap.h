// Player pictures: the portrait file "<avatar id>_0.bmp" of the platform's
// portrait folder (the default picture for a player without one is in
// client/DefaultPortrait.h). User-interface thread only.
#pragma once

#include <QPixmap>

#include <optional>
#include <string>

// The portrait of that avatar id from the folder (GBK text), or null when
// the file is missing or does not load as a picture.
std::optional<QPixmap> LoadPortraitFile(const std::string& portraitDir, int avatarId);
