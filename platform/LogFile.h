// The daily log file that the engine and the network library share. Each
// writer formats its own line; this appends it with one write() on a file
// opened with O_APPEND, so lines from several threads and both loggers never
// mix, and closes the file again.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/Clock.h"

namespace platform {

// <state folder>/<prefix>YYYYMMDD.log for the given day.
std::filesystem::path DailyLogPath(std::string_view prefix, const LocalTime& day);

// Appends the bytes as they are, making the file's folder when it is
// missing; false (and nothing written) when the file cannot be opened.
bool AppendToFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace platform
