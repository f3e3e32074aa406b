// Helpers for the engine's picture tests: the log folder, running the
// picture-making tools, and reading files back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace enginetest {

using ::TempDir;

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
