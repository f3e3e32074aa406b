// Start-up, buffers, the frame pipeline, input forwarding and shutdown.
#include "engine/EngineGame.h"

#include <algorithm>
#include <cstring>

#include "engine/FontRenderer.h"
#include "engine/MouseManager.h"
#include "engine/ResourceManager.h"
#include "engine/Stretch.h"

CEngineGame::CEngineGame(EngineHost& host, ResourceManager& resources)
    : m_host(host), m_resources(resources), m_system(host, resources) {}

CEngineGame::~CEngineGame() {
    // A game destroyed without Shutdown still frees its objects while the
    // game they may refer to exists, and gives back its resource reference;
    // the game's own OnShutdown cannot run any more.
    if (m_bShutDown) return;
    m_system.CleanUp();
    if (m_bHoldsResources) m_resources.Release();
}

// ---- operations with a base behaviour ----------------------------------------

void CEngineGame::InitDefaults() {
    m_nMouseSpeed = 5;
    m_bFixedLogicalSize = false;
    m_nLogicalWidth = 0;
    m_nLogicalHeight = 0;
}

int CEngineGame::OnGameEvent(std::uint32_t code, EngineData& data, std::uint32_t target) {
    (void)code;
    (void)data;
    (void)target;
    return 1;
}

void CEngineGame::InitDefaultFont() {
    CFontRenderer& font = m_resources.GetFontRenderer();
    font.SelectFont(20, 400, "宋体", 0, 0);
    // The current style is read first so that only wrapping changes and its other fields stay as
    // they are.
    RICHTEXTSTYLE style;
    font.GetStyle(style);
    style.bWrap = 1;
    font.SetStyle(style);
}

void CEngineGame::OnMouseLeave() {
    if (m_pMouse) m_pMouse->Reset();
}

// Reads and resets in one call: the result tells whether the display was dirty before.
bool CEngineGame::ClearDirty() {
    CEngineDisplay& display = m_system.GetDisplay();
    bool was = display.IsDirty();
    display.ClearDirty();
    return was;
}

// Turns device positions into logical ones and drops the fraction: with a logical width of 800 on
// a device 1600 wide, x 1001 becomes 500. A zero device size skips the division. The button and
// wheel handlers below drop their positions, so the mouse manager gets its position from here.
void CEngineGame::OnMouseMove(std::uint32_t flags, int x, int y) {
    (void)flags;
    if (!m_pMouse) return;
    // 64-bit products: a large view times a large scene must not overflow.
    if (m_nLogicalWidth != m_nDeviceWidth && m_nDeviceWidth != 0)
        x = int(std::int64_t(x) * m_nLogicalWidth / m_nDeviceWidth);
    if (m_nLogicalHeight != m_nDeviceHeight && m_nDeviceHeight != 0)
        y = int(std::int64_t(y) * m_nLogicalHeight / m_nDeviceHeight);
    m_pMouse->OnMouseMove(x, y);
}

void CEngineGame::OnMouseWheel(std::uint32_t, std::int32_t delta, int, int) {
    if (m_pMouse) m_pMouse->OnMouseWheel(delta);
}
void CEngineGame::OnMButtonUp(std::uint32_t, int, int) {
    if (m_pMouse) m_pMouse->OnMButtonUp();
}
void CEngineGame::OnMButtonDown(std::uint32_t, int, int) {
    if (m_pMouse) m_pMouse->OnMButtonDown();
}
void CEngineGame::OnLButtonUp(std::uint32_t, int, int) {
    if (m_pMouse) m_pMouse->OnLButtonUp();
}
void CEngineGame::OnLButtonDown(std::uint32_t, int, int) {
    if (m_pMouse) m_pMouse->OnLButtonDown();
}
void CEngineGame::OnRButtonUp(std::uint32_t, int, int) {
    if (m_pMouse) m_pMouse->OnRButtonUp();
}
void CEngineGame::OnRButtonDown(std::uint32_t, int, int) {
    if (m_pMouse) m_pMouse->OnRButtonDown();
}
void CEngineGame::OnKeyDown(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags) {
    if (m_pMouse) m_pMouse->OnKeyDown(key, repeat, flags);
}
void CEngineGame::OnKeyUp(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags) {
    (void)repeat;
    if (m_pMouse) m_pMouse->OnKeyUp(key, flags);
}
void CEngineGame::OnMouseTick(std::uint32_t timerId) {
    (void)timerId;
    if (m_pMouse) m_pMouse->OnTick();
}

// ---- start-up ------------------------------------------------------------------

