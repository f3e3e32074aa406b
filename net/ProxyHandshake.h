// The proxy handshake as a state machine: it says what to send, how many
// bytes it wants next, and takes the proxy's bytes in any split. It never
// takes a byte past the end of the proxy's answer, so what follows belongs
// to the game stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Proxy types.
enum : int { PROXY_NONE = 0, PROXY_SOCKS4 = 1, PROXY_SOCKS4A = 2, PROXY_SOCKS5 = 3, PROXY_HTTP = 4 };

// Last proxy error codes.
enum : int {
    PROXYERROR_NONE = 0,
    PROXYERROR_NOCONN = 1,            // the connection to the proxy could not be started
    PROXYERROR_REQUESTFAILED = 2,     // protocol failure, refused or malformed answer
    PROXYERROR_AUTHTYPEUNKNOWN = 3,   // SOCKS5: bad version or no acceptable method
    PROXYERROR_AUTHNOTSUPPORTED = 4,  // SOCKS5: a method other than none or user/password
    PROXYERROR_AUTHFAILED = 5,        // SOCKS5: user name and password refused
    PROXYERROR_AUTHNOLOGON = 6,       // SOCKS5: credentials asked for and none configured
    PROXYERROR_CANTRESOLVEHOST = 7,   // SOCKS4: the host name cannot be resolved here
};

struct PROXYSETTINGS {
    int nProxyType = PROXY_NONE;
    std::string strProxyHost;
    int nProxyPort = 0;
    std::string strUser;
    std::string strPassword;
    bool bUseAuth = false;
};

class CProxyHandshake {
public:
    enum class State { Sending, Done, Failed };

    // targetAddress is the IPv4 address in network order, or 0 when only
    // the name is known (the proxy then resolves it).
    CProxyHandshake(const PROXYSETTINGS& settings, std::string targetHost, std::uint16_t targetPort,
                    std::uint32_t targetAddress);

    // The first request; Failed (with the error) when it cannot be made.
    State Begin();
    // Bytes to send now (taken by the call).
    std::vector<std::uint8_t> TakeOutput();
    // How many bytes the handshake wants next (0 when done or failed).
    std::size_t Wanted() const;
    // Takes bytes from the proxy; consumed tells how many were used (never
    // more than the answer). After Done the rest are the application's.
    State Feed(std::span<const std::uint8_t> bytes, std::size_t& consumed);

    State GetState() const { return m_state; }
    int GetError() const { return m_nError; }
    // Whether the SOCKS5 proxy owes the answer to the user name and
    // password (a read failure then means the credentials were refused).
    bool AwaitingAuthReply() const {
        return m_state == State::Sending && m_settings.nProxyType == PROXY_SOCKS5 && m_nStep == 2;
    }

private:
    State Fail(int error);
    State Step();
    void SendConnectRequest5();

    PROXYSETTINGS m_settings;
    std::string m_strTarget;
    std::uint16_t m_nPort;
    std::uint32_t m_nAddress;
    int m_nStep = 0;
    std::size_t m_nExpected = 0;
    std::vector<std::uint8_t> m_received;
    std::vector<std::uint8_t> m_output;
    State m_state = State::Sending;
    int m_nError = PROXYERROR_NONE;
};
