// The path layer. The program builds Windows paths ("pic\\Tile.png") in GBK;
// here they become POSIX paths, each component found case-insensitively on
// disk as Windows would, and every name is kept inside the folder it is
// meant for.
//
// Folders:
//   program folder  assets, may be read-only: VARNEL_PROGRAM_DIR, else the
//                   executable's folder;
//   state folder    what the program writes (settings, keys.ini, temp/, the
//                   daily log): VARNEL_STATE_DIR, else $XDG_STATE_HOME/varnel/
//                   tarq (by default ~/.local/state/varnel/tarq), made with
//                   mode 0700 when missing;
//   system folder   where the platform's qsfm.ini lies: VARNEL_SYSTEM_DIR,
//                   else $XDG_CONFIG_HOME/varnel, else ~/.config/varnel.
// With no HOME either, both fall back to a private folder under /tmp.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::filesystem::path ExecutableDir();
std::filesystem::path ProgramDir();
std::filesystem::path StateDir();
// The state folder when VARNEL_STATE_DIR is not set.
std::filesystem::path DefaultStateDir();
std::filesystem::path SystemDir();
// "<tmpRoot>/<prefix>-<uid>" when it is, or can be made, a folder of this
// user's that no one else can read or write; else a fresh "...-XXXXXX" folder
// beside it; empty when neither can be made.
std::filesystem::path PrivateTmpFolder(const std::filesystem::path& tmpRoot, std::string_view prefix);

// Turns every '\' that is not the second byte of a GBK character into '/'.
std::string ToSlashes(std::string_view gbkPath);

// A GBK path (either separator) as a file-system path (UTF-8 names).
std::filesystem::path GbkToPath(std::string_view gbkPath);
// A file-system path as GBK text, with '/' separators.
std::string PathToGbk(const std::filesystem::path& path);

// The path with every component that exists on disk spelt as it is there,
// matched without regard to ASCII case when the exact name is missing.
// Components from the first missing one on are kept as given.
std::filesystem::path ResolveCase(const std::filesystem::path& path);

// A GBK name taken relative to `root` (an absolute name must lie inside it),
// resolved case-insensitively. Null when the name leaves the folder, through
// ".." or an absolute path elsewhere.
std::optional<std::filesystem::path> ResolveUnder(const std::filesystem::path& root, std::string_view gbkName);

inline std::optional<std::filesystem::path> ResolveProgramFile(std::string_view gbkName) {
    return ResolveUnder(ProgramDir(), gbkName);
}
inline std::optional<std::filesystem::path> ResolveStateFile(std::string_view gbkName) {
    return ResolveUnder(StateDir(), gbkName);
}

// Makes the folder and its parents; false when it cannot.
[[nodiscard]] bool EnsureDir(const std::filesystem::path& dir);
// The same, each folder it makes with mode 0700; folders that exist keep
// their mode.
[[nodiscard]] bool EnsurePrivateDir(const std::filesystem::path& dir);

}  // namespace platform
