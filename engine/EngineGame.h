// The class a game derives from to become an engine scene. It embeds the
// engine's system object, owns the three off-screen buffers (logical,
// device, stretch), the mouse manager and the script object, and runs the
// frame pipeline the hosting view drives: pump the message queue, pace
// frames, run animations, render, overlay, stretch and present. It also runs
// the system commands, the console commands typed by the player and the
// built-in message box.
//
// Construction: CEngineGame(host, resources). The game keeps both by
// reference; both must outlive it. The host is the only door to the window,
// the clock, the cursor and the log; the resource manager is the one the
// program shares (pictures, fonts, memory resources, ids).
//
// What the host does, in this order:
//   1. Attach: refuse the game when CanStart() returns 0; then
//      InitDefaults(), OnAttach(), Init().
//   2. Once, with the view's surface and client size: InitScreen(); write
//      the view's screen position with SetViewOrigin(); OnScreenInit(),
//      OnScreenReady().
//   3. On entering the game: start a frame timer as short as the host allows
//      (frames are paced here, at the frame interval) and a 100 ms hover
//      timer (its id from ResourceManager::NewId); OnGameEnter(),
//      OnGameStart(), and OnRelayout() when the screen was set up first.
//   4. Every frame-timer tick: OnFrameTimer(); when it returns true, repaint
//      the view's rectangle (GetViewRect, no erase): only frames that
//      changed are repainted. Every hover-timer tick:
//      OnMouseEnter() once on entry, OnMouseTick() on every tick inside the
//      view (the entry tick included), OnMouseLeave() once on leaving. Any
//      other timer: OnTimer(id).
//   5. On paint: Paint(target), or read GetShownSurface() directly. On
//      resize: Resize(), SetViewOrigin(), then OnRelayout() while the timers
//      run. The view's cursor request goes to the mouse manager's
//      ApplyCursor().
//   6. Once IsInitialised(): mouse moves, left and right buttons and keys
//      (Windows virtual-key codes) go to the On... input calls.
//   7. On destruction: Shutdown().
//
// The buffers are CDisplaySurfaces: pixel buffers of the screen's depth.
// InitScreen takes the window's surface only for its depth; the game keeps
// buffers of its own and the host copies the shown one. The logical buffer
// holds the scene; the device buffer a copy with the overlay drawn on it;
// the stretch buffer the scene scaled to the view when the sizes differ.
//
// Everything runs on the user-interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Apply.h"
#include "engine/ControlRec.h"
#include "engine/DisplaySurface.h"
#include "engine/EngineDisplay.h"
#include "engine/EngineHost.h"
#include "engine/EngineObject.h"
#include "engine/EngineSystem.h"
#include "engine/FrameAnimEntity.h"
#include "engine/ParticleEntity.h"
#include "engine/SystemCommands.h"

class CCanvasEntity;
class CEngineScriptHost;
class CFontRenderer;
class CMouseManager;
class CScriptEngine;
class CSelfRemovingButton;
class ResourceManager;
struct BUTTONFRAME;
struct FRAMESTRIP;
struct MOUSESTATE;
struct RESPICTURE;

// Message-box flags.
inline constexpr std::uint32_t MSGBOX_OK = 0x1;
inline constexpr std::uint32_t MSGBOX_CANCEL = 0x8;  // with MSGBOX_OK: OK and Cancel
inline constexpr std::size_t kMessageBoxTextMax = 1024;
// ShowMessage's x or y for "the middle of the display".
inline constexpr int kCentre = -1000;
// How a message box's buttons follow the box: owned; rotation, show, alpha,
// redraw, layer and movement.
inline constexpr std::uint32_t kMessageBoxButtonFollow = 0x1802F;

// What MessageBox builds the box from.
struct MESSAGEBOXREC {
    std::uint32_t nFlags = 0;
    std::string text;  // GBK, at most kMessageBoxTextMax bytes
    std::uint32_t nOkCode = 0;
    std::uint32_t nCancelCode = 0;
    std::uint32_t nTarget = 0;  // control id the buttons' messages go to
    int width = 0;
    int height = 0;
    std::uint32_t nTextEntity = 0;
    int nTimeMs = 0;
};

// The header fields of a picture, as GetPictureInfo copies them.
struct PICTUREINFO {
    std::uint32_t nResId = 0;
    int width = 0;
    int height = 0;  // of one frame
    int frames = 0;
    std::uint32_t nFlags = 0;
    std::uint32_t nKey = 0;
};

