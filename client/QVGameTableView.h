// CQVGameTableView: the table pane that hosts the engine's game. It starts
// the engine when the game is attached, drives its frame timer (id 0) and
// hover timer, forwards mouse and key input in window-message terms and
// paints the engine's finished buffer without erasing first.
//
// Input rules: nothing reaches the game before its screen exists; a double
// click is a press and a release like any other (the double-click event
// itself is dropped); the middle button and the wheel do nothing; moves and
// releases outside the view are dropped unless the engine holds the capture
// (Qt grabs the mouse on a press, the game expects no implicit capture); the
// game sets the cursor before every move; a key reaches the game once,
// whether the view or one of its children has the focus.
//
// Idle back-off: once the game has had nothing to do for half a second of
// frame ticks, the frame timer runs every 50 ms instead of every 10 ms, so an
// idle table costs a few wake-ups a second rather than a hundred. Any tick,
// input, hover call or timer after which the game has work brings the 10 ms
// period back at once; work that reaches the game from elsewhere (a server
// message) waits at most one slow tick.
#pragma once

#include <QPoint>

#include <array>
#include <cstdint>
#include <functional>

#include "client/GameTableView.h"
#include "client/TableGame.h"

class CQVGameTableView : public CGameTableView {
public:
    static constexpr int kTemplateId = 140;
    static constexpr std::uint32_t kFrameTimerId = 0;
    // The frame timer's period: the engine renders only when a frame is due,
    // so 10 ms (the window system's floor) keeps 100 frames a second possible
    // without a busy loop.
    static constexpr std::uint32_t kFramePeriodMs = 10;
    static constexpr std::uint32_t kHoverPeriodMs = 100;
    static constexpr std::uint32_t kIdleFramePeriodMs = 50;
    static constexpr int kIdleTicksBeforeBackOff = 50;
    static constexpr int kFrameRing = 100;

    // Win32 mouse-key flags of the forwarded mouse messages.
    static constexpr std::uint32_t MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8,
                                   MK_MBUTTON = 0x10;

    explicit CQVGameTableView(CGameApp* app, QWidget* parent = nullptr, int templateId = kTemplateId);
    ~CQVGameTableView() override;

    // Stores the game; false (the game stays stored) when it refuses to start.
    bool AttachGame(ITableGame* game);
    ITableGame* GetGame() const { return m_pGame; }
    // 1: the engine screen is made at the initial update; only before the start.
    void SetStartHook(int value);
    void OnInitialUpdate() override;
    void InitScreen();
    // WM_GAMEENTERED: starts the timers and the game.
    std::int64_t OnGameEntered();
    void OnTimer(std::uint32_t id);
    void KillTimers();

    int GetHoverTimerId() const { return m_nHoverTimerId; }
    bool IsStarted() const { return m_bStarted != 0; }
    int MeanFrameTime() const { return m_nMeanFrameTime; }
    // The frame timer's current period; 0 while it does not run.
    std::uint32_t FramePeriod() const { return m_nFramePeriod; }
    // Where the pointer is, in screen coordinates; QCursor::pos() unless a test sets it.
    void SetCursorSource(std::function<QPoint()> source) { m_cursorSource = std::move(source); }
    // Runs once, from the event loop, after the first paint of a frame the
    // engine drew (soon, when that paint is past).
    void SetFirstFrameHook(std::function<void()> hook);

    // The Qt key as a Win32 virtual-key code (0 when it has none).
    static std::uint32_t VirtualKey(int qtKey);

protected:
    std::int64_t OnMessage(platform::ui::Message& message) override;
    void OnSize(int cx, int cy, bool changed) override;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    bool InputReady() const { return m_pGame != nullptr && m_pGame->IsInitialised(); }
    void ForwardKey(QKeyEvent* event, bool down);
    void WatchChildren(QObject* object);
    QPoint ScreenPos() const;
    void SetFramePeriod(std::uint32_t ms);
    // After a call into the game: the fast period again if it now has work.
    void WakeIfBusy();

    ITableGame* m_pGame = nullptr;
    std::array<int, kFrameRing> m_frameTimes{};
    int m_nFrameCount = 0;
    int m_nMeanFrameTime = 0;
    int m_bHoverInside = 0;
    int m_nHoverTimerId = 0;
    int m_bStarted = 0;
    int m_bEarlyScreen = 0;
    std::uint32_t m_nFramePeriod = 0;
    int m_nIdleTicks = 0;
    bool m_bPainted = false;
    // Set once the engine has presented a frame.
    bool m_bPresented = false;
    std::function<void()> m_firstFrameHook;
    std::function<QPoint()> m_cursorSource;
};
