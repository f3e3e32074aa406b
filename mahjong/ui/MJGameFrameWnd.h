// CMJGameFrameWnd: the mahjong layer's main frame. Below a slim dialog bar
// its client area is split in two: the engine-drawn table on the left and,
// on the right, a column of four panes (operation bar, results, player list,
// chat). The product's frame builds the panes (OnCreateClient); this class
// finds them, skins the splitters, tells the panes that the game was entered
// and carries out what the mahjong notifications ask of them.
//
// The chat pane may be missing: when it could not be made a plain pane
// takes its cell and GetChatView answers null for the rest of the program.
#pragma once

#include <string>

#include "client/FlatSplitterWnd.h"
#include "client/GameFrameWnd.h"
#include "mahjong/ui/MJNotifyPanes.h"

class CAdvertBetView;
class CGameInfo;
class CMJGameApp;
class CMJGameChatView;
class CMJGamePlayerView;
class CMJGameTableView2;
class CMJOperateView;

class CMJGameFrameWnd : public CGameFrameWnd, public IMJNotifyPanes {
public:
    static constexpr int kDialogBarId = 141;
    static constexpr int kFirstPaneId = 0xE900;
    // The latest the results pane's browser starts after the panes' initial
    // update, should the table show no frame before.
    static constexpr int kWebViewLatestMs = 3000;

    explicit CMJGameFrameWnd(CMJGameApp* app, QWidget* parent = nullptr);

    // The base's creation, the panes, then the dialog bar; false when any fails.
    bool OnCreate() override;
    // Builds the splitters and the panes; false when a pane could not be made.
    virtual bool OnCreateClient() { return false; }
    // Each pane builds its controls; called once the frame is shown.
    virtual void InitialUpdatePanes();

    ITablePane* GetTableView() override;
    IChatPane* GetChatView() override;
    IPlayerPane* GetPlayerView() override;
    QWidget* GetDialogBar() override { return m_pDialogBar; }
    CMJGameTableView2* GetTablePane() const { return m_pTable; }
    CMJOperateView* GetOperateView() const { return m_pOperate; }
    CAdvertBetView* GetAdvertView() const { return m_pAdvert; }
    CMJGamePlayerView* GetPlayerPane() const { return m_pPlayers; }
    // Null while the chat pane is replaced.
    CMJGameChatView* GetChatPane() const;
    CGameInfo* GetLayoutInfo() const;
    CFlatSplitterWnd* OuterSplitter() const { return m_pOuter; }
    CFlatSplitterWnd* InnerSplitter() const { return m_pInner; }

    void ApplySplitterSkin() override;

    // What the mahjong notifications ask of the panes.
    void AddStartedLine(MJBody record) override;
    void AddLookOnLine(MJBody record) override;
    void AddNewHandLine() override;
    void AddHandResultLine() override;
    void RestartClock() override;
    void StopCountdown() override;
    void UpdateScores(MJBody record) override;
    void ShowRequestPopup(int userId) override;
    bool HasAdvertView() override { return m_pAdvert != nullptr; }
    void PostAdvertText(const std::string& text) override;
    void ClickRankingRefresh() override;
    void BringToFront() override;
    void ShowMessageAndClose(const std::string& text) override;

protected:
    std::int64_t OnMessage(platform::ui::Message& message) override;
    // Chat, player list and table are told in this order; then the results
    // pane gets the advert address.
    std::int64_t OnGameEntered() override;
    virtual bool CreateDialogBar();

    CMJGameApp* MJApp() const { return m_pMJApp; }

    // Set by OnCreateClient.
    CFlatSplitterWnd* m_pOuter = nullptr;
    CFlatSplitterWnd* m_pInner = nullptr;
    CMJGameTableView2* m_pTable = nullptr;
    CMJOperateView* m_pOperate = nullptr;
    CAdvertBetView* m_pAdvert = nullptr;
    CMJGamePlayerView* m_pPlayers = nullptr;
    CMJGameChatView* m_pChat = nullptr;
    QWidget* m_pChatCell = nullptr;  // the chat pane or what replaced it

private:
    CMJGameApp* m_pMJApp;
    QWidget* m_pDialogBar = nullptr;
};
