// Composing a full 1024 x 768 table scene: the background, about 340 tile
// pictures (indexed and keyed, some with alpha, a few rotated), from scratch
// and again after ten entities move; then the same pictures at the same
// places composed with pixman, and the frame copied with memcpy. Prints the
// ratios at the end. Build it optimised (CMAKE_BUILD_TYPE=Release, no
// sanitizers) for numbers that mean anything.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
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

void BM_EngineFullFrame(benchmark::State& state) {
    Scene& s = TheScene();
    s.display->SetFullRedraw(true);
    for (auto _ : state) {
        s.display->InvalidateAll();
        benchmark::DoNotOptimize(s.display->Render(s.time += 30, *s.surface));
    }
    s.display->SetFullRedraw(false);
    state.counters["entities"] = double(s.entities.size());
}

void BM_EngineTenMoved(benchmark::State& state) {
    Scene& s = TheScene();
    s.display->Render(s.time += 30, *s.surface);
    int step = 0;
    for (auto _ : state) {
        for (int k = 0; k < 10; ++k) {
            Entity& e = *s.entities[std::size_t(k * 31 + 7) % s.entities.size()];
            e.geom.x += (step & 1) ? -3 : 3;
            s.display->UpdateEntity(e.plane, e.handle, 2, e.geom.layer, 1.0, e.geom);
        }
        ++step;
        benchmark::DoNotOptimize(s.display->Render(s.time += 30, *s.surface));
    }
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

void BM_PixmanFullFrame(benchmark::State& state) {
    Scene& s = TheScene();
    PixmanScene& p = ThePixmanScene();
    pixman_transform_t identity;
    pixman_transform_init_identity(&identity);
    for (auto _ : state) {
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

void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<std::uint8_t> a(std::size_t(kW) * kH * 4, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}

// Each is run several times; the ratios use the fastest run, the one least
// disturbed by whatever else the machine does.
double Fastest(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }
#define VARNEL_BENCH(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ComputeStatistics("min", Fastest)
VARNEL_BENCH(BM_EngineFullFrame);
VARNEL_BENCH(BM_EngineTenMoved);
VARNEL_BENCH(BM_PixmanFullFrame);
VARNEL_BENCH(BM_MemcpyFrame);

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min")
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto t = [&](const char* n) { return reporter.times.count(n) ? reporter.times[n] : 0.0; };
    double full = t("BM_EngineFullFrame"), moved = t("BM_EngineTenMoved"), pix = t("BM_PixmanFullFrame"),
           copy = t("BM_MemcpyFrame");
    if (pix > 0 && copy > 0) {
        std::printf("full frame / pixman      = %.2f (should be at most 1.5)\n", full / pix);
        std::printf("full frame / memcpy      = %.2f\n", full / copy);
        std::printf("ten moved / full frame   = %.3f\n", moved / full);
        std::printf("pixman / memcpy          = %.2f\n", pix / copy);
    }
    std::error_code ec;
    std::filesystem::remove_all(TheScene().dir, ec);
    benchmark::Shutdown();
    return 0;
}
