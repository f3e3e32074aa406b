// Everything the engine needs from the program that hosts it, in one
// interface. The engine owns no window, no timer and no clock of its own:
// the host (the table view in the program, a fake in the tests) implements
// this class and hands it to the engine at construction; the engine keeps a
// reference and never reaches for a global in its place.
//
// The contract, call by call:
//
//   Milliseconds      a monotonic millisecond clock that wraps at 2^32, as a
//                     32-bit tick count does. The engine reads it for the
//                     frame test and for every apply run; every comparison
//                     of two readings is an unsigned difference, so the wrap
//                     is harmless. Tests drive it by hand.
//   WriteLog          one finished engine log line, GBK, without line end.
//                     The program writes it to the daily log.
//   ProgramFolder     the read-only program folder, GBK, ending in '/'.
//   ShowModalBox      a blocking message box: GBK text and caption, MB_*
//                     type bits (kMbOk, kMbOkCancel, icon bits); returns the
//                     button pressed (kIdOk, kIdCancel). Used for the fatal
//                     resource path and error boxes, never during a frame.
//   RequestQuit       asks the main loop to end (the console's "/endgame",
//                     the resource manager running out of memory). Returns
//                     at once; the loop ends later.
//   IsMainWindowVisible
//                     whether the main window is shown; a hidden window
//                     skips presenting frames.
//   SetCursor         shows a cursor over the view: a system cursor id
//                     (kCursorArrow, ...) or a handle from the resource
//                     manager's named-handle table.
//   GetCursorPos / SetCursorPos
//                     the pointer in screen coordinates; setting it may be
//                     refused by the window system (then nothing happens).
//   KillHostTimers    stops the host's frame and hover timers; called at
//                     shutdown and first thing on the fatal path, so no
//                     tick reaches a half-released engine.
//   AddChatLine       appends a GBK line to the chat pane (the mouse
//                     command 82 writes its diagnostics there).
//
// Every call comes from the user-interface thread; none may call back into
// the engine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Message-box types and answers.
inline constexpr unsigned kMbOk = 0x0;
inline constexpr unsigned kMbOkCancel = 0x1;
inline constexpr unsigned kMbIconError = 0x10;
inline constexpr unsigned kMbIconQuestion = 0x20;
inline constexpr unsigned kMbIconWarning = 0x30;
inline constexpr unsigned kMbIconInformation = 0x40;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// System cursor ids.
inline constexpr int kCursorArrow = 32512;
inline constexpr int kCursorIBeam = 32513;
inline constexpr int kCursorWait = 32514;
inline constexpr int kCursorCross = 32515;
inline constexpr int kCursorHand = 32649;

struct EngineCursor {
    enum class Kind { System, Named };
    Kind kind = Kind::System;
    int systemId = kCursorArrow;  // Kind::System
    std::uintptr_t handle = 0;    // Kind::Named: the named-handle table's value
};

class EngineHost {
public:
    virtual ~EngineHost() = default;

    virtual std::uint32_t Milliseconds() = 0;
    virtual void WriteLog(std::string_view line) = 0;
    virtual std::string ProgramFolder() = 0;
    virtual int ShowModalBox(std::string_view text, std::string_view caption, unsigned type) = 0;
    virtual void RequestQuit() = 0;
    virtual bool IsMainWindowVisible() = 0;
    virtual void SetCursor(const EngineCursor& cursor) = 0;
    virtual bool GetCursorPos(int& x, int& y) = 0;
    virtual void SetCursorPos(int x, int y) = 0;
    virtual void KillHostTimers() = 0;
    virtual void AddChatLine(std::string_view line) = 0;
};
