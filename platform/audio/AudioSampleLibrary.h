// The sample library: samples decoded once from a file or from memory, each
// with a fixed number of playbacks, played on the shared audio device. Its
// entry points keep the shape the engine's sound code was written against,
// so that a recording library can stand in for it in tests.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace platform {

// Sample flag: when every playback of a sample is busy, a new one takes over
// the one that has played longest.
inline constexpr std::uint32_t kSampleOverridePos = 0x20000;

class SampleLibrary {
public:
    virtual ~SampleLibrary() = default;

    // Whether the library offers the named entry point: "Init", "Start",
    // "Stop", "Free", "SampleLoad", "SampleGetChannel", "ChannelPlay", and
    // the older single-call "SamplePlayEx".
    virtual bool HasEntry(std::string_view name) const = 0;

    // Opens the output (device -1: the default one); false when it cannot.
    virtual bool Init(int device, int frequency, std::uint32_t flags) = 0;
    virtual bool Start() = 0;
    virtual bool Stop() = 0;
    // Stops everything, frees every sample and closes the output.
    virtual bool Free() = 0;

    // A sample from a file (GBK path) or from memory (copied; the caller may
    // free it at once); 0 when it cannot be decoded. `length` 0: to the end.
    virtual std::uint32_t SampleLoadFile(std::string_view gbkPath, std::uint64_t offset, std::uint32_t length,
                                         int maxPlaybacks, std::uint32_t flags) = 0;
    virtual std::uint32_t SampleLoadMemory(std::span<const std::uint8_t> data, int maxPlaybacks,
                                           std::uint32_t flags) = 0;

    // A playback of the sample: a free one, or with kSampleOverridePos the
    // longest-playing one; 0 when none can be had.
    virtual std::uint32_t SampleGetChannel(std::uint32_t sample, bool onlyNew) = 0;
    virtual bool ChannelPlay(std::uint32_t channel, bool restart) = 0;
    // Older interface: takes a playback and starts it in one call. Volume
    // 0-100; frequency -1, pan -101 and loop -1 mean "the sample's own".
    virtual std::uint32_t SamplePlayEx(std::uint32_t sample, std::uint32_t start, int frequency, int volume, int pan,
                                       int loop) = 0;
};

// The library on SDL_mixer (the newer interface).
std::unique_ptr<SampleLibrary> MakeSdlSampleLibrary();

}  // namespace platform
