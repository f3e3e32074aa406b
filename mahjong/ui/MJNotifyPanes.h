// What the mahjong notifications ask of the main frame and its panes beyond
// the framework's IGameFrame: the mahjong chat lines, the table pane's clock,
// the player pane's scores and pop-up, the advert pane and the frame's own
// boxes. The mahjong frame implements it; every call has a default that does
// nothing, for a pane that does not exist.
#pragma once

#include <string>

#include "mahjong/protocol/MJNotifyBodies.h"

class IMJNotifyPanes {
public:
    virtual ~IMJNotifyPanes() = default;

    // Chat pane.
    virtual void AddStartedLine(MJBody record) { (void)record; }
    virtual void AddLookOnLine(MJBody record) { (void)record; }
    virtual void AddNewHandLine() {}
    virtual void AddHandResultLine() {}
    // Table pane: restart the one-second clock timer; stop the count-down.
    virtual void RestartClock() {}
    virtual void StopCountdown() {}
    // Player pane.
    virtual void UpdateScores(MJBody record) { (void)record; }
    virtual void ShowRequestPopup(int userId) { (void)userId; }
    // Advert pane: the text (the pane keeps its own copy) and a click on the
    // page's element labelled "刷新排名".
    virtual bool HasAdvertView() { return false; }
    virtual void PostAdvertText(const std::string& text) { (void)text; }
    virtual void ClickRankingRefresh() {}
    // Frame.
    virtual void BringToFront() {}
    virtual void ShowExitConsent(int userId, const std::string& reason) { (void)userId, (void)reason; }
    // A plain message box, then the main window is destroyed.
    virtual void ShowMessageAndClose(const std::string& text) { (void)text; }
};
