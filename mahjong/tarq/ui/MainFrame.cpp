/*
 * Lays out the main window and carries leave requests between the player, the other players and
 * the server. OnCreateClient builds the table pane and the settlement over it, then the side
 * column, and ties the panes together once they exist. The own request goes out from the dialog
 * that ConfirmExit opens. Another player's request enters at ShowExitConsent, and the note's
 * answer returns as WM_EXITANSWER through OnMessage to OnExitAnswer.
 */
#include "mahjong/tarq/ui/MainFrame.h"

#include <QApplication>

#include <cstdio>

#include "client/core/ChatMarkup.h"
#include "client/core/DpiScale.h"
#include "client/core/GameInfo.h"
#include "client/GameMsgDlg.h"
#include "client/core/LobbyRecords.h"
#include "client/core/StartupStages.h"
#include "mahjong/tarq/ui/ExitConsentDlg.h"
#include "mahjong/tarq/ui/ExitRequestDlg.h"
#include "mahjong/tarq/ui/GameAdvertisingView.h"
#include "mahjong/ui/MJChatView2.h"
#include "mahjong/ui/MJGameChatView.h"
#include "mahjong/ui/MJGamePlayerView.h"
#include "mahjong/ui/MJGameTableView2.h"
#include "mahjong/ui/MJOperateView.h"
#include "mahjong/tarq/ui/TarqApp.h"
#include "mahjong/tarq/ui/TarqSettlement.h"
#include "platform/audio/AudioPlaySound.h"

namespace {

constexpr int kExitLineColour = 2906200;

}  // namespace

CMainFrame::CMainFrame(CTarqApp* app, QWidget* parent) : CMJGameFrameWnd(app, parent), m_pTarq(app) {}

// Defined here because the unique_ptr member needs the complete CTarqSettlement type to destroy
// it; the header only declares that class.
CMainFrame::~CMainFrame() = default;

CMJGameChatView* CMainFrame::CreateChatPane() { return new CMJGameChatView(m_pTarq); }

bool CMainFrame::OnCreateClient() {
    CGameInfo* info = GetLayoutInfo();
    // Fails before any pane is made, as the sizes below come from the layout info.
    if (!m_pTarq || !info) return false;
    m_pOuter = new CFlatSplitterWnd(1, 2, this);
    m_pOuter->setObjectName(QStringLiteral("Pane%1").arg(kFirstPaneId));
    setCentralWidget(m_pOuter);

    m_pTable = new CMJGameTableView2(m_pTarq);
    m_pOuter->SetPane(0, 0, m_pTable);
    if (ITableGame* game = m_pTarq->GetTableGame()) (void)m_pTable->AttachGame(game);
    startup::Mark("engine attached");
    // Takes the table pane, so it can only be made after it.
    m_settlement = std::make_unique<CTarqSettlement>(m_pTarq, m_pTarq->GetTarqGame(), m_pTarq->GetTarqGameData(),
                                                     m_pTable);
    m_pOuter->SetColumnInfo(0, info->GetWindowWidth(), 0);

    m_pInner = new CFlatSplitterWnd(4, 1);
    m_pOuter->SetPane(0, 1, m_pInner);
    m_pOperate = new CMJOperateView(m_pTarq);
    m_pInner->SetPane(0, 0, m_pOperate);
    m_pInner->SetRowInfo(0, info->GetOperateHeight() - 5, 0);
    auto* results = new CGameAdvertisingView(m_pTarq, &m_pTarq->GetTarqGameData());
    m_pAdvert = results;
    m_pInner->SetPane(1, 0, results);
    m_pInner->SetRowInfo(1, info->GetAdvertHeight() + 40, 0);
    m_pPlayers = new CMJGamePlayerView(m_pTarq);
    m_pInner->SetPane(2, 0, m_pPlayers);
    m_pInner->SetRowInfo(2, info->GetPlayerListHeight(), 0);
    m_pChat = CreateChatPane();
    // CreateChatPane may return null; the application is then told, and a plain chat view takes
    // the cell so that the fourth row is never empty.
    if (m_pChat) {
        m_pChatCell = m_pChat;
    } else {
        m_pTarq->SetChatFallback();
        m_pChatCell = new CMJChatView2(m_pTarq);
    }
    m_pInner->SetPane(3, 0, m_pChatCell);

    // The panes that write to or read from one another.
    m_pTable->SetResultsPane(results);
    m_pPlayers->SetResultsPane(results);
    m_pPlayers->SetFrame(this);
    // These ties need a real chat pane and are left out when there is none.
    if (CMJGameChatView* chat = GetChatPane()) {
        m_pPlayers->SetChatPane(chat);
        chat->SetFrame(this);
        m_pTarq->SetChatWindow(chat->GetWindowId());
    }
    m_pTarq->GetTarqNotify().SetPanes(this);
    ApplySplitterSkin();
    return true;
}

