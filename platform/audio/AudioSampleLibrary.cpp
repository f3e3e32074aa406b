// The sample library on SDL_mixer. A sample is a decoded Mix_Chunk with a
// fixed set of playback slots; a playback handle names a sample and a slot.
// A slot is busy while the mixer channel it last started on still plays it.
#include "platform/audio/AudioSampleLibrary.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace platform {
namespace {

// With at most 255 slots, slot + 1 fits in the low byte of a handle and is never 0 there.
constexpr int kMaxSlots = 255;
constexpr std::uintmax_t kMaxSampleFile = 64u << 20;

struct Slot {
    int mixChannel = -1;
    std::uint64_t started = 0;  // play order, to find the longest-playing
};

// The slots are sized once at load and then stay put, so a slot's index, and with it a handle,
// holds until Free.
struct Sample {
    Mix_Chunk* chunk = nullptr;
    std::uint32_t flags = 0;
    std::vector<Slot> slots;
};

// Sample 3, slot 2 gives 3 * 256 + 2 + 1 = 771; ChannelPlay undoes it with 770 / 256 = 3 and 770 %
// 256 = 2. Ids start at 1, so the first handle is 257 and 0 can mean none.
std::uint32_t MakeHandle(std::uint32_t sample, int slot) { return sample * 256 + slot + 1; }

class SdlSampleLibrary final : public SampleLibrary {
public:
    ~SdlSampleLibrary() override { Free(); }

    bool HasEntry(std::string_view name) const override {
        static constexpr std::string_view kEntries[] = {
            "Init", "Start", "Stop", "Free", "SampleLoad", "SampleGetChannel", "ChannelPlay"};
        return std::find(std::begin(kEntries), std::end(kEntries), name) != std::end(kEntries);
    }

    bool Init(int, int, std::uint32_t) override {
        // A second Init takes no further use of the device, so the single ReleaseAudio in Free
        // balances it.
        if (m_bOpen) return true;
        m_bOpen = AcquireAudio();
        return m_bOpen;
    }

    bool Start() override { return m_bOpen; }

    bool Stop() override {
        if (!m_bOpen) return false;
        // Halts only the channels that this library's playbacks still hold; the simple player's
        // sound goes on.
        for (auto& [id, sample] : m_samples)
            for (auto& slot : sample.slots)
                if (IsBusy(id, sample, slot)) Mix_HaltChannel(slot.mixChannel);
        return true;
    }

    bool Free() override {
        if (!m_bOpen) return false;
        // Playbacks stop before their chunks go, and the chunks go before the device is released,
        // which may close the mixer.
        Stop();
        for (auto& [id, sample] : m_samples) Mix_FreeChunk(sample.chunk);
        m_samples.clear();
        m_owners.clear();
        ReleaseAudio();
        m_bOpen = false;
        return true;
    }

