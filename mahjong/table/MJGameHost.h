// What the mahjong game object asks of the application around it: the
// player's place in the platform, the game information and the game data
// area, the seat plates (for the voice folders), the silence setting, the
// sound player and the mahjong connection. The mahjong application
// implements it and hands it to the game object at construction; tests pass
// a fake. Every call is made on the user-interface thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>

class CGameInfo;
class CSeatPlates;
class IMJConnection;

class CMJGameHost {
public:
    virtual ~CMJGameHost() = default;

    // The command line's ids; the chair is the one the player sits in, or
    // the one he watches when he only looks on. Read afresh on every call.
    virtual int GetUserID() = 0;
    virtual int GetRoomID() = 0;
    virtual int GetTableNo() = 0;
    virtual int GetChairNo() = 0;
    virtual int IsLookOn() = 0;
    // The user id seated in a chair, 0 for an empty chair.
    virtual int GetSeatUserID(int chair) = 0;

    // Null until the application has them.
    virtual CGameInfo* GetGameInfo() = 0;
    virtual CSeatPlates* GetSeatPlates() = 0;
    virtual IMJConnection* GetMJConnection() = 0;
    // The game data area filled by the enter-game and resync replies.
    virtual std::span<const std::uint8_t> GetGameData() = 0;

    virtual int IsSilent() = 0;
    // Plays a sound file (GBK path) through the engine's sound player.
    virtual void PlaySoundFile(const std::string& path) = 0;
    // The machine identifier sent with a discard.
    virtual std::string GetMachineId() = 0;
    // One line (GBK) for the game's log.
    virtual void WriteLog(const std::string& line) = 0;
    // A line of chat markup (GBK) for the chat pane; nothing without one.
    virtual void AddChatLine(const std::string& markup) { (void)markup; }
    // The name of the player in a chair, empty when the chair is empty.
    virtual std::string GetSeatName(int chair) {
        (void)chair;
        return {};
    }
    // A screen below 601 pixels high.
    virtual int IsSmallScreen() { return 0; }

    // Window timers of the table view, delivered to the game's OnTimer with
    // their id. Setting a running id restarts it; a timer that is due while
    // the thread is busy fires once afterwards, not once per period.
    virtual void SetTableTimer(int id, int ms) { (void)id, (void)ms; }
    virtual void KillTableTimer(int id) { (void)id; }
    // The view's one-second count-down timer (an id of 10000 or more):
    // started, or restarted with its phase, by StartClockTimer.
    virtual void StartClockTimer() {}
    virtual int IsClockTimerRunning() { return 0; }
    virtual int GetClockTimerId() { return 0; }

    // The framework's ready request (201160): 1 when the server took it;
    // otherwise `error` receives the text to show.
    virtual int SendReady(std::string& error) {
        (void)error;
        return 0;
    }
    // The application's message box with OK and Cancel, closing itself
    // after the seconds; type as the framework's message dialogs take it.
    virtual void ShowMessage(const std::string& text, int type, int seconds) { (void)text, (void)type, (void)seconds; }
    // The started line of the chat for the local player's own ready.
    virtual void AnnounceStarted(int userId, int roomId, int tableNo, int chairNo) {
        (void)userId, (void)roomId, (void)tableNo, (void)chairNo;
    }
    // The application already holds game data for the player (a return to
    // a hand in progress).
    virtual int HasGameData() { return 0; }
    // A table whose seats the server assigns, and whether this copy was
    // started by a relaunch.
    virtual int IsRandomSeatTable() { return 0; }
    virtual int IsRelaunched() { return 0; }
    virtual int IsGameRunning() { return 0; }
    // The game's own ini file, empty when there is none.
    virtual std::string GetGameIniPath() { return {}; }
    // The 截屏 button: the screen saved as a JPEG in the temp folder, and a
    // chat line that says where it went or that it could not be saved.
    virtual void SaveScreenshot() {}
};
