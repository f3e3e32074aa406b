// A host for engine tests: a clock the test sets, and every call recorded.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DisplaySurface.h"
#include "engine/EngineHost.h"
#include "engine/EngineSystem.h"
#include "engine/ResourceManager.h"
#include "engine/SystemCommands.h"
#include "tests/support/TempDir.h"

namespace enginetest {

class FakeEngineHost : public EngineHost {
public:
    std::uint32_t now = 0;
    std::vector<std::string> log, chat;
    int quits = 0, timerKills = 0;
    bool visible = true;
    EngineCursor cursor;
    int cursorX = 0, cursorY = 0;

    std::uint32_t Milliseconds() override { return now; }
    void WriteLog(std::string_view line) override { log.emplace_back(line); }
    std::string ProgramFolder() override { return "/nonexistent/"; }
    int ShowModalBox(std::string_view, std::string_view, unsigned) override { return kIdOk; }
    void RequestQuit() override { ++quits; }
    bool IsMainWindowVisible() override { return visible; }
    void SetCursor(const EngineCursor& c) override { cursor = c; }
    bool GetCursorPos(int& x, int& y) override {
        x = cursorX;
        y = cursorY;
        return true;
    }
    void SetCursorPos(int x, int y) override {
        cursorX = x;
        cursorY = y;
    }
    void KillHostTimers() override { ++timerKills; }
    void AddChatLine(std::string_view line) override { chat.emplace_back(line); }

    bool Logged(std::string_view text) const { return std::find(log.begin(), log.end(), text) != log.end(); }
};

// The daily log of the parts that still write it goes to a temporary folder.
inline const std::string& StateDir() {
    static TempDir dir;
    static std::string path = [] {
        setenv("VARNEL_STATE_DIR", dir.path().c_str(), 1);
        return dir.path().string();
    }();
    return path;
}

// A system on a fake host, with a 160 x 120 display.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() {
        StateDir();
        system = std::make_unique<CEngineSystem>(host, resources);
        system->GetDisplay().InitDepth(target, 160, 120);
    }

    CEngineEntity* Plain(int x = 50, int y = 50, int w = 10, int h = 10, int plane = 2) {
        CEngineEntity* e = system->CreateEntity(ENTITY_PLAIN, "", x, y, w, h, 0.0, 1, 1, 1.0);
        if (plane >= 0) e->AttachToPlane(&system->GetDisplay(), plane);
        return e;
    }
    const PLANEENTRY* Entry(const CEngineEntity* e) {
        return system->GetDisplay().Plane(e->GetPlane())->FindEntry(e->GetHandle());
    }

    FakeEngineHost host;
    ResourceManager resources;
    CDisplaySurface target{160, 120};
    std::unique_ptr<CEngineSystem> system;
};

// An object that counts its deletions and answers with a set result.
struct Counted : CEngineMember {
    static int deleted;
    int result = 1;
    std::vector<std::uint32_t> codes;
    std::function<void(Counted&, ENGINEMSG&)> onMessage;
    ~Counted() override { ++deleted; }
    int OnMessage(ENGINEMSG* msg) override {
        codes.push_back(msg->nCode);
        if (onMessage) onMessage(*this, *msg);
        return result;
    }
};
inline int Counted::deleted = 0;

// A data block that counts the live ones.
struct Block {
    static int alive;
    int value = 0;
    explicit Block(int v = 0) : value(v) { ++alive; }
    ~Block() { --alive; }
};
inline int Block::alive = 0;

// The game's side of the system commands, for tests without a game: every
// hook does nothing.
struct NoGameHooks : SystemCommandHooks {
    int ResetButtonBar(ENGINEMSG&) override { return 0; }
    void ResendMousePosition() override {}
    void SetResourceCursor(std::string_view) override {}
    void EdgeScroll(const MOUSESTATE&) override {}
    void ShowMessage(std::string_view, int, int, int, int, int, int) override {}
    int OnSystemCommand91(ENGINEMSG&) override { return 0; }
    int OnSystemCommand92(ENGINEMSG&) override { return 0; }
    void GatedLog(std::string_view) override {}
};

}  // namespace enginetest
