// CTarqGame's buttons: the operation bar with the five claim buttons, the
// system bar that only sets the table's margins, the five system buttons,
// the start and look-on buttons, where each stands and when it shows.
#include "client/core/GameInfo.h"
#include "mahjong/table/MJGameHost.h"
#include "mahjong/tarq/TarqGame.h"

namespace {

constexpr std::uint32_t kNoColour = 0xFF00FF;
constexpr int kOperateSlots = 5;
constexpr int kSystemSlots = 6;
// Claim buttons by number - 1 (碰 杠 吃 胡 过) and their events.
constexpr int kOperateEvents[5] = {MJ_EVENT_PENG, MJ_EVENT_GANG, MJ_EVENT_CHI, MJ_EVENT_HU, MJ_EVENT_PASS};
constexpr int kButtonChi = 3;
// The bar's slots left to right: 过 胡 杠 碰 吃 (button numbers).
constexpr int kSlotButtons[kOperateSlots] = {5, 4, 2, 1, 3};
constexpr int kChiSlot = 4;
// Half a claim button's height: the bar stands that far in from the hand
// area on the right, and 30 above the local hand.
constexpr int kBarRightGap = 20;
constexpr int kBarAboveHand = 30;

// The order in which the system buttons are shown and hidden.
constexpr int kSystemOrder[] = {MJ_EVENT_MUSIC, MJ_EVENT_SKIN, MJ_EVENT_SORT, MJ_EVENT_TRUSTEE, MJ_EVENT_SCREENSHOT};

}  // namespace

CONTROLREC* CTarqGame::OperateButton(int button) {
    if (button < 1 || button > kOperateSlots) return nullptr;
    const std::uint32_t id = m_nOperateButtons[std::size_t(button - 1)];
    return id ? GetSystemObject().GetControl(id) : nullptr;
}

BUTTONFRAME* CTarqGame::OperateBar() {
    CONTROLREC* rec = m_nOperateBar ? GetSystemObject().GetControl(m_nOperateBar) : nullptr;
    return rec ? dynamic_cast<BUTTONFRAME*>(rec->pObject) : nullptr;
}

void CTarqGame::CreateButtons() {
    for (int i = 0; i < kOperateSlots; ++i) {
        CONTROLREC* rec = CreatePictureButton(-100, -100, GetButtonFrame(kOperateEvents[i]), kOperateEvents[i],
                                              kNoColour);
        m_nOperateButtons[std::size_t(i)] = rec ? rec->nId : 0;
    }
    if (BUTTONFRAME* bar = CreateButtonFrame(kOperateSlots, &m_opBarFrames)) {
        m_nOperateBar = bar->GetControl() ? bar->GetControl()->nId : 0;
        for (int slot = 0; slot < kOperateSlots; ++slot)
            if (CONTROLREC* button = OperateButton(kSlotButtons[slot])) bar->OnButton(slot, button);
    }
    if (BUTTONFRAME* system = CreateButtonFrame(kSystemSlots, &m_sysBarFrames)) {
        m_nSystemBar = system->GetControl() ? system->GetControl()->nId : 0;
        m_mjScene.nBarHeight = system->GetHeight();
    }
}

void CTarqGame::ShowSystemButtons(int show) {
    if (Host().IsLookOn()) show = 0;
    ShowOperateBar(show);
    for (int event : kSystemOrder) {
        CStateControl* button = SystemButton(event);
        if (!button) continue;
        if (show) button->Show();
        else button->Hide();
    }
}

void CTarqGame::LayoutSystemButtons() {
    const int w = GetDisplayWidth();
    const int h = GetDisplayHeight();
    const MJRECT hand = GetHandAreaRect(kMJLocalSeat);
    const TARQBUTTONPOS pos = TarqButtonPositions(w, h, Host().IsSmallScreen() != 0, hand);
    const std::pair<int, MJPOINT> places[] = {
        {MJ_EVENT_LOOKON, pos.lookOn},         {MJ_EVENT_MUSIC, pos.music}, {MJ_EVENT_SKIN, pos.skin},
        {MJ_EVENT_SCREENSHOT, pos.screenshot}, {MJ_EVENT_SORT, pos.sort},   {MJ_EVENT_TRUSTEE, pos.trustee},
        {MJ_EVENT_START, pos.start},
    };
    for (const auto& [event, at] : places)
        if (CStateControl* button = SystemButton(event)) button->MoveTo(at.x, at.y);

    BUTTONFRAME* bar = OperateBar();
    if (!bar) return;
    // Without chows the bar has four slots and 吃 leaves it; it is put away
    // so that it shows nowhere.
    CGameInfo* info = GetGameInfo();
    CONTROLREC* chi = OperateButton(kButtonChi);
    if (info && info->GetSetting112()) {
        bar->Resize(kOperateSlots, &m_opBarFrames, 0);
        if (chi && bar->GetButton(kChiSlot) != chi) {
            bar->OnButton(kChiSlot, chi);
            if (chi->pEntity && bar->GetBar()) ShowEntity(chi->pEntity, bar->GetBar()->IsShown());
        }
    } else {
        bar->Resize(kOperateSlots - 1, &m_opBarFrames, 0);
        if (chi && chi->pEntity) {
            ShowEntity(chi->pEntity, false);
            MoveEntityTo(chi->pEntity, -100, -100);
        }
    }
    const MJRECT right = GetHandAreaRect(2);
    bar->MoveTo(w - bar->GetWidth() / 2 - (right.right - right.left) - kBarRightGap,
                hand.top + (h - GetSceneHeight()) - kBarAboveHand);
}

void CTarqGame::DrawOperateButton(int button, int on, int frame) {
    CONTROLREC* rec = OperateButton(button);
    if (!rec) return;
    EnablePictureButton(rec, on);
    auto* picture = dynamic_cast<CFrameAnimEntity*>(rec->pEntity);
    if (frame < 0 || !picture) return;
    const PICTUREFRAME cell = GetButtonFrame(kOperateEvents[button - 1]);
    picture->Setup(cell.nPictureKey, frame, cell.y, cell.width, cell.height, picture->GetBackColor());
    picture->Redraw();
}

void CTarqGame::ShowOperateBar(int show) {
    BUTTONFRAME* bar = OperateBar();
    if (bar && bar->GetBar()) ShowEntity(bar->GetBar(), show != 0);
}

void CTarqGame::NextSkinStyle() {
    CMJGame2::NextSkinStyle();
    // The bar stays up only while a claim it holds is offered.
    int offered = 0;
    for (int button : {1, 2, 3, 4}) offered |= IsOperateButtonEnabled(button);
    ShowOperateBar(offered);
}

void CTarqGame::ShowStartControl() {
    if (CStateControl* b = SystemButton(MJ_EVENT_START)) b->Show();
}

void CTarqGame::HideStartControl() {
    if (CStateControl* b = SystemButton(MJ_EVENT_START)) b->Hide();
}

void CTarqGame::ShowLookOnControl() {
    if (CStateControl* b = SystemButton(MJ_EVENT_LOOKON)) b->Show();
}

void CTarqGame::EnableLookOnButton() {
    if (CStateControl* b = SystemButton(MJ_EVENT_LOOKON)) b->Enable(true);
}

void CTarqGame::DisableLookOnButton() {
    if (CStateControl* b = SystemButton(MJ_EVENT_LOOKON)) b->Enable(false);
}

void CTarqGame::EnableTrusteeButton(int enable) {
    if (CStateControl* b = SystemButton(MJ_EVENT_TRUSTEE)) b->Enable(enable != 0);
}