void CEngineGame::Init() {
    Log("Orvane系统初始化开始...");
    SetSystem(&m_system);

    // The system owns the mouse manager. The pointer kept in m_pMouse is borrowed, and Shutdown
    // clears it after CleanUp. Until it is set, the input handlers do nothing.
    auto* mouse = static_cast<CMouseManager*>(
        m_system.AddExtObject(std::make_unique<CMouseManager>(m_host, m_resources)));
    CONTROLREC* own = m_system.CreateControl();
    m_system.SetControlObject(own, mouse);
    mouse->ResetDefaults();
    m_system.SetMouseControl(own->nId);
    m_pMouse = mouse;

    CreateScriptObject();
    SetFrameInterval(30);

    CEngineDisplay& display = m_system.GetDisplay();
    display.SetBackgroundMode(BGMODE_COLOR);

    m_pendingTexts.clear();
    InitDefaultFont();
    // The flag holds the game to one reference however often Init runs, matched by one Release in
    // Shutdown or the destructor.
    if (!m_bHoldsResources) m_resources.AddRef();
    m_bHoldsResources = true;
    m_bShowFrameTime = false;
}

void CEngineGame::SetFrameInterval(std::uint32_t ms) {
    m_nFrameInterval = ms;
    m_system.SetFrameInterval(ms);
}

void CEngineGame::SetFixedLogicalSize(int width, int height) {
    // One nonzero side is enough to fix the size: 640 by 0 counts as fixed, and InitScreen warns
    // about it. 0 by 0 ends the fixing, and the logical size follows the device again from the
    // next InitScreen or Resize.
    m_bFixedLogicalSize = width != 0 || height != 0;
    m_nLogicalWidth = std::max(width, 0);
    m_nLogicalHeight = std::max(height, 0);
}

void CEngineGame::InitScreen(CDisplaySurface* dc, int width, int height) {
    Log("Orvane初始化屏幕...");
    m_nDeviceWidth = std::max(width, 0);
    m_nDeviceHeight = std::max(height, 0);
    if (m_bFixedLogicalSize) {
        if (m_nLogicalWidth == 0 || m_nLogicalHeight == 0) Log("警告，0值初始化逻辑屏幕!");
    } else {
        m_nLogicalWidth = m_nDeviceWidth;
        m_nLogicalHeight = m_nDeviceHeight;
    }
    // Without a dc this empty surface only carries the depth, 32 bits. InitDepth must come before
    // CreateBuffers, which already renders into the new logical buffer.
    CDisplaySurface depth(0, 0, dc ? dc->BitsPerPixel() : 32);
    m_system.GetDisplay().InitDepth(dc ? *dc : depth, m_nLogicalWidth, m_nLogicalHeight);
    CreateBuffers(dc ? dc : &depth, m_nLogicalWidth, m_nLogicalHeight);
    CreateStretchBuffer(dc ? dc : &depth, m_nDeviceWidth, m_nDeviceHeight);
    m_bInitialised = true;
    Log("Orvane图形引擎初始化完毕...!");
}

void CEngineGame::CreateBuffers(CDisplaySurface* dc, int width, int height) {
    // A null dc keeps the depth of the current logical buffer, or takes 32 bits when there is
    // none.
    int bits = dc ? dc->BitsPerPixel() : (m_pLogical ? m_pLogical->BitsPerPixel() : 32);
    width = std::max(width, 0);
    height = std::max(height, 0);
    // m_pShown points to a buffer without owning it, so it is dropped before the buffer it may
    // point to is replaced; otherwise Paint could read freed pixels.
    if (m_pShown == m_pLogical.get() || m_pShown == m_pDevice.get()) m_pShown = nullptr;
    m_pLogical = std::make_unique<CDisplaySurface>(width, height, bits);
    // This buffer has the logical size, not the device's, because it takes the copy of the frame
    // that overlays are drawn on.
    m_pDevice = std::make_unique<CDisplaySurface>(width, height, bits);
    // A new buffer starts blank: the display draws all of it once.
    m_system.GetDisplay().InvalidateAll();
    if (m_system.Render(*m_pLogical) >= 0) m_pShown = m_pLogical.get();
}

void CEngineGame::CreateStretchBuffer(CDisplaySurface* dc, int width, int height) {
    // Recorded even without a dc, since OnMouseMove and Paint work from the device size.
    m_nDeviceWidth = std::max(width, 0);
    m_nDeviceHeight = std::max(height, 0);
    if (!dc) return;
    if (m_pShown == m_pStretch.get()) m_pShown = nullptr;
    m_pStretch = std::make_unique<CDisplaySurface>(m_nDeviceWidth, m_nDeviceHeight, dc->BitsPerPixel());
}

