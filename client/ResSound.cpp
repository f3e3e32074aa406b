/*
 * Finds a "sound" resource by its id and plays it from memory, by default asynchronously and
 * without cutting off another.
 */
#include "client/ResSound.h"

#include "platform/audio/AudioPlaySound.h"

void PlayResSound(int id) { PlayResSoundEx(id, platform::kSndAsync | platform::kSndNoStop); }

void PlayResSoundEx(int id, std::uint32_t flags) {
    auto sound = platform::FindSoundResource(id, "sound");
    if (sound.empty()) return;
    platform::sndPlaySoundMemory(sound, flags | platform::kSndNoDefault | platform::kSndMemory);
}
