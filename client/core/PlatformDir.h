// The platform's folders as its shared settings file names them. The file
// is qsfm.ini in the system folder (platform::SystemDir); its section
// "SYSTEM" holds "ExePath", the full path of the lobby program, and
// "UniqueID" (client/core/MachineId.h). A missing file or key gives empty texts.
// Texts are GBK.
#pragma once

#include <filesystem>
#include <string>

// The path of qsfm.ini.
std::filesystem::path GetSharedSettingsFile();

// "SYSTEM" "ExePath", at most 259 bytes, empty by default.
std::string GetExePath();

// Drive and folder of GetExePath with the closing separator; the platform's
// shared folder Share lies below it. Empty when ExePath names no folder.
std::string GetPlatformDir();

// GetPlatformDir + "Share\advert\domain.dat", the advert panes' whitelist.
std::string GetAdvertDomainFile();