    std::uint32_t SampleLoadFile(std::string_view gbkPath, std::uint64_t offset, std::uint32_t length, int maxPlaybacks,
                                 std::uint32_t flags) override {
        if (!m_bOpen) return 0;
        const auto path = ResolveAudioPath(gbkPath);
        if (!path) return 0;
        std::error_code ec;
        const auto size = std::filesystem::file_size(*path, ec);
        if (ec || size > kMaxSampleFile || offset >= size) return 0;
        // In a file of 1000 bytes, offset 100 with length 0 or 2000 reads 900. The check above
        // keeps the count at 1 or more.
        const std::uint64_t count = length ? std::min<std::uint64_t>(length, size - offset) : size - offset;
        std::vector<std::uint8_t> bytes(count);
        std::ifstream in(*path, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(offset));
        if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count))) return 0;
        return SampleLoadMemory(bytes, maxPlaybacks, flags);
    }

    std::uint32_t SampleLoadMemory(std::span<const std::uint8_t> data, int maxPlaybacks, std::uint32_t flags) override {
        if (!m_bOpen || data.empty() || data.size() > kMaxSampleFile) return 0;
        SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
        if (!rw) return 0;
        Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
        if (!chunk) return 0;
        const std::uint32_t id = m_nextId++;
        Sample& sample = m_samples[id];
        sample.chunk = chunk;
        sample.flags = flags;
        sample.slots.resize(std::clamp(maxPlaybacks, 1, kMaxSlots));
        return id;
    }

    // Picks without reserving: until ChannelPlay starts the slot, a second call returns the same
    // handle.
    std::uint32_t SampleGetChannel(std::uint32_t sampleId, bool) override {
        auto it = m_samples.find(sampleId);
        if (it == m_samples.end()) return 0;
        Sample& sample = it->second;
        int oldest = 0;
        for (int i = 0; i < static_cast<int>(sample.slots.size()); ++i) {
            if (!IsBusy(sampleId, sample, sample.slots[i])) return MakeHandle(sampleId, i);
            if (sample.slots[i].started < sample.slots[oldest].started) oldest = i;
        }
        // With all slots busy and start numbers 7, 4 and 9, slot 1 is the oldest and is handed out
        // again.
        return (sample.flags & kSampleOverridePos) ? MakeHandle(sampleId, oldest) : 0;
    }

    bool ChannelPlay(std::uint32_t handle, bool restart) override {
        if (handle == 0) return false;
        const std::uint32_t sampleId = (handle - 1) / 256;
        const int slotIndex = static_cast<int>((handle - 1) % 256);
        auto it = m_samples.find(sampleId);
        if (it == m_samples.end() || slotIndex >= static_cast<int>(it->second.slots.size())) return false;
        Sample& sample = it->second;
        Slot& slot = sample.slots[slotIndex];
        int channel = -1;
        if (IsBusy(sampleId, sample, slot)) {
            // Already playing and not asked to restart counts as success.
            if (!restart) return true;
            channel = Mix_PlayChannel(slot.mixChannel, sample.chunk, 0);
        } else {
            channel = Mix_PlayChannel(-1, sample.chunk, 0);
            if (channel < 0) {
                // No free channel was left: with 17 owners recorded this asks for 36 sample
                // channels, 37 in all. If the pool is at its limit and still full, the second try
                // fails too and the call returns false.
                EnsureSampleChannels(2 * (static_cast<int>(m_owners.size()) + 1));
                channel = Mix_PlayChannel(-1, sample.chunk, 0);
            }
        }
        if (channel < 0) return false;
        // A mixer channel keeps its volume between sounds, so one lowered by SamplePlayEx is set
        // back to full.
        Mix_Volume(channel, MIX_MAX_VOLUME);
        if (static_cast<int>(m_owners.size()) <= channel) m_owners.resize(channel + 1, 0);
        m_owners[channel] = handle;
        slot.mixChannel = channel;
        slot.started = ++m_playCount;
        return true;
    }

    std::uint32_t SamplePlayEx(std::uint32_t sample, std::uint32_t, int, int volume, int, int) override {
        const std::uint32_t handle = SampleGetChannel(sample, false);
        if (!handle || !ChannelPlay(handle, true)) return 0;
        const auto& slot = m_samples[sample].slots[(handle - 1) % 256];
        // Must follow ChannelPlay, which resets the volume: 50 becomes 50 * 128 / 100 = 64.
        Mix_Volume(slot.mixChannel, std::clamp(volume, 0, 100) * MIX_MAX_VOLUME / 100);
        return handle;
    }

private:
    // The slot's index comes from its address, so it must be an element of sample.slots, not a
    // copy. The owner check catches a slot whose channel has since gone to another playback: the
    // channel is playing, yet not for this slot.
    bool IsBusy(std::uint32_t sampleId, const Sample& sample, const Slot& slot) const {
        const int c = slot.mixChannel;
        return c >= 0 && c < static_cast<int>(m_owners.size()) &&
               m_owners[c] == MakeHandle(sampleId, static_cast<int>(&slot - sample.slots.data())) && Mix_Playing(c);
    }

    bool m_bOpen = false;
    // Not reset by Free, so ids from before a Free match no sample loaded later.
    std::uint32_t m_nextId = 1;
    std::uint64_t m_playCount = 0;
    std::map<std::uint32_t, Sample> m_samples;
    std::vector<std::uint32_t> m_owners;  // mixer channel -> playback that last started there
};

}  // namespace

std::unique_ptr<SampleLibrary> MakeSdlSampleLibrary() { return std::make_unique<SdlSampleLibrary>(); }

}  // namespace platform
