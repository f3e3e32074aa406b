// A game on a fake host and clock, started as the host starts it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/EngineGame.h"
#include "engine/MouseManager.h"
#include "tests/engine/core/FakeEngineHost.h"

namespace enginetest {

// Records what the frame loop calls on the game.
class RecordingGame : public CEngineGame {
public:
    using CEngineGame::CEngineGame;

    struct Event {
        std::uint32_t code, target;
    };
    std::vector<Event> events;
    int preRenders = 0;
    // Milliseconds each frame takes, as the clock sees it.
    std::uint32_t frameCost = 0;
    FakeEngineHost* clock = nullptr;

    int OnGameEvent(std::uint32_t code, EngineData&, std::uint32_t target) override {
        events.push_back({code, target});
        return 1;
    }
    void OnPreRender() override {
        ++preRenders;
        if (clock) clock->now += frameCost;
    }
};

// An object behind a control that records the codes it hears.
struct CodeListener : CEngineMember {
    std::vector<std::uint32_t>* codes = nullptr;
    int OnMessage(ENGINEMSG* msg) override {
        codes->push_back(msg->nCode);
        return 1;
    }
};

class GameFixture : public ::testing::Test {
protected:
    GameFixture() {
        StateDir();
        game.clock = &host;
    }
    ~GameFixture() override { game.Shutdown(); }

    // Attach and screen set-up as the host does them.
    void Start(int width = 160, int height = 120, int fixedWidth = 0, int fixedHeight = 0) {
        ASSERT_EQ(game.CanStart(), 1);
        game.InitDefaults();
        if (fixedWidth || fixedHeight) game.SetFixedLogicalSize(fixedWidth, fixedHeight);
        game.OnAttach();
        game.Init();
        CDisplaySurface window(width, height);
        game.InitScreen(&window, width, height);
        game.OnScreenInit();
        game.OnScreenReady();
    }
    // One millisecond of the host's frame timer; whether it asked for a
    // repaint.
    bool Tick() {
        ++host.now;
        return game.OnFrameTimer();
    }
    // Ticks until the next due frame (at most one frame interval and one).
    void NextFrame() {
        const int before = game.preRenders;
        for (int i = 0; i < 40; ++i) {
            Tick();
            if (game.preRenders != before) return;
        }
        FAIL() << "no frame became due";
    }

    // A new control whose messages land in `codes`; its id.
    std::uint32_t AddListener(std::vector<std::uint32_t>& codes) {
        CEngineSystem& system = game.GetSystemObject();
        CONTROLREC* rec = system.CreateControl();
        auto listener = std::make_unique<CodeListener>();
        listener->codes = &codes;
        system.SetControlObject(rec, system.AddExtObject(std::move(listener)));
        return rec->nId;
    }

    FakeEngineHost host;
    ResourceManager resources;
    RecordingGame game{host, resources};
};

}  // namespace enginetest
