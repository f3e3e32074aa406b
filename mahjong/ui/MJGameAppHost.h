// CMJGameAppHost: the mahjong application as the game object's host. Every
// call the game makes on its host is answered from the application: the
// command line's ids and the seats, the game components, the game data
// area, the silence setting, sounds, the log, the chat pane, the ready
// request and the message box. The application owns one and hands it to
// the game at construction.
//
// It is a separate object rather than a second base of the application so
// that the game's host calls and the framework's own operations of the same
// names never have to agree on one signature.
#pragma once

#include "mahjong/table/MJGameHost.h"

class CMJGameApp;

class CMJGameAppHost : public CMJGameHost {
public:
    explicit CMJGameAppHost(CMJGameApp& app) : m_app(app) {}

    int GetUserID() override;
    int GetRoomID() override;
    int GetTableNo() override;
    int GetChairNo() override;
    int IsLookOn() override;
    int GetSeatUserID(int chair) override;

    CGameInfo* GetGameInfo() override;
    CSeatPlates* GetSeatPlates() override;
    IMJConnection* GetMJConnection() override;
    std::span<const std::uint8_t> GetGameData() override;

    int IsSilent() override;
    // Asynchronously, replacing the sound that plays; nothing while silent.
    void PlaySoundFile(const std::string& path) override;
    std::string GetMachineId() override;
    // Into the daily log.
    void WriteLog(const std::string& line) override;
    void AddChatLine(const std::string& markup) override;
    std::string GetSeatName(int chair) override;

    // The table pane's window timers; their ticks reach the game's OnTimer
    // through the pane. Like every window timer they are held back while a
    // request waits for its reply, and a timer due meanwhile fires once
    // afterwards. Without a table pane nothing runs.
    void SetTableTimer(int id, int ms) override;
    void KillTableTimer(int id) override;
    // The pane's one-second count-down clock, started afresh with its phase.
    void StartClockTimer() override;
    int IsClockTimerRunning() override;
    // 0 while the clock does not run.
    int GetClockTimerId() override;

    // 0 with the reason in `error` when there is no connection or the
    // server refused.
    int SendReady(std::string& error) override;
    // The local player's own started record (user, room, table, chair) goes
    // to the notification handler as the server's 201160 would.
    void AnnounceStarted(int userId, int roomId, int tableNo, int chairNo) override;
    void ShowMessage(const std::string& text, int type, int seconds) override;
    std::string GetGameIniPath() override;
    int HasGameData() override;
    // Bit 1 of the command line's game options.
    int IsRandomSeatTable() override;
    int IsRelaunched() override;
    int IsGameRunning() override;
    // Into the application's temp folder, named by the game code, the user
    // id and the application clock's time; the chat pane says where.
    void SaveScreenshot() override;

private:
    CMJGameApp& m_app;
};
