// Entity kinds: frame pictures, strip chains, followers and containers, on
// real pictures (ImageMagick's GIF, the project's ".pps" encoder) drawn by
// the real display.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "engine/ApplyActions.h"
#include "engine/CanvasEntity.h"
#include "engine/ContainerEntities.h"
#include "engine/FollowEntity.h"
#include "engine/FrameAnimEntity.h"
#include "engine/ParticleEntity.h"
#include "engine/ResPictureEntity.h"
#include "tests/engine/core/PictureFixture.h"

namespace enginetest {
namespace {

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
    auto* e = static_cast<CResPictureEntity*>(
        system->CreateEntity(ENTITY_RESPICTURE, "", 40, 40, 8, 6, 0.0, 1, 1, 1.0));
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
    auto* e = static_cast<CResPictureEntity*>(
        system->CreateEntity(ENTITY_RESPICTURE, "", 40, 40, 4, 4, 0.0, 1, 1, 1.0));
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

// A partial frame draws an entity once for each dirty rectangle it meets;
// its strip chain still steps once a frame. At factor 1.5 a 10 ms strip
// takes 6 ms on the clock, so a second step at the same time would move it
// on: the two halves of the picture would show different frames.
TEST_F(KindTest, AStripSpanningTwoDirtyRectanglesShowsOneFrame) {
    FRAMEENTRY frames[2];
    FRAMESTRIP strip;
    BuildFrameTable(strip, frames, 2, keys["anim.gif"], 0, 6, 5);
    strip.nFrameWidth = 8;
    frames[1].y = 6;
    auto* e = static_cast<CResPictureEntity*>(
        system->CreateEntity(ENTITY_RESPICTURE, "", 40, 40, 8, 6, 0.0, 1, 1, 1.0));
    ASSERT_EQ(e->Setup(&strip, 1.5, RESPIC_LOOP_LAST), kEngineOk);
    e->Play();
    e->AttachToPlane(&system->GetDisplay(), 2);
    RenderAt(1000);  // the clock starts: red
    EXPECT_EQ(Pixel(37, 40), 0xff0000u);
    // Two rectangles that meet the picture (36..43) apart, at 13 ms: 19.5
    // of the strip's 10 ms, the second frame of its second turn.
    system->GetDisplay().InvalidateRect(30, 30, 40, 50);
    system->GetDisplay().InvalidateRect(40, 35, 50, 55);
    RenderAt(1013);
    EXPECT_EQ(Pixel(37, 40), 0x00ff00u);
    EXPECT_EQ(Pixel(42, 40), 0x00ff00u);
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
    auto* e = static_cast<CResPictureEntity*>(
        system->CreateEntity(ENTITY_RESPICTURE, "", 40, 40, 4, 4, 0.0, 1, 1, 1.0));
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

TEST_F(KindTest, FrameAppliesInTheirModes) {
    system->SetFrameInterval(30);
    host.now = 0;
    system->RunApplies();
    CFrameAnimEntity* e = Frames("strip4.pps", 4, 4);
    EXPECT_EQ(ApplyFrames(*system, e, 4, 1, 0, 0, 0, {}, 0), 0u);
    // Mode 0's limit: count squared times the loop, less the frames before the start.
    ASSERT_NE(ApplyFrames(*system, e, 0, 2, 2, 0, 0, {}, 0), 0u);
    EXPECT_EQ(system->PendingApplies().back().param[1], 4 * 1000 - 300);
    EXPECT_EQ(system->PendingApplies().back().param[3], 300);  // the start frame's delay
    system->CancelApplies(e->GetId(), 7, 1);
    system->RunApplies();

    // Mode 1: three steps, each after the delay of the frame it left.
    e->SetFrame(0);
    ApplyFrames(*system, e, 1, 3, 0, 0, 1400, {}, 0);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> frames;
    bool done = false;
    for (std::uint32_t t = 10; t <= 1500 && !done; t += 10) {
        host.now = t;
        system->RunApplies();
        if (frames.empty() || frames.back().first != e->GetFrame()) frames.push_back({e->GetFrame(), t});
        system->PumpMessages([&](ENGINEMSG& m) {
            done = m.nCode == 1400;
            return 1;
        });
    }
    EXPECT_EQ(frames, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 10}, {1, 100}, {2, 300}, {3, 600}}));
    EXPECT_TRUE(done);

