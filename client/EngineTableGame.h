// CEngineTableGame: the engine's game behind the table pane's seam. The pane
// speaks window terms (sizes, timer ticks, Win32 mouse and key messages);
// this class turns them into the calls the engine's game expects, in the
// order the engine asks for. It owns nothing: the game and its resources
// belong to the application.
#pragma once

#include "client/TableGame.h"

class CDisplaySurface;
class CEngineGame;

class CEngineTableGame : public ITableGame {
public:
    explicit CEngineTableGame(CEngineGame& game) : m_game(game) {}

    CEngineGame& Game() const { return m_game; }

    bool CanStart() override;
    void InitDefaults() override;
    void OnAttach() override;
    void Init() override;
    bool IsInitialised() const override;

    void InitScreen(int width, int height) override;
    void SetScreenPos(int left, int top) override;
    void OnScreenInit() override;
    void OnScreenReady() override;
    void Resize(int width, int height) override;

    void OnGameEnter() override;
    void OnGameStart() override;
    std::int64_t OnRelayout() override;

    int NewTimerId() override;
    std::uint32_t Milliseconds() override;
    bool FrameTick() override;
    bool IsIdle() override;
    TableGameRect ChangedArea() const override { return m_changed; }
    // The engine keeps its own mean over the same ring.
    void SetMeanFrameTime(int) override {}
    TableGameFrame GetFrame() override;

    void OnMouseEnter() override;
    void OnMouseTick(int timerId) override;
    void OnMouseLeave() override;
    void OnTimer(int timerId) override;

    void ApplyCursor() override;
    bool HasCapture() const override;
    void OnMouseMove(std::uint32_t flags, int x, int y) override;
    void OnLButtonDown(std::uint32_t flags, int x, int y) override;
    void OnLButtonUp(std::uint32_t flags, int x, int y) override;
    void OnRButtonDown(std::uint32_t flags, int x, int y) override;
    void OnRButtonUp(std::uint32_t flags, int x, int y) override;
    void OnKeyDown(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags) override;
    void OnKeyUp(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags) override;

    void Shutdown() override;

private:
    CEngineGame& m_game;
    TableGameRect m_changed;
    const CDisplaySurface* m_pLastShown = nullptr;
};