// A growable array handed out by NewArray: items, count, capacity and the
// element count asked for, in a memory resource.
struct ENGINEARRAY {
    void* pItems = nullptr;
    std::uint32_t nCount = 0;
    std::uint32_t nCapacity = 0;
    std::uint32_t nAsked = 0;
};

// The frame of a picture: index modulo the frame count, frames stacked one
// below the other; all zeros for an unknown picture.
PICTUREFRAME GetPictureFrame(ResourceManager& resources, std::uint32_t key, int index);
// A new zeroed memory block of elementSize x (count + extra) elements (twice
// count when extra is 0, and always at least one more than count, so an
// empty array grows too), holding the old elements; the old block is freed.
// count becomes the new capacity. Null (count unchanged) when it cannot grow.
void* GrowArray(ResourceManager& resources, void* block, std::uint32_t elementSize, std::uint32_t& count,
                std::uint32_t extra);

class CEngineGame : public CEngineMember {
public:
    CEngineGame(EngineHost& host, ResourceManager& resources);
    ~CEngineGame() override;
    CEngineGame(const CEngineGame&) = delete;
    CEngineGame& operator=(const CEngineGame&) = delete;

    // ---- Operations a game may replace, with their base behaviour ----
    // 1 allows the game; 0 refuses it.
    virtual int CanStart() { return 1; }
    // Mouse speed 5, logical size following the view.
    virtual void InitDefaults();
    virtual void OnAttach() {}
    virtual void OnScreenInit() {}
    virtual void OnScreenReady() {}
    virtual void OnGameEnter() {}
    virtual void OnGameStart() {}
    // Any host timer that is neither the frame nor the hover timer.
    virtual void OnTimer(std::uint32_t timerId) { (void)timerId; }
    // Queued messages without a target outside 31-96. Nonzero frees the
    // message's owned data.
    virtual int OnGameEvent(std::uint32_t code, EngineData& data, std::uint32_t target);
    virtual void OnShutdown() {}
    virtual void OnRelayout() {}
    // Each due frame, before the animations run.
    virtual void OnPreRender() {}
    virtual void OnReserved(std::intptr_t a, std::intptr_t b) {
        (void)a;
        (void)b;
    }
    // The shared font: "宋体" 20, weight 400, wrapping.
    virtual void InitDefaultFont();
    virtual void MessageBox(MESSAGEBOXREC& rec);
    // 1 for a known console command, 0 otherwise.
    virtual int DoConsoleCommand(std::string_view text);
    virtual void OnMouseLeave();
    virtual void OnMouseEnter() {}
    // New buffers for a view of width x height.
    virtual void Resize(CDisplaySurface* dc, int width, int height);
    // Drawn into the device buffer while an overlay is switched on.
    virtual void OnDrawOverlay() {}
    virtual void OnConsoleHook() {}
    virtual int OnSystemCommand91(ENGINEMSG& msg) {
        (void)msg;
        return 0;
    }
    virtual int OnSystemCommand92(ENGINEMSG& msg) {
        (void)msg;
        return 0;
    }
    // Builds and registers the script interpreter.
    virtual void CreateScriptObject();
    // Clears the display's dirty flag; whether it was set.
    virtual bool ClearDirty();
    // Device coordinates; converted to logical ones before the mouse
    // manager sees them.
    virtual void OnMouseMove(std::uint32_t flags, int x, int y);
    virtual void OnMouseWheel(std::uint32_t flags, std::int32_t delta, int x, int y);
    virtual void OnMButtonUp(std::uint32_t flags, int x, int y);
    virtual void OnMButtonDown(std::uint32_t flags, int x, int y);
    virtual void OnLButtonUp(std::uint32_t flags, int x, int y);
    virtual void OnLButtonDown(std::uint32_t flags, int x, int y);
    virtual void OnRButtonUp(std::uint32_t flags, int x, int y);
    virtual void OnRButtonDown(std::uint32_t flags, int x, int y);
    virtual void OnKeyDown(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags);
    virtual void OnKeyUp(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags);
    // The hover timer, while the cursor is inside the view.
    virtual void OnMouseTick(std::uint32_t timerId);

