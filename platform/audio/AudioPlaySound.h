// The simple sound player: one sound at a time on the shared audio device,
// from a file, from memory or from the program's own sound resources. A new
// sound replaces the one playing unless kSndNoStop is given, in which case
// the new one is dropped while another plays. Without kSndAsync the call
// waits until the sound has finished.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

inline constexpr std::uint32_t kSndSync = 0x0;
inline constexpr std::uint32_t kSndAsync = 0x1;
inline constexpr std::uint32_t kSndNoDefault = 0x2;
inline constexpr std::uint32_t kSndMemory = 0x4;
inline constexpr std::uint32_t kSndNoStop = 0x10;
inline constexpr std::uint32_t kSndFilename = 0x20000;
inline constexpr std::uint32_t kSndResource = 0x40004;

// Plays a GBK file path, or with kSndMemory the bytes of a whole sound file
// in memory (copied first). True when the sound started (or, synchronous,
// played). An empty path stops the one playing.
bool sndPlaySound(std::string_view gbkPath, std::uint32_t flags);
bool sndPlaySoundMemory(std::span<const std::uint8_t> sound, std::uint32_t flags);
// Plays the program's own sound resource of that id (type "sound", the only
// sound resources the program holds); the other flags as above.
bool PlaySound(int resourceId, std::uint32_t flags);

// Whether the player's sound is still sounding.
bool IsPlayerBusy();

// The program's own sound resources, by id and type text ("sound"): the
// executable installs its table at start. An unknown id gives an empty span.
using SoundResourceFinder = std::span<const std::uint8_t> (*)(int id, std::string_view type);
void SetSoundResourceFinder(SoundResourceFinder finder);
std::span<const std::uint8_t> FindSoundResource(int id, std::string_view type);

}  // namespace platform
