// Entity kinds: frame pictures, strip chains, followers and containers, on
// real pictures (ImageMagick's GIF, the project's ".pps" encoder) drawn by
// the real display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/ContainerEntities.h"
#include "engine/FollowEntity.h"
#include "engine/FrameAnimEntity.h"
#include "engine/ResPictureEntity.h"
#include "tests/engine/core/FakeEngineHost.h"

namespace enginetest {
namespace {

class KindTest : public EngineFixture {
protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir();
        std::string cmd = "/usr/bin/python3 '" + std::string(VARNEL_SOURCE_DIR) +
                          "/tests/engine/core/make_kind_pictures.py' '" + s_dir->path().string() + "'";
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
        system->IsFrameDue();
        system->Render(target);
    }

    static TempDir* s_dir;
    static bool s_made;
    std::map<std::string, std::uint32_t> keys;
};
TempDir* KindTest::s_dir = nullptr;
bool KindTest::s_made = false;

TEST_F(KindTest, FramePictureFramesAndTimes) {
    CFrameAnimEntity* e = Frames("strip4.pps", 4, 4);
    EXPECT_EQ(e->GetFrameCount(), 4u);
    EXPECT_EQ(e->SetFrame(7), 400u);
    EXPECT_EQ(e->GetFrame(), 3u);
    EXPECT_EQ(e->Block()->y, 12);
    EXPECT_EQ(e->GetTimeBetween(1, 3), 500u);
    EXPECT_EQ(e->GetTimeBetween(1, 4), 0u);
    EXPECT_EQ(e->GetTotalTime(), 1000u);
    EXPECT_EQ(e->NextFrame(), 100u);
    EXPECT_EQ(e->GetFrame(), 0u);

    CFrameAnimEntity* f = Frames("strip3.pps", 4, 4);
    EXPECT_EQ(f->GetFrameAtTime(250), 100u);
    EXPECT_EQ(f->GetFrame(), 2u);
    EXPECT_EQ(f->GetFrameAtTime(300), 100u);  // 300 modulo 300
    EXPECT_EQ(f->GetFrame(), 0u);
    EXPECT_EQ(f->GetFrameAtTime(50), 0u);  // the frame stays
    EXPECT_EQ(f->GetFrameDelay(), 100u);

    // Delays that add up to nothing pick frame 0 and never divide.
    CFrameAnimEntity* z = Frames("zero.pps", 4, 4);
    EXPECT_EQ(z->GetTotalTime(), 0u);
    EXPECT_EQ(z->GetFrameAtTime(1234), 0u);
    EXPECT_EQ(z->GetFrame(), 0u);

    // Setting up again frees the old block (the leak checker watches).
    e->Setup(keys["strip3.pps"], 0, 0, 4, 4, 0x123456);
    EXPECT_EQ(e->GetBackColor(), 0x123456u);
    EXPECT_EQ(e->GetFrame(), 0u);
    // Without a picture the frame calls do nothing.
    auto* bare = static_cast<CFrameAnimEntity*>(system->CreateEntity(BIT_SINGLE, "", 0, 0, 4, 4, 0.0, 1, 1, 1.0));
    EXPECT_EQ(bare->SetFrame(3), 0u);
    EXPECT_EQ(bare->GetFrameDelay(), 0u);
    EXPECT_EQ(bare->AttachToPlane(&system->GetDisplay(), 2), 0u);  // no kind data yet
}

TEST_F(KindTest, AGifPlaysThroughAStripChainFrameByFrameAtItsDelays) {
    RESPICTURE* gif = resources.GetPicture(keys["anim.gif"]);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(gif->nFrames, 3);
    ASSERT_NE(gif->pDelays, nullptr);
    EXPECT_EQ(gif->pDelays[0], 100u);  // the first frame always shows 100 ms
    EXPECT_EQ(gif->pDelays[1], 200u);
    EXPECT_EQ(gif->pDelays[2], 50u);
    FRAMEENTRY frames[3];
    FRAMESTRIP strip;
    BuildFrameTable(strip, frames, 3, keys["anim.gif"], 0, 6, 0);
    strip.nFrameWidth = 8;
    for (int i = 0; i < 3; ++i) {
        frames[i].y = i * 6;
        frames[i].nDelay = gif->pDelays[i];
    }
    auto* e = static_cast<CResPictureEntity*>(system->CreateEntity(ENTITY_RESPICTURE, "", 40, 40, 8, 6, 0.0, 1, 1, 1.0));
    EXPECT_EQ(e->Setup(&strip, 1.0, RESPIC_LOOP_LAST), kEngineOk);
    e->Play();
    e->AttachToPlane(&system->GetDisplay(), 2);
    // The clock starts at the first draw; the loop is 350 ms long.
    struct Step {
        std::uint32_t t;
        std::uint32_t colour;
    } steps[] = {{1000, 0xff0000}, {1099, 0xff0000}, {1100, 0x00ff00}, {1299, 0x00ff00}, {1300, 0x0000ff},
                 {1349, 0x0000ff}, {1350, 0xff0000}, {1460, 0x00ff00}, {1700, 0xff0000}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.t);
        e->Redraw();  // what the game's step does each frame
        RenderAt(s.t);
        EXPECT_EQ(Pixel(40, 40), s.colour);
    }
}