void CEngineGame::Resize(CDisplaySurface* dc, int width, int height) {
    // Comes first because it stores the new device size, which both branches below read.
    CreateStretchBuffer(dc, width, height);
    if (!m_bFixedLogicalSize) {
        m_nLogicalWidth = m_nDeviceWidth;
        m_nLogicalHeight = m_nDeviceHeight;
        CreateBuffers(dc, m_nLogicalWidth, m_nLogicalHeight);
    } else if (m_pLogical) {
        // The scene has not changed, so no frame will redraw it: the new
        // view gets the last frame stretched at once.
        m_pShown = m_pLogical.get();
        if (m_pStretch && (m_nLogicalWidth != m_nDeviceWidth || m_nLogicalHeight != m_nDeviceHeight)) {
            StretchSurface(*m_pLogical, *m_pStretch);
            m_pShown = m_pStretch.get();
        }
    }
}

// ---- the frame pipeline ----------------------------------------------------------

void CEngineGame::PumpEvents() {
    // Codes from kFirstSystemCommand to kLastSystemCommand, both included, go to DoSystemCommand
    // and do not reach OnGameEvent.
    m_system.PumpMessages([this](ENGINEMSG& msg) {
        if (msg.nCode >= kFirstSystemCommand && msg.nCode <= kLastSystemCommand) return DoSystemCommand(msg);
        return OnGameEvent(msg.nCode, msg.data, msg.nTarget);
    });
}

int CEngineGame::DoSystemCommand(ENGINEMSG msg) { return RunSystemCommand(m_system, msg, m_hooks); }

bool CEngineGame::OnFrameTimer() {
    // Messages are handled on every call, whether a frame is due or not. The clock is read after
    // them, so the recorded time covers OnPreRender, the applies and Present but not message
    // handling. A false result means either that no frame was due or that nothing was presented.
    PumpEvents();
    if (!IsFrameDue()) return false;
    std::uint32_t t0 = m_system.GetEngineMilliseconds();
    OnPreRender();
    if (m_system.HasPendingWork()) m_system.RunApplies();
    const bool presented = Present();
    ClearDirty();
    RecordFrameTime(m_system.GetEngineMilliseconds() - t0);
    return presented;
}

void CEngineGame::RecordFrameTime(std::uint32_t ms) {
    // The array is a ring. With 4 slots, a count going 0, 1, 2, 3, 4 and then back to 1 writes
    // slots 0, 1, 2, 3, 0, 1, and it can never overflow. The mean divides by the full size from
    // the first frame on, so slots not yet written weigh in too.
    m_frameTimes[m_nFrameCount % m_frameTimes.size()] = ms;
    m_nFrameCount = m_nFrameCount % m_frameTimes.size() + 1;
    std::uint64_t sum = 0;
    for (std::uint32_t t : m_frameTimes) sum += t;
    m_nMeanFrameTime = int(sum / m_frameTimes.size());
}

bool CEngineGame::Present() {
    if (!m_pLogical || !m_host.IsMainWindowVisible()) return false;
    // A negative result leaves m_pShown as it was, so Paint goes on giving the last frame.
    if (m_system.Render(*m_pLogical) < 0) return false;
    m_pShown = m_pLogical.get();
    DrawOverlay();
    if ((m_nLogicalWidth != m_nDeviceWidth || m_nLogicalHeight != m_nDeviceHeight) && m_pStretch) {
        // Reads from m_pShown, not the logical buffer, because DrawOverlay may have switched it to
        // m_pDevice. Overlays are therefore stretched along with the picture.
        StretchSurface(*m_pShown, *m_pStretch);
        m_pShown = m_pStretch.get();
    }
    // Only the shown buffer's record of what was presented reaches the host;
    // the buffers it was copied from would otherwise collect one every frame.
    for (CDisplaySurface* buffer : {m_pLogical.get(), m_pDevice.get(), m_pStretch.get()})
        if (buffer != nullptr && buffer != m_pShown) buffer->ClearLog();
    return true;
}

int CEngineGame::DrawOverlay() {
    if (!m_bShowFrameTime && !m_bShowInvalidAreas) return 0;
    if (!m_pLogical || !m_pDevice) return 0;
    // Overlays go on a copy because the display redraws only changed rectangles: drawn into the
    // logical buffer, old text and outlines would remain in later frames. WriteAll gets bare
    // pixels, so size and depth must match first.
    if (m_pDevice->Width() == m_pLogical->Width() && m_pDevice->Height() == m_pLogical->Height() &&
        m_pDevice->BitsPerPixel() == m_pLogical->BitsPerPixel())
        m_pDevice->WriteAll(m_pLogical->Pixels());  // recorded, so the host repaints the overlay
    m_pShown = m_pDevice.get();
    OnDrawOverlay();
    if (m_bShowFrameTime) DrawFrameTime();
    if (m_bShowInvalidAreas) DrawInvalidAreas();
    return 1;
}

