/*
 * Hands the pane's calls on to the engine's game and turns the engine's shown surface into what
 * the pane paints. FrameTick runs the engine's frame timer, joins everything copied since the last
 * tick into one rectangle and keeps it in m_changed, which the pane reads through ChangedArea;
 * GetFrame then describes the pixels. Most other methods are plain forwards that check no order,
 * so start-up, screen and shutdown calls reach the engine just as the caller makes them.
 */
#include "client/EngineTableGame.h"

#include <algorithm>
#include <climits>

#include "engine/DisplaySurface.h"
#include "engine/EngineGame.h"
#include "engine/MouseManager.h"
#include "engine/ResourceManager.h"
#include "platform/Clock.h"

namespace {

// The pane shows 32-bit pixels; the engine takes a surface only for its depth.
CDisplaySurface& ViewDepth() {
    // One empty surface, made on first use, serves both InitScreen and Resize; the real size
    // travels in the separate width and height arguments.
    static CDisplaySurface depth(0, 0, 32);
    return depth;
}

}  // namespace

bool CEngineTableGame::CanStart() { return m_game.CanStart() != 0; }
void CEngineTableGame::InitDefaults() { m_game.InitDefaults(); }
void CEngineTableGame::OnAttach() { m_game.OnAttach(); }
void CEngineTableGame::Init() { m_game.Init(); }
bool CEngineTableGame::IsInitialised() const { return m_game.IsInitialised(); }

void CEngineTableGame::InitScreen(int width, int height) { m_game.InitScreen(&ViewDepth(), width, height); }
void CEngineTableGame::SetScreenPos(int left, int top) { m_game.SetViewOrigin(left, top); }
void CEngineTableGame::OnScreenInit() { m_game.OnScreenInit(); }
void CEngineTableGame::OnScreenReady() { m_game.OnScreenReady(); }
void CEngineTableGame::Resize(int width, int height) { m_game.Resize(&ViewDepth(), width, height); }

void CEngineTableGame::OnGameEnter() { m_game.OnGameEnter(); }
void CEngineTableGame::OnGameStart() { m_game.OnGameStart(); }
std::int64_t CEngineTableGame::OnRelayout() {
    m_game.OnRelayout();
    return 0;
}

// The id leaves here as an int, and OnTimer and OnMouseTick cast it back to unsigned for the
// engine.
int CEngineTableGame::NewTimerId() { return static_cast<int>(m_game.GetResourceManager().NewId()); }
std::uint32_t CEngineTableGame::Milliseconds() { return platform::GetTickCount(); }

bool CEngineTableGame::IsIdle() { return m_game.IsIdle(); }

// ChangedArea is meaningful only after this returns true: an early false leaves the former
// rectangle in place, and a tick without changes stores the inside-out starting one.
bool CEngineTableGame::FrameTick() {
    if (!m_game.OnFrameTimer()) return false;
    // What reached the shown buffer since the last tick: the pane repaints
    // only that, and an idle scene (nothing copied) costs no paint at all.
    // The host owns the buffer's record of what was presented and clears it.
    CDisplaySurface* shown = m_game.GetShownSurface();
    if (shown == nullptr) return false;
    bool any = false;
    // Starts inside out so that the first real rectangle replaces all four sides. Copies of
    // (10,10)-(20,20) and (30,5)-(40,15) give (10,5)-(40,20).
    TableGameRect area{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    if (shown->WholeWrites() > 0) {
        area = {0, 0, shown->Width(), shown->Height()};
        any = true;
    } else {
        for (const RECT& r : shown->CopiedRects()) {
            // An empty rectangle changed no pixel, but its corners would still stretch the union.
            if (r.right <= r.left || r.bottom <= r.top) continue;
            area.left = std::min(area.left, static_cast<int>(r.left));
            area.top = std::min(area.top, static_cast<int>(r.top));
            area.right = std::max(area.right, static_cast<int>(r.right));
            area.bottom = std::max(area.bottom, static_cast<int>(r.bottom));
            any = true;
        }
    }
    // Cleared even when nothing was found, so the next tick sees only what is written after this
    // one.
    shown->ClearLog();
    // The pointer starts as null, so the first surface shown is also reported whole. It is used
    // here only to compare identity.
    if (shown != m_pLastShown) {
        // Another buffer is shown now (a stretch, an overlay): all of it.
        m_pLastShown = shown;
        area = {0, 0, shown->Width(), shown->Height()};
        any = true;
    }
    m_changed = area;
    return any;
}

TableGameFrame CEngineTableGame::GetFrame() {
    const CDisplaySurface* shown = m_game.GetShownSurface();
    // No surface, or one of another depth, gives an empty frame, since the pane expects 32-bit
    // pixels.
    if (shown == nullptr || shown->BitsPerPixel() != 32) return {};
    // The size is the smaller of surface and device, while the stride stays the surface's own: a
    // surface 1024 wide on an 800 wide device reports 800, yet rows are still stepped by the full
    // stride.
    return {shown->Pixels(), std::min(shown->Width(), m_game.GetDeviceWidth()),
            std::min(shown->Height(), m_game.GetDeviceHeight()), static_cast<int>(shown->Stride())};
}

void CEngineTableGame::OnMouseEnter() { m_game.OnMouseEnter(); }
void CEngineTableGame::OnMouseTick(int timerId) { m_game.OnMouseTick(static_cast<std::uint32_t>(timerId)); }
void CEngineTableGame::OnMouseLeave() { m_game.OnMouseLeave(); }
void CEngineTableGame::OnTimer(int timerId) { m_game.OnTimer(static_cast<std::uint32_t>(timerId)); }

void CEngineTableGame::ApplyCursor() {
    if (CMouseManager* mouse = m_game.GetMouseManager()) mouse->ApplyCursor();
}

// A left or middle press that took an entity holds the mouse until it is released.
bool CEngineTableGame::HasCapture() const {
    // Without a mouse manager nothing can be held, so the answer is false.
    const CMouseManager* mouse = m_game.GetMouseManager();
    return mouse != nullptr && mouse->State().nPressedEntity != 0;
}

void CEngineTableGame::OnMouseMove(std::uint32_t flags, int x, int y) { m_game.OnMouseMove(flags, x, y); }
void CEngineTableGame::OnLButtonDown(std::uint32_t flags, int x, int y) { m_game.OnLButtonDown(flags, x, y); }
void CEngineTableGame::OnLButtonUp(std::uint32_t flags, int x, int y) { m_game.OnLButtonUp(flags, x, y); }
void CEngineTableGame::OnRButtonDown(std::uint32_t flags, int x, int y) { m_game.OnRButtonDown(flags, x, y); }
void CEngineTableGame::OnRButtonUp(std::uint32_t flags, int x, int y) { m_game.OnRButtonUp(flags, x, y); }
void CEngineTableGame::OnKeyDown(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags) {
    m_game.OnKeyDown(key, repeat, flags);
}
void CEngineTableGame::OnKeyUp(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags) {
    m_game.OnKeyUp(key, repeat, flags);
}

void CEngineTableGame::Shutdown() { m_game.Shutdown(); }
