#include "client/core/PlatformDir.h"

#include "net/ZokUtil.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

std::filesystem::path GetSharedSettingsFile() { return platform::SystemDir() / "qsfm.ini"; }

std::string GetExePath() {
    // The value of a 260-byte buffer: at most 259 bytes, cut on a character.
    constexpr std::size_t kMaxPath = 259;
    return platform::GbkCut(platform::GetPrivateProfileString("SYSTEM", "ExePath", "", GetSharedSettingsFile()),
                            kMaxPath);
}

std::string GetPlatformDir() { return ZokSplitPath(GetExePath(), ZOK_PATH_DRIVE | ZOK_PATH_FOLDER); }

std::string GetAdvertDomainFile() {
    // Without a platform folder the name would be taken relative to whatever
    // the current folder is; there is then no whitelist file.
    std::string dir = GetPlatformDir();
    if (dir.empty()) return {};
    return dir + "Share\\advert\\domain.dat";
}
