/*
 * Keeps the button's look in one record, m_look, and paints it on a canvas entity that is found
 * again by its id at each use. Create makes the canvas and stores the click message, then Finish
 * shows or hides it and binds it to the control. Setters change the record, and the canvas follows
 * at once or at the next Refresh. OnMessage turns input into state bits, sounds and alpha, and a
 * click or the hot key dispatches the stored message.
 */
#include "engine/AdvancedButton.h"

#include "engine/CanvasEntity.h"
#include "engine/FontRenderer.h"
#include "engine/MouseState.h"
#include "engine/ResPicture.h"
#include "engine/StateControl.h"

namespace {
constexpr std::size_t kMaxCaption = 255;
}

void CAdvancedButton::ReleaseData() {
    // clear alone keeps the capacity; shrink_to_fit asks for the memory to be given back.
    m_userData.clear();
    m_userData.shrink_to_fit();
}

void CAdvancedButton::ResetDefaults() { BindButtonDefaults(*this); }

CCanvasEntity* CAdvancedButton::Canvas() const {
    return m_pSystem ? m_pSystem->GetEntityAs<CCanvasEntity>(m_nCanvas) : nullptr;
}

// Changes the alpha of what is already painted. Background and caption are not drawn anew, which
// is Refresh's work.
void CAdvancedButton::SetStateAlpha(double alpha) {
    if (CCanvasEntity* c = Canvas()) {
        c->SetAlpha(alpha);
        c->Redraw();
    }
}

void CAdvancedButton::ResetLook() { SetStateAlpha(0.8); }

void CAdvancedButton::Create(std::uint32_t code, int x, int y, int width, int height, bool shown) {
    CCanvasEntity* c = NewCanvas(kControlPlane, x, y, width, height, kNoColor, "高级按钮");
    if (!c) return;
    m_nCanvas = c->GetId();
    // This form sends no data and target 0. If no canvas could be made, the earlier return leaves
    // the old id and click message in place.
    m_look.click = ENGINEMSG{code, {}, 0};
    Finish(shown);
}

void CAdvancedButton::Create(std::uint32_t target, std::uint32_t code, EngineData data, int x, int y, int width,
                             int height, bool shown) {
    CCanvasEntity* c = NewCanvas(kControlPlane, x, y, width, height, kNoColor, "");
    if (!c) return;
    m_nCanvas = c->GetId();
    m_look.click = ENGINEMSG{code, std::move(data), target};
    Finish(shown);
}

// Needs m_nCanvas to hold the new canvas's id already, because the canvas is used here without a
// null check. Both Create forms store it first.
void CAdvancedButton::Finish(bool shown) {
    CCanvasEntity* c = Canvas();
    c->SetBaseColor(m_look.crBack);
    if (shown) c->Show();
    else c->Hide();
    c->Redraw();
    ResetLook();
    BindEntity(c);
}

void CAdvancedButton::SetBaseColor(std::uint32_t color) {
    // The colour is kept even without a canvas, and Finish applies it once there is one.
    m_look.crBack = color;
    if (CCanvasEntity* c = Canvas()) c->SetBaseColor(color);
}

void CAdvancedButton::SetCaption(int x, int y, std::string_view text, bool refresh) {
    m_look.caption.assign(text.substr(0, kMaxCaption));
    m_look.nCaptionX = x;
    m_look.nCaptionY = y;
    if (refresh) Refresh();
}

void CAdvancedButton::FitCaption(std::string_view text, int marginH, int marginV, int fixedSize, bool refresh) {
    CCanvasEntity* c = Canvas();
    if (!c || !c->Data()) return;
    std::string caption(text.substr(0, kMaxCaption));
    // The fit works on a copy of the canvas's text style. It must be written back before
    // SetCaption, whose refresh draws the caption with the canvas's style.
    RICHTEXTSTYLE style = c->Data()->style;
    const CaptionPos at = FitCaptionFont(int(c->Data()->px.nWidth), int(c->Data()->px.nHeight), caption, style, marginH,
                                         marginV, fixedSize);
    c->SetTextStyle(style);
    SetCaption(at.x, at.y, caption, refresh);
}

void CAdvancedButton::SetStyleColor(std::uint32_t color, bool refresh) {
    if (CCanvasEntity* c = Canvas()) c->SetStyleColor(color);
    if (refresh) Refresh();
}

void CAdvancedButton::SetBackColor(std::uint32_t color, bool refresh) {
    m_look.crFill = color;
    // There is one background mode, so the last call of SetBackColor or SetBackPicture wins; the
    // other's values stay in the record unused.
    m_look.nBackMode = ADVBTN_BACK_FILL;
    if (refresh) Refresh();
}

void CAdvancedButton::SetBackPicture(const PICTUREFRAME& frame, double angle, double alpha, bool refresh) {
    m_look.backPicture = frame;
    m_look.backAngle = angle;
    m_look.backAlpha = alpha;
    m_look.nBackMode = ADVBTN_BACK_PICTURE;
    if (refresh) Refresh();
}

void CAdvancedButton::SetSounds(int enter, int press, int leave) {
    m_look.nEnterSound = enter;
    m_look.nPressSound = press;
    m_look.nLeaveSound = leave;
}

