// The fuzz build has no sound layer; the game object only links to it.
// Included by one source of a target.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/audio/AudioMci.h"
#include "platform/audio/AudioPlaySound.h"
#include "platform/audio/AudioSampleLibrary.h"

namespace platform {
bool PlaySound(int, std::uint32_t) { return false; }
bool sndPlaySound(std::string_view, std::uint32_t) { return false; }
bool sndPlaySoundMemory(std::span<const std::uint8_t>, std::uint32_t) { return false; }
std::span<const std::uint8_t> FindSoundResource(int, std::string_view) { return {}; }
std::unique_ptr<SampleLibrary> MakeSdlSampleLibrary() { return nullptr; }
int mciSendString(std::string_view, std::string& reply) { return reply.clear(), 1; }
}  // namespace platform
