// A TCP socket that connects directly or through a SOCKS4, SOCKS4A, SOCKS5
// or HTTP CONNECT proxy, running the handshake in its own notifications,
// and the blocking connect with a fixed deadline built on it.
//
// The notifications (connected, readable, writable) come from HandleEvents,
// which a poll loop calls with what poll reported. Once the handshake is
// over, Detach hands the descriptor to CZokSocket::Attach, which alone
// closes it from then on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/ProxyHandshake.h"
#include "platform/Clock.h"

class CProxySocket {
public:
    CProxySocket() = default;
    virtual ~CProxySocket();
    CProxySocket(const CProxySocket&) = delete;
    CProxySocket& operator=(const CProxySocket&) = delete;

    void SetProxyType(int type) { m_settings.nProxyType = type; }
    void SetProxy(int type, const std::string& host, int port);
    void SetProxy(int type, const std::string& host, int port, const std::string& user, const std::string& password);

    // Starts connecting to host:port (through the proxy when one is set);
    // the rest happens in the notifications. 0 on a failure that is known
    // at once (see GetLastProxyError), 1 while the connect is under way.
    virtual int Connect(const char* host, int port);
    // While a handshake runs these fail with EWOULDBLOCK; both clear the
    // last proxy error.
    virtual long Send(const void* data, std::size_t length);
    virtual long Receive(void* data, std::size_t length);
    // Ends the handshake and closes the socket.
    virtual void Close();

    int GetLastProxyError() const { return m_nLastError; }
    int GetSocket() const { return m_fd; }
    bool IsHandshaking() const { return m_nOperation != 0; }
    // Gives up the descriptor without closing it; -1 when there is none.
    int Detach();

    // The poll events this socket waits for, and the entry for what poll
    // reported.
    short WantedEvents() const;
    void HandleEvents(short revents);

protected:
    virtual void OnConnect(int error);
    virtual void OnReceive(int error);
    virtual void OnSend(int error) { (void)error; }
    virtual void OnProxyError(int operation) { (void)operation; }
    const PROXYSETTINGS& Settings() const { return m_settings; }

private:
    void ProxyFail(int error);
    bool SendWhole(const std::vector<std::uint8_t>& bytes);

    PROXYSETTINGS m_settings;
    std::string m_strTarget;
    std::unique_ptr<CProxyHandshake> m_handshake;
    int m_nOperation = 0;  // 0 idle, 1 connecting through the proxy
    int m_nLastError = PROXYERROR_NONE;
    int m_fd = -1;
    bool m_bConnected = false;
};

class CSyncProxySocket : public CProxySocket {
public:
    // Runs the calling thread's other work while the connect waits; false
    // asks the connect to give up (as a quit message would).
    using Pump = std::function<bool()>;

    // The deadline is kept on `clock`, which outlives the socket.
    explicit CSyncProxySocket(platform::Clock& clock = platform::SystemClock()) : m_clock(clock) {}

    // 1 when the connection (through the proxy when one is set) is ready
    // within the time-out, 0 otherwise. The deadline is fixed at the start,
    // so a stream of other work cannot keep the wait going; any failure,
    // also a refusal by the proxy or the target, is a 0 at the deadline.
    // The pump runs about every 20 ms.
    int ConnectWithTimeout(const char* host, int port, int proxyType, const char* proxyHost, int proxyPort,
                           const char* user, const char* password, int timeoutSec, const Pump& pump = {});

protected:
    void OnSend(int error) override;
    void OnProxyError(int operation) override;

private:
    platform::Clock& m_clock;
    int m_nSendCount = 0;
    bool m_bReady = false;
};
