// Random numbers: the C library's rand and srand behind an injectable source
// (so tests can fix the dice), and unpredictable bytes from the kernel.
#pragma once

#include <cstdint>
#include <span>

namespace platform {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void Seed(std::uint32_t seed) = 0;
    // 0 to 32767, as the Windows C library's rand.
    virtual int Next() = 0;
};

// The source in force: the Windows C library's generator unless a test
// installed another. The caller keeps an installed source alive.
RandomSource& CurrentRandom();
void SetRandom(RandomSource* source);
// Whether a source other than the C library's generator is in force.
bool IsRandomInstalled();

inline int Rand() { return CurrentRandom().Next(); }
inline void SRand(std::uint32_t seed) { CurrentRandom().Seed(seed); }

// The generator of the Windows C library: the same seed gives the same run.
class CrtRandom : public RandomSource {
public:
    void Seed(std::uint32_t seed) override { state_ = seed; }
    int Next() override {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

private:
    std::uint32_t state_ = 1;
};

// Fills the bytes from the kernel's random source; false when it fails,
// and then the bytes must not be used.
[[nodiscard]] bool SecureRandomBytes(std::span<std::uint8_t> out);

}  // namespace platform
