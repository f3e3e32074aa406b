// CMainFrame: the product's main window. It builds the mahjong frame's
// panes, and handles the leave requests between the players: before the
// player leaves a running game he asks the others (at most twice a game),
// a request from another seated player slides up a consent note, and the
// answer to it goes to the chat and to the server.
#pragma once

#include <QPointer>

#include <map>
#include <memory>
#include <string>

#include "mahjong/ui/MJGameFrameWnd.h"

class CExitConsentDlg;
class CTarqApp;
class CTarqSettlement;

class CMainFrame : public CMJGameFrameWnd {
public:
    static constexpr int kLeaveSound = 29015;
    static constexpr int kConsentColour = 8421376;
    static constexpr int kConsentSeconds = 30;

    explicit CMainFrame(CTarqApp* app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    bool OnCreateClient() override;
    // While the player has made fewer than two leave requests in this game
    // he gets the request dialog (true when he chose to quit by force);
    // afterwards the framework's leave question.
    bool ConfirmExit() override;
    // A leave request from another player: a consent note, only for a
    // player seated at this table other than oneself, and one note per
    // requester while it is open.
    void ShowExitConsent(int userId, const std::string& reason) override;
    // The consent note's answer: the chat line and the answer to the server.
    void OnExitAnswer(int requesterUserId, int agree);

    // The consent note open for that requester, or null.
    CExitConsentDlg* ConsentNote(int userId) const;
    // The game's settlement over the table pane.
    CTarqSettlement* GetSettlement() const { return m_settlement.get(); }

protected:
    std::int64_t OnMessage(platform::ui::Message& message) override;
    // The chat pane; null when it cannot be made.
    virtual CMJGameChatView* CreateChatPane();

private:
    CTarqApp* m_pTarq;
    std::map<int, QPointer<CExitConsentDlg>> m_consentNotes;
    std::unique_ptr<CTarqSettlement> m_settlement;
};
