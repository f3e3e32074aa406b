// Composing a full 1024 x 768 table scene: the background, about 340 tile
// pictures (indexed and keyed, some with alpha, a few rotated), from scratch
// and again after ten entities move; then the same pictures at the same
// places composed with pixman, and the frame copied with memcpy. The four
// alternate in rounds and the ratios of their minima are printed at the end.
// Build it optimised (CMAKE_BUILD_TYPE=Release, no sanitizers) for numbers
// that mean anything. It prints the processor's name and the row kernels in
// use, so that figures from two machines can be compared; the environment
// variable ROW_KERNELS (portable, sse2, avx2, avx512) forces a set.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineDisplay.h"
#include "engine/RowKernels.h"
#include "engine/ResourceManager.h"

namespace {

constexpr int kW = 1024, kH = 768;

struct Entity {
    ENTITYGEOM geom;
    KINDDATA kind;
    FRAMEPICDATA block;
    std::uint32_t handle = 0;
    int plane = 2;
    int picture = 0;
};

struct Scene {
    std::filesystem::path dir;
    std::unique_ptr<ResourceManager> resources;
    std::unique_ptr<CEngineDisplay> display;
    std::unique_ptr<CDisplaySurface> surface;
    std::vector<std::unique_ptr<Entity>> entities;
    std::uint32_t keys[4] = {};
    std::uint32_t bgKey = 0;
    std::uint32_t time = 0;
};

Scene& TheScene() {
    static Scene* scene = [] {
        auto* s = new Scene;
        std::string pattern = (std::filesystem::temp_directory_path() / "varnel-bench-XXXXXX").string();
        s->dir = mkdtemp(pattern.data());
        std::string cmd = "/usr/bin/python3 '" VARNEL_SOURCE_DIR "/tests/engine/bench/make_scene.py' '" +
                          s->dir.string() + "'";
        if (std::system(cmd.c_str()) != 0) std::abort();
        setenv("VARNEL_PROGRAM_DIR", s->dir.c_str(), 1);
        setenv("VARNEL_STATE_DIR", s->dir.c_str(), 1);
        s->resources = std::make_unique<ResourceManager>();
        s->resources->SetResourceRoot(s->dir.string() + "/");
        const char* files[4] = {"tile.bmp", "tilealpha.png", "button.png", "tile.bmp"};
        for (int i = 0; i < 3; ++i) s->keys[i] = s->resources->AddResource(files[i], nullptr, ".imge", true, true);
        s->bgKey = s->resources->AddResource("table.png", nullptr, ".imge", true, true);
        s->surface = std::make_unique<CDisplaySurface>(kW, kH);
        s->display = std::make_unique<CEngineDisplay>(*s->resources);
        s->display->InitDepth(*s->surface, kW, kH);
        s->display->SetBackground(s->bgKey, 0, 0, kW, kH, 1);
        // 17 x 18 tiles of which every ninth has alpha, 20 buttons, 10 rotated tiles.
        int id = 1;
        auto add = [&](int pic, int x, int y, int layer, double angle, int plane) {
            auto e = std::make_unique<Entity>();
            RESPICTURE* p = s->resources->GetPicture(s->keys[pic]);
            e->picture = pic;
            e->plane = plane;
            e->block.nPictureKey = s->keys[pic];
            e->block.width = p->nWidth;
            e->block.height = p->nHeight;
            e->kind.nKind = BIT_SINGLE;
            e->kind.pBlock = &e->block;
            e->kind.nExtra = kNoColor;
            e->geom.x = x;
            e->geom.y = y;
            e->geom.width = p->nWidth;
            e->geom.height = p->nHeight;
            e->geom.layer = layer;
            e->geom.angle = angle;
            e->handle = s->display->AddEntity(plane, std::uint32_t(id++), e->geom, 1.0, 1, &e->kind);
            s->entities.push_back(std::move(e));
        };
        for (int r = 0; r < 18; ++r)
            for (int c = 0; c < 17; ++c) add((r * 17 + c) % 9 == 0 ? 1 : 0, 60 + c * 38, 40 + r * 38, r, 0.0, 2);
        for (int i = 0; i < 20; ++i) add(2, 60 + (i % 10) * 90, 700 + (i / 10) * 36, 100, 0.0, 4);
        for (int i = 0; i < 10; ++i) add(1, 900 + (i % 2) * 50, 100 + i * 60, 200, i % 3 == 0 ? 90.0 : 30.0, 2);
        return s;
    }();
    return *scene;
}

// One timed phase: frames one after another for about the given time; the
// fastest single frame is the one least disturbed by the rest of the machine.
using Frame = void (*)();

double FastestFrameMicros(Frame frame, double budgetMicros) {
    using Clock = std::chrono::steady_clock;
    frame();  // warm
    double fastest = 1e300;
    const auto start = Clock::now();
    for (;;) {
        const auto t0 = Clock::now();
        frame();
        const auto t1 = Clock::now();
        fastest = std::min(fastest, std::chrono::duration<double, std::micro>(t1 - t0).count());
        if (std::chrono::duration<double, std::micro>(t1 - start).count() >= budgetMicros) break;
    }
    return fastest;
}

void EngineFullFrame() {
    Scene& s = TheScene();
    s.display->SetFullRedraw(true);
    s.display->InvalidateAll();
    benchmark::DoNotOptimize(s.display->Render(s.time += 30, *s.surface));
    s.display->SetFullRedraw(false);
}

void EngineTenMoved() {
    static int step = 0;
    Scene& s = TheScene();
    for (int k = 0; k < 10; ++k) {
        Entity& e = *s.entities[std::size_t(k * 31 + 7) % s.entities.size()];
        e.geom.x += (step & 1) ? -3 : 3;
        s.display->UpdateEntity(e.plane, e.handle, 2, e.geom.layer, 1.0, e.geom);
    }
    ++step;
    benchmark::DoNotOptimize(s.display->Render(s.time += 30, *s.surface));
}

// The same scene with pixman: each picture once made premultiplied ARGB
// (the keyed palette tile's key pixels transparent), then composited.
struct PixmanScene {
    std::vector<std::vector<std::uint32_t>> sources;
    std::vector<pixman_image_t*> images;
    pixman_image_t* background = nullptr;
    std::vector<std::uint32_t> frame = std::vector<std::uint32_t>(std::size_t(kW) * kH);
    pixman_image_t* target = nullptr;
};

pixman_image_t* ToPixman(const RESPICTURE& p, std::vector<std::uint32_t>& store) {
    store.assign(std::size_t(p.nWidth) * p.nHeight, 0);
    for (std::size_t i = 0; i < store.size(); ++i) {
        std::uint32_t r, g, b, a;
        if (IsIndexed(p)) {
            std::uint8_t v = p.pPixels[i];
            r = p.pPalette[v * 3];
            g = p.pPalette[v * 3 + 1];
            b = p.pPalette[v * 3 + 2];
            a = v == p.nKey ? 0 : 255;
        } else {
            b = p.pPixels[i * 4];
            g = p.pPixels[i * 4 + 1];
            r = p.pPixels[i * 4 + 2];
            a = (p.nFlags & PIC_ALPHA) || (p.nFlags & PIC_KEY) ? p.pPixels[i * 4 + 3] : 255;
        }
        store[i] = (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
    }
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, p.nWidth, p.nHeight, store.data(), p.nWidth * 4);
}

PixmanScene& ThePixmanScene() {
    static PixmanScene* ps = [] {
        Scene& s = TheScene();
        auto* p = new PixmanScene;
        p->sources.resize(4);
        for (int i = 0; i < 3; ++i) p->images.push_back(ToPixman(*s.resources->GetPicture(s.keys[i]), p->sources[i]));
        p->background = ToPixman(*s.resources->GetPicture(s.bgKey), p->sources[3]);
        p->target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, p->frame.data(), kW * 4);
        return p;
    }();
    return *ps;
}

