// CTarqApp: the product's application. It embeds the components of the game
// (the connection with the mahjong and leave requests, the notification
// handler, the game information, the seat plates), reads the product's
// settings at start and writes them back at a normal exit, and shows the
// settings and player-details dialogs.
//
// The main window is the product's frame with its panes; the game object is
// embedded here too and reached through GetGame.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <span>
#include <string_view>

#include "client/GameNotifyHandler.h"
#include "client/core/SeatPlates.h"
#include "mahjong/tarq/TarqGame.h"
#include "mahjong/tarq/TarqGameData.h"
#include "mahjong/tarq/TarqSettings.h"
#include "mahjong/ui/MJGameApp.h"
#include "mahjong/tarq/ui/PlayerInfoDlg.h"
#include "mahjong/tarq/ui/TarqConnect.h"
#include "mahjong/tarq/ui/TarqNotify.h"

class CEngineTableGame;
class CMainFrame;
class CQtEngineHost;
class ResourceManager;

class CTarqApp : public CMJGameApp {
public:
    explicit CTarqApp(platform::Clock& clock = platform::SystemClock());
    ~CTarqApp() override;

    bool InitInstance(std::string_view commandLine) override;
    int ExitInstance() override;
    // The main window: the product's frame with its panes, shown maximised;
    // the lobby and the communication thread are then told its window.
    // True when it was made.
    virtual bool CreateMainWindow();
    CMainFrame* GetFrame() const { return m_frame.get(); }

    void ReadSettings();
    [[nodiscard]] bool WriteSettings();
    const TarqSettings& GetSettings() const { return m_settings; }
    void SetSettings(const TarqSettings& settings) { m_settings = settings; }

    CMJGame* GetGame() override { return &m_game; }
    CTarqGame& GetTarqGame() { return m_game; }
    CSeatPlates* GetSeatPlates() override { return &m_seatPlates; }
    CGameInfo* GetGameInfo() override { return &m_gameData; }
    CTarqGameData& GetTarqGameData() { return m_gameData; }
    CGameNotifyHandler* GetNotifyHandler() override { return &m_notify; }
    // The mahjong frame hands its panes to it (CMJNotifyHandler::SetPanes).
    CTarqNotify& GetTarqNotify() { return m_notify; }
    CGameConnection* GetConnection() override { return &m_connection; }
    CTarqConnect& GetTarqConnect() { return m_connection; }
    IMJConnection* GetMJConnection() override { return &m_connection; }
    std::span<std::uint8_t> GetGameDataBuffer() override { return m_gameData.GetGameData(); }
    // 1 when quick drawing is on; it travels with the enter-game request.
    int GetEnterFlag() override { return m_settings.nQuickCatch != 0 ? 1 : 0; }
    int IsSilent() override { return m_settings.nSilence; }
    int IsRejectLookOn() override { return m_settings.nRejectKanPaiAsk; }

    // The settings dialog, modal; OK takes its values over at once.
    void ShowSettings() override;
    // The details window of the player (created on first use, then reused).
    // For an onlooker's record the name of the player he watches is put into
    // the record first.
    void ShowPlayerInfo(PLAYERINFO& player) override;
    // The game the table pane hosts: the embedded game behind the pane's
    // seam, made on the first call.
    ITableGame* GetTableGame() override;
    CMJGameTableView2* GetTablePane() override;
    CPlayerInfoDlg* GetPlayerInfoDlg() const { return m_pPlayerInfo.data(); }

    // The main window's widget, the parent of the dialogs; null until the
    // frame exists.
    QWidget* GetMainWidget() const { return m_pMainWidget; }
    void SetMainWidget(QWidget* widget) { m_pMainWidget = widget; }

protected:
    // Puts the details window with its right edge 5 pixels left of the
    // player pane and its top at the table pane's top; nothing happens
    // before the frame exists.
    virtual void PlacePlayerInfo(QWidget& dialog);
    // The settings dialog's answer: IDOK with the values, or anything else.
    virtual int RunSettingsDialog(TarqSettings& settings);

private:
    TarqSettings m_settings{0, 0, 0};
    CTarqConnect m_connection;
    CTarqNotify m_notify;
    CTarqGameData m_gameData;
    // The engine behind the table pane: the shared resources and the
    // window's side of the engine, made first because the game is an engine
    // scene over them.
    std::unique_ptr<ResourceManager> m_resources;
    std::unique_ptr<CQtEngineHost> m_engineHost;
    CTarqGame m_game;
    CSeatPlates m_seatPlates;
    QPointer<CPlayerInfoDlg> m_pPlayerInfo;
    QPointer<QWidget> m_pMainWidget;
    // The game as the table pane sees it. It and the engine above outlive
    // the frame, whose pane shuts the engine down.
    std::unique_ptr<CEngineTableGame> m_tableGame;
    std::unique_ptr<CMainFrame> m_frame;
};
