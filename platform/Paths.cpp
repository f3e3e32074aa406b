#include "platform/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Gbk.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

std::optional<fs::path> EnvPath(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return std::nullopt;
    return fs::path(v);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

// `inner` lies in `root` (both normalised and absolute).
bool IsInside(const fs::path& root, const fs::path& inner) {
    auto r = root.begin(), i = inner.begin();
    for (; r != root.end(); ++r, ++i) {
        if (r->empty()) continue;  // the empty name after a trailing '/'
        if (i == inner.end() || *r != *i) return false;
    }
    return true;
}

}  // namespace

fs::path PrivateTmpFolder(const fs::path& tmpRoot, std::string_view prefix) {
    // A predictable name in a folder every user can write to may have been
    // made by someone else first (or be a link to elsewhere), so it is taken
    // only when it is a real folder of ours that nobody else can write to or
    // read; otherwise a fresh folder with a random suffix is made.
    const fs::path fixed = tmpRoot / (std::string(prefix) + "-" + std::to_string(getuid()));
    (void)::mkdir(fixed.c_str(), 0700);
    struct stat st {};
    if (::lstat(fixed.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0) {
        return fixed;
    }
    std::string pattern = fixed.string() + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return fs::path(pattern);
}

fs::path ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
}

fs::path ProgramDir() {
    if (auto p = EnvPath("VARNEL_PROGRAM_DIR")) return fs::absolute(*p);
    return ExecutableDir();
}

fs::path DefaultStateDir() {
    fs::path base;
    if (auto p = EnvPath("XDG_STATE_HOME")) {
        base = fs::absolute(*p);
    } else if (auto home = EnvPath("HOME")) {
        base = *home / ".local" / "state";
    } else {
        base = PrivateTmpFolder("/tmp", "varnel-state");
    }
    return base / "varnel" / "tarq";
}

fs::path StateDir() {
    if (auto p = EnvPath("VARNEL_STATE_DIR")) return fs::absolute(*p);
    fs::path dir = DefaultStateDir();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) (void)EnsurePrivateDir(dir);
    return dir;
}

fs::path SystemDir() {
    if (auto p = EnvPath("VARNEL_SYSTEM_DIR")) return fs::absolute(*p);
    if (auto p = EnvPath("XDG_CONFIG_HOME")) return fs::absolute(*p) / "varnel";
    if (auto p = EnvPath("HOME")) return *p / ".config" / "varnel";
    return PrivateTmpFolder("/tmp", "varnel-config");
}

std::string ToSlashes(std::string_view gbkPath) {
    std::string out(gbkPath);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (IsGbkLeadByte(static_cast<unsigned char>(out[i])) && i + 1 < out.size()) {
            ++i;  // the trail byte may be 0x5C and is no separator
        } else if (out[i] == '\\') {
            out[i] = '/';
        }
    }
    return out;
}

fs::path GbkToPath(std::string_view gbkPath) { return fs::path(GbkToUtf8(ToSlashes(gbkPath))); }

std::string PathToGbk(const fs::path& path) { return Utf8ToGbk(path.generic_string()); }

fs::path ResolveCase(const fs::path& path) {
    fs::path out = path.root_path();
    bool missing = false;
    for (const fs::path& part : path.relative_path()) {
        if (part.empty()) continue;
        std::error_code ec;
        if (missing || part == "." || part == ".." || fs::exists(out / part, ec)) {
            out /= part;
            continue;
        }
        fs::path found;
        const fs::path dir = out.empty() ? fs::path(".") : out;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            if (EqualNoCase(it->path().filename().native(), part.native())) {
                found = it->path().filename();
                break;
            }
        }
        if (found.empty()) {
            missing = true;
            out /= part;
        } else {
            out /= found;
        }
    }
    return out;
}

std::optional<fs::path> ResolveUnder(const fs::path& root, std::string_view gbkName) {
    const fs::path base = fs::absolute(root).lexically_normal();
    fs::path name = GbkToPath(gbkName);
    fs::path full = (name.is_absolute() ? name : base / name).lexically_normal();
    if (!IsInside(base, full)) return std::nullopt;
    return ResolveCase(full);
}

bool EnsurePrivateDir(const fs::path& dir) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return true;
    // Each missing folder is made in turn, owner-only, so that no other user
    // can read what the program keeps there.
    const fs::path parent = dir.parent_path();
    if (!parent.empty() && parent != dir && !EnsurePrivateDir(parent)) return false;
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return fs::is_directory(dir, ec);
}

bool EnsureDir(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    return fs::is_directory(dir, ec);
}

}  // namespace platform
