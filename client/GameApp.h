// CGameApp: the framework's application. It knows the client's place in the
// platform (the lobby's command line, the lobby's site and table records, the
// 8 seated players and 64 onlookers), starts and stops the process (log, skin,
// command line, communication thread, connection and version check), talks to
// the lobby window, and offers message boxes, signed web addresses, avatars
// and level titles to the rest of the client. The mahjong layer and the
// product derive from it; the one application object is the product's.
#pragma once

#include <QPixmap>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "client/AppServices.h"
#include "client/core/LobbyRecords.h"
#include "client/SkinManager.h"
#include "platform/LobbyChannel.h"
#include "platform/ui/Messages.h"

class CGameCommThread;
class CGameConnection;
class CGameNotifyHandler;
class CSkinManager;
class IGameFrame;

// One signature request. Only its token travels to the lobby and back; the
// record stays in the application's list until the application ends.
struct SIGNREQUEST {
    int nUserId = 0;
    std::uint32_t nToken = 0;
    std::atomic<bool> bEvent{false};
    std::string text;  // at most 255 bytes
};

class CGameApp : public IAppServices {
public:
    CGameApp(std::string gameCode, int defaultPort, int majorVersion, int minorVersion);
    virtual ~CGameApp();
    CGameApp(const CGameApp&) = delete;
    CGameApp& operator=(const CGameApp&) = delete;

    // The one application object (set by the constructor).
    static CGameApp* Instance();

    // Start-up and shut-down; `commandLine` is the lobby's single argument.
    virtual bool InitInstance(std::string_view commandLine);
    virtual int ExitInstance();

    // Layer hooks.
    // Nonzero while the main frame's table pane runs its one-second clock.
    virtual int IsGameRunning();
    virtual CGameNotifyHandler* GetNotifyHandler() { return nullptr; }
    virtual CSkinManager* GetSkinManager() { return &m_skinManager; }
    virtual CGameConnection* GetConnection() { return nullptr; }
    virtual int GetEnterFlag() { return 0; }
    // The buffer that receives the enter-game reply.
    virtual std::span<std::uint8_t> GetGameDataBuffer() { return {}; }
    virtual void PlaySound(int /*soundId*/, int /*flags*/) {}
    virtual int IsSilent() { return 0; }
    virtual void StartLobby();
    // A new copy of the program with the current command line (look-on off,
    // relaunched flag on), or with the given argument. Nothing here calls them.
    virtual void Relaunch();
    virtual void RelaunchWithArgs(const std::string& argument);
    // The command line Relaunch passes, in double quotes.
    std::string MakeRelaunchLine() const;
    virtual void LeaveTable();
    virtual void ListVoiceFolders(std::vector<std::string>& list0, std::vector<std::string>& list1);
    virtual void SetTablePlayers(std::span<const std::uint8_t> tablePlayers);
    std::string AppendSignedQuery(const std::string& url, int signFlag) override;
    // Stops the count-down of the main frame's table pane.
    virtual void StopTableCountdown();

    // The command line.
    [[nodiscard]] bool ParseCommandLine(std::string_view commandLine);
    int GetGameID() const { return m_nGameId; }
    const std::string& GetServerHost() const { return m_szServerHost; }
    int GetRoomID() const { return m_nRoomId; }
    std::uint32_t GetHallWnd() const { return m_nHallWnd; }
    int GetUserID() const { return m_nUserId; }
    int GetTableNo() const { return m_nTableNo; }
    int GetChairNo() const { return m_nChairNo; }
    int IsLookOn() const { return m_nLookOn; }
    int GetRelaunchFlag() const { return m_nRelaunched; }
    int GetServerPort() const { return m_nServerPort; }
    const std::string& GetGameTitle() const override { return m_szTitle; }
    int GetField4() const { return m_nField4; }
    int GetOptionBits() const { return m_site.GetInt(16); }
    void SetOptionBits(int bits) { m_site.SetInt(16, bits); }
    int GetOptionBits2() const { return m_site.GetInt(292); }
    int GetField14() const { return m_site.GetInt(308); }
    bool TestRoomFlag14() const { return GetOptionBits() & 0x4000; }
    bool TestRoomFlag2() const { return GetOptionBits() & 0x4; }
    bool TestGameFlag6() const { return GetOptionBits2() & 0x40; }
    bool TestGameFlag1() const { return GetOptionBits2() & 0x2; }
    int GetMajorVersion() const { return m_nMajor; }
    int GetMinorVersion() const { return m_nMinor; }
    const std::string& GetGameCode() const { return m_strGameCode; }
    int IsSmallScreen() const { return m_bSmallScreen; }
    int GetPlayFlag() const { return m_nPlayFlag; }
    void SetPlayFlag(int v) { m_nPlayFlag = v; }
    int GetSiteNo() const { return m_site.GetInt(12); }
    int GetEnterParam() const { return m_site.GetInt(304); }
    std::string GetPlaceName() const { return m_site.GetText(20, 64); }
    std::string GetPlaceName2() const { return m_site.GetText(212, 68); }
    std::string GetAdvertWebRoot() const { return m_site.GetText(84, 64); }
    std::string GetNoticeWebRoot() const { return m_site.GetText(148, 64); }
    int GetNoticePeriod() const { return m_site.GetInt(280); }
    void SetRequiredVersion(int major, int minor) { m_nReqMajor = major, m_nReqMinor = minor; }
    int GetRequiredMajor() const { return m_nReqMajor; }
    int GetRequiredMinor() const { return m_nReqMinor; }
    void SetLostWhilePlaying(int v) { m_nLostWhilePlaying = v; }
    void SetChatPaneMissing(int v) { m_nChatPaneMissing = v; }
    char* GetAdvertText() { return m_szAdvert; }