    // ---- Start-up, buffers and the frame pipeline ----
    void Init();
    // `dc` gives the screen's depth (null: 32 bits).
    void InitScreen(CDisplaySurface* dc, int width, int height);
    void CreateBuffers(CDisplaySurface* dc, int width, int height);
    void CreateStretchBuffer(CDisplaySurface* dc, int width, int height);
    RECT GetViewRect() const { return RECT{0, 0, m_nDeviceWidth, m_nDeviceHeight}; }
    // The view's screen position (edge scrolling moves the cursor with it).
    void SetViewOrigin(int left, int top) {
        m_nViewLeft = left;
        m_nViewTop = top;
    }
    // Logical size fixed at width x height (0 x 0 releases it); set before
    // InitScreen.
    void SetFixedLogicalSize(int width, int height);
    void SetFrameInterval(std::uint32_t ms);

    void PumpEvents();
    int IsFrameDue() { return m_system.IsFrameDue(); }
    // True while the engine waits for input, a message or a timer.
    bool IsIdle() const { return m_system.IsIdle(); }
    // One tick of the host's frame timer: the pump on every tick; on a due
    // tick the animations, rendering and presenting, and the frame time.
    // True when a new frame was presented and the view must be repainted
    // (GetViewRect, no erase); an idle scene asks for no repaint at all.
    bool OnFrameTimer();
    // Whether a new frame is in the shown buffer.
    bool Present();
    int DrawOverlay();
    // Copies the shown buffer to `target` at (0, 0), device size (clipped
    // to the target). Nothing before InitScreen.
    void Paint(CDisplaySurface& target) const;
    // The buffer the host shows: logical, device or stretch; null before
    // InitScreen.
    const CDisplaySurface* GetShownSurface() const { return m_pShown; }
    // The host reads and clears the shown buffer's record of what was
    // presented; the buffers not shown have their records cleared by Present.
    CDisplaySurface* GetShownSurface() { return m_pShown; }
    // The buffer the scene renders into (logical size).
    const CDisplaySurface* GetLogicalSurface() const { return m_pLogical.get(); }

    int DoSystemCommand(ENGINEMSG msg);
    void ShowMessage(std::string_view text, std::uint32_t flags, int timeMs, int x, int y, int width, int height,
                     std::uint32_t okCode, std::uint32_t cancelCode, std::uint32_t target);
    void ShowSystemInfo();
    void ShowScreenInfo();
    // The engine log, only while "/logon" is in force.
    void Log(std::string_view text);
    void Shutdown();

    // System-command helpers (the commands themselves run in the system).
    void EdgeScroll(const MOUSESTATE& state);
    int DoGroupCommand(ENGINEMSG& msg);

    // ---- State ----
    CEngineSystem& GetSystemObject() { return m_system; }
    CMouseManager* GetMouseManager() const { return m_pMouse; }
    // The script host CreateScriptObject made, looked up through its
    // control; null before Init, after Shutdown, once the host has been
    // removed, or when a game made none.
    CEngineScriptHost* GetScriptHost();
    bool IsInitialised() const { return m_bInitialised; }
    int GetLogicalWidth() const { return m_nLogicalWidth; }
    int GetLogicalHeight() const { return m_nLogicalHeight; }
    int GetDeviceWidth() const { return m_nDeviceWidth; }
    int GetDeviceHeight() const { return m_nDeviceHeight; }
    int GetMouseSpeed() const { return m_nMouseSpeed; }
    void SetMouseSpeed(int speed) { m_nMouseSpeed = speed; }
    int GetMeanFrameTime() const { return m_nMeanFrameTime; }
    bool IsLogOn() const { return m_bLog; }
    bool IsShowingFrameTime() const { return m_bShowFrameTime; }
    bool IsShowingInvalidAreas() const { return m_bShowInvalidAreas; }

