// The table view's window timers on a virtual clock, for the hand flow's
// tests: a timer fires once each time its period has passed, and Advance
// walks the clock, delivering every timer that comes due in time order.
#pragma once

#include <map>
#include <utility>

#include "tests/mahjong/FakeMJHost.h"

class TimerHost : public FakeMJHost {
public:
    static constexpr int kClockId = 10000;
    std::map<int, std::pair<long, int>> timers;  // id: (due, period)
    long now = 0;
    int clockRunning = 0;
    void SetTableTimer(int id, int ms) override { timers[id] = {now + ms, ms}; }
    void KillTableTimer(int id) override {
        timers.erase(id);
        if (id == kClockId) clockRunning = 0;
    }
    void StartClockTimer() override {
        clockRunning = 1;
        timers[kClockId] = {now + 1000, 1000};
    }
    int IsClockTimerRunning() override { return clockRunning; }
    int GetClockTimerId() override { return kClockId; }
    template <class Game>
    void Advance(Game& game, long ms) {
        const long end = now + ms;
        for (int guard = 0; guard < 100000; ++guard) {
            auto next = timers.end();
            for (auto it = timers.begin(); it != timers.end(); ++it)
                if (it->second.first <= end && (next == timers.end() || it->second.first < next->second.first))
                    next = it;
            if (next == timers.end()) break;
            now = next->second.first;
            const int id = next->first;
            next->second.first += next->second.second;
            game.OnTimer(static_cast<std::uint32_t>(id));
        }
        now = end;
    }
};
