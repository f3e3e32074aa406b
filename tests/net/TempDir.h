// A fresh folder under /tmp for one test, removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "varnel-net-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) path_ = made;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Points the state folder at a folder for the life of the object.
class ScopedStateDir {
public:
    explicit ScopedStateDir(const std::filesystem::path& dir) {
        if (const char* old = std::getenv("VARNEL_STATE_DIR")) old_ = old, had_ = true;
        ::setenv("VARNEL_STATE_DIR", dir.c_str(), 1);
    }
    ~ScopedStateDir() {
        if (had_) ::setenv("VARNEL_STATE_DIR", old_.c_str(), 1);
        else ::unsetenv("VARNEL_STATE_DIR");
    }

private:
    std::string old_;
    bool had_ = false;
};
