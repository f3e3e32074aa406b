// The engine's game in the real table pane, on the offscreen platform: the
// demonstration scene started by the pane, its frames painted by the pane,
// the mouse and keys reaching the engine's mouse manager as Windows
// messages, and the engine shut down with the pane.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include <chrono>
#include <memory>

#include "client/EngineTableGame.h"
#include "client/GameApp.h"
#include "client/GameMessages.h"
#include "client/QVGameTableView.h"
#include "client/QtEngineHost.h"
#include "engine/DemoScene.h"
#include "engine/MouseManager.h"
#include "engine/ResourceManager.h"
#include "tests/client/QtPump.h"
#include "tests/client/QtTestApp.h"

using namespace std::chrono_literals;

namespace {

struct App : CGameApp {
    App() : CGameApp("Tarq", 31169, 14, 0) {}
};

struct PaneFixture : ::testing::Test {
    App app;
    ResourceManager resources;
    CQtEngineHost host{&app};
    CDemoScene scene{host, resources};
    CEngineTableGame game{scene};
    std::unique_ptr<CQVGameTableView> pane;

    void SetUp() override {
        TestApp();
        pane = std::make_unique<CQVGameTableView>(&app);
        host.SetView(pane.get());
        pane->resize(640, 480);
        pane->show();
        ASSERT_TRUE(PumpUntil([&] { return pane->GetLastWidth() == 640; }));
    }
    void TearDown() override { pane.reset(); }

    // Attached, updated and entered as the frame does it.
    void Enter() {
        ASSERT_TRUE(pane->AttachGame(&game));
        EXPECT_FALSE(scene.IsInitialised()) << "the screen waits for the game's entry";
        pane->OnInitialUpdate();
        platform::ui::SendMessage(pane->GetWindowId(), WM_GAMEENTERED);
        ASSERT_TRUE(scene.IsInitialised());
        ASSERT_TRUE(scene.IsBuilt());
    }
};

}  // namespace

TEST_F(PaneFixture, ThePaneRunsTheSceneAndShowsItsFrames) {
    Enter();
    EXPECT_EQ(scene.GetDeviceWidth(), 640);
    EXPECT_EQ(scene.GetDeviceHeight(), 480);
    // Frames come from the pane's own timer.
    const auto before = std::vector<std::uint8_t>(scene.GetShownSurface()->Pixels(),
                                                  scene.GetShownSurface()->Pixels() + 640 * 480 * 4);
    ASSERT_TRUE(PumpUntil([&] { return !std::equal(before.begin(), before.end(), scene.GetShownSurface()->Pixels()); }))
        << "the scene never moved";
    // What the pane shows is the engine's buffer.
    PumpFor(50ms);
    const QImage shown = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const CDisplaySurface& s = *scene.GetShownSurface();
    int same = 0, checked = 0;
    for (int y = 5; y < 480; y += 37)
        for (int x = 5; x < 640; x += 41, ++checked) {
            const std::uint8_t* p = s.Pixels() + std::size_t(y) * s.Stride() + std::size_t(x) * 4;
            const QRgb q = shown.pixel(x, y);
            same += qRed(q) == p[2] && qGreen(q) == p[1] && qBlue(q) == p[0];
        }
    // A few points may have moved between the grab and the read.
    EXPECT_GT(same, checked * 9 / 10);
}

TEST_F(PaneFixture, MouseAndKeysReachTheEngineAsWindowsInput) {
    Enter();
    const QPoint button(scene.ButtonX(), scene.ButtonY());
    QTest::mouseMove(pane.get(), button);
    QTest::mouseClick(pane.get(), Qt::LeftButton, Qt::NoModifier, button);
    EXPECT_TRUE(PumpUntil([&] { return scene.GetClicks() == 1; })) << "the click never reached the button";
    const MOUSESTATE& state = scene.GetMouseManager()->State();
    EXPECT_EQ(state.x, button.x());
    EXPECT_EQ(state.y, button.y());

    QTest::keyPress(pane.get(), Qt::Key_F5);
    EXPECT_EQ(state.nKeyDown, 0x74u);  // VK_F5
    QTest::keyRelease(pane.get(), Qt::Key_F5);
    EXPECT_EQ(state.nKeyUp, 0x74u);
}

TEST_F(PaneFixture, TheEngineEndsWithThePane) {
    Enter();
    ASSERT_TRUE(pane->IsStarted());
    pane.reset();
    EXPECT_FALSE(scene.IsInitialised());
    EXPECT_EQ(scene.GetShownSurface(), nullptr);
}
