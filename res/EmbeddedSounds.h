// The executable's own sound resources: whole WAV files of type "sound",
// found by id (29000-29015 and 29100-29108).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace res {

// The bytes of the sound with that id, or an empty span.
std::span<const std::uint8_t> FindEmbeddedSound(int id);
// The same for a resource of the named type; only "sound" (in any case) holds any.
std::span<const std::uint8_t> FindEmbeddedResource(int id, std::string_view type);

// Makes these the program's sound resources for the platform's players and
// the engine's system sounds. The executable calls it once at start.
void InstallEmbeddedSounds();

}  // namespace res
