// CMJGamePlayerView: the mahjong player list. To the framework's list it
// adds the look-on permission: the player may allow or forbid an onlooker
// who watches his own chair to see his tiles, from the row's menu (item
// 1906) or from the request note (WM_LOOKONPERMIT). The watchers allowed in
// this hand are kept by user id and forgotten at the hand's result.
#pragma once

#include <unordered_set>

#include "client/GamePlayerView.h"
#include "mahjong/protocol/MJNotifyBodies.h"

class CAdvertBetView;
class CMJGameApp;
class CMJGameChatView;

class CMJGamePlayerView : public CGamePlayerView {
public:
    static constexpr int kTemplateId = 149;

    explicit CMJGamePlayerView(CMJGameApp* app, QWidget* parent = nullptr);

    // The panes the look-on line and the round columns go to; may stay null.
    void SetChatPane(CMJGameChatView* chat) { m_pChat = chat; }
    void SetResultsPane(CAdvertBetView* results) { m_pResults = results; }

    void OnInitialUpdate() override;
    // Item 1906: greyed unless the row is an onlooker of the own chair and
    // the local user plays; "允许%s看牌", or "禁止%s看牌" once allowed.
    void OnPrepareContextMenu(int row, CIconMenu* menu) override;
    void OnCommand(int command) override;
    // Command 1906 for the selected user: asks the pane to toggle his permission.
    void OnAllowLookOn();
    // Sends the answer; the allowed set and the chat line change only when
    // the answer went out.
    void OnLookOnPermit(int watcherUserId, int allow);
    void UpdateScores(Body body) override;

    bool IsAllowed(int userId) const { return m_allowed.count(userId) != 0; }

protected:
    std::int64_t OnMessage(platform::ui::Message& message) override;

private:
    CMJGameApp* m_pMJApp;
    CMJGameChatView* m_pChat = nullptr;
    CAdvertBetView* m_pResults = nullptr;
    std::unordered_set<int> m_allowed;
};
