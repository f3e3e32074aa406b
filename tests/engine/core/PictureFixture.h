// The kind tests' pictures: made once per test program by
// make_kind_pictures.py (ImageMagick's GIF, the project's ".pps" encoder)
// and registered in each test's resource manager.
#pragma once

#include <cstdlib>
#include <map>
#include <string>

#include "engine/FrameAnimEntity.h"
#include "tests/engine/core/FakeEngineHost.h"

namespace enginetest {

// Makes the test pictures with a script run once per suite into a temporary folder that the
// suite's tests share. Before each test that folder becomes the resource root and
// VARNEL_PROGRAM_DIR, and the key of each registered picture is kept under its file name. A test
// then builds an entity with Frames, draws with RenderAt and reads the outcome with Pixel.
class KindTest : public EngineFixture {
protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir();
        std::string cmd = "/usr/bin/python3 '" + std::string(VARNEL_SOURCE_DIR) +
                          "/tests/engine/core/make_kind_pictures.py' '" + s_dir->path().string() + "'";
        // Only the outcome is kept here; SetUp asserts it, so each test fails if the script did.
        s_made = std::system(cmd.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_made);
        resources.SetResourceRoot(s_dir->path().string() + "/");
        setenv("VARNEL_PROGRAM_DIR", s_dir->path().c_str(), 1);
        for (const char* f : {"anim.gif", "strip3.pps", "strip4.pps", "zero.pps"})
            keys[f] = resources.AddResource(f, nullptr, ".imge", true, true);
    }
    void TearDown() override { unsetenv("VARNEL_PROGRAM_DIR"); }

    // `file` must be a name registered in SetUp, as keys[] gives 0 for others.
    CFrameAnimEntity* Frames(const char* file, int w, int h, int x = 40, int y = 40) {
        auto* e = static_cast<CFrameAnimEntity*>(system->CreateEntity(BIT_SINGLE, "", x, y, w, h, 0.0, 1, 1, 1.0));
        e->Setup(keys[file], 0, 0, w, h, kNoColor);
        e->AttachToPlane(&system->GetDisplay(), 2);
        return e;
    }
    // The presented pixel as 0xRRGGBB.
    std::uint32_t Pixel(int x, int y) {
        const std::uint8_t* p = target.Pixels() + (std::size_t(y) * 160 + x) * 4;
        return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
    void RenderAt(std::uint32_t now) {
        host.now = now;
        // The answer is dropped: Render runs whether or not a frame is due.
        system->IsFrameDue();
        system->Render(target);
    }

    static TempDir* s_dir;
    static bool s_made;
    std::map<std::string, std::uint32_t> keys;
};
inline TempDir* KindTest::s_dir = nullptr;
inline bool KindTest::s_made = false;

}  // namespace enginetest
