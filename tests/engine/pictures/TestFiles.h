// Helpers for the engine tests: a temporary folder that is removed again,
// running the picture-making tools, and reading files back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace enginetest {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "varnel-engine-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) m_path = made;
    }
    ~TempDir() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// The folder the engine's daily log goes to while the tests run, so no
// test writes beside the executable.
inline const std::filesystem::path& LogDir() {
    static TempDir dir;
    return dir.path();
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Runs one of the Python generators of this folder (or tools/) with
// Debian's interpreter; true when it succeeded.
inline bool RunPython(const std::string& script, const std::string& args) {
    std::string cmd = "/usr/bin/python3 '" + std::string(VARNEL_SOURCE_DIR) + "/" + script + "' " + args;
    return std::system(cmd.c_str()) == 0;
}

}  // namespace enginetest
