/*
 * Plays short sounds and one looping piece of music. Short sounds take one of two routes, chosen
 * on each call by m_bBassAvailable: a cached sample from the resource manager, or a direct call to
 * the platform's player. Music is driven by text commands that name the file by its path, and the
 * replies land in the shared m_szReply. Init must succeed before samples are used, and music must
 * be opened before PlayMusic does anything. PollMusic then has to be called regularly, since
 * looping depends on it.
 */
#include "engine/SoundManager.h"

#include <cstdio>
#include <cstdlib>

#include "engine/EngineUtil.h"
#include "engine/ResourceSound.h"
#include "platform/audio/AudioMci.h"
#include "platform/audio/AudioPlaySound.h"

SoundPlatform DefaultSoundPlatform() {
    return {
        [](std::string_view command, std::string& reply) { return platform::mciSendString(command, reply); },
        [](std::string_view path, std::uint32_t flags) { return platform::sndPlaySound(path, flags); },
        [](int id, std::uint32_t flags) { return platform::PlaySound(id, flags); },
    };
}

CSoundManager::CSoundManager(CResourceSound* resources, SoundPlatform platform)
    : m_pResources(resources), m_platform(std::move(platform)) {}

// Without resources or a loaded library the flag stays as it was and 0 comes back; playing then
// still works through the simple player.
std::uintptr_t CSoundManager::Init() {
    const std::uintptr_t module = m_pResources ? m_pResources->LoadBass() : 0;
    if (module) m_bBassAvailable = 1;
    return module;
}

// Looks among the loaded samples first, so a file is loaded only when it is not found there. 0
// means no sample.
std::uint32_t CSoundManager::GetSample(const std::string& path) {
    if (!m_bBassAvailable || !m_pResources) return 0;
    if (const std::uint32_t sample = m_pResources->FindSample(path)) return sample;
    return m_pResources->LoadSample(path);
}

std::uint32_t CSoundManager::GetSystemSample(int id, std::string_view type) {
    if (!m_bBassAvailable || !m_pResources) return 0;
    char name[64];
    // The made-up name is the key for later lookups: id 5 with type WAVE ends in 5WAVE.sound. The
    // type need not end in a NUL, so its length is passed, capped at 32 to fit the buffer.
    std::snprintf(name, sizeof name, "系统音效%d%.*s%s", id, static_cast<int>(std::min<std::size_t>(type.size(), 32)),
                  type.data(), ".sound");
    if (const std::uint32_t sample = m_pResources->FindSample(name)) return sample;
    return m_pResources->LoadSampleFromResource(id, name, type);
}

void CSoundManager::PlaySample(std::uint32_t sample) {
    platform::SampleLibrary* library = m_pResources ? m_pResources->GetLibrary() : nullptr;
    if (!library || !sample) return;
    // The library's interface decides the call. Only the old one receives m_nVolume here.
    if (m_pResources->GetSoundFlags() & kSoundOldInterface) {
        library->SamplePlayEx(sample, 0, -1, m_nVolume, -101, -1);
    } else {
        library->ChannelPlay(library->SampleGetChannel(sample, false), true);
    }
}

void CSoundManager::PlayFile(const std::string& path) {
    if (m_bBassAvailable) {
        // While the library is available, a sample that cannot be loaded stays silent; there is no
        // fallback to the simple player.
        if (const std::uint32_t sample = GetSample(path)) PlaySample(sample);
        return;
    }
    if (m_platform.sndPlaySound) m_platform.sndPlaySound(path, kFilePlayFlags);
}

void CSoundManager::PlayRelative(std::string_view name) {
    if (m_bBassAvailable) {
        if (const std::uint32_t sample = GetSample(m_szSoundDir + std::string(name))) PlaySample(sample);
        return;
    }
    // The simple player gets the name as it is, without the sound folder.
    if (m_platform.sndPlaySound) m_platform.sndPlaySound(name, kFilePlayFlags);
}

void CSoundManager::PlaySystemSound(int id, std::string_view type) {
    if (m_bBassAvailable) {
        if (const std::uint32_t sample = GetSystemSample(id, type)) PlaySample(sample);
        return;
    }
    if (m_platform.playSound) m_platform.playSound(id, kResourcePlayFlags);
}

// Each command replaces the previous reply, so m_szReply must be read before the next Send.
int CSoundManager::Send(const std::string& command) {
    m_szReply.clear();
    return m_platform.mciSendString ? m_platform.mciSendString(command, m_szReply) : platform::kMciErrNoDevice;
}

void CSoundManager::OpenMusic(std::string_view file) {
    // The close command names the file by m_szMusicPath, so the old music must be closed before
    // the path changes.
    if (m_bMusicOpen) CloseMusic();
    m_szMusicPath = m_szSoundDir + std::string(file);
    OpenMusicDevice();
}

// Returns the reported length after opening, 1 if music was already open, and 0 on failure. A
// reply that is no number also gives 0, so IsMusicOpen is the test for success.
int CSoundManager::OpenMusicDevice() {
    if (m_bMusicOpen) return m_bMusicOpen;
    // A music that cannot be opened stays closed, so it is not reported as
    // playing later.
    if (Send("open " + m_szMusicPath) != 0) {
        WriteGameLog("音乐打开失败:%s", m_szMusicPath.c_str());
        return 0;
    }
    Send("status " + m_szMusicPath + " length");
    const long length = std::strtol(m_szReply.c_str(), nullptr, 10);
    m_bMusicOpen = 1;
    return static_cast<int>(length);
}

int CSoundManager::PlayMusic() {
    if (!m_bMusicOpen) return 0;
    if (Send("play " + m_szMusicPath) != 0) {
        WriteGameLog("音乐播放失败:%s", m_szMusicPath.c_str());
        return 0;
    }
    m_bPlaying = 1;
    m_bLooping = 1;
    m_nPollCountdown = m_nPollInterval;
    return 1;
}

int CSoundManager::CloseMusic() {
    if (!m_bMusicOpen) return 0;
    const int result = Send("close " + m_szMusicPath);
    // The flags are cleared even when the close command fails. The path stays, so OpenMusicDevice
    // can open the same file again.
    m_bPlaying = 0;
    m_bMusicOpen = 0;
    m_bLooping = 0;
    return result;
}

int CSoundManager::RewindMusic() { return Send("seek " + m_szMusicPath + " to start"); }

void CSoundManager::PollMusic() {
    if (!m_bPlaying || !m_bLooping) return;
    // With the interval at 100, a hundred calls only count down and the next one asks the device,
    // which keeps status commands rare.
    if (m_nPollCountdown > 0) {
        --m_nPollCountdown;
        return;
    }
    m_nPollCountdown = m_nPollInterval;
    Send("status " + m_szMusicPath + " mode");
    if (m_szReply == "stopped") {
        // Cleared before the restart, because PlayMusic sets it again only on success. If the
        // restart fails, the guard at the top ends the polling.
        m_bPlaying = 0;
        RewindMusic();
        PlayMusic();
    }
}
