// The proxy socket through real proxies from Debian started on loopback
// with their own configuration, through a scripted SOCKS4A peer, and
// against a proxy that never answers; then the descriptor is handed to
// CZokSocket and a request goes to the test game server.
#include "net/ProxySocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "net/ZokSocket.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

int FreePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

bool WaitListening(int port, std::chrono::milliseconds limit) {
    auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(s);
        if (ok) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// A proxy daemon on a loopback port with a configuration of its own.
class Daemon {
public:
    bool Start(const std::string& binary, std::vector<std::string> args) {
        if (::access(binary.c_str(), X_OK) != 0) {
            ADD_FAILURE() << binary << " is missing: install its Debian package (see tools/debian-packages.txt)";
            return false;
        }
        args.insert(args.begin(), binary);
        if (!process_.Start(args)) return false;
        if (!WaitListening(port, 5000ms)) {
            ADD_FAILURE() << binary << " did not listen on port " << port;
            return false;
        }
        return true;
    }
    int port = FreePort();
    TempDir dir;

private:
    ChildProcess process_;
};

void WriteFile(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

class ProxySocketTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GT(server_.port(), 0) << "the test server did not start"; }

    // Connects through the proxy, hands the descriptor over and makes a
    // waited request to the game server behind it.
    void ConnectAndRequest(int type, int proxyPort, const char* user, const char* password, const char* host = "127.0.0.1") {
        CSyncProxySocket proxy;
        int pumped = 0;
        ASSERT_EQ(proxy.ConnectWithTimeout(host, server_.port(), type, "127.0.0.1", proxyPort, user, password, 5,
                                           [&] { return ++pumped > 0; }),
                  1)
            << "proxy error " << proxy.GetLastProxyError();
        EXPECT_GT(pumped, 0);
        int fd = proxy.Detach();
        ASSERT_GE(fd, 0);
        CZokSocket socket(key_.data(), 128, ZOK_CIPHER_AES, 0);
        QueueOwner owner;
        ASSERT_EQ(socket.Attach(fd, &owner), 1);
        ZOKCONNINFO info;
        info.bNeedReply = 1;
        ZOKMSG reply;
        int timedOut = 0;
        ASSERT_EQ(socket.SendRequest(info, MakeMessage(100, {9, 8, 7}), &reply, &timedOut, 5000), 1);
        EXPECT_EQ(reply.body, (std::vector<std::uint8_t>{9, 8, 7}));
        socket.Stop();
    }

    std::vector<std::uint8_t> key_ = MakeTestKey();
    TestServer server_{key_};
};

std::string DanteConfig(const Daemon& d) {
    return "logoutput: " + (d.dir.path() / "danted.log").string() +
           "\n"
           "internal: 127.0.0.1 port = " +
           std::to_string(d.port) +
           "\n"
           "external: 127.0.0.1\n"
           "clientmethod: none\n"
           "socksmethod: none\n"
           "user.privileged: root\n"
           "user.unprivileged: nobody\n"
           "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
           "socks pass { from: 127.0.0.0/8 to: 127.0.0.0/8 protocol: tcp }\n";
}

}  // namespace

TEST_F(ProxySocketTest, DirectConnectWithoutProxy) { ConnectAndRequest(PROXY_NONE, 0, nullptr, nullptr); }

TEST_F(ProxySocketTest, DanteSocks4AndSocks5) {
    Daemon dante;
    WriteFile(dante.dir.path() / "danted.conf", DanteConfig(dante));
    ASSERT_TRUE(dante.Start("/usr/sbin/danted", {"-f", (dante.dir.path() / "danted.conf").string(),
                                                 "-p", (dante.dir.path() / "danted.pid").string()}));
    ConnectAndRequest(PROXY_SOCKS4, dante.port, nullptr, nullptr);
    ConnectAndRequest(PROXY_SOCKS5, dante.port, nullptr, nullptr);
    // A name that resolves here goes to the proxy as an address.
    ConnectAndRequest(PROXY_SOCKS5, dante.port, nullptr, nullptr, "localhost");
    // SOCKS4 cannot carry a name that does not resolve here.
    CSyncProxySocket proxy;
    auto start = Clock::now();
    EXPECT_EQ(proxy.ConnectWithTimeout("no-such-host.invalid", 1, PROXY_SOCKS4, "127.0.0.1", dante.port, nullptr,
                                       nullptr, 5),
              0);
    EXPECT_EQ(proxy.GetLastProxyError(), PROXYERROR_CANTRESOLVEHOST);
    EXPECT_LT(Clock::now() - start, 1s);
}

