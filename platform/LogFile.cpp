/*
 * Names the log file for a day and appends bytes to a file, keeping no descriptor open between
 * calls.
 */
#include "platform/LogFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/Gbk.h"
#include "platform/Paths.h"

namespace platform {

std::filesystem::path DailyLogPath(std::string_view prefix, const LocalTime& day) {
    char date[32];
    std::snprintf(date, sizeof date, "%04d%02d%02d.log", day.year, day.month, day.day);
    return StateDir() / (GbkToUtf8(prefix) + date);
}

bool AppendToFile(const std::filesystem::path& file, std::string_view bytes) {
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
    int fd = ::open(file.c_str(), kFlags, 0644);
    // The folder is made only when the first open finds it missing, then the open is tried once
    // more.
    if (fd < 0 && errno == ENOENT && EnsureDir(file.parent_path())) fd = ::open(file.c_str(), kFlags, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part: if 4 of 10 bytes go, the next turn offers the other 6.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return done == bytes.size();
}

}  // namespace platform
