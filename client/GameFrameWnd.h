// CGameFrameWnd: the main window of the client. It takes everything that
// comes from outside the user-interface thread's own windows: the lobby's
// WM_COPYDATA messages, the network events the communication thread relays,
// the notice download and the skin menu. It runs the periodic checks (the
// lobby still there, the notice, the statistics), the steps from the
// accepted table record to the entered game, and the disconnect and close
// paths. The mahjong frame derives from it and adds the panes.
//
// Timers: 1 lobby watch (1 s), 2 notice (the site's period; 0 or less is
// off), 3 close after a player quit (3 s, once), 4 apply the chosen skin
// (once), 5 statistics (60 s).
#pragma once

#include <QMainWindow>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "client/GameMessages.h"
#include "client/GamePanes.h"
#include "client/NoticeDownload.h"

class CGameApp;

inline constexpr std::uint32_t WM_NOTICEREADY = 0x8617;
inline constexpr std::uint32_t WM_SKINCOMMAND = 0x85B4;

class CGameFrameWnd : public QMainWindow, public IGameFrame {
public:
    enum TimerId : std::uint32_t {
        kLobbyTimer = 1,
        kNoticeTimer = 2,
        kCloseTimer = 3,
        kSkinTimer = 4,
        kStatsTimer = 5
    };
    static constexpr int kSkinMore = 20000, kSkinFirst = 20001, kSkinLast = 20064;

    explicit CGameFrameWnd(CGameApp* app, QWidget* parent = nullptr);
    ~CGameFrameWnd() override;
    CGameFrameWnd(const CGameFrameWnd&) = delete;
    CGameFrameWnd& operator=(const CGameFrameWnd&) = delete;

    // Skins the window and starts the lobby watch.
    virtual bool OnCreate();

    platform::ui::WindowId GetWindow() const override { return m_window; }
    virtual QWidget* GetDialogBar() { return nullptr; }
    ITablePane* GetTableView() override { return nullptr; }
    IChatPane* GetChatView() override { return nullptr; }
    IPlayerPane* GetPlayerView() override { return nullptr; }
    void ClearAcceptLeave() override { m_bAcceptLeave = 0; }
    bool AcceptsLeave() const { return m_bAcceptLeave != 0; }
    void FetchNotice() override;

    // The panes that hear WM_GAMEENTERED, in the order they were added.
    void AddPaneWindow(platform::ui::WindowId pane) { m_panes.push_back(pane); }

    virtual void OnLobbyData(std::span<const std::uint8_t> /*data*/) {}
    virtual void ApplySplitterSkin() {}
    virtual void OnDisconnect();
    // A lobby leave order {lobby window, user, table, chair} was taken.
    virtual void OnPlayerExited(std::span<const std::uint8_t> order);
    virtual bool ConfirmExit();
    virtual void SetStatsTimer(int seconds);
    void StartStatsTimer() { SetStatsTimer(60); }
    // The close flow; true when the window goes.
    virtual bool OnClose();

    // The lobby's codes 1, 4, 6, 7 and 13, enciphered as they came.
    std::int64_t OnCopyData(const CopyDataPayload& data);
    void OnNetEvent(NetEventPayload& event);
    void OnTimer(std::uint32_t id);
    std::uint32_t LastNetTick() const { return m_nLastNetTick; }
    bool IsTimerOn(std::uint32_t id) const;

protected:
    virtual std::int64_t OnMessage(platform::ui::Message& message);
    // The panes' part of WM_GAMEENTERED: each added pane is told, in order.
    virtual std::int64_t OnGameEntered();
    void OnTableRecord();
    void OnEnterGame();
    void OnLobbyLeave(std::span<const std::uint8_t> order);
    void OnSkinMenu(const QRect& button);
    void OnSkinCommand(int command);
    void ApplyChosenSkin();
    void OnNoticeDownloaded(const NOTICEJOB& job);
    void SetFrameTimer(std::uint32_t id, std::uint32_t ms);
    void KillFrameTimer(std::uint32_t id);
    // The window goes and the application ends, without the close flow's
    // questions, leave request or word to the lobby.
    void DestroyFrame();

    void closeEvent(QCloseEvent* event) override;

    CGameApp* App() const { return m_pApp; }

private:
    CGameApp* m_pApp;
    platform::ui::WindowId m_window = 0;
    std::uint32_t m_timers = 0;  // bit n: timer n runs
    std::uint32_t m_nLastNetTick = 0;
    int m_bAcceptLeave = 1;
    bool m_bClosing = false;
    std::vector<platform::ui::WindowId> m_panes;
    std::unique_ptr<CNoticeDownload> m_notice;
};
