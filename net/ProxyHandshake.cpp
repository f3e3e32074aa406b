/*
 * Builds the requests for SOCKS4, SOCKS4A, SOCKS5 and HTTP CONNECT proxies and judges the replies.
 * Begin must run first and leaves the opening request in m_output, which the owner drains with
 * TakeOutput before passing reply bytes to Feed. Feed gathers them in m_received and calls Step,
 * which finishes, fails, raises m_nExpected or queues the next request. For SOCKS5, m_nStep tells
 * which reply is due: 1 the method choice, 2 the login answer, 3 the connect reply.
 */
#include "net/ProxyHandshake.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <utility>

#include "net/Base64.h"

namespace {

constexpr std::size_t kMaxName = 255;
constexpr std::size_t kMaxHttpResponse = 16384;
constexpr std::string_view kHttp = "HTTP/";

void Put(std::vector<std::uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// Bytes a name may not hold when it goes into a request line or a header.
bool SafeForHeader(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        unsigned char u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F || u == ' ';
    });
}

}  // namespace

CProxyHandshake::CProxyHandshake(const PROXYSETTINGS& settings, std::string targetHost, std::uint16_t targetPort,
                                 std::uint32_t targetAddress)
    : m_settings(settings), m_strTarget(std::move(targetHost)), m_nPort(targetPort), m_nAddress(targetAddress) {}

// Returns the new state so that callers can write "return Fail(...)". Leaving Sending also ends
// the loop in Feed and makes Wanted return 0.
CProxyHandshake::State CProxyHandshake::Fail(int error) {
    m_nError = error;
    m_state = State::Failed;
    m_nExpected = 0;
    return m_state;
}

// The exchange leaves m_output empty, so calling this after every Feed sends each request once.
std::vector<std::uint8_t> CProxyHandshake::TakeOutput() { return std::exchange(m_output, {}); }

std::size_t CProxyHandshake::Wanted() const {
    if (m_state != State::Sending) return 0;
    // The length of an HTTP reply is unknown until its blank line arrives, and a larger read could
    // swallow the first bytes of the tunnelled stream.
    if (m_settings.nProxyType == PROXY_HTTP) return 1;  // read one byte at a time
    return m_nExpected - m_received.size();
}