    // ---- Engine calls for games ----
    // Entity creation: x, y are the centre; every entity starts hidden, at
    // layer 1, alpha 1.0, attached to `plane`. Null when refused.
    CFrameAnimEntity* CreatePictureEntity(int plane, int x, int y, std::uint32_t pictureKey, int srcX, int srcY,
                                          int width, int height, std::string_view name,
                                          std::uint32_t backColor = 0xff00ff);
    CFrameAnimEntity* CreatePictureEntity2(int plane, int x, int y, const PICTUREFRAME& frame, std::string_view name,
                                           std::uint32_t backColor = 0xff00ff);
    CParticleEntity* CreateParticleEntity(int plane, int x, int y, std::uint32_t pictureKey, int srcX, int srcY,
                                          int width, int height, std::intptr_t ignored, CreateParticleFn create,
                                          UpdateParticleFn update, std::string_view name);
    CCanvasEntity* CreateTextEntity(int plane, int x, int y, int width, int height, std::uint32_t fillColor,
                                    std::string_view name);
    CCanvasEntity* CreateCanvasEntity(int plane, int x, int y, int width, int height, std::uint32_t fillColor);
    CEngineEntity* CreateResPictureEntity(int plane, int x, int y, FRAMESTRIP* strip, std::string_view name);
    // A self-removing button on the control plane with a control of its
    // own; its click sends {code, data, target}.
    CSelfRemovingButton* CreateButtonControl(std::uint32_t code, std::uint32_t target, int x, int y, int width,
                                             int height, bool shown, EngineData data = {});
    // A button bar of `slots` slots, created, drawn from the three frame
    // pictures (left end, right end, middle) when given.
    BUTTONFRAME* CreateButtonFrame(int slots, const std::array<PICTUREFRAME, 3>* pictures);

    // Entity handling.
    CEngineEntity* GetEntity(std::uint32_t id) const { return m_system.GetEntity(id); }
    void ShowEntity(CEngineEntity* entity, bool show);
    // Whether the entity under the mouse is this one; 0 for a null entity.
    int MoveEntityTo(CEngineEntity* entity, int x, int y) { return MoveEntity(entity, x, y, false); }
    int MoveEntityBy(CEngineEntity* entity, int dx, int dy) { return MoveEntity(entity, dx, dy, true); }
    bool IsMouseOver(const CEngineEntity* entity) const;
    int AddChildEntity(std::uint32_t parent, std::uint32_t child, std::uint32_t flags) {
        return m_system.AddChildEntity(parent, child, flags);
    }
    std::uint32_t LinkEntity(CEngineEntity* parent, CEngineEntity* child, std::uint32_t flags) {
        return m_system.LinkEntity(parent, child, flags);
    }
    void AddPendingText(std::uint32_t entityId) { m_pendingTexts.push_back(entityId); }
    void FlushPendingTexts();

    // Controls.
    CONTROLREC* CreateControl() { return m_system.CreateControl(); }
    CONTROLREC* RequestControl(std::uint32_t entityId, std::uint32_t flags) {
        return m_system.RequestControl(entityId, flags);
    }
    // Binding a control to the entity under the pointer, or taking it away,
    // changes what the pointer is over although it did not move: the
    // pointer's position is handled again once the caller's layout is done.
    int BindControl(CONTROLREC* rec, CEngineEntity* entity, std::uint32_t flags);
    int UnbindControl(std::uint32_t id);
    std::uint32_t SetControlMessage(CONTROLREC* rec, std::uint32_t slot, std::uint32_t code);
    std::uint32_t SetControlMessageEx(CONTROLREC* rec, std::uint32_t slot, std::uint32_t base);
    void ShowControl(CONTROLREC* rec, bool show);
    int MoveControl(CONTROLREC* rec, int x, int y);
    void SetClickFeedback(CONTROLREC* rec, bool on);
    void SetBackColor(CONTROLREC* rec, std::uint32_t color);
    void ResetGroup(BUTTONFRAME* bar);
    void SetMouseMessage(std::uint32_t slot, std::uint32_t code, std::uint32_t target);
    void SetHoverDelay(std::uint32_t ms);
    CEngineObject* GetMouseObject();
    const MOUSESTATE* GetMouseState() const;
    void GetMousePos(int& x, int& y) const;

    // Messages and ids.
    int DispatchMessage(const ENGINEMSG* msg, int mode);
    int SendMessage(std::uint32_t code, EngineData data, std::uint32_t target, int mode) {
        return m_system.SendMessage(target, code, std::move(data), mode);
    }
    std::uint32_t NewEventId() { return m_system.NewEventId(); }
    bool HasApply(std::uint32_t channel) const { return m_system.HasChannelApply(channel); }

