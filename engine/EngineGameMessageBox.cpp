// The engine's own message box, made of entities: a text canvas that fades
// in and out, with OK and Cancel buttons that remove it; and the system
// commands the game answers (edge scroll, the button-bar reset, the mouse
// resend).
#include <algorithm>

#include "engine/CanvasEntity.h"
#include "engine/EngineGame.h"
#include "engine/FontRenderer.h"
#include "engine/MouseManager.h"
#include "engine/ResourceManager.h"
#include "platform/Gbk.h"
#include "platform/Random.h"

namespace {

// Alpha change per fade-out step for a display time: quick below a second,
// spread over the time up to ten seconds, slow beyond.
double FadeOutStep(int timeMs) {
    if (timeMs < 1000) return -0.1;
    if (timeMs <= 10000) return -100.0 / timeMs;
    return -0.01;
}

}  // namespace

void CEngineGame::ShowMessage(std::string_view text, std::uint32_t flags, int timeMs, int x, int y, int width,
                              int height, std::uint32_t okCode, std::uint32_t cancelCode, std::uint32_t target) {
    MESSAGEBOXREC rec;
    rec.nFlags = flags;
    // A longer text is cut on a character boundary.
    rec.text = platform::GbkCut(text, kMessageBoxTextMax);
    rec.nOkCode = okCode;
    rec.nCancelCode = cancelCode;
    rec.nTarget = target;
    rec.width = width;
    rec.height = height;
    rec.nTimeMs = timeMs;
    if (x == kCentre) x = GetDisplayWidth() / 2;
    if (y == kCentre) y = GetDisplayHeight() / 2;

    CCanvasEntity* box = CreateTextEntity(kControlPlane, x, y, width, height, 0xff00ff, {});
    if (!box) return;
    rec.nTextEntity = box->GetId();
    MessageBox(rec);

    // The box may have been refused or removed by a game's MessageBox.
    CEngineEntity* e = m_system.GetEntity(rec.nTextEntity);
    if (!e) return;
    e->SetAlpha(0.1);
    ShowEntity(e, true);
    const double fadeOut = FadeOutStep(timeMs);
    if (flags != 0) {
        ApplyAlpha(e, 0.1, 1.0, 0, 0);
        // The fade-out waits, paused, until a button removes the box.
        std::uint32_t out = ApplyAlpha(e, fadeOut, 0.0, 0, 0);
        if (out) StopApplies(out, 0);
    } else {
        std::uint32_t channel = NewEventId();
        ApplyAlpha(e, 0.1, 1.0, channel, 0);
        ApplyAlpha(e, fadeOut, 0.0, channel, 0, 0, {}, true);
    }
}

void CEngineGame::MessageBox(MESSAGEBOXREC& rec) {
    auto* box = dynamic_cast<CCanvasEntity*>(m_system.GetEntity(rec.nTextEntity));
    if (!box) return;
    box->SetLayer(10000 + platform::Rand() % 10000);
    CFontRenderer& font = m_resources.GetFontRenderer();
    box->AttachFontRenderer(&font, true);
    const int s = GetFontSize();
    box->SetTextFit(rec.text, 0);
    const bool buttons = (rec.nFlags & (MSGBOX_OK | MSGBOX_CANCEL)) != 0;
    const CANVASDATA* data = box->Data();
    if (!data) return;
    if (buttons) {
        // Wide enough that the buttons (3s each, at a third and two thirds
        // of the width) neither overlap nor stick out: a click on Cancel
        // must never land on OK.
        const int least = (rec.nFlags & MSGBOX_CANCEL) && (rec.nFlags & MSGBOX_OK) ? 9 * s : 3 * s;
        box->ResizeTo(std::max(int(data->px.nWidth), least), int(data->px.nHeight) + 2 * s);
    }
    const int canvasWidth = int(data->px.nWidth), canvasHeight = int(data->px.nHeight);
    box->SetSize(canvasWidth, canvasHeight + s);

    box->SetFillColor(0x3FC069);
    box->SetStyleColor(0xffffff);
    box->DrawText(0, 0, rec.text);
    box->DrawBorder(0);
    box->Redraw();

    // Dragging the box moves it (command 45 on slot 10).
    if (CONTROLREC* control = m_system.RequestControl(box->GetId(), 0x90)) control->SetMessageEx(10, 35, 0);

    if (!(rec.nFlags & MSGBOX_OK)) return;
    const int bottom = box->GetBottom();
    if (rec.nFlags & MSGBOX_CANCEL) {
        AddMessageBoxButton(*box, box->GetLeft() + canvasWidth / 3, bottom - s, s, "确定", rec.nOkCode, rec.nTarget);
        AddMessageBoxButton(*box, box->GetLeft() + 2 * canvasWidth / 3, bottom - s, s, "取消", rec.nCancelCode,
                            rec.nTarget);
    } else {
        AddMessageBoxButton(*box, box->GetX(), bottom - s, s, "确定", rec.nOkCode, rec.nTarget);
    }
}

// ---- system commands the game answers ------------------------------------------------

void CEngineGame::CommandHooks::ResendMousePosition() {
    if (m_game.m_pMouse) m_game.m_pMouse->ResendPosition();
}

void CEngineGame::EdgeScroll(const MOUSESTATE& state) {
    if (!m_system.GetControl(state.nControl)) return;
    VIEWINFO view;
    GetDisplayInfo(view);
    const int w = view.width, h = view.height, x = state.x, y = state.y, s = m_nMouseSpeed;
    CEngineDisplay& display = m_system.GetDisplay();
    if (w - 10 < x && x <= w) {
        m_host.SetCursorPos(m_nViewLeft + w - 10, m_nViewTop + y);
        display.ScrollBy(s, 0);
    }
    if (0 <= x && x < 10) {
        m_host.SetCursorPos(m_nViewLeft + 10, m_nViewTop + y);
        display.ScrollBy(-s, 0);
    }
    if (0 <= y && y < 10) {
        m_host.SetCursorPos(m_nViewLeft + x, m_nViewTop + 10);
        display.ScrollBy(0, -s);
    }
    if (h - 10 < y && y <= h) {
        // The bottom edge itself, not h - 10: the cursor stays in the band.
        m_host.SetCursorPos(m_nViewLeft + x, m_nViewTop + h);
        display.ScrollBy(0, s);
    }
}
