// CMJGameApp: the application layer shared by the platform's mahjong games,
// on the framework's CGameApp. It hands the game components to each other
// (the seat model's host is this object), copies the table's chair count,
// seat-map values and render mode into every component, plays the game's
// sounds unless the player asked for silence, and recovers the table after a
// network fault.
//
// It is also the game object's host (CMJGameAppHost, handed to the game at
// construction). What it needs of the table (whether a hand is being played,
// and rebuilding the table once the server has sent it again) goes through
// CMJGameTable; by default that is the game object of GetGame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/ClientUtil.h"
#include "client/GameApp.h"
#include "client/core/SeatHost.h"
#include "mahjong/ui/MJGameAppHost.h"
#include "platform/Clock.h"

class CMJGame;
class CMJGameTableView2;
class IMJConnection;
class ITableGame;
class CSeatPlates;
struct PLAYERINFO;

// The game table as the application sees it.
class CMJGameTable {
public:
    virtual ~CMJGameTable() = default;
    // The game object's playing flag: a hand is being played.
    virtual bool IsPlaying() = 0;
    // After the table was sent again (request 201140): clear the table,
    // rebuild it from the game information and redraw all of it.
    virtual void RestoreTable() = 0;
};

class CMJGameApp : public CGameApp, public CSeatHost {
public:
    // The clock paces the network-fault retries.
    CMJGameApp(std::string gameCode, int defaultPort, int majorVersion, int minorVersion,
               platform::Clock& clock = platform::SystemClock());

    // The game components; null here, the product supplies them.
    virtual CMJGame* GetGame() { return nullptr; }
    // What the game object is given as its host.
    CMJGameHost& GetGameHost() { return m_gameHost; }
    virtual CSeatPlates* GetSeatPlates() { return nullptr; }
    // The mahjong requests' connection; null here, the product supplies it.
    virtual IMJConnection* GetMJConnection() { return nullptr; }
    // The game the table pane hosts; null until the engine-drawn game exists.
    virtual ITableGame* GetTableGame() { return nullptr; }
    // The main window's table pane, whose window timers the game's host
    // calls run on; null while there is no main window.
    virtual CMJGameTableView2* GetTablePane() { return nullptr; }
    // Set when the chat pane could not be made and a plain pane took its
    // place; it stays set for the life of the program.
    void SetChatFallback() { m_bChatFallback = true; }
    bool IsChatFallback() const { return m_bChatFallback; }
    CGameInfo* GetGameInfo() override { return nullptr; }

    // A waited mahjong request failed while the socket is still connected:
    // up to three table resyncs (201140), 3 s apart; the table is rebuilt
    // when one is answered, otherwise the player is told and the main window
    // closes.
    virtual void OnNetworkFault();
    // The player-details window for one player record.
    virtual void ShowPlayerInfo(PLAYERINFO& /*player*/) {}
    virtual int IsRejectLookOn() { return 0; }
    virtual void ShowSettings() {}
    // The value into the seat plates, the game object and the game information.
    virtual void SetChairCount(int count);
    virtual void SetTableParam2(int value);
    virtual void SetTableParam3(int value);
    virtual void SetRenderMode(int mode);
    int GetRenderMode() const { return m_nRenderMode; }
    // The background of the list and chat panes: red 240, green 255, blue 255.
    virtual ColorRef GetListBkColor() { return 16777200; }

    bool InitInstance(std::string_view commandLine) override;
    int IsGameRunning() override;
    // The program's sound resource of that id, unless the player asked for
    // silence. flags: 0 waits until it has played, 1 (kSndAsync) returns at
    // once, 16 (kSndNoStop) leaves a sound that is playing alone and drops
    // this one.
    void PlaySound(int soundId, int flags) override;
    // A modeless message with the buttons "确定" and "取消".
    virtual void MsgBoxModeless(const std::string& text, int seconds, int type);
    // Posts WM_CLOSE to the window once the seconds have passed (from the
    // event loop), so that a message shown before closing can be read.
    virtual void CloseWindowAfter(platform::ui::WindowId window, int seconds);

    // Another table in place of the game object's; null restores the game's.
    void SetGameTable(CMJGameTable* table) { m_pTable = table != nullptr ? table : &m_gameTable; }

    // CSeatHost, answered from the application's records.
    int GetChairNo() override { return CGameApp::GetChairNo(); }
    int GetSeatUserID(int chair) override { return CGameApp::GetSeatUserID(chair); }
    int GetSeatVoiceSet(int chair) override;
    std::string GetSeatName(int chair) override { return CGameApp::GetSeatName(chair); }
    std::string GetExeDir() override { return CGameApp::GetExeDir(); }
    void ListVoiceFolders(std::vector<std::string>& list0, std::vector<std::string>& list1) override {
        CGameApp::ListVoiceFolders(list0, list1);
    }
    int GetScreenWidth() override;
    int GetScreenHeight() override;
    bool IsSmallScreen() override { return CGameApp::IsSmallScreen() != 0; }
    // The table pane's size; 0 until the main window has one.
    int GetTableViewWidth() override { return m_nTableViewWidth; }
    int GetTableViewHeight() override { return m_nTableViewHeight; }
    void SetTableViewSize(int width, int height) { m_nTableViewWidth = width, m_nTableViewHeight = height; }
    // Named skin bitmaps come from the skin module of the main window; none yet.
    SkinBitmapHandle GetSkinBitmap(const std::string& /*name*/) override { return nullptr; }
    // The game draws the plate from its record (nothing before the game's
    // screen exists: the plates are drawn with the whole table then).
    void DrawNamePlate(int side) override;
    // The application's clock (screenshot names, time-outs).
    platform::Clock& Clock() { return m_clock; }

private:
    // The game object of GetGame as the table: its playing flag, and the
    // rebuild (clear, rebuild from the game information, redraw all).
    class GameTable final : public CMJGameTable {
    public:
        explicit GameTable(CMJGameApp& app) : m_app(app) {}
        bool IsPlaying() override;
        void RestoreTable() override;

    private:
        CMJGameApp& m_app;
    };

    platform::Clock& m_clock;
    CMJGameAppHost m_gameHost{*this};
    GameTable m_gameTable{*this};
    int m_nRenderMode = 1;
    CMJGameTable* m_pTable = &m_gameTable;
    bool m_bInFault = false;
    bool m_bChatFallback = false;
    int m_nTableViewWidth = 0;
    int m_nTableViewHeight = 0;
};
