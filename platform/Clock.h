// The program's sense of time: a millisecond tick count, the local time of
// day and Sleep, all behind one injectable clock so tests can drive time.
#pragma once

#include <cstdint>

namespace platform {

struct LocalTime {
    int year = 0;   // four digits
    int month = 0;  // 1-12
    int day = 0;    // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; wraps like GetTickCount.
    virtual std::uint32_t TickCount() = 0;
    virtual LocalTime Now() = 0;
    virtual void Sleep(std::uint32_t ms) = 0;
};

// The system clock: a monotonic tick count and the local time zone.
Clock& SystemClock();

// The clock in force; the system clock unless a test installed another.
Clock& CurrentClock();

// Installs a clock (null restores the system clock). The caller keeps it
// alive while it is installed. Meant for tests, before threads start.
void SetClock(Clock* clock);

inline std::uint32_t GetTickCount() { return CurrentClock().TickCount(); }
inline LocalTime GetLocalTime() { return CurrentClock().Now(); }
inline void Sleep(std::uint32_t ms) { CurrentClock().Sleep(ms); }

// A clock that moves only when told: Sleep advances it.
class ManualClock : public Clock {
public:
    std::uint32_t TickCount() override { return ticks_; }
    LocalTime Now() override { return now_; }
    void Sleep(std::uint32_t ms) override { ticks_ += ms; }

    void Advance(std::uint32_t ms) { ticks_ += ms; }
    void SetTicks(std::uint32_t ticks) { ticks_ = ticks; }
    void SetNow(const LocalTime& now) { now_ = now; }

private:
    std::uint32_t ticks_ = 0;
    LocalTime now_{};
};

}  // namespace platform