CProxyHandshake::State CProxyHandshake::Begin() {
    m_received.clear();
    m_output.clear();
    // High byte first, as the SOCKS requests carry it: port 443 (0x01BB) becomes 1, 187.
    std::uint8_t port[2] = {static_cast<std::uint8_t>(m_nPort >> 8), static_cast<std::uint8_t>(m_nPort)};
    std::uint8_t address[4];
    std::memcpy(address, &m_nAddress, 4);  // already in network order
    switch (m_settings.nProxyType) {
        case PROXY_SOCKS4:
        case PROXY_SOCKS4A:
            if (m_nAddress == 0 && m_settings.nProxyType == PROXY_SOCKS4) return Fail(PROXYERROR_CANTRESOLVEHOST);
            m_output = {4, 1, port[0], port[1]};
            if (m_nAddress) {
                m_output.insert(m_output.end(), address, address + 4);
                // The user id of a SOCKS4 request ends with a zero byte; here it is empty.
                m_output.push_back(0);
            } else {
                // The name is sent zero-terminated, so a zero byte inside it would end it early.
                if (m_strTarget.empty() || m_strTarget.size() > kMaxName || m_strTarget.find('\0') != std::string::npos)
                    return Fail(PROXYERROR_REQUESTFAILED);
                m_output.insert(m_output.end(), {0, 0, 0, 1, 0});
                Put(m_output, m_strTarget);
                m_output.push_back(0);
            }
            m_nExpected = 8;
            break;
        case PROXY_SOCKS5:
            // SOCKS5 sends each of these lengths in one byte, so 255 is the limit. Checking here
            // lets Step and SendConnectRequest5 narrow the sizes without losing bits.
            if (m_settings.bUseAuth &&
                (m_settings.strUser.size() > kMaxName || m_settings.strPassword.size() > kMaxName))
                return Fail(PROXYERROR_REQUESTFAILED);
            if (!m_nAddress && (m_strTarget.empty() || m_strTarget.size() > kMaxName))
                return Fail(PROXYERROR_REQUESTFAILED);
            // Version, number of methods, then the methods: 2 is user name and password, 0 is no
            // authentication.
            m_output = m_settings.bUseAuth ? std::vector<std::uint8_t>{5, 2, 2, 0} : std::vector<std::uint8_t>{5, 1, 0};
            m_nExpected = 2;
            break;
        case PROXY_HTTP: {
            // The name is pasted into the request line and the Host header, where a space or CR LF
            // would change the structure of the request.
            if (m_strTarget.empty() || !SafeForHeader(m_strTarget)) return Fail(PROXYERROR_REQUESTFAILED);
            std::string hostPort = m_strTarget + ":" + std::to_string(m_nPort);
            std::string request = "CONNECT " + hostPort + " HTTP/1.1\r\nHost: " + hostPort + "\r\n";
            if (m_settings.bUseAuth) {
                std::string credentials = m_settings.strUser + ":" + m_settings.strPassword;
                std::string encoded;
                // No line breaks inside a header, however long the credentials.
                CBase64().Encode({reinterpret_cast<const std::uint8_t*>(credentials.data()), credentials.size()},
                                 encoded, false);
                request += "Authorization: Basic " + encoded + "\r\n";
                request += "Proxy-Authorization: Basic " + encoded + "\r\n";
            }
            request += "\r\n";
            Put(m_output, request);
            m_nExpected = 0;
            break;
        }
        default: return Fail(PROXYERROR_REQUESTFAILED);
    }
    m_nStep = 1;
    m_state = State::Sending;
    return m_state;
}

// Requests are appended to what is still unsent: answers that arrive in one
// feed (a method choice and what follows it) must not drop a request.
void CProxyHandshake::SendConnectRequest5() {
    // Version 5, command 1 (connect) and a reserved zero; the address type follows, 1 for IPv4 or
    // 3 for a name with a length byte.
    m_output.insert(m_output.end(), {5, 1, 0});
    if (m_nAddress) {
        m_output.push_back(1);
        const auto* a = reinterpret_cast<const std::uint8_t*>(&m_nAddress);
        m_output.insert(m_output.end(), a, a + 4);
    } else {
        m_output.push_back(3);
        m_output.push_back(static_cast<std::uint8_t>(m_strTarget.size()));
        Put(m_output, m_strTarget);
    }
    m_output.push_back(static_cast<std::uint8_t>(m_nPort >> 8));
    m_output.push_back(static_cast<std::uint8_t>(m_nPort));
    m_nStep = 3;
    // Five bytes are enough to compute the full length, because for a name the fifth byte is its
    // length.
    m_nExpected = 5;  // up to the first address byte, then the whole reply
    m_received.clear();
}

CProxyHandshake::State CProxyHandshake::Feed(std::span<const std::uint8_t> bytes, std::size_t& consumed) {
    consumed = 0;
    if (m_nStep == 0 && m_state == State::Sending) return Fail(PROXYERROR_REQUESTFAILED);  // data before a request
    // One call may cover several replies, since Step can change m_nExpected and the loop then asks
    // Wanted again. Bytes left when the state becomes Done stay unconsumed.
    while (m_state == State::Sending && consumed < bytes.size()) {
        std::size_t want = Wanted();
        std::size_t take = std::min(want, bytes.size() - consumed);
        m_received.insert(m_received.end(), bytes.begin() + static_cast<std::ptrdiff_t>(consumed),
                          bytes.begin() + static_cast<std::ptrdiff_t>(consumed + take));
        consumed += take;
        // A partial SOCKS reply waits for the next Feed, so Step can index r up to the expected
        // length. HTTP goes on to Step with every byte.
        if (m_settings.nProxyType != PROXY_HTTP && m_received.size() < m_nExpected) break;
        Step();
    }
    return m_state;
}