    const HALLSITEINFO& GetSiteInfo() const { return m_site; }
    const HALLTABLEINFO& GetTableInfo() const { return m_table; }
    PLAYERINFO& Seat(int chair) { return m_seats[static_cast<std::size_t>(chair)]; }
    PLAYERINFO& Onlooker(int i) { return m_onlookers[static_cast<std::size_t>(i)]; }

    // Player lookups: seats first, then onlookers; the first match wins.
    PLAYERINFO* FindPlayer(int userId);
    int IsPlayerPresent(int userId) { return FindPlayer(userId) != nullptr; }
    std::string GetPlayerName(int userId);
    std::string GetPlayerDisplayName(int userId);
    int GetSeatUserID(int chair) const;
    std::string GetSeatName(int chair) const;
    std::string GetSeatDisplayName(int chair) const;
    int GetPlayerChair(int userId);
    int GetPlayerAvatarId(int userId);
    int IsFriend(int userId);
    int IsUnwelcome(int userId);
    int IsAcquaintance(int userId);

    // Records from the lobby and the server.
    [[nodiscard]] bool CopyTableRecord(std::span<const std::uint8_t> payload);
    void PlayerFromEntry(PLAYERINFO& out, const PLAYERENTRY& entry);
    void EntryFromPlayer(PLAYERENTRY& out, const PLAYERINFO& player);
    std::string GetLevelTitle(int levelIndex) const;

    // Paths (GBK, '\' separated as the program builds them) and web addresses.
    std::string GetExeDir() const;
    std::string GetTempDir() const;
    std::string GetGameIniPath() const override;
    std::string GetSkinSetting() const;
    std::string GetUserDataPath() const;
    std::string GetHallIniPath() const;
    std::string GetPortraitDir() const;
    std::string GetRulesUrl() const;
    std::string GetSkinPageUrl() const;
    std::string GetAdvertUrl() const;
    static std::string GetWebRoot();
    // True when a signature may be appended for this address: the platform's
    // own web root or the site's advert and notice roots.
    bool IsPlatformUrl(std::string_view url) const;

    // The lobby.
    std::int64_t NotifyHallWindow(platform::ui::WindowId mainWindow);
    void NotifyHall(std::uint64_t value);
    bool IsHallWindow() const;
    platform::LobbyChannel& Lobby() { return m_lobby; }
    std::string GetSignature();
    // Takes a code 14 answer (enciphered); on the communication thread.
    void OnSignAnswer(const std::vector<std::uint8_t>& enciphered);
    bool DecipherLobbyData(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) const;
    void SetLobbyKey(const std::array<std::uint8_t, 16>& key) { m_lobbyKey = key; }
    void SetServerKey(const std::array<std::uint8_t, 16>& key) { m_serverKey = key; }
    const std::array<std::uint8_t, 16>& GetServerKey() const { return m_serverKey; }
    // The key of the HTML panes' whitelist file.
    void SetWhitelistKey(const std::array<std::uint8_t, 16>& key) { m_whitelistKey = key; }
    const std::array<std::uint8_t, 16>& GetWhitelistKey() const { return m_whitelistKey; }

