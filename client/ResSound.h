// The program's own sound resources, played from memory by the simple
// player: PlayResSound never interrupts a sound that is already playing;
// PlayResSoundEx plays with the caller's flags. An id that is not among
// the program's resources plays nothing.
#pragma once

#include <cstdint>

void PlayResSound(int id);
void PlayResSoundEx(int id, std::uint32_t flags);
