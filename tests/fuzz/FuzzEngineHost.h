// The engine's host in the fuzz targets: no window, no log, a clock the
// target moves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/EngineHost.h"

class FuzzEngineHost : public EngineHost {
public:
    std::uint32_t now = 0;
    std::uint32_t Milliseconds() override { return now; }
    void WriteLog(std::string_view) override {}
    std::string ProgramFolder() override { return "/nonexistent/"; }
    int ShowModalBox(std::string_view, std::string_view, unsigned) override { return 1; }
    void RequestQuit() override {}
    bool IsMainWindowVisible() override { return true; }
    void SetCursor(const EngineCursor&) override {}
    bool GetCursorPos(int& x, int& y) override { return x = y = 0, true; }
    void SetCursorPos(int, int) override {}
    void KillHostTimers() override {}
    void AddChatLine(std::string_view) override {}
};