// A ".pps" strip chain: three frames of 100 ms played once, then the second
// strip (frame 3 of another picture) twice, then the end is reported.
TEST_F(KindTest, APpsStripChainWithRepeatsAndAReportedEnd) {
    FRAMEENTRY a[3], b[1];
    FRAMESTRIP first, second;
    BuildFrameTable(first, a, 3, keys["strip3.pps"], 0, 4, 100);
    for (int i = 0; i < 3; ++i) a[i].y = 4 * i;
    first.nFrameWidth = 4;
    BuildFrameTable(second, b, 1, keys["strip4.pps"], 0, 4, 100);
    b[0].y = 12;  // yellow
    second.nFrameWidth = 4;
    second.nRepeat = 1;
    first.pNext = &second;
    auto* e = static_cast<CResPictureEntity*>(system->CreateEntity(ENTITY_RESPICTURE, "", 40, 40, 4, 4, 0.0, 1, 1, 1.0));
    e->Setup(&first, 1.0, RESPIC_END_REPORT | RESPIC_END_4096);
    e->Play();
    e->AttachToPlane(&system->GetDisplay(), 2);
    struct Step {
        std::uint32_t t, result, colour;
    } steps[] = {{500, 1, 0xff0000}, {650, 1, 0x00ff00}, {799, 1, 0x0000ff}, {800, 1, 0xffff00}, {999, 1, 0xffff00}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.t);
        e->Redraw();
        RenderAt(s.t);
        EXPECT_EQ(Pixel(40, 40), s.colour);
        EXPECT_TRUE(e->IsPlaying());
    }
    EXPECT_EQ(e->GetFrame(1000), kFrameListEnd);
    EXPECT_FALSE(e->IsPlaying());
}

TEST(FrameListStepTest, FactorPauseEndsAndZeroLengthStrips) {
    FRAMEENTRY fa[3], fb[3];
    FRAMESTRIP a, b;
    BuildFrameTable(a, fa, 3, 1, 10, 10, 100);
    BuildFrameTable(b, fb, 3, 2, 10, 10, 100);
    a.nTotalTime = b.nTotalTime = 300;
    a.pNext = &b;
    RESFRAMESTATE st;
    st.pStrip = &a;
    st.factor = 2.0;
    st.nFlags = RESPIC_PLAYING;
    EXPECT_EQ(FrameListStep(st, 1000), 1u);
    EXPECT_EQ(st.nPictureKey, 1u);
    EXPECT_EQ(FrameListStep(st, 1149), 1u);
    EXPECT_EQ(st.nPictureKey, 1u);
    EXPECT_EQ(st.x, 20);
    EXPECT_EQ(FrameListStep(st, 1150), 1u);
    EXPECT_EQ(st.nPictureKey, 2u);  // two 300 ms strips at factor 2: the second after 150 ms
    EXPECT_EQ(st.x, 0);
    // Paused on frame 1 (100..200 ms) at factor 1, resumed later: it starts
    // again at the start of that frame.
    RESFRAMESTATE p;
    p.pStrip = &b;
    p.nFlags = RESPIC_PLAYING;
    FrameListStep(p, 1000);
    EXPECT_EQ(FrameListStep(p, 1180), 1u);
    EXPECT_EQ(p.x, 10);
    p.nFlags &= ~RESPIC_PLAYING;
    EXPECT_EQ(FrameListStep(p, 5000), 2u);
    p.nFlags |= RESPIC_PLAYING;
    EXPECT_EQ(FrameListStep(p, 5000), 1u);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(FrameListStep(p, 5099), 1u);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(FrameListStep(p, 5100), 1u);
    EXPECT_EQ(p.x, 20);
    // The end: 0, or with 0x40 1, or 4096 with 0x20 as well.
    for (std::uint32_t flags : {0u, RESPIC_END_REPORT, RESPIC_END_REPORT | RESPIC_END_4096}) {
        RESFRAMESTATE e;
        e.pStrip = &b;
        e.factor = 1.0;
        e.nFlags = RESPIC_PLAYING | flags;
        FrameListStep(e, 10);
        std::uint32_t want = flags == 0 ? 0u : (flags & RESPIC_END_4096) ? kFrameListEnd : 1u;
        EXPECT_EQ(FrameListStep(e, 310), want);
        EXPECT_EQ(e.nFlags & RESPIC_PLAYING, 0u);
    }
    // A strip of no time, looping or with repeats left, ends at once.
    FRAMEENTRY z[2];
    FRAMESTRIP zero;
    BuildFrameTable(zero, z, 2, 3, 10, 10, 0);
    zero.nRepeat = 5;
    RESFRAMESTATE st2;
    st2.pStrip = &zero;
    st2.nFlags = RESPIC_PLAYING | RESPIC_LOOP_LAST;
    EXPECT_EQ(FrameListStep(st2, 10), 0u);
    EXPECT_EQ(st2.nFlags & RESPIC_PLAYING, 0u);
    // A factor so large that a strip takes no time on the clock ends too.
    RESFRAMESTATE st3;
    st3.pStrip = &b;
    st3.factor = 1e9;
    st3.nFlags = RESPIC_PLAYING | RESPIC_LOOP_LAST;
    EXPECT_EQ(FrameListStep(st3, 10), 1u);
    EXPECT_EQ(FrameListStep(st3, 20), 0u);
    EXPECT_EQ(st3.nFlags & RESPIC_PLAYING, 0u);
}

