// CGameConnection: the client's connection to the game server, a CZokSocket
// with the proxy settings of the lobby's ZavuRize.ini, the cipher key, a
// blocking request with a time-out per code and a text per reply code,
// round-trip statistics, and the framework's own requests.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "client/core/LobbyRecords.h"
#include "net/ZokSocket.h"

class CGameApp;

class CGameConnection : public CZokSocket {
public:
    // A connect through the proxy: the connected descriptor, or -1.
    using ProxyConnector =
        std::function<int(const std::string& host, int port, int type, const std::string& proxyHost, int proxyPort,
                          const std::string& user, const std::string& password, int timeoutSec)>;

    explicit CGameConnection(CGameApp* app);
    ~CGameConnection() override;

    virtual void SetCipherKey();
    virtual void Close();
    // failureKind := 1 when the proxy could not be reached.
    virtual bool Connect(const char* name, const char* host, int port, int* failureKind);
    virtual const std::string& GetProxyHost() const { return m_szProxyHost; }
    virtual void SetNotifyThread(IZokSocketOwner* owner) { m_pNotify = owner; }
    virtual void ReadProxySettings(const std::string& iniPath);
    // One request; see the class comment. With wait false nothing is awaited.
    virtual bool Request(std::string& text, std::uint32_t code, std::span<const std::uint8_t> body, int& replyCode,
                         std::vector<std::uint8_t>* replyBody, bool wait);
    virtual int GetRequestTimeout(std::uint32_t code) const;
    // The text for a reply code; other codes leave the text as it is.
    virtual void GetReplyText(int code, std::string& text) const;
    virtual CGameApp* GetApp() const { return m_pApp; }
    virtual bool QueryGameRunning();
    virtual bool ResyncTable();
    virtual bool CheckVersion(std::string& text, int& requiredMajor, int& requiredMinor);
    virtual bool EnterGame(std::string& text);
    virtual bool SendReady(std::string& text);
    virtual bool SendLeave(int userId, int chair);
    virtual bool RequestLeave(std::string& text, int userId, int chair);
    virtual bool SendChat(const std::string& text);
    virtual bool SendChat2(const std::string& text);
    virtual bool CallPlayer(int userId);
    virtual bool Request201180(int value);
    virtual bool ReportStats();
    virtual bool FillEnterInfo(ENTERGAMEINFO& info);
    virtual bool GetMySummary(PLAYERENTRY& entry);
    virtual void CopyGameData(std::span<const std::uint8_t> data);

    void SetProxyConnector(ProxyConnector c) { m_proxyConnector = std::move(c); }
    bool ProxyNeeded() const { return m_bNeedProxy != 0; }
    int GetProxyPort() const { return m_nProxyPort; }
    int GetProxyType() const { return m_nProxyType; }

    // Statistics (for tests).
    int TotalMs() const { return m_nTotalMs; }
    int TimedCount() const { return m_nTimedCount; }
    unsigned LongestMs() const { return m_nLongestMs; }
    void SetStatistics(int total, int count, unsigned longest) {
        m_nTotalMs = total, m_nTimedCount = count, m_nLongestMs = longest;
    }

    // The request bodies, as they are sent.
    std::vector<std::uint8_t> MakeHead32() const;
    std::vector<std::uint8_t> MakeLeaveBody(int userId, int chair) const;
    std::vector<std::uint8_t> MakeChatBody(const std::string& text) const;

private:
    bool SendChatCode(std::uint32_t code, const std::string& text);

    CGameApp* m_pApp;
    int m_nPort = 0;
    std::string m_szName;
    std::string m_szHost;
    int m_bNeedProxy = 0;
    int m_nProxyPort = 1080;
    int m_nProxyType = 3;
    std::string m_szProxyHost;
    std::string m_szProxyUser;
    std::string m_szProxyPassword;  // only in memory
    IZokSocketOwner* m_pNotify = nullptr;
    ProxyConnector m_proxyConnector;
    int m_nTotalMs = 0;
    int m_nTimedCount = 0;
    unsigned m_nLongestMs = 0;
};