void PixmanFullFrame() {
    Scene& s = TheScene();
    PixmanScene& p = ThePixmanScene();
    pixman_transform_t identity;
    pixman_transform_init_identity(&identity);
    {
        pixman_image_composite32(PIXMAN_OP_SRC, p.background, nullptr, p.target, 0, 0, 0, 0, 0, 0, kW, kH);
        for (const auto& e : s.entities) {
            pixman_image_t* img = p.images[std::size_t(e->picture)];
            int w = e->geom.width, h = e->geom.height;
            if (e->geom.angle == 0.0) {
                pixman_image_composite32(PIXMAN_OP_OVER, img, nullptr, p.target, 0, 0, 0, 0, e->geom.x - (w + 1) / 2,
                                         e->geom.y - (h + 1) / 2, w, h);
                continue;
            }
            int r = HalfDiagonal(w, h);
            pixman_transform_t t;
            double th = EngineRadians(e->geom.angle);
            pixman_transform_init_translate(&t, pixman_double_to_fixed(-r), pixman_double_to_fixed(-r));
            pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(th)),
                                    pixman_double_to_fixed(std::sin(th)));
            pixman_transform_translate(&t, nullptr, pixman_int_to_fixed((w + 1) / 2), pixman_int_to_fixed((h + 1) / 2));
            pixman_image_set_transform(img, &t);
            pixman_image_set_filter(img, PIXMAN_FILTER_NEAREST, nullptr, 0);
            pixman_image_composite32(PIXMAN_OP_OVER, img, nullptr, p.target, 0, 0, 0, 0, e->geom.x - r, e->geom.y - r,
                                     2 * r, 2 * r);
            pixman_image_set_transform(img, &identity);
        }
        benchmark::DoNotOptimize(p.frame.data());
    }
}