TEST_F(KindTest, OwnedStripsAreFreedWithTheEntityAsMemoryResources) {
    auto* strip = static_cast<FRAMESTRIP*>(resources.NewMemRes(sizeof(FRAMESTRIP)));
    auto* frames = static_cast<FRAMEENTRY*>(resources.NewMemRes(sizeof(FRAMEENTRY) * 3));
    new (strip) FRAMESTRIP;
    BuildFrameTable(*strip, frames, 3, keys["strip3.pps"], 0, 4, 100);
    auto* e = static_cast<CResPictureEntity*>(system->CreateEntity(ENTITY_RESPICTURE, "", 40, 40, 4, 4, 0.0, 1, 1, 1.0));
    std::uint64_t before = resources.GetMemResTotal();
    e->Setup(strip, 1.0, 0x14);
    EXPECT_EQ(e->State()->pStrip->nTotalTime, 300u);
    system->DestroyEntity(e->GetId());
    EXPECT_LT(resources.GetMemResTotal(), before);
}

TEST_F(KindTest, AFollowerDrawsItsTargetAndNothingOnceTheTargetHasGone) {
    CFrameAnimEntity* t = Frames("strip3.pps", 4, 4, 20, 20);
    t->SetFrame(2);  // blue
    auto* f = static_cast<CFollowEntity*>(system->CreateEntity(ENTITY_FOLLOW, "", 100, 60, 1, 1, 0.0, 1, 1, 1.0));
    auto* other = static_cast<CFollowEntity*>(system->CreateEntity(ENTITY_FOLLOW, "", 0, 0, 1, 1, 0.0, 1, 1, 1.0));
    other->Attach(f, true);  // a follower of a follower is refused
    EXPECT_FALSE(other->HasKindData());
    f->Attach(t, true);
    EXPECT_EQ(f->GetWidth(), 4);
    f->AttachToPlane(&system->GetDisplay(), 2);
    RenderAt(100);
    EXPECT_EQ(Pixel(100, 60), 0x0000ffu);
    EXPECT_EQ(Pixel(20, 20), 0x0000ffu);
    system->DestroyEntity(t->GetId());
    system->GetDisplay().InvalidateAll();
    RenderAt(200);
    EXPECT_EQ(Pixel(100, 60), 0u);
}

TEST_F(KindTest, BatchPointsMoveWithTheScrollAndRectListItemsAreReleased) {
    system->GetDisplay().SetSceneSize(400, 300);
    system->GetDisplay().ScrollTo(100, 80, false);  // scene (20, 20) shows at (0, 0)
    auto* b = static_cast<CBatchEntity*>(system->CreateEntity(ENTITY_BATCH, "", 100, 80, 160, 120, 0.0, 1, 1, 1.0));
    b->Setup();
    b->AddPoint(PIXELPOINT{30, 25, 0x00, 0x00, 0xff, 0xff});
    b->AttachToPlane(&system->GetDisplay(), 2);
    RenderAt(100);
    EXPECT_EQ(Pixel(10, 5), 0xff0000u);

    static std::vector<std::uintptr_t> released;
    released.clear();
    auto* items = new RECTLISTITEM[2];
    items[0].nArg = 11;
    items[0].pRelease = [](std::uintptr_t a) { released.push_back(a); };
    items[1].nArg = 12;
    items[1].pRelease = items[0].pRelease;
    auto* r = static_cast<CRectListEntity*>(system->CreateEntity(ENTITY_RECTLIST, "", 0, 0, 0, 0, 0.0, 1, 1, 1.0));
    r->Setup(items, 2, true);
    EXPECT_EQ(r->Items().size(), 2u);
    system->DestroyEntity(r->GetId());
    EXPECT_EQ(released, (std::vector<std::uintptr_t>{11, 12}));
}

}  // namespace
}  // namespace enginetest