    // Animations: the builders and the scheduler's calls.
    std::uint32_t AddApply(std::uint32_t entityId, const APPLYPARAM& param, ApplyCallback callback,
                           std::uint32_t channel, std::uint32_t flags, std::int32_t hold, std::int32_t level) {
        return m_system.AddApply(entityId, param, std::move(callback), channel, flags, hold, level);
    }
    std::uint32_t AddApplyEx(std::uint32_t entityId, const APPLYPARAM& param, ApplyCallback callback,
                             std::uint32_t channel, std::uint32_t flags, std::int32_t hold, std::int32_t level) {
        return m_system.AddApplyEx(entityId, param, std::move(callback), channel, flags, hold, level);
    }
    void CancelApplies(std::uint32_t entityId, std::int32_t limit, std::int32_t mode) {
        m_system.CancelApplies(entityId, limit, mode);
    }
    std::uint32_t StopApplies(std::uint32_t applyId, std::int32_t result) {
        return m_system.StopApplies(applyId, result);
    }
    std::uint32_t ApplyMove(CEngineEntity* e, std::uint32_t channel, int x, int y, int speed, int interval,
                            std::uint32_t code = 0, EngineData data = {}, std::uint32_t target = 0);
    std::uint32_t ApplyMoveAccelerated(CEngineEntity* e, std::uint32_t channel, int x, int y, int speed, int limit,
                                       int increment, double factor, int interval, std::uint32_t code = 0,
                                       EngineData data = {}, std::uint32_t target = 0, bool destroy = false);
    std::uint32_t ApplyTimer(int duration, std::uint32_t code, EngineData data = {}, std::uint32_t target = 0,
                             std::uint32_t channel = 0);
    std::uint32_t ApplyDelay(int interval, std::uint32_t code, EngineData data = {}, std::uint32_t target = 0,
                             std::uint32_t channel = 0);
    std::uint32_t ApplyFrames(CEngineEntity* e, int mode, int count, int startFrame, std::uint32_t channel,
                              std::uint32_t code = 0, EngineData data = {}, std::uint32_t target = 0);
    std::uint32_t ApplyDestroy(CEngineEntity* e, std::uint32_t channel = 0, std::uint32_t target = 0,
                               std::uint32_t code = 0, EngineData data = {});
    std::uint32_t ApplyShowHide(CEngineEntity* e, bool show, std::uint32_t channel, int interval,
                                std::uint32_t code = 0, EngineData data = {}, bool destroy = false);
    std::uint32_t ApplyAlpha(CEngineEntity* e, double step, double targetAlpha, std::uint32_t channel, int interval,
                             std::uint32_t code = 0, EngineData data = {}, bool destroy = false,
                             std::uint32_t target = 0);
    std::uint32_t ApplyResize(CEngineEntity* e, int width, int height, int targetWidth, int targetHeight, int widthStep,
                              int heightStep, std::uint32_t channel, int interval, std::uint32_t code = 0,
                              EngineData data = {}, std::uint32_t target = 0);
    std::uint32_t ApplyEmit(CEngineEntity* e, std::uint32_t channel, std::uint32_t code = 0, EngineData data = {},
                            bool destroy = false);

    // Pictures and resources.
    std::uint32_t LoadPicture(std::string_view path, bool preload, const char* name, std::uint32_t keyColor,
                              bool relative);
    std::uint32_t PreloadPicture(std::string_view path, const char* name, std::intptr_t ignored, bool relative);
    RESPICTURE* GetPicture(std::uint32_t key);
    int GetPictureInfo(PICTUREINFO& out, std::uint32_t key);
    PICTUREFRAME GetPictureFrameByName(std::string_view name, int index);
    void SetResourceRoot(std::string_view folder);
    void UnloadResources(const std::uint32_t* keys, int start, int end);
    void* NewMemRes(std::uint32_t size, void (*freeCallback)(void*) = nullptr);
    ENGINEARRAY* NewArray(std::uint32_t n);
    ResourceManager& GetResourceManager() const { return m_resources; }
    CScriptEngine* GetScriptEngine() const;

    // Display and fonts.
    CEngineDisplay& GetDisplay() { return m_system.GetDisplay(); }
    void GetDisplayInfo(VIEWINFO& out) const;
    int GetDisplayWidth() const;
    int GetDisplayHeight() const;
    int GetSceneWidth() const;
    int GetSceneHeight() const;
    void ScrollDisplay(int x, int y);
    void InvalidateAll();
    // True: the whole view is redrawn every frame.
    void SetPartialRedraw(bool fullRedraw);
    void RefreshBackground();
    CFontRenderer& GetFontRenderer() const;
    void SetFont(int size, int weight, std::string_view face);
    void SetFontColor(std::uint32_t color);
    int GetFontSize() const;
    // kEngineOk, or 0 for an unknown entity.
    std::uint32_t WritePlane(std::uint32_t entityId, int x, int y, std::string_view text,
                             CFontRenderer* renderer = nullptr);
    std::uint32_t DrawToPlane(std::uint32_t entityId, int x, int y, int width, int height, std::uint32_t pictureKey,
                              int srcX, int srcY, int srcWidth, int srcHeight, std::intptr_t ignored1, double angle,
                              double alpha, std::uint32_t drawFlags, std::intptr_t ignored2);
    std::uint32_t DrawToPlaneCentered(std::uint32_t entityId, int x, int y, int width, int height,
                                      std::uint32_t pictureKey, int srcX, int srcY, int srcWidth, int srcHeight,
                                      std::intptr_t ignored1, double angle, double alpha, std::uint32_t drawFlags,
                                      std::intptr_t ignored2);