bool CMainFrame::ConfirmExit() {
    CTarqGameData& data = m_pTarq->GetTarqGameData();
    // With 0 or 1 requests made the dialog opens; from 2 on the framework asks its own question.
    // After sending a request the dialog returns IDCANCEL, so the result is false and the player
    // stays.
    if (data.GetExitRequests(m_pTarq->GetChairNo()) < CExitRequestDlg::kMaxRequests) {
        m_pTarq->PlaySound(kLeaveSound, platform::kSndAsync);
        CTarqConnect& conn = m_pTarq->GetTarqConnect();
        // The callback may hold the connection by reference because the dialog is a local object
        // that ends with this call.
        CExitRequestDlg dlg(
            *m_pTarq, data, [&conn](const std::string& reason) { (void)conn.SendExitRequest(reason); }, this);
        return dlg.DoModal() == IDOK;
    }
    return CMJGameFrameWnd::ConfirmExit();
}

CExitConsentDlg* CMainFrame::ConsentNote(int userId) const {
    auto it = m_consentNotes.find(userId);
    // A QPointer turns null when its note is destroyed, so an entry left in the map by an old note
    // reads the same as no entry.
    return it == m_consentNotes.end() ? nullptr : it->second.data();
}

void CMainFrame::ShowExitConsent(int userId, const std::string& reason) {
    if (userId == m_pTarq->GetUserID() || ConsentNote(userId) != nullptr) return;
    const PLAYERINFO* player = m_pTarq->FindPlayer(userId);
    if (!player || player->LookOn()) return;
    m_pTarq->PlaySound(kLeaveSound, platform::kSndAsync);
    // The note is given this window's id, which is how its answer finds the way back to OnMessage.
    auto* note = new CExitConsentDlg(*m_pTarq, GetWindow(), this);
    note->SetRequester(userId);
    note->SetReason(reason);
    note->SetStartColor(kConsentColour);
    note->SetEndColor(kConsentColour);
    note->SetSize(ScaleDpiX(200), ScaleDpiY(105));
    note->SetStayTime(kConsentSeconds);
    // Replaces a null entry left by an earlier note, so the same player can ask again once that
    // note is gone.
    m_consentNotes[userId] = note;
    QWidget* front = QApplication::activeWindow();
    // The note is placed against the active window, perhaps an open dialog; without one, against
    // this frame.
    note->Popup(CExitConsentDlg::kTemplate, front ? front : this);
}

void CMainFrame::OnExitAnswer(int requester, int agree) {
    char line[256];
    // Both names are neutralised because the line has its own colour tag. Text beyond 255 bytes is
    // cut off.
    std::snprintf(line, sizeof line, " <c=%d>%s%s%s的退出请求 \r\n", kExitLineColour,
                  NeutraliseMarkup(m_pTarq->GetPlayerName(m_pTarq->GetUserID())).c_str(), agree != 0 ? "答应" : "拒绝",
                  NeutraliseMarkup(m_pTarq->GetPlayerName(requester)).c_str());
    m_pTarq->AddChatLine(line);
    (void)m_pTarq->GetTarqConnect().SendExitAnswer(requester, agree);
}

std::int64_t CMainFrame::OnMessage(platform::ui::Message& m) {
    if (m.message == WM_EXITANSWER) {
        // wParam carries the requester's user id and lParam the answer, 1 or 0.
        OnExitAnswer(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
        return 0;
    }
    return CMJGameFrameWnd::OnMessage(m);
}
