/*
 * Decodes a whole sound file from disk, memory or a resource and plays it on the player's own
 * mixer channel. The three ways in all end in PlayBytes, which keeps the decoded chunk in g_chunk
 * until the next sound or a stop replaces it. The device is taken at the first play and held from
 * then on. Of the flags, only kSndNoStop and kSndAsync change what happens.
 */
#include "platform/audio/AudioPlaySound.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <fstream>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace platform {
namespace {

constexpr std::uintmax_t kMaxSoundFile = 64u << 20;

// The player's state is process-wide, as the one player of the platform is.
bool g_acquired = false;
Mix_Chunk* g_chunk = nullptr;
SoundResourceFinder g_finder = nullptr;

bool EnsureDevice() {
    if (!g_acquired) g_acquired = AcquireAudio();
    return g_acquired && IsAudioOpen();
}

unsigned ChunkMilliseconds(const Mix_Chunk* chunk) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&frequency, &format, &channels) || frequency <= 0 || channels <= 0) return 0;
    const unsigned bytesPerFrame = static_cast<unsigned>(channels) * (SDL_AUDIO_BITSIZE(format) / 8);
    // At 44100 Hz, stereo, 16 bits, a frame is 4 bytes, so 176400 bytes give 1000 ms. The product
    // needs 64 bits: in 32 it would overflow after some 24 seconds of such sound.
    return static_cast<unsigned>(static_cast<std::uint64_t>(chunk->alen) * 1000 /
                                 (bytesPerFrame * static_cast<unsigned>(frequency)));
}

void StopPlayer() {
    if (!IsAudioOpen()) return;
    Mix_HaltChannel(kPlayerChannel);
    if (g_chunk) Mix_FreeChunk(g_chunk);
    g_chunk = nullptr;
}

bool PlayBytes(std::span<const std::uint8_t> bytes, std::uint32_t flags) {
    if (!EnsureDevice()) return false;
    if ((flags & kSndNoStop) && Mix_Playing(kPlayerChannel)) return false;
    if (bytes.empty() || bytes.size() > kMaxSoundFile) return false;
    // The bytes are not copied here, but the decoded chunk has its own memory, so they need to
    // last only through the load.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) return false;
    // Stopped only after the new sound has decoded, so a bad file leaves the current one playing.
    StopPlayer();
    g_chunk = chunk;
    if (Mix_PlayChannel(kPlayerChannel, chunk, 0) < 0) return false;
    // The signed difference keeps the limit right when the tick counter wraps; a one-second sound
    // is waited for about 1.5 seconds at most.
    if (!(flags & kSndAsync)) {
        // Waits for the end, bounded by the sound's length and a margin.
        const Uint32 deadline = SDL_GetTicks() + ChunkMilliseconds(chunk) + 500;
        while (Mix_Playing(kPlayerChannel) && static_cast<Sint32>(deadline - SDL_GetTicks()) > 0) SDL_Delay(5);
    }
    return true;
}

}  // namespace

bool sndPlaySound(std::string_view gbkPath, std::uint32_t flags) {
    if (gbkPath.empty()) {
        StopPlayer();
        return true;
    }
    const auto path = ResolveAudioPath(gbkPath);
    if (!path) return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(*path, ec);
    if (ec || size == 0 || size > kMaxSoundFile) return false;
    std::vector<std::uint8_t> bytes(size);
    std::ifstream in(*path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) return false;
    return PlayBytes(bytes, flags);
}

bool sndPlaySoundMemory(std::span<const std::uint8_t> sound, std::uint32_t flags) { return PlayBytes(sound, flags); }

// An unknown id or no finder gives an empty span, which PlayBytes refuses without stopping the
// current sound.
bool PlaySound(int resourceId, std::uint32_t flags) { return PlayBytes(FindSoundResource(resourceId, "sound"), flags); }

bool IsPlayerBusy() { return IsAudioOpen() && Mix_Playing(kPlayerChannel); }

void SetSoundResourceFinder(SoundResourceFinder finder) { g_finder = finder; }

std::span<const std::uint8_t> FindSoundResource(int id, std::string_view type) {
    return g_finder ? g_finder(id, type) : std::span<const std::uint8_t>{};
}

}  // namespace platform