TEST_F(ProxySocketTest, MicrosocksWithUserAndPassword) {
    Daemon socks;
    ASSERT_TRUE(socks.Start("/usr/bin/microsocks",
                            {"-i", "127.0.0.1", "-p", std::to_string(socks.port), "-u", "player", "-P", "s3cret"}));
    ConnectAndRequest(PROXY_SOCKS5, socks.port, "player", "s3cret");
    CSyncProxySocket proxy;
    auto start = Clock::now();
    EXPECT_EQ(proxy.ConnectWithTimeout("127.0.0.1", server_.port(), PROXY_SOCKS5, "127.0.0.1", socks.port, "player",
                                       "wrong", 5),
              0);
    EXPECT_EQ(proxy.GetLastProxyError(), PROXYERROR_AUTHFAILED);
    EXPECT_LT(Clock::now() - start, 2s);  // a refusal does not wait for the deadline
    EXPECT_EQ(proxy.ConnectWithTimeout("127.0.0.1", server_.port(), PROXY_SOCKS5, "127.0.0.1", socks.port, nullptr,
                                       nullptr, 5),
              0);
    EXPECT_NE(proxy.GetLastProxyError(), PROXYERROR_NONE);
}

TEST_F(ProxySocketTest, TinyproxyConnectWithBasicAuthentication) {
    Daemon tiny;
    WriteFile(tiny.dir.path() / "tinyproxy.conf",
              "User nobody\nGroup nogroup\nPort " + std::to_string(tiny.port) +
                  "\nListen 127.0.0.1\nTimeout 30\nMaxClients 8\nAllow 127.0.0.1\n"
                  "BasicAuth player s3cret\nConnectPort " + std::to_string(server_.port()) +
                  "\nLogLevel Critical\nPidFile \"" + (tiny.dir.path() / "tinyproxy.pid").string() + "\"\n");
    ::chmod(tiny.dir.path().c_str(), 0755);
    ASSERT_TRUE(tiny.Start("/usr/bin/tinyproxy", {"-d", "-c", (tiny.dir.path() / "tinyproxy.conf").string()}));
    ConnectAndRequest(PROXY_HTTP, tiny.port, "player", "s3cret");
    CSyncProxySocket proxy;
    auto start = Clock::now();
    EXPECT_EQ(proxy.ConnectWithTimeout("127.0.0.1", server_.port(), PROXY_HTTP, "127.0.0.1", tiny.port, "player",
                                       "wrong", 5),
              0);
    EXPECT_EQ(proxy.GetLastProxyError(), PROXYERROR_REQUESTFAILED);  // 407
    EXPECT_LT(Clock::now() - start, 2s);
}

// A scripted SOCKS4A proxy: checks the request names the host, grants it
// and sends the first bytes of the game stream in the same write.
TEST(ProxySocketScripted, Socks4aPassesTheNameAndLeavesTheStreamIntact) {
    LoopbackPort port;
    ASSERT_TRUE(port.ok());
    const int listener = port.fd();
    std::string request;
    std::thread peer([&] {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1) return;
        int c = ::accept(listener, nullptr, nullptr);
        char buf[256];
        auto deadline = Clock::now() + 5s;
        while (request.size() < 22 && Clock::now() < deadline) {
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 500) != 1) continue;
            ssize_t n = ::read(c, buf, sizeof buf);
            if (n <= 0) break;
            request.append(buf, static_cast<std::size_t>(n));
        }
        const char answer[] = {0, 90, 0, 0, 0, 0, 0, 0, 'G', 'A', 'M', 'E'};
        (void)!::write(c, answer, sizeof answer);
        std::this_thread::sleep_for(300ms);
        ::close(c);
    });
    CSyncProxySocket proxy;
    EXPECT_EQ(proxy.ConnectWithTimeout("game.invalid", 27015, PROXY_SOCKS4A, "127.0.0.1", port.port(), nullptr,
                                       nullptr, 5),
              1);
    int fd = proxy.Detach();
    char tail[8] = {};
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    EXPECT_EQ(::recv(fd, tail, sizeof tail, 0), 4);
    EXPECT_EQ(std::string(tail, 4), "GAME");
    ::close(fd);
    peer.join();
    EXPECT_EQ(request, std::string("\x04\x01\x69\x87\0\0\0\x01\0game.invalid\0", 22));
}

TEST(ProxySocketScripted, SilentProxyFailsAtItsFixedDeadline) {
    LoopbackPort port;  // accepted by the kernel, never answered
    ASSERT_TRUE(port.ok());
    CSyncProxySocket proxy;
    int pumped = 0;
    auto start = Clock::now();
    EXPECT_EQ(proxy.ConnectWithTimeout("127.0.0.1", 1, PROXY_SOCKS5, "127.0.0.1", port.port(), nullptr, nullptr, 1,
                                       [&] { return ++pumped > 0; }),
              0);
    auto took = Clock::now() - start;
    EXPECT_GE(took, 950ms);
    EXPECT_LT(took, 1500ms);
    EXPECT_GT(pumped, 10);  // the thread's other work went on meanwhile
    EXPECT_EQ(proxy.GetSocket(), -1);
    // A pump that asks to quit ends the wait at once.
    start = Clock::now();
    EXPECT_EQ(proxy.ConnectWithTimeout("127.0.0.1", 1, PROXY_SOCKS5, "127.0.0.1", port.port(), nullptr, nullptr, 5,
                                       [] { return false; }),
              0);
    EXPECT_LT(Clock::now() - start, 500ms);
}
