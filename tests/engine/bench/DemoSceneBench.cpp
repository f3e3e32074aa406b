// The frame loop over the demonstration scene at 1280 x 1000: the cost of a
// due tick with nothing moving, with ten pictures moving, and with the
// whole view redrawn every frame, each the median of several rounds, and
// their ratios. Every call is a due frame (the clock advances one frame
// interval per call). Run it from an optimised build (no sanitizers) for
// figures that mean anything: tools/bench-demo-scene.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/DemoScene.h"
#include "engine/ResourceManager.h"

namespace {

constexpr int kW = 1280, kH = 1000;
constexpr int kFramesPerRound = 200, kRounds = 9;

// The clock the benchmark drives; everything else does nothing.
class BenchHost : public EngineHost {
public:
    std::uint32_t now = 0;
    std::uint32_t Milliseconds() override { return now; }
    void WriteLog(std::string_view) override {}
    std::string ProgramFolder() override { return {}; }
    int ShowModalBox(std::string_view, std::string_view, unsigned) override { return kIdOk; }
    void RequestQuit() override {}
    bool IsMainWindowVisible() override { return true; }
    void SetCursor(const EngineCursor&) override {}
    bool GetCursorPos(int& x, int& y) override {
        x = y = 0;
        return true;
    }
    void SetCursorPos(int, int) override {}
    void KillHostTimers() override {}
    void AddChatLine(std::string_view) override {}
};

struct Case {
    const char* name;
    CDemoScene::Options options;
    bool fullRedraw;
};

// Nanoseconds per due tick: the median over the rounds.
double Measure(const Case& c) {
    BenchHost host;
    ResourceManager resources;
    CDemoScene scene(host, resources, c.options);
    scene.InitDefaults();
    scene.OnAttach();
    scene.Init();
    CDisplaySurface window(kW, kH);
    scene.InitScreen(&window, kW, kH);
    scene.OnScreenInit();
    scene.OnScreenReady();
    scene.OnGameEnter();
    scene.OnGameStart();
    if (!scene.IsBuilt()) {
        std::fprintf(stderr, "the scene's pictures are missing: build the assets first\n");
        std::exit(1);
    }
    scene.SetPartialRedraw(c.fullRedraw);
    auto tick = [&] {
        host.now += 30;
        scene.OnFrameTimer();
    };
    for (int i = 0; i < 50; ++i) tick();  // the first full frame and the caches
    std::vector<double> rounds;
    for (int r = 0; r < kRounds; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kFramesPerRound; ++i) tick();
        const auto t1 = std::chrono::steady_clock::now();
        rounds.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / kFramesPerRound);
    }
    std::sort(rounds.begin(), rounds.end());
    scene.Shutdown();
    return rounds[rounds.size() / 2];
}

}  // namespace

int main() {
    const Case cases[] = {
        {"nothing moving", {.animate = false, .movers = 0}, false},
        {"ten moving pictures", {.animate = false, .movers = 10}, false},
        {"full redraw", {.animate = false, .movers = 0}, true},
        {"the scene as shown", {}, false},
    };
    double ns[4] = {};
    for (int i = 0; i < 4; ++i) {
        ns[i] = Measure(cases[i]);
        std::printf("%-22s %10.1f us per frame\n", cases[i].name, ns[i] / 1000.0);
    }
    std::printf("ten moving / nothing moving: %.1f\n", ns[1] / ns[0]);
    std::printf("full redraw / nothing moving: %.1f\n", ns[2] / ns[0]);
    std::printf("full redraw / ten moving: %.1f\n", ns[2] / ns[1]);
    std::printf("the scene as shown / full redraw: %.2f\n", ns[3] / ns[2]);
    return 0;
}
