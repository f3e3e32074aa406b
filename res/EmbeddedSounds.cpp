/*
 * Looks up sounds in the generated table and hands the platform's sound player a finder for them,
 * returning views of the table's bytes rather than copies.
 */
#include "res/EmbeddedSounds.h"

#include <algorithm>
#include <cctype>

#include "platform/audio/AudioPlaySound.h"
#include "res/EmbeddedSoundTable.h"

namespace res {

std::span<const std::uint8_t> FindEmbeddedSound(int id) {
    const EmbeddedSound* end = kEmbeddedSounds + kEmbeddedSoundCount;
    const EmbeddedSound* it = std::find_if(kEmbeddedSounds, end, [id](const EmbeddedSound& s) { return s.id == id; });
    if (it == end) return {};
    return {reinterpret_cast<const std::uint8_t*>(it->data), it->size};
}

std::span<const std::uint8_t> FindEmbeddedResource(int id, std::string_view type) {
    // The length test comes first because std::equal reads as many characters of the literal as
    // type has; "SOUND" matches, "sounds" does not.
    const bool sound = type.size() == 5 && std::equal(type.begin(), type.end(), "sound", [](char a, char b) {
                           return std::tolower(static_cast<unsigned char>(a)) == b;
                       });
    return sound ? FindEmbeddedSound(id) : std::span<const std::uint8_t>{};
}

void InstallEmbeddedSounds() { platform::SetSoundResourceFinder(&FindEmbeddedResource); }

}  // namespace res
