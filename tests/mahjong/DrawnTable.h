// A mahjong game on the real engine with no window: the generated program
// folder's pictures, the objects made at game entry, a fake clock that the
// test moves frame by frame, and the pointer driven through the engine's
// own mouse calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>

#include "mahjong/MJGame2.h"
#include "tests/mahjong/FakeMJHost.h"

template <class Game>
class DrawnTable : public ::testing::Test {
protected:
    static inline const std::filesystem::path kProgramDir = std::filesystem::path(VARNEL_BINARY_DIR) / "bin";

    void SetUp() override {
        ASSERT_TRUE(std::filesystem::is_directory(kProgramDir / "skins" / "Classic")) << "the assets were not generated";
        setenv("VARNEL_PROGRAM_DIR", kProgramDir.c_str(), 1);
        host.resources.SetExitFunction([](int) { std::abort(); });
    }
    void TearDown() override {
        if (game) game->Shutdown();
        game.reset();
        unsetenv("VARNEL_PROGRAM_DIR");
    }

    // The host's start-up steps: attach, screen, enter the game.
    void Enter(int width = 1024, int height = 768) {
        game = std::make_unique<Game>(host, host.engine, host.resources);
        game->InitDefaults();
        game->Init();
        game->InitScreen(nullptr, width, height);
        game->OnScreenInit();
        game->OnScreenReady();
        game->OnGameEnter();
    }
    // One frame of the engine after `ms` of the fake clock.
    const CDisplaySurface& Step(std::uint32_t ms = 40) {
        host.engine.now += ms;
        game->OnFrameTimer();
        return *game->GetShownSurface();
    }
    void Move(int x, int y) {
        game->OnMouseMove(0, x, y);
        Step();
    }
    void Click() {
        game->OnLButtonDown(0, 0, 0);
        game->OnLButtonUp(0, 0, 0);
        Step();
    }
    // The local hand's places from 1 on take the ids, standing face up.
    void DealLocal(std::span<const int> ids) {
        auto& hand = game->m_mjHand[kMJLocalSeat];
        for (std::size_t i = 0; i < ids.size(); ++i) {
            hand[i + 1].nId = ids[i];
            hand[i + 1].bInUse = 1;
            hand[i + 1].bStanding = 1;
            hand[i + 1].nFace = 1;
        }
    }
    // The picture that shows a hand place, or null.
    CFrameAnimEntity* PictureOf(int seat, int place) {
        const int record = game->m_mjHand[std::size_t(seat)][std::size_t(place)].nObject;
        return record > 0 ? game->BindingPicture(game->m_mjBind[std::size_t(record)]) : nullptr;
    }

    FakeMJHost host;
    std::unique_ptr<Game> game;
};