namespace {

// One 32-bit B, G, R, A pixel into a surface of any depth.
void PutPixel(CDisplaySurface& s, int x, int y, const std::uint8_t bgra[4]) {
    // Positions off the surface are skipped, so DrawInvalidAreas needs no clipping of its own.
    if (x < 0 || y < 0 || x >= s.Width() || y >= s.Height()) return;
    ConvertPixels(bgra, s.Pixels() + std::size_t(y) * s.Stride() + std::size_t(x) * s.BytesPerPixel(), 1,
                  s.BitsPerPixel());
}

}  // namespace

// "FCT:<mean>" in white at (0, 0), in the shared font at its current size.
void CEngineGame::DrawFrameTime() {
    CFontRenderer& font = m_resources.GetFontRenderer();
    char text[32];
    std::snprintf(text, sizeof text, "FCT:%d", m_nMeanFrameTime);
    int w = 0, h = 0;
    font.MeasureText(0, 0, text, w, h);
    w = std::min(w, m_pDevice->Width());
    h = std::min(h, m_pDevice->Height());
    if (w <= 0 || h <= 0) return;
    // The text is drawn into a cleared scratch block and only pixels with nonzero alpha are
    // copied, so the frame shows between the letters. They replace what is below them without
    // blending.
    std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4, 0);
    // The renderer is shared with other text, so its style is put back after drawing.
    RICHTEXTSTYLE saved;
    font.GetStyle(saved);
    RICHTEXTSTYLE style = saved;
    style.crColor = 0xffffff;
    style.bWrap = 0;
    font.SetStyle(style);
    font.DrawText(pixels.data(), w, h, 0, 0, text);
    font.SetStyle(saved);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = pixels.data() + (std::size_t(y) * w + x) * 4;
            if (p[3] != 0) PutPixel(*m_pDevice, x, y, p);
        }
}

void CEngineGame::DrawInvalidAreas() {
    // Blue comes from bits 16 to 23 and red from the low byte, put in the B, G, R, A order
    // PutPixel takes: a pen of 0x0000FF would give 0, 0, 255, 255, which is red.
    const std::uint8_t pen[4] = {std::uint8_t(kOverlayPen >> 16), std::uint8_t(kOverlayPen >> 8),
                                 std::uint8_t(kOverlayPen), 255};
    for (const RECT& r : m_system.GetDisplay().DirtyRects()) {
        // A closed outline through the four corners, the right and bottom
        // edges one pixel inside the rectangle.
        int right = r.right - 1, bottom = r.bottom - 1;
        for (int x = r.left; x <= right; ++x) {
            PutPixel(*m_pDevice, x, r.top, pen);
            PutPixel(*m_pDevice, x, bottom, pen);
        }
        for (int y = r.top; y <= bottom; ++y) {
            PutPixel(*m_pDevice, r.left, y, pen);
            PutPixel(*m_pDevice, right, y, pen);
        }
    }
}

void CEngineGame::Paint(CDisplaySurface& target) const {
    if (!m_bInitialised || !m_pShown) return;
    const CDisplaySurface& from = *m_pShown;
    // The smallest of the three sizes bounds the copy, so no row is read or written past its end.
    // What lies outside it in a larger target is left as it was.
    int w = std::min({m_nDeviceWidth, from.Width(), target.Width()});
    int h = std::min({m_nDeviceHeight, from.Height(), target.Height()});
    if (w <= 0 || h <= 0) return;
    if (from.BitsPerPixel() == target.BitsPerPixel()) {
        for (int y = 0; y < h; ++y)
            std::memcpy(target.Pixels() + std::size_t(y) * target.Stride(),
                        from.Pixels() + std::size_t(y) * from.Stride(), std::size_t(w) * from.BytesPerPixel());
        return;
    }
    // Different depths: only a 32-bit source converts.
    if (from.BitsPerPixel() != 32) return;
    for (int y = 0; y < h; ++y)
        ConvertPixels(from.Pixels() + std::size_t(y) * from.Stride(),
                      target.Pixels() + std::size_t(y) * target.Stride(), std::size_t(w), target.BitsPerPixel());
}

// ---- the log and shutdown ----------------------------------------------------------

void CEngineGame::Log(std::string_view text) {
    if (m_bLog) m_system.Log(text);
}

void CEngineGame::Shutdown() {
    if (m_bShutDown) return;
    // Set before OnShutdown so that a nested call returns at once, and so that the destructor does
    // not clean up a second time.
    m_bShutDown = true;
    // Runs while the system's objects, the mouse manager and the buffers still exist, so the game
    // can use them here. The host's timers are stopped before CleanUp takes the objects away.
    OnShutdown();
    m_host.KillHostTimers();
    m_system.CleanUp();
    m_pMouse = nullptr;
    m_nScriptControl = 0;
    if (m_bHoldsResources) m_resources.Release();
    m_bHoldsResources = false;
    m_pShown = nullptr;
    m_pLogical.reset();
    m_pDevice.reset();
    m_pStretch.reset();
    m_bInitialised = false;
    Log("Orvane系统清理完毕...!");
}
