// A table game that records every call its pane makes, by name, for the
// tests of the table panes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/TableGame.h"

// A game that records every call the pane makes, by name.
struct RecordingTableGame : ITableGame {
    // Entries stand in call order, some with their arguments: Resize(640, 480) adds "Resize
    // 640x480". The calls about the clock, timer ids, idleness, capture and the frame leave no
    // entry, so how often a pane asks for those does not alter the list a test compares.
    std::vector<std::string> calls;
    // Answers a test sets before it drives the pane. InitScreen also turns initialised on, so a
    // pane that asks again afterwards finds a game with a screen.
    bool canStart = true, initialised = false, capture = false, idle = false;
    // Simulated time in milliseconds: FrameTick adds tickCost to clock and nothing waits. With
    // tickCost 20, three ticks take Milliseconds() from 0 to 60.
    std::uint32_t clock = 0, tickCost = 0;
    // Stays -1 until SetMeanFrameTime is called, which tells "never reported" from a reported 0.
    int mean = -1;
    // One colour for the 8 by 4 picture that GetFrame hands out.
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(8 * 4, 0x00FF8000u);

    void Add(std::string s) { calls.push_back(std::move(s)); }
    bool CanStart() override {
        Add("CanStart");
        return canStart;
    }
    void InitDefaults() override { Add("InitDefaults"); }
    void OnAttach() override { Add("OnAttach"); }
    void Init() override { Add("Init"); }
    bool IsInitialised() const override { return initialised; }
    void InitScreen(int w, int h) override {
        Add("InitScreen " + std::to_string(w) + "x" + std::to_string(h));
        initialised = true;
    }
    void SetScreenPos(int, int) override { Add("SetScreenPos"); }
    void OnScreenInit() override { Add("OnScreenInit"); }
    void OnScreenReady() override { Add("OnScreenReady"); }
    void Resize(int w, int h) override { Add("Resize " + std::to_string(w) + "x" + std::to_string(h)); }
    void OnGameEnter() override { Add("OnGameEnter"); }
    void OnGameStart() override { Add("OnGameStart"); }
    std::int64_t OnRelayout() override {
        Add("OnRelayout");
        return 5;
    }
    // A fixed id, so a pane that passes it back leaves "tick 77" or "timer 77" in calls.
    int NewTimerId() override { return 77; }
    std::uint32_t Milliseconds() override { return clock; }
    bool FrameTick() override {
        clock += tickCost;
        return true;
    }
    bool IsIdle() override { return idle; }
    void SetMeanFrameTime(int ms) override { mean = ms; }
    // The frame points into pixels and copies nothing; resizing that vector while a frame is in
    // use leaves its pointer dangling. The sizes are written out here, so they must change
    // together with the vector's.
    TableGameFrame GetFrame() override { return {reinterpret_cast<const std::uint8_t*>(pixels.data()), 8, 4, 32}; }
    void OnMouseEnter() override { Add("enter"); }
    void OnMouseTick(int id) override { Add("tick " + std::to_string(id)); }
    void OnMouseLeave() override { Add("leave"); }
    void OnTimer(int id) override { Add("timer " + std::to_string(id)); }
    void ApplyCursor() override { Add("cursor"); }
    bool HasCapture() const override { return capture; }
    void OnMouseMove(std::uint32_t, int, int) override { Add("move"); }
    void OnLButtonDown(std::uint32_t, int, int) override { Add("ldown"); }
    void OnLButtonUp(std::uint32_t, int, int) override { Add("lup"); }
    void OnRButtonDown(std::uint32_t, int, int) override { Add("rdown"); }
    void OnRButtonUp(std::uint32_t, int, int) override { Add("rup"); }
    void OnKeyDown(std::uint32_t k, std::uint32_t, std::uint32_t) override { Add("keydown " + std::to_string(k)); }
    void OnKeyUp(std::uint32_t k, std::uint32_t, std::uint32_t) override { Add("keyup " + std::to_string(k)); }
    void Shutdown() override { Add("Shutdown"); }
};
