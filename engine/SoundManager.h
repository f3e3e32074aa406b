// The engine's front for sound: short sounds as samples of the resource
// manager's sample library or, while that is not loaded, through the simple
// sound player; background music as one file at a time on the music device,
// looped by PollMusic, which the engine calls after every pump of its event
// queue. Texts are GBK.
//
// Music that cannot be opened or started is logged and stays closed or
// stopped, so it is never reported as playing; paths are strings of any
// length in place of fixed buffers. The simple player gets a relative name
// without the sound folder, as the program always had it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CResourceSound;

// The platform calls the manager makes; tests replace them.
struct SoundPlatform {
    std::function<int(std::string_view command, std::string& reply)> mciSendString;
    std::function<bool(std::string_view path, std::uint32_t flags)> sndPlaySound;
    std::function<bool(int resourceId, std::uint32_t flags)> playSound;
};
SoundPlatform DefaultSoundPlatform();

inline constexpr std::uint32_t kFilePlayFlags = 0x20011;      // file name, no stop, async
inline constexpr std::uint32_t kResourcePlayFlags = 0x40015;  // resource, no stop, async

class CSoundManager {
public:
    // On `resources`, usually the resource manager's sound side (null: no
    // sample library is ever available), and the platform's players.
    explicit CSoundManager(CResourceSound* resources, SoundPlatform platform = DefaultSoundPlatform());

    void SetSoundDir(std::string_view folder) { m_szSoundDir = folder; }
    const std::string& GetSoundDir() const { return m_szSoundDir; }

    std::uintptr_t Init();
    void DetachBass() { m_bBassAvailable = 0; }
    bool IsBassAvailable() const { return m_bBassAvailable != 0; }

    void PlayFile(const std::string& path);
    void PlayRelative(std::string_view name);
    void PlaySystemSound(int id, std::string_view type);

    std::uint32_t GetSample(const std::string& path);
    std::uint32_t GetSystemSample(int id, std::string_view type);
    void PlaySample(std::uint32_t sample);

    void OpenMusic(std::string_view file);
    int OpenMusicDevice();
    int PlayMusic();
    int CloseMusic();
    int RewindMusic();
    void PollMusic();

    bool IsMusicOpen() const { return m_bMusicOpen != 0; }
    bool IsMusicPlaying() const { return m_bPlaying != 0; }
    // Looping music is watched from the frame ticks, to restart it at its end.
    bool IsMusicLooping() const { return m_bPlaying != 0 && m_bLooping != 0; }
    const std::string& GetMusicPath() const { return m_szMusicPath; }

private:
    int Send(const std::string& command);

    CResourceSound* m_pResources;
    SoundPlatform m_platform;

    std::string m_szReply;
    int m_bMusicOpen = 0;
    int m_bPlaying = 0;
    int m_bLooping = 0;
    int m_nVolume = 50;
    int m_nPollInterval = 100;
    int m_nPollCountdown = 0;
    std::string m_szMusicPath;
    std::string m_szSoundDir;
    int m_bBassAvailable = 0;
};
