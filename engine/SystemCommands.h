// The engine's system commands (codes 31 to 96): messages queued without a
// target that the game runs through RunSystemCommand. What they need of the
// game goes through SystemCommandHooks, which the game class implements.
//
// Data the commands read, by the type it must be posted as:
//   35-45, 82, 83, 86  MOUSESTATE (the event's state)
//   85                 std::string (a resource cursor's key, GBK)
//   88                 std::string (the text to show, GBK)
//   93                 CEngineMember (borrowed), removed if still alive
//   94                 CEngineEntity (borrowed) or its id as an integer
//   95                 CONTROLREC (borrowed) or its id as an integer
// An object, entity or control that has already gone is ignored.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/EngineObject.h"

class CEngineSystem;
struct MOUSESTATE;

class SystemCommandHooks {
public:
    virtual ~SystemCommandHooks() = default;
    // 67: a button bar (the message's data) resets its buttons.
    virtual int ResetButtonBar(ENGINEMSG& msg) = 0;
    // 84: the mouse manager sends its position again.
    virtual void ResendMousePosition() = 0;
    // 85.
    virtual void SetResourceCursor(std::string_view key) = 0;
    // 86.
    virtual void EdgeScroll(const MOUSESTATE& state) = 0;
    // 88: ShowMessage(text, modal, time, x, y, width, height); -1000 centres.
    virtual void ShowMessage(std::string_view text, int modal, int timeMs, int x, int y, int width, int height) = 0;
    virtual int OnSystemCommand91(ENGINEMSG& msg) = 0;
    virtual int OnSystemCommand92(ENGINEMSG& msg) = 0;
    // The game's gated log (written only while logging is switched on).
    virtual void GatedLog(std::string_view text) = 0;
};

// Runs one system command; returns what the pump sees (nonzero frees the
// message's owned data).
int RunSystemCommand(CEngineSystem& system, ENGINEMSG& msg, SystemCommandHooks& hooks);
