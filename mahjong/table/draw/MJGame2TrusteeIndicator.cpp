// The layer's own trustee indicator: the 托管 picture drawn on a canvas in
// the middle of the table, shown while trustee mode is on, its colour
// changing every 100 ms; and the mouse messages that let a click anywhere on
// the table end the mode.
#include <cstdlib>

#include "engine/CanvasEntity.h"
#include "engine/MouseManager.h"
#include "mahjong/table/MJGame2.h"

namespace {

constexpr int kTilePlane = 2;
constexpr int kIndicatorLayer = 5010;
constexpr std::uint32_t kNoColour = 0xFF00FF;
constexpr int kCycleMs = 100;
constexpr int kCycleLevel = 2;
// The colour being replaced lives in the apply's words: red, green, blue.
constexpr int kRed = 7, kGreen = 8, kBlue = 9;

std::uint32_t CycleColour(const APPLYPARAM& p) {
    return std::uint32_t(p[kRed] & 0xFF) | std::uint32_t(p[kGreen] & 0xFF) << 8 | std::uint32_t(p[kBlue] & 0xFF) << 16;
}

int MJColorCycleProc(CEngineEntity* e, APPLYPARAM& p, CEngineSystem&, std::uint32_t) {
    auto* canvas = dynamic_cast<CCanvasEntity*>(e);
    if (!canvas) return 0;
    const std::uint32_t old = CycleColour(p);
    std::uint32_t colour = old;
    if (!MJColorCycleStep(colour, [] { return std::rand(); })) return 0;
    canvas->ReplaceColor(old, colour);
    p[kRed] = std::int32_t(colour & 0xFF);
    p[kGreen] = std::int32_t(colour >> 8 & 0xFF);
    p[kBlue] = std::int32_t(colour >> 16 & 0xFF);
    canvas->Redraw();
    return 0;  // the cycle never ends by itself
}

}  // namespace

void CMJGame2::CreateTrusteeIndicator() {
    const PICTUREFRAME frame = GetPictureFrame(GetResourceManager(), PictureKey("托管"), 0);
    const MJRECT box = MJCenterBoxRect(GetTableScene());
    const int x = box.left + (box.right - box.left) / 2;
    const int y = box.top + (box.bottom - box.top) / 2;
    CCanvasEntity* canvas = CreateCanvasEntity(kTilePlane, x, y, frame.width, frame.height, kNoColour);
    if (!canvas) return;
    m_nTrusteeCanvas = canvas->GetId();
    canvas->SetLayer(kIndicatorLayer);
    canvas->DrawPicture(0, 0, frame, frame.width, frame.height, 0.0, 1.0, kNoColour);
    APPLYPARAM p;
    GetSystemObject().InitApplyParam(p, kCycleMs, 0, {}, 0);
    p[kRed] = 255;
    p[kGreen] = 0;
    p[kBlue] = 0;
    m_nTrusteeCycle = AddApply(m_nTrusteeCanvas, p, &MJColorCycleProc, 0, 0, 1, kCycleLevel);
}

void CMJGame2::ShowTrusteeIndicator(int show) {
    m_bTrusteeShown = show ? 1 : 0;
    CEngineEntity* canvas = GetEntity(m_nTrusteeCanvas);
    if (!canvas) return;
    ShowEntity(canvas, show != 0);
    if (show) GetSystemObject().ResumeApply(m_nTrusteeCycle);
    else GetSystemObject().RequestApplyStop(m_nTrusteeCycle, 1);
}

// While trustee mode is on, a left click or a right-button press anywhere
// on the table ends it.
void CMJGame2::SetTrusteeMouse(int on) {
    SetMouseMessage(MOUSEEV_CLICK, on ? MJ_EVENT_TRUSTEE_CLICK : 0, 0);
    SetMouseMessage(MOUSEEV_RDOWN, on ? MJ_EVENT_TRUSTEE_RIGHT_PRESS : 0, 0);
}