    // The communication thread.
    [[nodiscard]] bool StartCommThread();
    void StopCommThread();
    CGameCommThread* GetCommThread() { return m_commThread.get(); }
    void ShowCommStatus(const char* text, bool show);
    bool ShowCommStatusFor(const char* text, int seconds);

    // Connection and table.
    [[nodiscard]] virtual bool ConnectServer();
    void CloseConnection();

    // The main window (the frame); 0 until it exists.
    platform::ui::WindowId GetMainWindow() const override { return m_mainWindow; }
    void SetMainWindow(platform::ui::WindowId w) { m_mainWindow = w; }
    // The main frame, whose table pane runs the clock; null while there is none.
    IGameFrame* GetMainFrame() const { return m_pMainFrame; }
    void SetMainFrame(IGameFrame* frame) { m_pMainFrame = frame; }
    platform::ui::WindowId GetChatWindow() const { return m_chatWindow; }
    void SetChatWindow(platform::ui::WindowId w) { m_chatWindow = w; }

    // User-interface services (texts GBK).
    int MsgBox(const std::string& text, const std::string& ok, const std::string& cancel, int* seconds, int type,
               int extraHeight = 0, int extraWidth = 0, int hideCancel = 0, int focusOk = 0);
    void MsgBoxModeless(const std::string& text, const std::string& ok, const std::string& cancel, int seconds,
                        int type, int extraHeight = 0, int extraWidth = 0, int hideCancel = 0, int focusOk = 0);
    void MsgBoxModelessUrl(const std::string& text, const std::string& ok, const std::string& cancel,
                           const std::string& url, int signFlag, int seconds, int type, int extraHeight = 0,
                           int extraWidth = 0, int hideCancel = 0, int focusOk = 0);
    void AddChatLine(const std::string& markup);
    void OpenUrlAsync(const std::string& url, int signFlag);

    void LoadAvatar(int avatarId);
    int GetAvatarIndex(int avatarId) const;
    void LoadSeatAvatars();
    const std::vector<QPixmap>& GetAvatars32() const { return m_avatars32; }
    const std::vector<QPixmap>& GetAvatars16() const { return m_avatars16; }

protected:
    // Writes the lobby's records of a failure or a close to the lobby.
    HALLSTATUS MakeHallStatus(std::uint64_t value) const;
    void RouteLobbyPacket(platform::LobbyPacket packet);

private:
    int m_bSmallScreen = 0;
    int m_nReqMajor = 0, m_nReqMinor = 0;
    int m_nMajor = 0, m_nMinor = 0;
    int m_nDefaultPort = 0;
    std::string m_strGameCode;
    int m_nChatPaneMissing = 0;
    int m_nLostWhilePlaying = 0;
    int m_nPlayFlag = 0;

    // The command-line block.
    int m_nGameId = 0;
    std::string m_szServerHost;  // at most 31 bytes
    int m_nRoomId = 0;
    std::uint32_t m_nHallWnd = 0;
    int m_nField4 = 0;
    int m_nUserId = 0;
    int m_nTableNo = -1;
    int m_nChairNo = -1;
    int m_nLookOn = 0;
    int m_nRelaunched = 0;
    int m_nServerPort = 0;
    std::string m_szTitle;  // at most 127 bytes

    HALLSITEINFO m_site;
    HALLTABLEINFO m_table;
    std::array<PLAYERINFO, kSeatCount> m_seats;
    std::array<PLAYERINFO, kOnlookerCount> m_onlookers;

    std::vector<QPixmap> m_avatars32, m_avatars16;
    std::map<int, int> m_avatarMap;
    std::map<int, std::string> m_levelTitles;

    std::mutex m_signLock;
    std::vector<std::unique_ptr<SIGNREQUEST>> m_signRequests;
    char m_szAdvert[256] = {};

    std::array<std::uint8_t, 16> m_lobbyKey{};
    std::array<std::uint8_t, 16> m_serverKey{};
    std::array<std::uint8_t, 16> m_whitelistKey{};
    CSkinManager m_skinManager{this};
    platform::LobbyChannel m_lobby;
    std::unique_ptr<CGameCommThread> m_commThread;
    // Stopped threads stay until the application ends: a connection still
    // open names its thread as the owner of its events.
    std::vector<std::unique_ptr<CGameCommThread>> m_stoppedCommThreads;
    platform::ui::WindowId m_mainWindow = 0;
    IGameFrame* m_pMainFrame = nullptr;
    platform::ui::WindowId m_chatWindow = 0;
};

// The application object, as the program's other layers reach it.
inline CGameApp* AfxGetGameApp() { return CGameApp::Instance(); }
