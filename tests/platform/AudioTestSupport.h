// Helpers for the audio tests: WAV files made in memory, sound runs in a
// child process with its own SDL audio driver (so SDL never starts in the
// test process itself), and the disk driver's raw output read back.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"

namespace audiotest {

inline std::vector<std::uint8_t> MakeWav(const std::vector<std::int16_t>& samples, int rate, int channels) {
    std::vector<std::uint8_t> out;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    u32(36 + data);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(data);
    for (std::int16_t s : samples) u16(static_cast<std::uint16_t>(s));
    return out;
}

// A mono tone at 22050 Hz.
inline std::vector<std::uint8_t> ToneWav(double frequency, int milliseconds, double amplitude = 8000) {
    const int count = 22050 * milliseconds / 1000;
    std::vector<std::int16_t> s(count);
    for (int i = 0; i < count; ++i)
        s[i] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * M_PI * frequency * i / 22050)));
    return MakeWav(s, 22050, 1);
}

// A constant level in the device's own format (44100 Hz stereo), so that
// the output level counts the voices playing it.
inline std::vector<std::uint8_t> LevelWav(std::int16_t level, int milliseconds) {
    return MakeWav(std::vector<std::int16_t>(static_cast<std::size_t>(44100) * milliseconds / 1000 * 2, level), 44100,
                   2);
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs `body` in a child with SDL_AUDIODRIVER = driver (and the disk
// driver's output file); the child's exit code, or 200 + the signal. The
// child is killed after three minutes, a bound for a hang alone.
inline int RunWithDriver(const char* driver, const std::string& diskFile, const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(180);
        setenv("SDL_AUDIODRIVER", driver, 1);
        if (!diskFile.empty()) setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return 255;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

// Bytes of the disk driver's output so far (0 before it exists).
inline std::uintmax_t OutputBytes(const std::filesystem::path& path) {
    std::error_code ec;
    const std::uintmax_t n = std::filesystem::file_size(path, ec);
    return ec ? 0 : n;
}

// Waits until the disk driver's output holds `milliseconds` of sound (44100
// Hz, S16 stereo) past `from` bytes, for at most a minute. The driver
// writes at the pace the machine allows, so a fixed sleep can leave a
// loaded machine's output short; the output itself says when the sound
// played. The margin covers what the file's buffer still holds.
inline bool WaitForOutput(const std::filesystem::path& path, std::uintmax_t from, int milliseconds) {
    const std::uintmax_t want = from + std::uintmax_t(44100) * 4 * std::uintmax_t(milliseconds) / 1000 + 8192;
    for (int i = 0; i < 6000; ++i) {
        if (OutputBytes(path) >= want) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The left channel of the disk driver's raw S16 stereo output.
inline std::vector<double> ReadLeft(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<double> left;
    for (std::size_t i = 0; i + 3 < raw.size(); i += 4) {
        std::int16_t v;
        std::memcpy(&v, &raw[i], 2);
        left.push_back(v);
    }
    return left;
}

// Mean power of one frequency in the signal (Goertzel), at 44100 Hz.
inline double PowerAt(const std::vector<double>& x, double frequency) {
    if (x.empty()) return 0;
    const double w = 2 * M_PI * frequency / 44100, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (double v : x) {
        const double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - c * s1 * s2) / (static_cast<double>(x.size()) * x.size());
}

inline double PeakOf(const std::vector<double>& x) {
    double peak = 0;
    for (double v : x) peak = std::max(peak, std::fabs(v));
    return peak;
}

}  // namespace audiotest
