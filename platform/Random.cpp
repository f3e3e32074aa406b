/*
 * Hands out the process-wide random source and fills buffers with kernel randomness. Callers get
 * whatever source SetRandom stored, or a mutex-guarded C generator while the stored pointer is
 * null. SecureRandomBytes stands apart and does not draw on that source.
 */
#include "platform/Random.h"

#include <atomic>
#include <cerrno>
#include <mutex>
#include <sys/random.h>

namespace platform {
namespace {

// The default source is shared by all threads, so it takes a lock.
class LockedCrtRandom : public RandomSource {
public:
    void Seed(std::uint32_t seed) override {
        std::lock_guard lock(mutex_);
        crt_.Seed(seed);
    }
    int Next() override {
        std::lock_guard lock(mutex_);
        return crt_.Next();
    }

private:
    std::mutex mutex_;
    CrtRandom crt_;
};

std::atomic<RandomSource*> g_random{nullptr};

}  // namespace

RandomSource& CurrentRandom() {
    static LockedCrtRandom fallback;
    RandomSource* r = g_random.load(std::memory_order_acquire);
    return r ? *r : fallback;
}

// Null brings back the built-in generator, which goes on from its earlier state.
void SetRandom(RandomSource* source) { g_random.store(source, std::memory_order_release); }

bool IsRandomInstalled() { return g_random.load(std::memory_order_acquire) != nullptr; }

bool SecureRandomBytes(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // getrandom may return fewer bytes than asked, so each round asks for the rest; an
        // interrupted call is tried again.
        ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace platform
