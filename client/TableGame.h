// ITableGame: what the table pane asks of the game it hosts. The engine's
// game class implements it; the pane never reaches into the engine beyond
// these calls, so it can be tested with a recording game and the engine can
// grow behind it.
//
// The pane calls, in this order: CanStart; then InitDefaults, OnAttach and
// Init; InitScreen with the pane's size, its screen position, OnScreenInit
// and OnScreenReady; at game entry OnGameEnter and OnGameStart (and
// OnRelayout when the screen was set up early); then FrameTick from the frame
// timer, the hover calls from the hover timer and the input calls while
// IsInitialised; Shutdown when the pane goes.
#pragma once

#include <cstdint>

// The finished frame: 32-bit pixels, blue-green-red-unused, top row first.
struct TableGameFrame {
    const std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes per row
};

// A rectangle of the pane, right and bottom exclusive.
struct TableGameRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class ITableGame {
public:
    virtual ~ITableGame() = default;

    virtual bool CanStart() = 0;
    virtual void InitDefaults() = 0;
    virtual void OnAttach() = 0;
    virtual void Init() = 0;
    // True once the engine screen exists: input is forwarded from then on.
    virtual bool IsInitialised() const = 0;

    virtual void InitScreen(int width, int height) = 0;
    virtual void SetScreenPos(int left, int top) = 0;
    virtual void OnScreenInit() = 0;
    virtual void OnScreenReady() = 0;
    virtual void Resize(int width, int height) = 0;

    virtual void OnGameEnter() = 0;
    virtual void OnGameStart() = 0;
    virtual std::int64_t OnRelayout() = 0;

    // A new timer id from the engine's id source (the hover timer's).
    virtual int NewTimerId() = 0;
    // The engine clock in milliseconds.
    virtual std::uint32_t Milliseconds() = 0;
    // One frame-timer tick: pump the engine's queue, render when a frame is
    // due; true when a new frame was presented and the pane must repaint.
    virtual bool FrameTick() = 0;
    // True while the game has nothing to do until input, a message or a
    // timer reaches it: the pane may then tick more slowly. A game that
    // cannot tell is never idle.
    virtual bool IsIdle() { return false; }
    // What the last presented frame changed; the whole pane unless the game
    // knows better.
    virtual TableGameRect ChangedArea() const { return {0, 0, 1 << 20, 1 << 20}; }
    virtual void SetMeanFrameTime(int ms) = 0;
    virtual TableGameFrame GetFrame() = 0;

    virtual void OnMouseEnter() = 0;
    virtual void OnMouseTick(int timerId) = 0;
    virtual void OnMouseLeave() = 0;
    // Any other timer of the pane (the product's count-downs).
    virtual void OnTimer(int timerId) = 0;

    // The mouse manager sets the cursor for the pointer's position.
    virtual void ApplyCursor() = 0;
    // True while the engine holds the mouse capture.
    virtual bool HasCapture() const = 0;
    virtual void OnMouseMove(std::uint32_t flags, int x, int y) = 0;
    virtual void OnLButtonDown(std::uint32_t flags, int x, int y) = 0;
    virtual void OnLButtonUp(std::uint32_t flags, int x, int y) = 0;
    virtual void OnRButtonDown(std::uint32_t flags, int x, int y) = 0;
    virtual void OnRButtonUp(std::uint32_t flags, int x, int y) = 0;
    virtual void OnKeyDown(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags) = 0;
    virtual void OnKeyUp(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags) = 0;

    // Ends the engine; the pane's timers are killed through the host first.
    virtual void Shutdown() = 0;
};