CProxyHandshake::State CProxyHandshake::Step() {
    // This is a reference to m_received, which SendConnectRequest5 and the login branch clear, so
    // r must not be read after either of them.
    const auto& r = m_received;
    switch (m_settings.nProxyType) {
        case PROXY_SOCKS4:
        case PROXY_SOCKS4A:
            // A SOCKS4 reply starts with a zero byte, and 90 is the code for a granted request.
            if (r[0] != 0 || r[1] != 90) return Fail(PROXYERROR_REQUESTFAILED);
            m_state = State::Done;
            break;
        case PROXY_SOCKS5:
            if (m_nStep == 1) {
                if (r[0] != 5 || r[1] == 0xFF) return Fail(PROXYERROR_AUTHTYPEUNKNOWN);
                // The proxy may choose no authentication even when credentials were offered; the
                // login step is then skipped.
                if (r[1] == 0) {
                    SendConnectRequest5();
                } else if (r[1] == 2) {
                    if (!m_settings.bUseAuth) return Fail(PROXYERROR_AUTHNOLOGON);
                    m_output.push_back(1);
                    m_output.push_back(static_cast<std::uint8_t>(m_settings.strUser.size()));
                    Put(m_output, m_settings.strUser);
                    m_output.push_back(static_cast<std::uint8_t>(m_settings.strPassword.size()));
                    Put(m_output, m_settings.strPassword);
                    m_nStep = 2;
                    m_nExpected = 2;
                    m_received.clear();
                } else {
                    return Fail(PROXYERROR_AUTHNOTSUPPORTED);
                }
            } else if (m_nStep == 2) {
                if (r[1] != 0) return Fail(PROXYERROR_AUTHFAILED);
                SendConnectRequest5();
            } else if (m_nExpected == 5) {
                if (r[0] != 5 || r[1] != 0) return Fail(PROXYERROR_REQUESTFAILED);
                switch (r[3]) {
                    // Four header bytes, the address and two port bytes: 4 + 4 + 2 = 10 for IPv4.
                    // A name adds its length byte, so 11 characters give 11 + 7 = 18. The bytes
                    // already received are kept, and since none of these totals is 5 the next Step
                    // takes the final branch.
                    case 1: m_nExpected = 10; break;
                    case 3: m_nExpected = static_cast<std::size_t>(r[4]) + 7; break;
                    case 4: m_nExpected = 22; break;  // an IPv6 address, read whole
                    default: return Fail(PROXYERROR_REQUESTFAILED);
                }
            } else {
                m_state = State::Done;
            }
            break;
        case PROXY_HTTP: {
            std::string_view text(reinterpret_cast<const char*>(r.data()), r.size());
            // Compares as much of the prefix as has arrived, so "HTT" passes while "HTX" fails at
            // its third byte, without waiting for a line end that may never come.
            if (text.size() < kHttp.size() ? kHttp.substr(0, text.size()) != text
                                           : text.substr(0, kHttp.size()) != kHttp)
                return Fail(PROXYERROR_REQUESTFAILED);
            if (text.size() > kMaxHttpResponse) return Fail(PROXYERROR_REQUESTFAILED);
            std::size_t eol = text.find("\r\n");
            if (eol != std::string_view::npos) {
                // The status code follows the first space of the status line, and only its first
                // digit counts: "HTTP/1.1 200" passes, "HTTP/1.1 407" is refused.
                std::size_t blank = text.find(' ');
                if (blank == std::string_view::npos || blank >= eol || blank + 1 >= text.size() ||
                    text[blank + 1] != '2')
                    return Fail(PROXYERROR_REQUESTFAILED);
            }
            // Step runs after each byte, so the blank line is seen as soon as it is complete and
            // looking at the tail is enough.
            if (text.size() >= 4 && text.substr(text.size() - 4) == "\r\n\r\n") m_state = State::Done;
            break;
        }
        default: return Fail(PROXYERROR_REQUESTFAILED);
    }
    return m_state;
}
