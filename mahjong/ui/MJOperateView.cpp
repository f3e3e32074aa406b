/*
 * Creates the four buttons, places them and ties three of them to actions of the application.
 * OnInitialUpdate makes the buttons, LoadSkin then takes the background and the button size from
 * the skin, and RecalcLayout applies the rectangles that OperateButtonLayout works out. Later
 * resizes and skin changes pass through the same RecalcLayout. Throughout, indexes 0 to 3 stand
 * for the ids 1001 to 1004.
 */
#include "mahjong/ui/MJOperateView.h"

#include <QPainter>
#include <QPushButton>

#include "client/core/GameInfo.h"
#include "client/GameMessages.h"
#include "client/SkinManager.h"
#include "client/WaitCursor.h"
#include "client/WindowUtil.h"
#include "mahjong/ui/MJGameApp.h"
#include "platform/ui/QtText.h"
#include "platform/ui/SkinLibrary.h"

std::array<QRect, 4> OperateButtonLayout(int width, int height, int bw, int bh, bool stacked) {
    std::array<QRect, 4> r;
    if (stacked) {
        // Top to bottom: settings, leave, rules, the spare one.
        constexpr int order[4] = {1, 3, 0, 2};
        // order[i] is the button in slot i, while the result stays indexed by button: with a
        // height of 36, button 3 gets y = 36 and button 0 gets y = 72.
        for (int i = 0; i < 4; ++i) r[static_cast<std::size_t>(order[i])] = QRect(0, i * bh, bw, bh);
        return r;
    }
    // Four buttons in a row leave five gaps, counting both ends. For a width of 300 and buttons 50
    // wide the gap is (300 - 200) / 5 = 20, which puts them at x = 20, 90, 160 and 230.
    const int gap = (width - 4 * bw) / 5;
    const int top = (height - bh) / 2;
    for (int i = 0; i < 4; ++i) r[static_cast<std::size_t>(i)] = QRect(i * bw + (i + 1) * gap, top, bw, bh);
    return r;
}

CMJOperateView::CMJOperateView(CMJGameApp* app, QWidget* parent)
    : CGameFormView(app, kTemplateId, parent), m_pMJApp(app) {}

void CMJOperateView::OnInitialUpdate() {
    // The skin gives the buttons pictures; until it has, a short caption
    // says what each one does.
    static constexpr const char* kCaptions[4] = {"规则", "设置", "", "退出"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(platform::ui::FromGbk(kCaptions[i]), this);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFlat(i == 2);
        // The spare button is flat, without caption and disabled, but it exists so that the layout
        // can treat all four alike; it gets no click handler below.
        b->setEnabled(i != 2);
        b->show();
        m_buttons[static_cast<std::size_t>(i)] = b;
    }
    // The view is the context object of these connections, so they end with it and the captured
    // pointer is not used afterwards.
    QObject::connect(m_buttons[0], &QPushButton::clicked, this, [this] { OnShowRules(); });
    QObject::connect(m_buttons[1], &QPushButton::clicked, this, [this] { OnSettings(); });
    QObject::connect(m_buttons[3], &QPushButton::clicked, this, [this] { OnExit(); });
    LoadSkin();
    RecalcLayout(width(), height());
}

void CMJOperateView::LoadSkin() {
    const QPixmap* bk = platform::ui::skinppGetBitmapRes("OperateBK");
    m_background = bk ? *bk : QPixmap();
    if (CSkinManager* skins = m_pMJApp ? m_pMJApp->GetSkinManager() : nullptr) {
        // A skin without the sizes keeps the defaults rather than hiding the buttons.
        if (const int w = skins->GetButtonWidth(); w > 0) m_nButtonWidth = w;
        if (const int h = skins->GetButtonHeight(); h > 0) m_nButtonHeight = h;
    }
    // LoadSkin may run before the buttons exist; the new size is then kept for the first layout.
    if (m_buttons[0]) RecalcLayout(width(), height());
    update();
}

bool CMJOperateView::IsStacked() const {
    CGameInfo* info = m_pMJApp ? m_pMJApp->GetGameInfo() : nullptr;
    // A non-null info implies that m_pMJApp is set, so the last call needs no test of its own.
    return info != nullptr && info->GetTableParam3() == 2 && m_pMJApp->IsSmallScreen() != 0;
}

void CMJOperateView::RecalcLayout(int width, int height) {
    // The four buttons are made together, so the first one answers for all; a resize that comes
    // before OnInitialUpdate does nothing here.
    if (!m_buttons[0]) return;
    const auto rects = OperateButtonLayout(width, height, m_nButtonWidth, m_nButtonHeight, IsStacked());
    for (std::size_t i = 0; i < 4; ++i) m_buttons[i]->setGeometry(rects[i]);
}

void CMJOperateView::OnSize(int cx, int cy, bool changed) {
    CGameFormView::OnSize(cx, cy, changed);
    RecalcLayout(cx, cy);
}

void CMJOperateView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    TileFillRect(painter, rect(), m_background.isNull() ? nullptr : &m_background, MakeRgb(212, 208, 200));
}

std::int64_t CMJOperateView::OnMessage(platform::ui::Message& message) {
    // The bar has nothing to do when the game is entered, so the message ends here and does not
    // reach the base form.
    if (message.message == WM_GAMEENTERED) return 0;
    return CGameFormView::OnMessage(message);
}

void CMJOperateView::OnShowRules() {
    if (!m_pMJApp) return;
    CWaitCursor wait;
    m_pMJApp->OpenUrlAsync(m_pMJApp->GetRulesUrl(), 0);
}

void CMJOperateView::OnSettings() {
    if (m_pMJApp) m_pMJApp->ShowSettings();
}

void CMJOperateView::OnExit() {
    // The close request is posted, not sent, so the button's click handler returns before the main
    // window starts to close.
    if (m_pMJApp && m_pMJApp->GetMainWindow() != 0)
        platform::ui::PostMessage(m_pMJApp->GetMainWindow(), platform::ui::WM_CLOSE);
}
