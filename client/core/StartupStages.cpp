#include "client/core/StartupStages.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "net/ZokLog.h"

namespace startup {
namespace {

// Milliseconds since boot at which the process started, from field 22 of
// /proc/self/stat (after the command name, which may hold blanks); -1 when
// it cannot be read.
long long ProcessStartMs() {
    std::FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return -1;
    char buf[1024];
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    const std::string stat(buf);
    std::size_t at = stat.rfind(')');
    if (at == std::string::npos) return -1;
    // Fields from the state (3) on; the start time is field 22.
    int field = 2;
    for (; at < stat.size() && field < 22; ++at)
        if (stat[at] == ' ') ++field;
    const long long ticks = std::atoll(stat.c_str() + at);
    const long hz = sysconf(_SC_CLK_TCK);
    return hz > 0 ? ticks * 1000 / hz : -1;
}

long long BootMs() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

struct Marks {
    long long startMs = ProcessStartMs();
    std::vector<std::pair<const char*, long long>> stages;
    bool written = false;
};

Marks& TheMarks() {
    static Marks marks;
    return marks;
}

}  // namespace

void Mark(const char* stage) {
    Marks& m = TheMarks();
    if (m.written || m.startMs < 0) return;
    m.stages.emplace_back(stage, BootMs() - m.startMs);
}

void Finish(const char* stage) {
    Mark(stage);
    Marks& m = TheMarks();
    if (m.written || m.stages.empty()) return;
    m.written = true;
    std::string line = "start-up:";
    for (const auto& [name, ms] : m.stages) line += " " + std::string(name) + " " + std::to_string(ms) + " ms,";
    line.pop_back();
    ZokLog("%s", line.c_str());
}

}  // namespace startup
