/*
 * Opens a non-blocking TCP connection, runs the proxy handshake over it when a proxy is set, and
 * adds a blocking wait on top. Connect only starts the attempt; HandleEvents later learns the
 * outcome, and OnConnect and OnReceive carry bytes between the socket and the CProxyHandshake.
 * m_nOperation is 1 from a proxied Connect until the handshake ends, and keeps Send and Receive
 * off the stream meanwhile. CSyncProxySocket polls in a loop and counts OnSend calls to know when
 * the connection is usable.
 */
#include "net/ProxySocket.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/ZokSocket.h"

// In a destructor the virtual call runs this class's own Close, not an override.
CProxySocket::~CProxySocket() { Close(); }

void CProxySocket::SetProxy(int type, const std::string& host, int port) {
    m_settings = PROXYSETTINGS{type, host, port, {}, {}, false};
}

// This overload turns authentication on even when the user name is empty.
void CProxySocket::SetProxy(int type, const std::string& host, int port, const std::string& user,
                            const std::string& password) {
    m_settings = PROXYSETTINGS{type, host, port, user, password, true};
}

// Can be called repeatedly. It leaves m_nLastError alone, so the reason for a failure can still be
// read afterwards.
void CProxySocket::Close() {
    m_handshake.reset();
    m_nOperation = 0;
    m_bConnected = false;
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

int CProxySocket::Detach() {
    int fd = m_fd;
    m_fd = -1;
    m_handshake.reset();
    m_nOperation = 0;
    m_bConnected = false;
    return fd;
}

int CProxySocket::Connect(const char* host, int port) {
    m_nLastError = PROXYERROR_NONE;
    Close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return 0;
    const bool viaProxy = m_settings.nProxyType != PROXY_NONE;
    sockaddr_in target{};
    bool resolved = ZokResolveAddress(host, port, target) && host && *host;
    sockaddr_in to{};
    if (viaProxy) {
        // SOCKS4 can carry only an address, so an unresolved name ends here; the other proxy types
        // can be given the name.
        if (!resolved && m_settings.nProxyType == PROXY_SOCKS4) {
            m_nLastError = PROXYERROR_CANTRESOLVEHOST;
            errno = EINVAL;
            Close();
            return 0;
        }
        if (!ZokResolveAddress(m_settings.strProxyHost.c_str(), m_settings.nProxyPort, to) ||
            m_settings.strProxyHost.empty()) {
            m_nLastError = PROXYERROR_NOCONN;
            Close();
            return 0;
        }
        m_strTarget = host ? host : "";
        // HTTP CONNECT always names the host; the others send the address
        // when it resolved here.
        std::uint32_t address = resolved && m_settings.nProxyType != PROXY_HTTP ? target.sin_addr.s_addr : 0;
        m_handshake = std::make_unique<CProxyHandshake>(m_settings, m_strTarget, static_cast<std::uint16_t>(port),
                                                        address);
        m_nOperation = 1;
    } else {
        if (!resolved) {
            errno = EINVAL;
            Close();
            return 0;
        }
        to = target;
    }
    // On a non-blocking socket EINPROGRESS is the normal answer; the result arrives later as a
    // poll event.
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
        if (viaProxy) m_nLastError = PROXYERROR_NOCONN;
        Close();
        return 0;
    }
    return 1;
}

long CProxySocket::Send(const void* data, std::size_t length) {
    m_nLastError = PROXYERROR_NONE;
    if (m_nOperation != 0) {
        errno = EWOULDBLOCK;
        return -1;
    }
    return ::send(m_fd, data, length, MSG_NOSIGNAL);
}

long CProxySocket::Receive(void* data, std::size_t length) {
    m_nLastError = PROXYERROR_NONE;
    if (m_nOperation != 0) {
        errno = EWOULDBLOCK;
        return -1;
    }
    return ::recv(m_fd, data, length, 0);
}

short CProxySocket::WantedEvents() const {
    if (m_fd < 0) return 0;
    // Writability signals the end of a connect. Afterwards only input is awaited, as waiting for
    // POLLOUT would wake the loop almost constantly.
    return m_bConnected ? POLLIN : POLLOUT;
}

void CProxySocket::HandleEvents(short revents) {
    if (m_fd < 0 || !revents) return;
    if (!m_bConnected) {
        int error = 0;
        socklen_t len = sizeof error;
        // SO_ERROR holds the result of the non-blocking connect, because a failed attempt can be
        // reported as writable too.
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
        if (!error && !(revents & POLLOUT)) error = ECONNREFUSED;
        // Set before OnConnect, since a handshake that fails in there closes the socket and must
        // leave this false. The m_fd test below then skips OnSend.
        m_bConnected = error == 0;
        OnConnect(error);
        if (error) Close();             // a failed connect leaves nothing to use
        else if (m_fd >= 0) OnSend(0);  // writable once connected
        return;
    }
    // Hang-up and error also go to OnReceive, where recv turns them into an end of stream or an
    // error code.
    if (revents & (POLLIN | POLLHUP | POLLERR)) OnReceive(0);
}

// No remainder is kept for later, so a short write counts as failure. Empty output is normal after
// a partial reply and succeeds.
bool CProxySocket::SendWhole(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return true;
    ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    return n == static_cast<ssize_t>(bytes.size());
}