void MemcpyFrame() {
    static std::vector<std::uint8_t> a(std::size_t(kW) * kH * 4, 1), b(a.size());
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
}

// The "model name" line of /proc/cpuinfo.
std::string ProcessorName() {
    std::FILE* f = std::fopen("/proc/cpuinfo", "r");
    if (!f) return "unknown";
    char line[512];
    std::string name = "unknown";
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "model name", 10) != 0) continue;
        const char* colon = std::strchr(line, ':');
        if (colon) name = std::string(colon + 1 + (colon[1] == ' '), std::strcspn(colon + 1 + (colon[1] == ' '), "\n"));
        break;
    }
    std::fclose(f);
    return name;
}

// ROW_KERNELS names a set to force; false when it names none this
// processor runs.
bool ChooseKernels() {
    const char* wanted = std::getenv("ROW_KERNELS");
    if (!wanted || !*wanted) return true;
    for (engine::RowKernelLevel l : engine::SupportedRowKernelLevels())
        if (std::strcmp(engine::RowKernelLevelName(l), wanted) == 0) return engine::ForceRowKernelLevel(l);
    std::fprintf(stderr, "row kernels %s: not run by this processor\n", wanted);
    return false;
}

}  // namespace

// The phases alternate in short rounds, so that whatever else the machine
// does weighs on all of them alike; each phase's figure is its fastest frame
// over all rounds. Arguments: the number of rounds (at least 7, default 15),
// the milliseconds per phase and round (default 100), and optionally the
// number (1 to 4) of the one phase to run, for a profiler.
int main(int argc, char** argv) {
    const int rounds = std::max(7, argc > 1 ? std::atoi(argv[1]) : 15);
    const double budget = 1000.0 * std::max(10, argc > 2 ? std::atoi(argv[2]) : 100);
    struct Phase {
        const char* name;
        Frame frame;
        double best = 1e300;
    } phases[] = {{"engine full frame", EngineFullFrame},
                  {"engine ten moved", EngineTenMoved},
                  {"pixman full frame", PixmanFullFrame},
                  {"memcpy frame", MemcpyFrame}};
    if (!ChooseKernels()) return 2;
    std::printf("processor: %s\nrow kernels: %s (this processor runs:", ProcessorName().c_str(),
                engine::RowKernels().name);
    for (engine::RowKernelLevel l : engine::SupportedRowKernelLevels())
        std::printf(" %s", engine::RowKernelLevelName(l));
    std::printf(")\n");
    TheScene();
    ThePixmanScene();
    EngineFullFrame();  // the ten-moved phase starts from a drawn frame
    if (argc > 3) {
        const int only = std::atoi(argv[3]);
        if (only < 1 || only > 4) return 2;
        Phase& p = phases[only - 1];
        for (int r = 0; r < rounds; ++r) p.best = std::min(p.best, FastestFrameMicros(p.frame, budget));
        std::printf("%s: %.1f microseconds\n", p.name, p.best);
        return 0;
    }
    std::printf("%-6s", "round");
    for (const Phase& p : phases) std::printf("  %18s", p.name);
    std::printf("   (fastest frame of the round, microseconds)\n");
    for (int r = 0; r < rounds; ++r) {
        std::printf("%-6d", r + 1);
        for (Phase& p : phases) {
            const double us = FastestFrameMicros(p.frame, budget);
            p.best = std::min(p.best, us);
            std::printf("  %18.1f", us);
        }
        std::printf("\n");
    }
    const double full = phases[0].best, moved = phases[1].best, pix = phases[2].best, copy = phases[3].best;
    std::printf("%-6s", "min");
    for (const Phase& p : phases) std::printf("  %18.1f", p.best);
    std::printf("\n\n");
    std::printf("full frame / pixman      = %.2f (the aim: at most 1.0)\n", full / pix);
    std::printf("ten moved / full frame   = %.3f (the aim: at most 0.1)\n", moved / full);
    std::printf("full frame / memcpy      = %.2f\n", full / copy);
    std::printf("pixman / memcpy          = %.2f\n", pix / copy);
    std::error_code ec;
    std::filesystem::remove_all(TheScene().dir, ec);
    return 0;
}
