// Controls on a real engine system: the mouse manager as the host drives
// it, the game's queue recorded, and the sound platform recorded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/EngineControl.h"
#include "engine/MouseManager.h"
#include "tests/engine/core/PictureFixture.h"

namespace enginetest {

class ControlTest : public KindTest {
protected:
    ControlTest() {
        SoundPlatform sound;
        sound.playSound = [this](int id, std::uint32_t) {
            sounds.push_back("id:" + std::to_string(id));
            return true;
        };
        sound.sndPlaySound = [this](std::string_view file, std::uint32_t) {
            sounds.push_back("file:" + std::string(file));
            return true;
        };
        system->GetSoundManager() = CSoundManager(&resources.GetSound(), sound);
        mouse = AddControlObject(*system, std::make_unique<CMouseManager>(host, resources));
        system->SetMouseControl(mouse->GetControlId());
    }

    // Pumps the queue: system command 84 resends the mouse position, the
    // other untargeted messages are the game's and are recorded.
    void Pump() {
        system->PumpMessages([&](ENGINEMSG& m) {
            if (m.nCode == kResendPositionCommand) mouse->ResendPosition();
            else game.push_back(m);
            return 1;
        });
    }
    // One apply run at `now`, then the queue.
    void Tick(std::uint32_t now) {
        host.now = now;
        system->RunApplies();
        Pump();
    }
    // A press and release over (x, y), each followed by a pump.
    void ClickAt(int x, int y) {
        mouse->OnMouseMove(x, y);
        Pump();
        mouse->OnLButtonDown();
        Pump();
        mouse->OnLButtonUp();
        Pump();
    }
    // Takes the queue apart without running it.
    std::vector<std::uint32_t> DrainCodes() {
        std::vector<std::uint32_t> codes;
        for (ENGINEMSG m = system->PopMessage(); m.nCode; m = system->PopMessage()) codes.push_back(m.nCode);
        return codes;
    }

    CMouseManager* mouse = nullptr;
    std::vector<ENGINEMSG> game;
    std::vector<std::string> sounds;
};

}  // namespace enginetest
