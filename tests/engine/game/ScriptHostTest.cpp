// Scripts run by the engine: a ".script" resource loaded through the
// resource manager, built-ins that make and drive real entities, sounds and
// canvas text, wake-ups through the engine queue, and a runaway script
// stopped by its budget while the frame loop goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/CanvasEntity.h"
#include "engine/EngineScriptHost.h"
#include "engine/FrameAnimEntity.h"
#include "engine/StringHash.h"
#include "tests/engine/game/GameFixture.h"
#include "tests/support/TempDir.h"

namespace enginetest {
namespace {

class ScriptHostTest : public GameFixture {
protected:
    void SetUp() override {
        std::string cmd = "/usr/bin/python3 '" + std::string(VARNEL_SOURCE_DIR) +
                          "/tests/engine/core/make_kind_pictures.py' '" + dir.path().string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        resources.SetResourceRoot(dir.path().string() + "/");
        setenv("VARNEL_PROGRAM_DIR", dir.path().c_str(), 1);
        Start();
        SoundPlatform sound;
        sound.sndPlaySound = [this](std::string_view file, std::uint32_t) {
            sounds.emplace_back(file);
            return true;
        };
        game.GetSystemObject().GetSoundManager() = CSoundManager(&resources.GetSound(), sound);
        scripts = game.GetScriptHost();
        ASSERT_NE(scripts, nullptr);
        resources.AddResource("strip4.pps", nullptr, ".imge", true, true);
    }
    void TearDown() override { unsetenv("VARNEL_PROGRAM_DIR"); }

    // Writes the scripts (GBK, as the literals are) and loads them as a
    // ".script" resource.
    void Load(const std::string& text) {
        std::ofstream(dir.path() / "demo.qvs", std::ios::binary) << text;
        resources.AddResource("demo.qvs", nullptr, ".script", true, true);
        ASSERT_GT(scripts->Interpreter().GetLoadedCount(), 0u);
    }
    CEngineSystem& System() { return game.GetSystemObject(); }
    // The newest entity of a kind (scripts keep ids in their locals).
    template <class T>
    T* Newest(std::uint32_t kind) {
        T* found = nullptr;
        for (const auto& [id, e] : System().Entities())
            if (e->GetKind() == kind) found = dynamic_cast<T*>(e.get());
        return found;
    }
    // The texts queued for the screen, taken out of the queue; everything
    // else goes back in order.
    std::vector<std::string> ShownTexts() {
        std::vector<std::string> texts;
        std::vector<ENGINEMSG> rest;
        for (ENGINEMSG m = System().PopMessage(); m.nCode; m = System().PopMessage()) {
            if (m.nCode == kShowTextCommand && m.data.As<std::string>()) texts.push_back(*m.data.As<std::string>());
            else rest.push_back(std::move(m));
        }
        for (ENGINEMSG& m : rest) System().DispatchMessage(std::move(m), 1);
        return texts;
    }

