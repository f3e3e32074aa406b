/*
 * Loads three integer switches from one ini section and stores them under the same keys, so what
 * one method writes the other reads back.
 */
#include "mahjong/tarq/TarqSettings.h"

#include <string>

#include "platform/Profile.h"

namespace {
constexpr const char* kSection = "GAMESET";
}  // namespace

TarqSettings TarqSettings::Read(const std::filesystem::path& iniFile) {
    TarqSettings s;
    // The third argument is used when the key is absent and equals the member's initialiser.
    s.nQuickCatch = platform::GetPrivateProfileInt(kSection, "QuickCatch", 1, iniFile);
    s.nSilence = platform::GetPrivateProfileInt(kSection, "Silence", 0, iniFile);
    s.nRejectKanPaiAsk = platform::GetPrivateProfileInt(kSection, "RejectKanPaiAsk", 0, iniFile);
    return s;
}

bool TarqSettings::Write(const std::filesystem::path& iniFile) const {
    bool ok = platform::WritePrivateProfileString(kSection, "QuickCatch", std::to_string(nQuickCatch), iniFile);
    // The call stands before && so that an earlier failure does not skip this write.
    ok = platform::WritePrivateProfileString(kSection, "Silence", std::to_string(nSilence), iniFile) && ok;
    ok = platform::WritePrivateProfileString(kSection, "RejectKanPaiAsk", std::to_string(nRejectKanPaiAsk), iniFile) &&
         ok;
    return ok;
}
