// The fixture of the drawn-table tests: a mahjong game on the real engine
// with no window, from the generated program folder's pictures, the objects
// made at game entry, a fake clock that the test moves frame by frame, and
// the pointer driven through the engine's own mouse calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "mahjong/table/MJGame2.h"
#include "tests/mahjong/FakeMJHost.h"
#include "tests/mahjong/TablePictures.h"

template <class Game>
class DrawnTable : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* skin : {"Classic", "Common"})
            ASSERT_TRUE(std::filesystem::is_directory(kTableProgramDir / "skins" / skin))
                << "the assets were not generated";
        setenv("VARNEL_PROGRAM_DIR", kTableProgramDir.c_str(), 1);
        host.resources.SetExitFunction([](int) { std::abort(); });
    }
    void TearDown() override {
        if (game) game->Shutdown();
        game.reset();
        unsetenv("VARNEL_PROGRAM_DIR");
    }

    // The own player in chair 2 (side 3) and another in chair 3 (side 0),
    // with their name plates.
    void SeatTwoPlayers() {
        host.seatHost.seats[2] = {1001, 0, "dongfeng"};
        host.seatHost.seats[3] = {1004, 1, "nanfeng"};
        host.plates.SetupSeats();
    }

    // The host's start-up steps (attach, screen, enter the game) with a game
    // of class G: Game or one derived from it.
    template <class G = Game>
    G& Enter(int width = 1024, int height = 768, bool loadPictures = true) {
        auto made = std::make_unique<G>(host, host.engine, host.resources);
        G& g = *made;
        game = std::move(made);
        EnterTable(g, width, height, loadPictures);
        return g;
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
    // A loaded picture of the skin by its caption.
    RESPICTURE& Picture(std::string_view caption) {
        RESPICTURE* pic = host.resources.GetPicture(game->PictureKey(caption));
        EXPECT_NE(pic, nullptr) << std::string(caption);
        return *pic;
    }

    FakeMJHost host;
    std::unique_ptr<Game> game;
};
