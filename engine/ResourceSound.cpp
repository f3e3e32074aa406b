/*
 * Opens the sample library, decodes sounds into it and remembers the resulting sample numbers by
 * name. LoadBass has to succeed first, because the loaders and FindSample return 0 without it.
 * LoadSample tries the file, the manager's entry or both, depending on the extension, while
 * LoadSampleFromResource takes bytes built into the program; both end in Remember. UnloadBass
 * drops the library and the names together, since a sample number means nothing without the
 * library that issued it.
 */
#include "engine/ResourceSound.h"

#include <array>

#include "engine/EngineUtil.h"
#include "platform/audio/AudioPlaySound.h"

namespace {

bool HasAll(const platform::SampleLibrary& library, std::span<const std::string_view> names) {
    for (std::string_view name : names)
        if (!library.HasEntry(name)) return false;
    return true;
}

}  // namespace

CResourceSound::CResourceSound(LibraryFactory factory) : m_factory(std::move(factory)) {
    if (!m_factory) m_factory = [] { return platform::MakeSdlSampleLibrary(); };
}

CResourceSound::~CResourceSound() {
    if (m_nSoundFlags & kSoundLibraryLoaded) UnloadBass();
}

std::uintptr_t CResourceSound::LoadBass() {
    if (m_library) return reinterpret_cast<std::uintptr_t>(m_library.get());
    std::unique_ptr<platform::SampleLibrary> library = m_factory();
    if (!library) return 0;

    static constexpr std::array<std::string_view, 6> kOld = {"Init", "Start", "SampleLoad",
                                                             "Stop", "Free",  "SamplePlayEx"};
    static constexpr std::array<std::string_view, 7> kNew = {
        "Init", "SampleGetChannel", "ChannelPlay", "Start", "SampleLoad", "Stop", "Free"};
    // The entry SamplePlayEx marks the older interface and decides which list of names must be
    // complete. The check comes before Init, so a library that lacks a name is dropped without
    // opening an output.
    const bool old = library->HasEntry("SamplePlayEx");
    if (!HasAll(*library, old ? std::span<const std::string_view>(kOld) : std::span<const std::string_view>(kNew)))
        return 0;
    // No output, no library: every short sound then goes to the simple player.
    if (!library->Init(-1, 44100, 0)) return 0;
    library->Start();

    // The member is set after Init has succeeded, so a failed attempt leaves the object unloaded
    // and a later call starts afresh.
    m_library = std::move(library);
    if (old) m_nSoundFlags |= kSoundOldInterface;
    m_nSoundFlags |= kSoundLibraryLoaded;
    return reinterpret_cast<std::uintptr_t>(m_library.get());
}

void CResourceSound::UnloadBass() {
    if (m_library) {
        m_library->Stop();
        m_library->Free();
        m_library.reset();
    }
    m_samples.clear();
    m_nSoundFlags &= ~kSoundLibraryLoaded;
}

std::uint32_t CResourceSound::FindSample(const std::string& name) const {
    if (!(m_nSoundFlags & kSoundLibraryLoaded)) return 0;
    const auto it = m_samples.find(name);
    return it == m_samples.end() ? 0 : it->second;
}

std::uint32_t CResourceSound::LoadSample(const std::string& path) {
    if (!m_library) return 0;
    const std::string title = GetPathTitle(path);
    const std::string ext = GetFileExt(path);
    std::uint32_t sample = 0;
    if (ext == ".wav" || ext == ".mp3" || ext == ".ogg") {
        sample = m_library->SampleLoadFile(path, 0, 0, kSampleMaxPlaybacks, kSampleFlags);
    } else if (ext == ".sound") {
        // A file at the path wins; the manager's entry of the same title is the fallback when the
        // file gives no sample.
        sample = m_library->SampleLoadFile(path, 0, 0, kSampleMaxPlaybacks, kSampleFlags);
        if (!sample) sample = LoadFromEntry(title);
    } else if (ext.empty()) {
        sample = LoadFromEntry(title);
    }
    return sample ? Remember(path, sample) : 0;
}

// Uses m_library unchecked, so the caller must have tested it, as LoadSample does. A title "boom"
// is looked up as "boom.sound".
std::uint32_t CResourceSound::LoadFromEntry(const std::string& title) {
    if (!m_pEntrySource) return 0;
    std::uint32_t key = 0;
    const auto bytes = m_pEntrySource->GetSoundEntry(title + ".sound", key);
    if (bytes.empty()) return 0;
    // The library keeps its own copy, so the entry goes at once.
    const std::uint32_t sample = m_library->SampleLoadMemory(bytes, kSampleMaxPlaybacks, kSampleFlags);
    // Runs even when decoding gave 0, so a bad sound does not leave its entry loaded.
    m_pEntrySource->UnloadSoundEntry(key);
    return sample;
}

std::uint32_t CResourceSound::LoadSampleFromResource(int id, const std::string& name, std::string_view type) {
    if (!m_library) return 0;
    const auto bytes = platform::FindSoundResource(id, type);
    if (bytes.empty()) return 0;
    const std::uint32_t sample = m_library->SampleLoadMemory(bytes, kSampleMaxPlaybacks, kSampleFlags);
    return sample ? Remember(name, sample) : 0;
}

std::uint32_t CResourceSound::Remember(const std::string& name, std::uint32_t sample) {
    // An existing name keeps its sample.
    return m_samples.emplace(name, sample).first->second;
}
