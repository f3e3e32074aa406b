/*
 * Builds the main window's panes and top bar, then passes game events on to the pane concerned.
 * Pane pointers are tested before use, so an event for a missing pane is dropped. Chat lines go
 * through GetChatPane, which also hides the plain fallback pane. Creation runs first, then
 * InitialUpdatePanes, and only after that do the panes have what they need to show the game.
 */
#include "mahjong/ui/MJGameFrameWnd.h"

#include <QFrame>
#include <QPointer>
#include <QTimer>

#include <memory>

#include "client/core/GameInfo.h"
#include "client/GameMessages.h"
#include "client/web/AdvertBetView.h"
#include "client/web/AdvertHtmlCtrl.h"
#include "mahjong/ui/MJGameApp.h"
#include "mahjong/ui/MJGameChatView.h"
#include "mahjong/ui/MJGamePlayerView.h"
#include "mahjong/ui/MJGameTableView2.h"
#include "mahjong/ui/MJOperateView.h"
#include "net/ZokLog.h"
#include "platform/MessageBox.h"
#include "platform/ui/SkinLibrary.h"

using namespace platform::ui;

CMJGameFrameWnd::CMJGameFrameWnd(CMJGameApp* app, QWidget* parent) : CGameFrameWnd(app, parent), m_pMJApp(app) {}

// Each step needs the one before it, and false from any of them reports that the window could not
// be made.
bool CMJGameFrameWnd::OnCreate() {
    if (!CGameFrameWnd::OnCreate()) return false;
    if (!OnCreateClient()) {
        ZokLog("the main window's panes could not be made");
        return false;
    }
    return CreateDialogBar();
}

bool CMJGameFrameWnd::CreateDialogBar() {
    // A strip along the top with a border below it, tall enough for the
    // skin's button in the frame's top right corner to sit on it rather
    // than on the panes.
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("DialogBar%1").arg(kDialogBarId));
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setFrameShadow(QFrame::Raised);
    const auto* skinButton = findChild<QWidget*>(QStringLiteral("skinButton"));
    // The height comes from the button's size hint plus 4 pixels, so a hint of 20 gives a bar of
    // 24. The button must already be a child of the frame here; otherwise the bar is only 4 high.
    bar->setFixedHeight(skinButton ? skinButton->sizeHint().height() + 4 : 4);
    setMenuWidget(bar);
    m_pDialogBar = bar;
    return true;
}

void CMJGameFrameWnd::InitialUpdatePanes() {
    // The table last: its engine screen takes the pane's final size.
    for (CGameFormView* pane : {static_cast<CGameFormView*>(m_pOperate), static_cast<CGameFormView*>(m_pAdvert),
                                static_cast<CGameFormView*>(m_pPlayers), static_cast<CGameFormView*>(m_pChat),
                                static_cast<CGameFormView*>(m_pTable)}) {
        if (pane) pane->OnInitialUpdate();
    }
    // The web page's browser starts once the table is shown, or after a
    // while if the table shows nothing yet.
    if (m_pAdvert) {
        // The hook and the timer keep copies of this lambda and may run after the advert pane is
        // gone; the QPointer is null by then.
        QPointer<CAdvertBetView> advert(m_pAdvert);
        auto release = [advert] {
            if (advert) advert->ReleasePage();
        };
        if (m_pTable) m_pTable->SetFirstFrameHook(release);
        // The timer is not cancelled when the first frame arrives, so ReleasePage may be called
        // twice. With the frame as context, the timer does not fire once the frame is destroyed.
        QTimer::singleShot(kWebViewLatestMs, this, release);
    }
}

ITablePane* CMJGameFrameWnd::GetTableView() { return m_pTable; }

IChatPane* CMJGameFrameWnd::GetChatView() { return GetChatPane(); }

IPlayerPane* CMJGameFrameWnd::GetPlayerView() { return m_pPlayers; }

// Null while the fallback is in use, because a plain pane then stands in the chat's place and
// cannot take the mahjong lines. Callers skip their line in that case.
CMJGameChatView* CMJGameFrameWnd::GetChatPane() const {
    return m_pMJApp && m_pMJApp->IsChatFallback() ? nullptr : m_pChat;
}

CGameInfo* CMJGameFrameWnd::GetLayoutInfo() const { return m_pMJApp ? m_pMJApp->GetGameInfo() : nullptr; }

