// Canvas and particle entities.
#include <gtest/gtest.h>

#include "engine/ApplyActions.h"
#include "engine/CanvasEntity.h"
#include "engine/ParticleEntity.h"
#include "platform/Random.h"
#include "tests/engine/core/PictureFixture.h"

namespace enginetest {
namespace {

using CanvasTest = KindTest;

// Builds a canvas in two steps: the entity, centred on (40, 40), then its pixels through Setup.
// Passing kNoColor as the fill leaves the pixels at 0, fully transparent.
CCanvasEntity* NewCanvas(CEngineSystem& s, int w, int h, std::uint32_t fill) {
    auto* c = static_cast<CCanvasEntity*>(s.CreateEntity(ENTITY_CANVAS, "", 40, 40, w, h, 0.0, 1, 1, 1.0));
    c->Setup(w, h, 0, fill);
    return c;
}

TEST_F(CanvasTest, FillsPixelsBordersAndColours) {
    CCanvasEntity* c = NewCanvas(*system, 6, 4, kNoColor);
    EXPECT_EQ(c->PixelAt(0, 0), 0u);
    c->SetFillColor(0x0000FF);
    // Colours go in with red in the low byte and are stored as alpha, red, green, blue, so
    // 0x0000FF becomes 0xFFFF0000 with full alpha.
    EXPECT_EQ(c->PixelAt(5, 3), 0xFFFF0000u);
    c->SetPixel(6, 0, 0x00FF00);  // outside: nothing
    c->SetPixel(-1, 0, 0x00FF00);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(c->PixelAt(x, 0), 0xFFFF0000u);
    c->SetPixel(2, 1, 0x00FF00);
    EXPECT_EQ(c->PixelAt(2, 1), 0xFF00FF00u);
    c->ReplaceColor(0x00FF00, 0xFF0000);
    EXPECT_EQ(c->PixelAt(2, 1), 0xFF0000FFu);
    c->DrawBorder(0x101010);
    EXPECT_EQ(c->PixelAt(0, 2), 0xFF101010u);
    EXPECT_EQ(c->PixelAt(5, 3), 0xFF101010u);
    EXPECT_EQ(c->PixelAt(2, 1), 0xFF0000FFu);
    EXPECT_EQ(c->ConvertColor(kNoColor), 0x00FF00FFu);
    // Resizing scales the pixels and leaves the entity's own size.
    c->Resize(12, 8);
    EXPECT_EQ(c->Data()->px.nWidth, 12u);
    EXPECT_EQ(c->GetWidth(), 6);
    // Doubling the size spreads the blue pixel from (2, 1) over the block that starts at (4, 2).
    EXPECT_EQ(c->PixelAt(4, 2), 0xFF0000FFu);
    // A zero width is refused and the old pixels stay.
    c->Resize(0, 8);
    EXPECT_EQ(c->Data()->px.nWidth, 12u);
    // A zero size sets nothing up.
    auto* none = static_cast<CCanvasEntity*>(system->CreateEntity(ENTITY_CANVAS, "", 0, 0, 1, 1, 0.0, 1, 1, 1.0));
    none->Setup(0, 5, 0, 0);
    EXPECT_FALSE(none->HasKindData());
}

TEST_F(CanvasTest, PicturesAndTextGoIntoThePixelsAndTheDisplayShowsThem) {
    CCanvasEntity* c = NewCanvas(*system, 20, 20, kNoColor);
    PICTUREFRAME green{keys["strip3.pps"], 0, 4, 4, 4, nullptr, kNoColor};
    // The position is the picture's top-left corner, unlike an entity's, which is its centre. Four
    // pixels from (2, 3) cover x 2 to 5 and y 3 to 6, so (5, 6) is the last one inside and (6, 6)
    // is out.
    c->DrawPicture(2, 3, green, 4, 4, 0.0, 1.0, kNoColor);
    EXPECT_EQ(c->PixelAt(2, 3) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(c->PixelAt(5, 6) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(c->PixelAt(6, 6), 0u);
    c->DrawPicture(40, 40, green, 4, 4, 0.0, 1.0, kNoColor);  // wholly outside
    c->AttachToPlane(&system->GetDisplay(), 2);
    host.now = 100;
    system->IsFrameDue();
    system->Render(target);
    // The canvas (20 x 20 at 40, 40) has its top-left at (30, 30).
    const std::uint8_t* p = target.Pixels() + (std::size_t(34) * 160 + 33) * 4;
    // Screen (33, 34) is canvas (3, 4), inside the green picture. Byte 1 of a target pixel is
    // green and byte 0 is blue.
    EXPECT_EQ(p[1], 0xFF);
    EXPECT_EQ(p[0], 0);

    CCanvasEntity* t = NewCanvas(*system, 10, 10, kNoColor);
    t->SetFont(16, 400, "宋体");
    t->SetStyleColor(0x0000FF);
    t->SetTextFit("abc", 0);
    // The size is read after the fit, because fitting replaces the 10 x 10 pixels with an area
    // measured from the text.
    int w = int(t->Data()->px.nWidth), h = int(t->Data()->px.nHeight);
    EXPECT_GT(w, 10);
    EXPECT_GT(h, 10);
    bool any = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) any = any || t->PixelAt(x, y) != 0;
    EXPECT_FALSE(any);  // measured, not drawn
    t->DrawText(0, 0, "abc");
    // This time the alpha byte is tested, since text with colour but no alpha wouldn't show.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) any = any || (t->PixelAt(x, y) >> 24) != 0;
    EXPECT_TRUE(any);
}

// A constant 7 makes particle movement predictable, and ignoring the seed keeps it so.
struct FixedRandom : platform::RandomSource {
    void Seed(std::uint32_t) override {}
    int Next() override { return 7; }
};

TEST_F(CanvasTest, AnEmitterEmitsAtItsRateAndItsParticlesFadeOverTheirLife) {
    FixedRandom fixed;
    platform::SetRandom(&fixed);
    auto* e = static_cast<CParticleEntity*>(system->CreateEntity(ENTITY_PARTICLE, "", 80, 60, 4, 4, 0.0, 1, 1, 1.0));
    e->Setup(keys["strip3.pps"], 0, 0, 10, 10);  // cut to the picture's 4 x 12
    EXPECT_EQ(e->Data()->width, 4);
    EXPECT_EQ(e->Data()->height, 10);
    e->AttachToPlane(&system->GetDisplay(), 2);
    e->SetRate(10, 50);
    e->Start(1);
    std::uint32_t t0 = e->Data()->nLastEmission;
    // At one particle per 50 ms, 120 ms covers two emissions, at 50 and 100, which leaves 8 of the
    // 10.
    e->Emit(t0 + 120);
    EXPECT_EQ(e->Data()->nLiving, 2u);
    EXPECT_EQ(e->Data()->nRemaining, 8u);
    // rand() % 10 - 5 = 2 each way; one step has moved them.
    EXPECT_EQ(e->Data()->particles[0]->offsetX, 2);
    EXPECT_DOUBLE_EQ(e->Data()->particles[0]->alpha, 1.0);
    // A single millisecond is too short for another emission, yet the particles still fade by
    // 0.01: they age by calls to Emit, not by time.
    e->Emit(t0 + 121);
    EXPECT_DOUBLE_EQ(e->Data()->particles[0]->alpha, 0.99);
    // Drawn where they are.
    host.now = t0 + 130;
    system->IsFrameDue();
    system->Render(target);

    // A particle lives 100 steps.
    e->SetRate(1, 10);
    e->Emit(e->Data()->nLastEmission + 11);
    // Counting starts at 1 because the emitting call is already the particle's first step. The cap
    // of 200 ends the loop if the particle never dies.
    int steps = 1;
    while (e->Data()->nLiving && steps < 200) {
        e->Emit(e->Data()->nLastEmission + 1);
        ++steps;
    }
    EXPECT_EQ(steps, 100);
    EXPECT_TRUE(e->IsEmitterEnded());
    // The source is a local of this test, so it has to be taken out before the test returns.
    platform::SetRandom(nullptr);
}

TEST_F(CanvasTest, ParticlesFarFromTheirEmitterAreRedrawnInAPartialFrame) {
    FixedRandom fixed;  // every particle moves (2, 2) a step
    platform::SetRandom(&fixed);
    system->GetDisplay().SetFullRedraw(false);
    auto* e = static_cast<CParticleEntity*>(system->CreateEntity(ENTITY_PARTICLE, "", 40, 40, 4, 4, 0.0, 1, 1, 1.0));
    e->Setup(keys["strip3.pps"], 0, 4, 4, 4);  // the lime frame
    e->AttachToPlane(&system->GetDisplay(), 2);
    e->SetRate(1, 10);
    e->Start(1);
    std::uint32_t now = e->Data()->nLastEmission;
    // Draws a frame before there is a particle, so the frames after it have to pick up its
    // movement through dirty rectangles.
    RenderAt(now);
    e->Emit(now += 11);
    ASSERT_EQ(e->Data()->nLiving, 1u);
    // Twenty steps take the particle to (80, 80), far from the emitter's
    // own 4 x 4 box at (40, 40), which no dirty rectangle meets any more.
    for (int step = 1; step <= 20; ++step) {
        // The emission above already made step 1.
        if (step > 1) e->Emit(now);
        RenderAt(now += 30);
        const int c = 40 + 2 * step;  // the particle's centre
        // The 4 x 4 picture covers c - 2 to c + 1, so this pixel lies inside it. After twenty
        // steps the alpha is still about 0.8, which keeps green above 0x80.
        const std::uint32_t seen = Pixel(c - 1, c - 1);
        EXPECT_GT((seen >> 8) & 0xFF, 0x80u) << "step " << step;
        EXPECT_EQ(seen & 0xFF00FF, 0u) << "step " << step;
    }
    platform::SetRandom(nullptr);
}

TEST_F(CanvasTest, AnEmissionApplyWaitsEmitsAndEnds) {
    FixedRandom fixed;
    platform::SetRandom(&fixed);
    system->SetFrameInterval(30);
    host.now = 1000;
    // Brings the scheduler to 1000 before the apply is built, so its timing starts from there.
    system->RunApplies();
    auto* e = static_cast<CParticleEntity*>(system->CreateEntity(ENTITY_PARTICLE, "", 80, 60, 4, 4, 0.0, 1, 1, 1.0));
    e->Setup(keys["strip3.pps"], 0, 0, 4, 4);
    e->AttachToPlane(&system->GetDisplay(), 2);
    e->SetRate(3, 10, EngineData::Make<PARTICLEPARAMS>(PARTICLEPARAMS{0, 0, 5, 2, 1}));
    e->SetCallbacks(&CreateParticle, &UpdateParticle);
    e->SetRate(3, 10);
    ASSERT_NE(ApplyEmit(*system, e, 0, 1500, {}, true), 0u);
    // Copied now, because the apply destroys the entity when it ends and e can't be used after
    // that.
    std::uint32_t id = e->GetId();
    bool done = false;
    for (int i = 0; i < 100 && !done; ++i) {
        host.now += 30;
        system->RunApplies();
        system->PumpMessages([&](ENGINEMSG& m) {
            done = m.nCode == 1500;
            return 1;
        });
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(system->GetEntity(id), nullptr);                    // destroyed at the end
    EXPECT_EQ(ApplyEmit(*system, Plain(), 0, 0, {}, false), 0u);  // not an emitter
    platform::SetRandom(nullptr);
}

}  // namespace
}  // namespace enginetest
