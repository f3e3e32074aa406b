/*
 * Opens SDL audio and SDL_mixer once for several users and closes them when the last one leaves.
 * AcquireAudio and ReleaseAudio must come in pairs, since a count decides when to close. A failed
 * open is remembered and not retried, while a device closed normally opens again on the next
 * AcquireAudio. Channel 0 is kept apart from the pool that EnsureSampleChannels grows.
 */
#include "platform/audio/AudioDevice.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>

#include "platform/Paths.h"

namespace platform {
namespace {

enum class DeviceState { kNeverTried, kOpen, kFailed, kClosed };

// The device is process-wide by nature (SDL_mixer keeps one output).
DeviceState g_state = DeviceState::kNeverTried;
int g_users = 0;
int g_channels = 0;  // mixer channels allocated, the player's included

constexpr int kFirstChannels = 17;  // the player's and 16 for samples
constexpr int kMaxChannels = 257;

bool OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    g_channels = Mix_AllocateChannels(kFirstChannels);
    // Keeps channel 0 out of the search when a sample asks for any free channel (-1).
    Mix_ReserveChannels(1);
    return true;
}

}  // namespace

bool AcquireAudio() {
    if (g_state == DeviceState::kFailed) return false;
    if (g_state != DeviceState::kOpen) {
        if (!OpenDevice()) {
            g_state = DeviceState::kFailed;
            return false;
        }
        g_state = DeviceState::kOpen;
    }
    ++g_users;
    return true;
}

void ReleaseAudio() {
    if (g_state != DeviceState::kOpen || g_users == 0) return;
    if (--g_users > 0) return;
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_channels = 0;
    g_state = DeviceState::kClosed;
}

bool IsAudioOpen() { return g_state == DeviceState::kOpen; }

int EnsureSampleChannels(int count) {
    if (!IsAudioOpen()) return 0;
    // One more than asked, for the player's channel: 16 gives 17, which the first opening already
    // asked for; 300 is cut to 257, leaving 256 for samples.
    const int wanted = std::min(count + 1, kMaxChannels);
    if (wanted > g_channels) g_channels = Mix_AllocateChannels(wanted);
    return g_channels - 1;
}

std::optional<std::filesystem::path> ResolveAudioPath(std::string_view gbkPath) {
    if (gbkPath.empty()) return std::nullopt;
    const std::string slashed = ToSlashes(gbkPath);
    if (!slashed.empty() && slashed.front() == '/') return ResolveCase(GbkToPath(slashed));
    return ResolveUnder(ProgramDir(), slashed);
}

}  // namespace platform