void CMJGameFrameWnd::ApplySplitterSkin() {
    const QPixmap* vertical = skinppGetBitmapRes("SplitterVerBK");
    const QPixmap* horizontal = skinppGetBitmapRes("SplitterHorBK");
    // Both splitters share the two bitmaps, which are looked up once. The operate and table panes
    // load their own skins afterwards.
    for (CFlatSplitterWnd* s : {m_pOuter, m_pInner}) {
        if (!s) continue;
        s->SetDrawStyle(2);
        s->SetBarBitmaps(vertical, horizontal);
    }
    if (m_pOperate) m_pOperate->LoadSkin();
    if (m_pTable) m_pTable->ReloadSkin();
}

std::int64_t CMJGameFrameWnd::OnMessage(Message& m) {
    if (m.message == WM_SHOWPLAYERINFO) {
        // A message without a PLAYERINFO payload is ignored, but it still counts as handled and
        // does not reach the framework.
        if (auto* player = PayloadAs<PLAYERINFO>(m); player && m_pMJApp) m_pMJApp->ShowPlayerInfo(*player);
        return 0;
    }
    return CGameFrameWnd::OnMessage(m);
}

std::int64_t CMJGameFrameWnd::OnGameEntered() {
    if (CMJGameChatView* chat = GetChatPane()) SendMessage(chat->GetWindowId(), WM_GAMEENTERED);
    if (m_pPlayers) SendMessage(m_pPlayers->GetWindowId(), WM_GAMEENTERED);
    // Chat, players and table are told in turn with SendMessage, and the table's answer is the
    // result of the whole call, or 0 without a table.
    std::int64_t result = m_pTable ? SendMessage(m_pTable->GetWindowId(), WM_GAMEENTERED) : 0;
    if (m_pAdvert && m_pMJApp) {
        // Posted, so the address is handled later from the queue. The shared string keeps the text
        // alive until then, as it does in PostAdvertText.
        PostMessage(m_pAdvert->GetWindowId(), WM_GAMEENTERED, 0, 0,
                    std::make_shared<std::string>(m_pMJApp->GetAdvertUrl()));
    }
    return result;
}

void CMJGameFrameWnd::AddStartedLine(MJBody record) {
    if (CMJGameChatView* chat = GetChatPane()) chat->AddStartedLine(record);
}

void CMJGameFrameWnd::AddLookOnLine(MJBody record) {
    if (CMJGameChatView* chat = GetChatPane()) chat->AddLookOnLine(record);
}

void CMJGameFrameWnd::AddNewHandLine() {
    if (CMJGameChatView* chat = GetChatPane()) chat->AddNewHandLine();
}

void CMJGameFrameWnd::AddHandResultLine() {
    if (CMJGameChatView* chat = GetChatPane()) chat->AddHandResultLine();
}

void CMJGameFrameWnd::RestartClock() {
    if (m_pTable) m_pTable->RestartClock();
}

void CMJGameFrameWnd::StopCountdown() {
    if (m_pTable) m_pTable->StopCountdown();
}

void CMJGameFrameWnd::UpdateScores(MJBody record) {
    if (m_pPlayers) m_pPlayers->UpdateScores(record);
}

void CMJGameFrameWnd::ShowRequestPopup(int userId) {
    if (m_pPlayers) m_pPlayers->ShowRequestPopup(userId);
}

void CMJGameFrameWnd::PostAdvertText(const std::string& text) {
    if (m_pAdvert) PostMessage(m_pAdvert->GetWindowId(), WM_ADVERTTEXT, 0, 0, std::make_shared<std::string>(text));
}

void CMJGameFrameWnd::ClickRankingRefresh() {
    // The page's button is found by its visible text, so this string must match the page's wording
    // exactly. The page object is tested as well as the pane.
    if (m_pAdvert && m_pAdvert->GetPage()) m_pAdvert->GetPage()->ClickElementByText("刷新排名");
}

void CMJGameFrameWnd::BringToFront() {
    // Raising alone does not restore a minimised window. showNormal is kept to that case because
    // it would also undo a maximised one.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void CMJGameFrameWnd::ShowMessageAndClose(const std::string& text) {
    platform::ShowMessageBox(text, App()->GetGameTitle(), platform::MessageBoxType::Ok);
    // The frame is destroyed only after the message call has returned, since the title is still
    // read through App() for it.
    DestroyFrame();
}
