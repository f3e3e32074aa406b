// The table of embedded sounds, filled by the generated source.
#pragma once

#include <cstddef>

namespace res {

struct EmbeddedSound {
    int id;
    const unsigned char* data;
    std::size_t size;
};

extern const EmbeddedSound kEmbeddedSounds[];
extern const std::size_t kEmbeddedSoundCount;

}  // namespace res
