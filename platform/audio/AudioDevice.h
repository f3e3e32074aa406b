// The process's one audio output, shared by the sample library, the simple
// sound player and the music device. SDL_mixer underneath; SDL_AUDIODRIVER
// picks the driver (tests use "dummy" or "disk"). When no device opens,
// sound is unavailable for the rest of the run and every player quietly
// does nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// Opens the device on the first call (later calls count users); false when
// no device could be opened, now or on an earlier try.
[[nodiscard]] bool AcquireAudio();
// Drops one user; the last one closes the device.
void ReleaseAudio();
bool IsAudioOpen();

// Mixer channel 0 belongs to the simple sound player; samples play on the
// others. Grows the pool so that at least `count` sample channels exist
// (bounded); returns the number of sample channels.
int EnsureSampleChannels(int count);
inline constexpr int kPlayerChannel = 0;

// A GBK sound path (either separator) as a file on disk: an absolute path
// as it is, a relative one under the program folder, each component matched
// case-insensitively. Null for a relative name that leaves the program folder.
std::optional<std::filesystem::path> ResolveAudioPath(std::string_view gbkPath);

}  // namespace platform