// Paints from back to front: fill, picture, border, caption. Changing the order would let the
// background cover the border or the text.
void CAdvancedButton::Refresh() {
    CCanvasEntity* c = Canvas();
    if (!c) return;
    c->SetBaseColor(m_look.crBack);
    // Clearing to the fill colour fills; no colour clears to transparent.
    c->SetFillColor(m_look.nBackMode == ADVBTN_BACK_FILL ? m_look.crFill : kNoColor);
    if (m_look.nBackMode == ADVBTN_BACK_PICTURE)
        c->DrawPicture(0, 0, m_look.backPicture, 0, 0, m_look.backAngle, m_look.backAlpha, kNoColor);
    if (m_look.crBorder != kNoColor) c->DrawBorder(m_look.crBorder);
    std::uint32_t& state = m_look.nState;
    // A hidden button loses its hot bit, so it does not come back highlighted when shown. For a
    // shown one, the down bit outranks hot and hot outranks normal: the starting state 0x3 has
    // both hot and normal set and gives alpha 1.0.
    if (!c->IsShown()) {
        state = (state & ~ADVBTN_HOT) | ADVBTN_NORMAL;
        c->SetAlpha(IsClickable() ? 0.8 : 0.3);
    } else if (state & ADVBTN_DOWN) {
        c->SetAlpha(0.3);
    } else if (state & ADVBTN_HOT) {
        c->SetAlpha(1.0);
    } else if (state & ADVBTN_NORMAL) {
        c->SetAlpha(0.8);
    }
    if (!m_look.caption.empty()) c->DrawText(m_look.nCaptionX, m_look.nCaptionY, m_look.caption);
    c->Redraw();
}

void CAdvancedButton::Click() {
    if (m_pSystem) m_pSystem->DispatchMessage(m_look.click, 0);
}

int CAdvancedButton::OnMessage(ENGINEMSG* msg) {
    // A reference into m_look, so the changes below land in the record that Refresh and
    // ADVBTN_GETSTATE read.
    std::uint32_t& state = m_look.nState;
    // The look and the user data can be exchanged without an entity; input
    // to a button whose canvas has gone is ignored.
    switch (msg->nCode) {
        case ADVBTN_GETSTATE:
            if (auto* out = msg->data.As<ADVBUTTONSTATE>()) *out = m_look;
            return 0;
        case ADVBTN_SETSTATE:
            // Data of another type is ignored. The new look is only stored here; the canvas shows
            // it after the next Refresh.
            if (auto* in = msg->data.As<ADVBUTTONSTATE>()) m_look = *in;
            return 0;
        case ADVBTN_GETUSERDATA:
            if (auto* out = msg->data.As<std::vector<std::uint8_t>>()) *out = m_userData;
            return 0;
        case ADVBTN_SETUSERDATA:
            if (auto* in = msg->data.As<std::vector<std::uint8_t>>()) m_userData = *in;
            return 0;
        default: break;
    }
    if (!Canvas()) return 1;
    switch (msg->nCode) {
        case 2:
            state = (state | ADVBTN_HOT) & ~ADVBTN_NORMAL;
            PlayResourceSound(m_look.nEnterSound);
            SetStateAlpha(1.0);
            break;
        case 3:
            state = (state & ~ADVBTN_HOT) | ADVBTN_NORMAL;
            PlayResourceSound(m_look.nLeaveSound);
            SetStateAlpha(0.8);
            break;
        case 4:
            // The hot bit survives a press: 0x1 becomes 0x5, and the down bit decides the alpha if
            // a Refresh comes meanwhile.
            state |= ADVBTN_DOWN;
            PlayResourceSound(m_look.nPressSound);
            SetStateAlpha(0.3);
            break;
        case 5:
            // The assignment drops the down and hot bits together. The alpha of 1.0 is set
            // directly and lasts until another event or a Refresh chooses one.
            state = ADVBTN_NORMAL;
            SetStateAlpha(1.0);
            break;
        case 10:
            if (const MOUSESTATE* s = msg->data.As<MOUSESTATE>()) MoveTo(s->x, s->y);
            break;
        case ENGINEMSG_REFRESH: Refresh(); break;
        case 22:
            // Another key ends here. The right one plays the press sound and falls through to the
            // click, without setting the down bit.
            if (!IsHotKeyPress(*this, *msg, m_look.nHotKey)) break;
            PlayResourceSound(m_look.nPressSound);
            [[fallthrough]];
        case 8: Click(); break;
        case ENGINEMSG_DISABLED:
            // Disabling shares the down bit with pressing, so a Refresh keeps a shown button at
            // 0.3. Enabling clears that bit alone and leaves hot and normal as they were.
            state |= ADVBTN_DOWN;
            SetStateAlpha(0.3);
            break;
        case ENGINEMSG_ENABLED:
            state &= ~ADVBTN_DOWN;
            SetStateAlpha(0.8);
            break;
        case ADVBTN_FITCAPTION:
            if (const auto* text = msg->data.As<std::string>()) FitCaption(*text, 0, 0, 0, true);
            break;
        default: break;
    }
    return 1;
}
