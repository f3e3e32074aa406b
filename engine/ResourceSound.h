// The resource manager's sound side: the sample library it loads at the
// engine's start, and the samples it keeps by name. A file sound is kept
// under the path as it was passed in; a sound from the program's own
// resources under "系统音效<id><type>.sound". Samples are decoded once per
// name and live until the library is unloaded.
//
// The engine uses the one its resource manager owns (ResourceManager::
// GetSound), which takes its fallback sounds from that manager's entries and
// is unloaded when the manager releases everything. Tests make their own.
// The library counts as loaded when its audio output opens.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/audio/AudioSampleLibrary.h"

// Sound flags word: the library is loaded; the older play interface is used.
inline constexpr std::uint32_t kSoundLibraryLoaded = 1;
inline constexpr std::uint32_t kSoundOldInterface = 2;

// Every sample is asked for at most this many simultaneous playbacks, the
// longest-playing one overridden by a new play.
inline constexpr int kSampleMaxPlaybacks = 3;
inline constexpr std::uint32_t kSampleFlags = platform::kSampleOverridePos;

// Where a sound without a playable file comes from: the resource manager's
// entry of that name, loaded as raw bytes, and unloaded again afterwards.
class ISoundEntrySource {
public:
    virtual ~ISoundEntrySource() = default;
    // The bytes of the entry registered under `name` (loaded if need be) and
    // its key; an empty span when no such entry is registered.
    virtual std::span<const std::uint8_t> GetSoundEntry(std::string_view name, std::uint32_t& key) = 0;
    virtual void UnloadSoundEntry(std::uint32_t key) = 0;
};

class CResourceSound {
public:
    using LibraryFactory = std::function<std::unique_ptr<platform::SampleLibrary>()>;

    // Without a factory the SDL_mixer library is used.
    explicit CResourceSound(LibraryFactory factory = {});
    ~CResourceSound();
    CResourceSound(const CResourceSound&) = delete;
    CResourceSound& operator=(const CResourceSound&) = delete;

    void SetEntrySource(ISoundEntrySource* source) { m_pEntrySource = source; }

    // Loads the library and opens its output: the module handle, or 0 when
    // there is no library, it lacks an entry point its interface needs, or
    // no output opens. A second call while loaded returns the same handle.
    std::uintptr_t LoadBass();
    void UnloadBass();
    std::uint32_t GetSoundFlags() const { return m_nSoundFlags; }

    std::uint32_t FindSample(const std::string& name) const;
    // Decodes the sound (by its extension, with the resource fallback) and
    // keeps it under `path`; 0 when it cannot be had.
    std::uint32_t LoadSample(const std::string& path);
    // Decodes the program's own sound resource and keeps it under `name`.
    std::uint32_t LoadSampleFromResource(int id, const std::string& name, std::string_view type);

    std::size_t GetSampleCount() const { return m_samples.size(); }
    // The loaded library's entry points, or null.
    platform::SampleLibrary* GetLibrary() const { return m_library.get(); }

private:
    std::uint32_t LoadFromEntry(const std::string& title);
    std::uint32_t Remember(const std::string& name, std::uint32_t sample);

    LibraryFactory m_factory;
    ISoundEntrySource* m_pEntrySource = nullptr;
    std::unique_ptr<platform::SampleLibrary> m_library;
    std::uint32_t m_nSoundFlags = 0;
    std::map<std::string, std::uint32_t> m_samples;
};