void CProxySocket::ProxyFail(int error) {
    // Saved first, because Close resets it to 0 and OnProxyError is to be told which operation
    // failed.
    int operation = m_nOperation;
    m_nLastError = error;
    Close();
    OnProxyError(operation);
}

void CProxySocket::OnConnect(int error) {
    if (error) {
        m_handshake.reset();
        m_nOperation = 0;
        return;
    }
    if (m_nOperation != 1 || !m_handshake) return;
    if (m_handshake->Begin() == CProxyHandshake::State::Failed) return ProxyFail(m_handshake->GetError());
    if (!SendWhole(m_handshake->TakeOutput())) return ProxyFail(PROXYERROR_REQUESTFAILED);
}

void CProxySocket::OnReceive(int error) {
    (void)error;
    if (m_nOperation == 0 || !m_handshake) return;  // the bytes are the application's
    std::uint8_t buffer[512];
    while (m_handshake && m_handshake->GetState() == CProxyHandshake::State::Sending) {
        std::size_t want = m_handshake->Wanted();
        // SOCKS replies fit easily: the largest want is 257 bytes, the rest of a reply with a
        // 255-character name (262 - 5).
        if (want > sizeof buffer) want = sizeof buffer;
        // Reading no more than Wanted leaves whatever follows the proxy's answer in the kernel for
        // Receive.
        ssize_t n = ::recv(m_fd, buffer, want, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n <= 0) {
            // Closed or failed while the proxy owed an answer.
            return ProxyFail(m_handshake->AwaitingAuthReply() ? PROXYERROR_AUTHFAILED : PROXYERROR_REQUESTFAILED);
        }
        std::size_t used = 0;
        auto state = m_handshake->Feed({buffer, static_cast<std::size_t>(n)}, used);
        if (state == CProxyHandshake::State::Failed) return ProxyFail(m_handshake->GetError());
        if (!SendWhole(m_handshake->TakeOutput())) return ProxyFail(PROXYERROR_REQUESTFAILED);
        if (state == CProxyHandshake::State::Done) {
            // The handshake is cleared before OnSend so that an override can already call Send.
            // The return follows at once because the override may also close or detach the socket.
            m_handshake.reset();
            m_nOperation = 0;
            OnSend(0);  // the connection is ready
            return;
        }
    }
}

void CSyncProxySocket::OnSend(int error) {
    CProxySocket::OnSend(error);
    ++m_nSendCount;
    // A direct connection is ready at its first OnSend, from HandleEvents. Through a proxy that
    // first call means only that the proxy was reached; the second, from OnReceive, means the
    // handshake is done.
    if (m_nSendCount == (Settings().nProxyType == PROXY_NONE ? 1 : 2)) m_bReady = true;
}

void CSyncProxySocket::OnProxyError(int operation) {
    // Not acted on: the connect runs on to its time-out (see
    // ConnectWithTimeout).
    (void)operation;
}

int CSyncProxySocket::ConnectWithTimeout(const char* host, int port, int proxyType, const char* proxyHost,
                                         int proxyPort, const char* user, const char* password, int timeoutSec,
                                         const Pump& pump) {
    switch (proxyType) {
        case PROXY_NONE: SetProxy(PROXY_NONE, {}, 0); break;
        case PROXY_SOCKS4:
        case PROXY_SOCKS4A: SetProxy(proxyType, proxyHost ? proxyHost : "", proxyPort); break;
        case PROXY_SOCKS5:
        case PROXY_HTTP:
            // A null user selects no authentication, while an empty string still selects it.
            if (user) SetProxy(proxyType, proxyHost ? proxyHost : "", proxyPort, user, password ? password : "");
            else SetProxy(proxyType, proxyHost ? proxyHost : "", proxyPort);
            break;
        default: return 0;
    }
    m_nSendCount = 0;
    m_bReady = false;
    const std::uint32_t start = m_clock.TickCount();
    const std::int64_t timeoutMs = std::int64_t(timeoutSec > 0 ? timeoutSec : 0) * 1000;
    // A connect that fails at once, a refused connection and an error of the
    // proxy all end in the time-out, as a proxy that never answers does: the
    // caller learns only that no connection came (GetLastProxyError says
    // why). Meanwhile the pump keeps the thread's other work going.
    Connect(host, port);
    for (;;) {
        if (pump && !pump()) {
            Close();
            return 0;
        }
        // Tested before the deadline, so a connection that became ready in the last poll still
        // counts.
        if (m_bReady) return 1;
        // The unsigned 32-bit difference stays right when the tick counter wraps: from 0xFFFFFF00
        // to 0x00000100 is 0x200, or 512 ms.
        const std::int64_t left = timeoutMs - std::int64_t(std::uint32_t(m_clock.TickCount() - start));
        if (left <= 0) {
            Close();
            return 0;
        }
        // With a pump, come back often so the thread's other work goes on.
        // Once the socket is closed (-1), poll only waits.
        const int wait = static_cast<int>(std::min<std::int64_t>(left, pump ? 20 : INT_MAX));
        pollfd p{GetSocket(), WantedEvents(), 0};
        int rc = ::poll(&p, 1, wait);
        // An interrupted poll only goes round again, with the remaining time computed anew.
        if (rc < 0 && errno != EINTR) {
            Close();
            return 0;
        }
        if (rc > 0) HandleEvents(p.revents);
    }
}
