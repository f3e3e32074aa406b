// Turns the host's raw pointer and key calls into engine events 1 to 23.
//
// Every event goes twice: to the manager's own control (the mouse control,
// whose message slots the game sets to hear events anywhere in the view)
// and to the control bound to the entity under the cursor (for keys the
// focus control, for the wheel the capture holder). Delivering event N
// takes slot N of the control's message table and dispatches it at once; a
// message without data of its own carries a fresh copy of the MOUSESTATE.
//
// Time is counted on the host's 100 ms hover tick, never read from the
// clock: a double click is a second left press fewer than 500 ms of ticks
// after the first with no move between (a move sets the click timer to
// 5000, its start value too, so a first press is never a double click); a
// hover is sent once after more than the hover delay on one entity; a key
// held down repeats (event 21) on every tick once more than 500 ms passed.
//
// The entity under the cursor is kept by id and looked up when needed, so
// an entity destroyed under the cursor is never touched.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/EngineHost.h"
#include "engine/EngineObject.h"
#include "engine/MouseState.h"

class CEngineSystem;
class ResourceManager;
struct CONTROLREC;

// Event numbers (message slot indices).
inline constexpr std::uint32_t MOUSEEV_MOVE = 1;
inline constexpr std::uint32_t MOUSEEV_ENTER = 2;
inline constexpr std::uint32_t MOUSEEV_LEAVE = 3;
inline constexpr std::uint32_t MOUSEEV_LDOWN = 4;
inline constexpr std::uint32_t MOUSEEV_LUP = 5;
inline constexpr std::uint32_t MOUSEEV_RDOWN = 6;
inline constexpr std::uint32_t MOUSEEV_RUP = 7;
inline constexpr std::uint32_t MOUSEEV_CLICK = 8;
inline constexpr std::uint32_t MOUSEEV_DBLCLICK = 9;
inline constexpr std::uint32_t MOUSEEV_LDRAG = 10;
inline constexpr std::uint32_t MOUSEEV_RDRAG = 11;
inline constexpr std::uint32_t MOUSEEV_HOVER = 12;
inline constexpr std::uint32_t MOUSEEV_HOVERMOVE = 13;
inline constexpr std::uint32_t MOUSEEV_WHEELUP = 17;
inline constexpr std::uint32_t MOUSEEV_WHEELDOWN = 18;
inline constexpr std::uint32_t MOUSEEV_MDOWN = 19;
inline constexpr std::uint32_t MOUSEEV_MUP = 20;
inline constexpr std::uint32_t MOUSEEV_KEYREPEAT = 21;
inline constexpr std::uint32_t MOUSEEV_KEYDOWN = 22;
inline constexpr std::uint32_t MOUSEEV_KEYUP = 23;

// Set in the key flags once a held key repeats.
inline constexpr std::uint32_t MOUSE_KEYREPEATED = 0x10000000;

class CMouseManager : public CEngineMember {
public:
    static constexpr std::uint32_t kTick = 100;
    static constexpr std::uint32_t kMovedClickTimer = 5000;

    // Shows the system arrow at once.
    CMouseManager(EngineHost& host, ResourceManager& resources);

    void ResetDefaults() override { m_state = MOUSESTATE{}; }

    // Pointer in logical coordinates. Button calls use the last move's
    // position.
    void OnMouseMove(int x, int y);
    void OnLButtonDown();
    void OnLButtonUp();
    void OnRButtonDown();
    void OnRButtonUp();
    void OnMButtonDown();
    void OnMButtonUp();
    void OnMouseWheel(std::int32_t delta);
    // Keys are Windows virtual-key codes; the host translates its own.
    void OnKeyDown(std::uint32_t key, std::uint32_t repeat, std::uint32_t keyFlags);
    void OnKeyUp(std::uint32_t key, std::uint32_t keyFlags);
    // Every 100 ms while the cursor is inside the view.
    void OnTick();

    // Releases held buttons and moves outside every entity (the cursor left
    // the view).
    void Reset();
    // Handles a move to the current position again, unless the left or
    // right button is held: entities that appeared under or vanished from
    // under a still cursor get their enter and leave events.
    void ResendPosition();
    // Clears the own control's record (it stays registered under its id)
    // and resends the position.
    void ResetControl();
    void ClearHit();
    void ResetHover();

    // Delivers event `slot` of control `controlId`. SendToControl refuses
    // (0) while a pressed entity exists that is not the entity under the
    // cursor; Send does not test it. 0 also when the control is unknown,
    // disabled or the slot empty; a click lost so leaves an engine log line
    // (see LogLostClick).
    int SendToControl(std::uint32_t controlId, std::uint32_t slot);
    int Send(std::uint32_t controlId, std::uint32_t slot);

    // Cursors: a system cursor id, or a handle named in the resource
    // manager's table. Both are shown at once; ApplyCursor shows the chosen
    // one again (the host calls it when the window system asks).
    void SetSystemCursor(int cursorId) override;
    void SetResourceCursor(std::string_view key) override;
    void ApplyCursor();

    void SetHoverTime(std::uint32_t ms) { m_nHoverDelay = ms; }
    std::uint32_t GetHoverTime() const { return m_nHoverDelay; }
    const MOUSESTATE& State() const { return m_state; }

private:
    bool HasLiveControlUnder() const;
    void LogLostClick(std::uint32_t controlId, const CONTROLREC* rec) const;
    // Steps 5 and 6 of a move: leave the old entity, enter the hit one.
    void EvaluateHit();

    EngineHost& m_host;
    ResourceManager& m_resources;
    MOUSESTATE m_state;
    std::uint32_t m_nHoverDelay = 1500;
    std::uint32_t m_nDoubleClick = 500;  // also the key-repeat delay
    bool m_bCustomCursor = false;
    std::uint32_t m_nHoverCounter = 0;
    std::uint32_t m_nClickTimer = kMovedClickTimer;
    std::uint32_t m_nKeyCounter = 0;
    EngineCursor m_cursor;
};
