/*
 * Colours the mahjong player list and carries the look-on permission from the row's menu to the
 * server. OnAllowLookOn turns the menu command into a WM_LOOKONPERMIT message to this same pane,
 * and OnMessage hands that to OnLookOnPermit, which sends the answer before it touches the allowed
 * set and the chat. The set in turn decides the menu's wording and which way the next toggle goes,
 * until UpdateScores empties it.
 */
#include "mahjong/ui/MJGamePlayerView.h"

#include <array>
#include <cstdio>

#include "client/core/ChatMarkup.h"
#include "client/core/GameInfo.h"
#include "client/GameMessages.h"
#include "client/IconMenu.h"
#include "client/ReportListCtrl.h"
#include "client/web/AdvertBetView.h"
#include "mahjong/protocol/MJConnectionInterface.h"
#include "mahjong/ui/MJGameApp.h"
#include "mahjong/ui/MJGameChatView.h"
#include "platform/ByteFields.h"

CMJGamePlayerView::CMJGamePlayerView(CMJGameApp* app, QWidget* parent)
    : CGamePlayerView(app, kTemplateId, parent), m_pMJApp(app) {}

void CMJGamePlayerView::OnInitialUpdate() {
    if (!m_pMJApp || !List()) return;
    // The colour holds red in its low byte, so 0x0000FF gives QColor(255, 0, 0).
    const ColorRef c = m_pMJApp->GetListBkColor();
    const QColor bk(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    QPalette p = List()->palette();
    p.setColor(QPalette::Base, bk);
    p.setColor(QPalette::Window, bk);
    List()->setPalette(p);
}

void CMJGamePlayerView::OnPrepareContextMenu(int row, CIconMenu* menu) {
    if (!menu || !m_pMJApp || !List()) return;
    const int user = static_cast<int>(List()->GetItemData(row));
    const PLAYERINFO* p = m_pMJApp->FindPlayer(user);
    // A user who is no longer found leaves this false, so the item is greyed instead of acting on
    // a player who has gone.
    const bool watchesMe = p && p->LookOn() && p->Chair() == m_pMJApp->GetChairNo() && m_pMJApp->IsLookOn() == 0;
    // The name goes into a menu text, where '&' marks a shortcut letter.
    std::string name;
    for (char c : m_pMJApp->GetPlayerName(user)) name += c == '&' ? std::string("&&") : std::string(1, c);
    char text[128];
    std::snprintf(text, sizeof text, IsAllowed(user) ? "禁止%s看牌" : "允许%s看牌", name.c_str());
    menu->SetItemText(kCmdAllowLookOn, text, 0);
    menu->EnableMenuItem(kCmdAllowLookOn, watchesMe ? 0u : (MF_DISABLED | MF_GRAYED));
}

void CMJGamePlayerView::OnCommand(int command) {
    if (command == kCmdAllowLookOn) {
        OnAllowLookOn();
        return;
    }
    CGamePlayerView::OnCommand(command);
}

void CMJGamePlayerView::OnAllowLookOn() {
    if (!m_pMJApp || m_pMJApp->IsGameRunning() == 0 || RowOfUser(SelectedUser()) < 0) return;
    // The flag is the opposite of the present state: a watcher already in the set is sent 0
    // (forbid), another one 1 (allow).
    platform::ui::SendMessage(GetWindowId(), WM_LOOKONPERMIT, static_cast<std::uint64_t>(SelectedUser()),
                              IsAllowed(SelectedUser()) ? 0 : 1);
}

void CMJGamePlayerView::OnLookOnPermit(int watcher, int allow) {
    IMJConnection* conn = m_pMJApp ? m_pMJApp->GetMJConnection() : nullptr;
    // Status 0 counts as not sent. Returning here keeps the set, and with it the menu's wording,
    // in line with what the server was told.
    if (!conn || conn->AnswerLookOn(watcher, allow).nStatus == 0) return;
    if (allow != 0) {
        m_allowed.insert(watcher);
    } else {
        m_allowed.erase(watcher);
    }
    if (!m_pChat) return;
    // Six 32-bit fields at offsets 0 to 20 fill the 24 bytes exactly; the last one is reduced to 0
    // or 1 whatever allow holds.
    std::array<std::uint8_t, 24> record{};
    (void)platform::WriteI32(record, 0, m_pMJApp->GetUserID());
    (void)platform::WriteI32(record, 4, m_pMJApp->GetRoomID());
    (void)platform::WriteI32(record, 8, m_pMJApp->GetTableNo());
    (void)platform::WriteI32(record, 12, m_pMJApp->GetChairNo());
    (void)platform::WriteI32(record, 16, watcher);
    (void)platform::WriteI32(record, 20, allow != 0 ? 1 : 0);
    m_pChat->AddLookOnLine(record);
}

void CMJGamePlayerView::UpdateScores(Body body) {
    if (m_pResults) m_pResults->AddRoundColumn();
    m_allowed.clear();
    CGamePlayerView::UpdateScores(body);
}

std::int64_t CMJGamePlayerView::OnMessage(platform::ui::Message& m) {
    if (m.message == WM_LOOKONPERMIT) {
        OnLookOnPermit(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
        return 0;
    }
    return CGamePlayerView::OnMessage(m);
}