    // Sounds go through the system's sound manager.
    CSoundManager& GetSoundManager() { return m_system.GetSoundManager(); }

protected:
    EngineHost& Host() const { return m_host; }

private:
    // The system commands' view of the game.
    class CommandHooks : public SystemCommandHooks {
    public:
        explicit CommandHooks(CEngineGame& game) : m_game(game) {}
        int ResetButtonBar(ENGINEMSG& msg) override { return m_game.DoGroupCommand(msg); }
        void ResendMousePosition() override;
        void SetResourceCursor(std::string_view key) override { m_game.SetResourceCursor(key); }
        void EdgeScroll(const MOUSESTATE& state) override { m_game.EdgeScroll(state); }
        void ShowMessage(std::string_view text, int modal, int timeMs, int x, int y, int width, int height) override {
            m_game.ShowMessage(text, std::uint32_t(modal), timeMs, x, y, width, height, 0, 0, 0);
        }
        int OnSystemCommand91(ENGINEMSG& msg) override { return m_game.OnSystemCommand91(msg); }
        int OnSystemCommand92(ENGINEMSG& msg) override { return m_game.OnSystemCommand92(msg); }
        void GatedLog(std::string_view text) override { m_game.Log(text); }

    private:
        CEngineGame& m_game;
    };

    void RecordFrameTime(std::uint32_t ms);
    void DrawFrameTime();
    void DrawInvalidAreas();
    void ResendIfMouseLeft(CEngineEntity* entity);
    void ResendLaterIfUnderMouse(const CEngineEntity* entity);
    int MoveEntity(CEngineEntity* entity, int x, int y, bool relative);
    // A self-removing button of 3s x 2s centred at (x, y), linked to the box
    // so it moves, shows, fades and dies with it.
    void AddMessageBoxButton(CEngineEntity& box, int x, int y, int s, std::string_view caption, std::uint32_t code,
                             std::uint32_t target);
    std::size_t GetLoadedScriptCount() const;
    std::size_t GetRunningScriptCount() const;
    CCanvasEntity* CreateCanvas(int plane, int x, int y, int width, int height, std::uint32_t fillColor,
                                std::string_view name);

    EngineHost& m_host;
    ResourceManager& m_resources;

    int m_nMouseSpeed = 5;
    bool m_bFixedLogicalSize = false;
    int m_nLogicalWidth = 0, m_nLogicalHeight = 0;
    int m_nDeviceWidth = 0, m_nDeviceHeight = 0;
    int m_nViewLeft = 0, m_nViewTop = 0;
    int m_nMeanFrameTime = 0;
    CEngineSystem m_system;
    std::unique_ptr<CDisplaySurface> m_pLogical;
    std::unique_ptr<CDisplaySurface> m_pDevice;
    std::unique_ptr<CDisplaySurface> m_pStretch;
    CDisplaySurface* m_pShown = nullptr;
    std::uint32_t m_nFrameInterval = 0;
    bool m_bShowFrameTime = false;
    bool m_bInitialised = false;
    bool m_bLog = false;
    bool m_bShowInvalidAreas = false;
    std::vector<std::uint32_t> m_pendingTexts;
    CMouseManager* m_pMouse = nullptr;  // an extension object of the system
    // The script host is found by its control id: it can be removed (and
    // deleted) by the system at any time, so the game keeps no pointer to it.
    std::uint32_t m_nScriptControl = 0;

    // Overlay pen colour (COLORREF) of the invalid-area outlines.
    static constexpr std::uint32_t kOverlayPen = 0x2DFE27;
    std::array<std::uint32_t, 100> m_frameTimes{};
    std::uint32_t m_nFrameCount = 0;
    CommandHooks m_hooks{*this};
    bool m_bShutDown = false;
    bool m_bHoldsResources = false;  // Init took a reference on the resource manager
};