    // Mode 3 jumps.
    ApplyFrames(*system, e, 3, 2, 0, 0, 0, {}, 0);
    host.now += 200;
    system->RunApplies();
    EXPECT_EQ(e->GetFrame(), 2u);
}

// A scene of a few hundred pictures moving, fading, turning and scaling on
// the fake clock, with playing strip chains, canvases of text, particles, a
// batch of points over the whole screen and followers: at every frame the
// dirty-rectangle redraw presents the same pixels as a full redraw of the
// same state, on a 32-bit screen (drawn in place) and then a 16-bit one.
TEST_F(KindTest, PartialRedrawMatchesFullRedrawAtEveryFrame) {
    system->SetFrameInterval(30);
    CEngineDisplay& display = system->GetDisplay();
    std::mt19937 rng(20261219);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    host.now = 1;
    system->IsFrameDue();
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 300; ++i) {
        const char* file = i % 3 == 0 ? "anim.gif" : "strip3.pps";
        int w = i % 3 == 0 ? 8 : 4, h = i % 3 == 0 ? 6 : 4;
        auto* e = static_cast<CFrameAnimEntity*>(system->CreateEntity(BIT_SINGLE, "", pick(-20, 180), pick(-20, 140), w,
                                                                      h, pick(0, 4) == 0 ? pick(1, 359) : 0.0,
                                                                      pick(1, 50), 1, pick(3, 10) / 10.0));
        e->Setup(keys[file], 0, 0, w, h, i % 7 == 0 ? 0x204060 : kNoColor);
        e->SetFrame(std::uint32_t(pick(0, 2)));
        if (pick(0, 3) == 0) e->Scale(pick(5, 30) / 10.0, pick(5, 30) / 10.0);
        e->AttachToPlane(&display, pick(1, 4));
        ids.push_back(e->GetId());
        switch (i % 4) {
            case 0: ApplyMove(*system, e, 0, pick(-20, 180), pick(-20, 140), pick(1, 6), 30, 0, {}, 0); break;
            case 1: ApplyAlpha(*system, e, pick(0, 1) ? 0.1 : -0.1, pick(0, 10) / 10.0, 0, 60, 0, {}, false, 0); break;
            case 2: ApplyFrames(*system, e, 0, -1, 0, 0, 0, {}, 0); break;
            default: ApplyShowHide(*system, e, false, 0, pick(30, 900), 0, {}, true); break;
        }
    }
    // Strip chains at factors whose strips take whole milliseconds (the
    // full redraw steps them again at the same time).
    FRAMEENTRY stripFrames[3];
    FRAMESTRIP strip;
    BuildFrameTable(strip, stripFrames, 3, keys["anim.gif"], 0, 6, 40);
    strip.nFrameWidth = 8;
    for (int i = 0; i < 3; ++i) stripFrames[i].y = 6 * i;
    // What changes with the clock alone is redrawn every frame, as the game
    // does: the playing strips, and the followers, which draw what they
    // follow.
    std::vector<CEngineEntity*> everyFrame;
    for (int i = 0; i < 12; ++i) {
        auto* e = static_cast<CResPictureEntity*>(system->CreateEntity(ENTITY_RESPICTURE, "", pick(0, 160),
                                                                       pick(0, 120), 8 + pick(0, 8), 6,
                                                                       i % 3 ? 0.0 : 33.0, pick(1, 50), 1, 1.0));
        e->Setup(&strip, i % 2 ? 1.0 : 2.0, RESPIC_LOOP_LAST);
        e->Play();
        e->AttachToPlane(&display, pick(1, 4));
        ApplyMove(*system, e, 0, pick(0, 160), pick(0, 120), pick(1, 4), 30, 0, {}, 0);
        ids.push_back(e->GetId());
        everyFrame.push_back(e);
    }
    for (int i = 0; i < 6; ++i) {
        auto* c = static_cast<CCanvasEntity*>(system->CreateEntity(ENTITY_CANVAS, "", pick(0, 160), pick(0, 120), 30,
                                                                   14, i % 3 == 0 ? 20.0 : 0.0, pick(1, 50), 1, 1.0));
        c->Setup(30, 14, 0, i % 2 ? 0x303030 : kNoColor);
        c->SetFont(12, 400, "宋体");
        c->SetStyleColor(0x00FFFF);
        c->DrawText(1, 1, "Ab");
        if (i == 4) c->Scale(1.7, 1.3);
        c->AttachToPlane(&display, pick(1, 4));
        ApplyMove(*system, c, 0, pick(0, 160), pick(0, 120), pick(1, 4), 30, 0, {}, 0);
        ids.push_back(c->GetId());
    }
    for (int i = 0; i < 3; ++i) {
        auto* p = static_cast<CParticleEntity*>(
            system->CreateEntity(ENTITY_PARTICLE, "", pick(20, 140), pick(20, 100), 4, 4, 0.0, pick(1, 50), 1, 1.0));
        p->Setup(keys["strip3.pps"], 0, 0, 4, 4);
        p->AttachToPlane(&display, 2);
        p->SetRate(20, 30, EngineData::Make<PARTICLEPARAMS>(PARTICLEPARAMS{30, 30, 40, 6, 1}));
        p->SetCallbacks(&CreateParticle, &UpdateParticle);
        ASSERT_NE(ApplyEmit(*system, p, 0, 0, {}, false), 0u);
    }
    auto* batch = static_cast<CBatchEntity*>(system->CreateEntity(ENTITY_BATCH, "", 80, 60, 160, 120, 0.0, 25, 1, 1.0));
    batch->Setup();
    for (int i = 0; i < 300; ++i)
        batch->AddPoint(PIXELPOINT{pick(0, 159), pick(0, 119), std::uint8_t(pick(0, 255)), std::uint8_t(pick(0, 255)),
                                   std::uint8_t(pick(0, 255)), std::uint8_t(pick(0, 1) ? 255 : pick(0, 255))});
    batch->AttachToPlane(&display, 2);
    for (int i = 0; i < 6; ++i) {
        auto* f = static_cast<CFollowEntity*>(
            system->CreateEntity(ENTITY_FOLLOW, "", pick(0, 160), pick(0, 120), 1, 1, 0.0, pick(1, 50), 1, 1.0));
        f->Attach(system->GetEntity(ids[std::size_t(pick(0, int(ids.size()) - 1))]), true);
        f->AttachToPlane(&display, pick(1, 4));
        ApplyMove(*system, f, 0, pick(0, 160), pick(0, 120), pick(1, 4), 30, 0, {}, 0);
        everyFrame.push_back(f);
    }

    CDisplaySurface full(160, 120), partial16(160, 120, 16), full16(160, 120, 16);
    for (int frame = 0; frame < 60; ++frame) {
        SCOPED_TRACE(frame);
        const bool at16 = frame >= 40;
        CDisplaySurface& partialShown = at16 ? partial16 : target;
        CDisplaySurface& fullShown = at16 ? full16 : full;
        host.now += 30;
        ASSERT_EQ(system->IsFrameDue(), 1);
        system->RunApplies();
        // A few changes made by hand as the game would make them.
        std::uint32_t pickId = ids[std::size_t(pick(0, int(ids.size()) - 1))];
        if (CEngineEntity* e = system->GetEntity(pickId)) {
            e->RotateBy(pick(-30, 30));
            e->SetLayer(pick(1, 50));
            e->Redraw();
        }
        for (CEngineEntity* e : everyFrame) e->Redraw();
        // Now and then the batch's points change, as a game's would (the
        // whole screen is redrawn then).
        if (frame % 10 == 5) {
            batch->AddPoint(PIXELPOINT{pick(0, 159), pick(0, 119), 0, 0, 255, 255});
            batch->Redraw();
        }
        system->Render(partialShown);
        display.SetFullRedraw(true);
        system->Render(fullShown);
        display.SetFullRedraw(false);
        ASSERT_EQ(0, std::memcmp(partialShown.Pixels(), fullShown.Pixels(),
                                 std::size_t(160) * 120 * partialShown.BytesPerPixel()));
        system->PumpMessages([](ENGINEMSG&) { return 1; });
    }
}

}  // namespace
}  // namespace enginetest