    TempDir dir;
    CEngineScriptHost* scripts = nullptr;
    std::vector<std::string> sounds;
};

TEST_F(ScriptHostTest, BuiltInsMakeAndDriveRealEntities) {
    Load(
        "脚本开始 make();"
        "p = 创建图片(strip4, 2); 操作实体(p, 坐标, 40, 30, 显示, 图层, 7);"
        "c = 创建平面(20, 10, 255); 操作实体(c, 坐标, 100, 60, 显示); 绑定实体(p, c);"
        "操作平面(c, 边界色, 65280, 文字, 2, 0, ab); 播放音效(ding.wav);"
        "脚本结束;");
    EXPECT_EQ(scripts->RunScript("make", ""), SCRIPT_FINISHED);
    EXPECT_TRUE(ShownTexts().empty());
    auto* picture = Newest<CFrameAnimEntity>(BIT_SINGLE);
    auto* canvas = Newest<CCanvasEntity>(ENTITY_CANVAS);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(picture->GetX(), 40);
    EXPECT_EQ(picture->GetLayer(), 7);
    EXPECT_TRUE(picture->IsShown());
    EXPECT_EQ(picture->GetFrame(), 0u);
    EXPECT_EQ(picture->Block()->y, 8);  // frame 2 of the 4 x 4 strip
    EXPECT_EQ(canvas->GetParent(), picture);
    EXPECT_EQ(canvas->PixelAt(16, 7), 0xFFFF0000u);  // filled red
    EXPECT_EQ(canvas->PixelAt(0, 0), 0xFF00FF00u);   // green border
    int text = 0;                                    // the black caption inside the border
    for (int y = 1; y < 9; ++y)
        for (int x = 1; x < 19; ++x) text += canvas->PixelAt(x, y) != 0xFFFF0000u;
    EXPECT_GT(text, 3);
    EXPECT_EQ(sounds, std::vector<std::string>{"ding.wav"});

    // The picture shows on the next frame.
    NextFrame();
    const CDisplaySurface* shown = game.GetShownSurface();
    ASSERT_NE(shown, nullptr);
    const std::uint8_t* px = shown->Pixels() + (std::size_t(30) * shown->Width() + 40) * 4;
    EXPECT_EQ(px[0], 0xFF);  // blue: frame 2
    EXPECT_EQ(px[2], 0);

    // A destroyed entity named by a script is reported, not touched.
    const std::uint32_t gone = picture->GetId();
    System().DestroyEntity(gone);
    Load("脚本开始 poke(p); 操作实体(p, 显示); 脚本结束;");
    EXPECT_EQ(scripts->RunScript("poke", std::to_string(gone)), SCRIPT_FAILED);
    EXPECT_FALSE(ShownTexts().empty());
}

TEST_F(ScriptHostTest, WaitsAndDetachedCallsComeBackThroughTheQueue) {
    Load(
        "脚本开始 slow(); c = 创建平面(8, 8); 等待(100); 操作实体(c, 显示); 脚本结束;"
        "脚本开始 later(); 并行; slow(); 脚本结束;");
    EXPECT_EQ(scripts->RunScript("later", ""), SCRIPT_FINISHED);
    EXPECT_EQ(scripts->Interpreter().GetRunningCount(), 1u);  // the detached call waits in the queue
    EXPECT_EQ(Newest<CCanvasEntity>(ENTITY_CANVAS), nullptr);
    NextFrame();  // 132 runs it; it waits for its timer
    CEngineEntity* c = Newest<CCanvasEntity>(ENTITY_CANVAS);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->IsShown());
    for (int i = 0; i < 200 && !c->IsShown(); ++i) Tick();  // 131 wakes it after 100 ms
    EXPECT_TRUE(c->IsShown());
    EXPECT_EQ(scripts->Interpreter().GetRunningCount(), 0u);
}

TEST_F(ScriptHostTest, ARunawayScriptStopsAtItsBudgetAndTheFrameLoopGoesOn) {
    scripts->Interpreter().SetStepBudget(20000);
    Load(
        "脚本开始 spin(); i = 0; 当 (1) { i = i + 1; } 脚本结束;"
        "脚本开始 start(); 等待(10); spin(); 脚本结束;");
    EXPECT_EQ(scripts->RunScript("spin", ""), SCRIPT_FAILED);
    std::vector<std::string> texts = ShownTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "脚本spin运行超过步数限制!");
    // The same loop woken from the frame loop ends there too, and frames
    // keep coming.
    EXPECT_EQ(scripts->RunScript("start", ""), SCRIPT_WAITING);
    for (int frame = 0; frame < 5; ++frame) NextFrame();
    EXPECT_EQ(scripts->Interpreter().GetRunningCount(), 0u);
    NextFrame();
}

TEST_F(ScriptHostTest, TheHostLeavesTheResourceManagerWhenItGoes) {
    EXPECT_EQ(resources.GetScriptEngine(), &scripts->Interpreter());
    scripts->Remove();
    EXPECT_EQ(resources.GetScriptEngine(), nullptr);
    // A script resource now loads as nothing, and nothing crashes.
    std::ofstream(dir.path() / "late.qvs", std::ios::binary) << "脚本开始 x(); 脚本结束;";
    resources.AddResource("late.qvs", nullptr, ".script", false, true);
    // The game no longer hands out the host, and keeps running without it.
    EXPECT_EQ(game.GetScriptHost(), nullptr);
    EXPECT_EQ(game.GetScriptEngine(), nullptr);
    game.DoConsoleCommand("/showsystem");
    game.OnFrameTimer();
}

}  // namespace
}  // namespace enginetest
