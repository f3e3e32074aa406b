// CMJNotifyHandler: the mahjong layer's notification handler. It does what
// the mahjong codes ask of the game information, the seat plates and the
// panes, hands every notification of the table to the game's one door
// (CMJGame2::OnTableNotify), and every other code to the framework's
// handler. Bodies are checked by the decoders and the game's handlers; a
// notification without the component it needs (no game yet, no pane) is
// skipped.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "client/GameNotifyHandler.h"
#include "mahjong/ui/MJNotifyPanes.h"

class CMJGame2;
class CMJGameApp;

class CMJNotifyHandler : public CGameNotifyHandler {
public:
    explicit CMJNotifyHandler(CMJGameApp& app);

    int OnNotify(std::uint32_t code, std::span<const std::uint8_t> body) override;
    void OnScoreUpdate(std::span<const std::uint8_t> body) override;
    void OnPlayerQuit(std::span<const std::uint8_t> body) override;
    // The table record that follows a random seat assignment is a new hand.
    void OnRandomSeatTail(std::span<const std::uint8_t> data) override { ForwardToNewHand(data); }
    void ForwardToNewHand(std::span<const std::uint8_t> data) { OnNewHand(data); }

    virtual void OnNewHand(MJBody body);
    virtual void OnHandResult(MJBody body);
    virtual void OnPlayerStarted(MJBody body);
    virtual void OnDiscard(MJBody body);
    virtual void OnLookOnAsked(MJBody body);
    virtual void OnLookOnAnswer(MJBody body);
    virtual void OnNetworkBroken(MJBody body);
    virtual void OnWaitTable(MJBody body);
    virtual void OnAdvertText(MJBody body);

    // The mahjong panes; without them every pane action is skipped.
    void SetPanes(IMJNotifyPanes* panes) { m_pPanes = panes ? panes : &m_noPanes; }
    // The last advert text (211400), kept for the ranking refresh.
    const std::string& GetAdvertText() const { return m_strAdvertText; }

protected:
    CMJGameApp& MJApp() const { return *m_pMJApp; }
    CMJGame2* Game() const;
    // Hands a notification of the table to the game's door: 1 taken, 0
    // dropped by the game (a body it cannot read), -1 without a game.
    int ToGame(std::uint32_t code, MJBody body);
    IMJNotifyPanes& Panes() const { return *m_pPanes; }
    // The advert pane's page clicks "刷新排名" once an advert text came.
    void RefreshRanking();

private:
    CMJGameApp* m_pMJApp;
    IMJNotifyPanes m_noPanes;
    IMJNotifyPanes* m_pPanes = &m_noPanes;
    std::string m_strAdvertText;
};
