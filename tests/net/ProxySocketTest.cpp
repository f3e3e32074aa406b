// The proxy socket through real proxies from Debian started on loopback
// with their own configuration, through a scripted SOCKS4A peer, and
// against a proxy that never answers; then the descriptor is handed to
// CZokSocket and a request goes to the test game server.
#include "net/ProxySocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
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

// A loopback port that was free a moment ago, for a program that listens on
// it itself.
int FreePort() {
    const LoopbackPort taken(LoopbackPort::kBoundOnly);
    EXPECT_TRUE(taken.ok()) << "a loopback port to hand out";
    return taken.port();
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
        // A daemon takes its time to start on a loaded machine; the wait
        // ends as soon as it listens.
        if (!WaitListening(port, 30s)) {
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

// A scripted proxy on loopback for one client: each step reads that many
// bytes of the client's (within 5 s), waits, then writes its answer. After
// the last step, or once the client has gone, it closes. Every wait is
// bounded and the destructor cuts the script short.
class ScriptedProxy {
public:
    struct Step {
        std::size_t read;
        std::chrono::milliseconds delay;
        std::string write;
    };
    explicit ScriptedProxy(std::vector<Step> steps) : thread_([this, steps] { Serve(steps); }) {}
    ~ScriptedProxy() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    bool ok() const { return port_.ok(); }
    int port() const { return port_.port(); }
    // Lets the script run to its end; the client's bytes it read.
    const std::string& Received() {
        if (thread_.joinable()) thread_.join();
        return received_;
    }

private:
    void Serve(const std::vector<Step>& steps) {
        pollfd p{port_.fd(), POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1) return;
        int c = ::accept(port_.fd(), nullptr, nullptr);
        if (c < 0) return;
        for (const Step& step : steps) {
            std::size_t got = 0;
            auto deadline = Clock::now() + 5s;
            while (got < step.read && !stop_ && Clock::now() < deadline) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 100) != 1) continue;
                char buf[256];
                ssize_t n = ::recv(c, buf, std::min(sizeof buf, step.read - got), 0);
                if (n <= 0) break;
                received_.append(buf, static_cast<std::size_t>(n));
                got += static_cast<std::size_t>(n);
            }
            for (auto until = Clock::now() + step.delay; !stop_ && Clock::now() < until;)
                std::this_thread::sleep_for(5ms);
            if (stop_ || got < step.read) break;
            if (!step.write.empty() && ::send(c, step.write.data(), step.write.size(), MSG_NOSIGNAL) < 0) break;
        }
        ::close(c);
    }

    LoopbackPort port_;
    std::string received_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The pump of the deadline tests moves a manual clock 50 ms a call, so a
// one-second deadline falls on exactly the twentieth call however loaded
// the machine is. A failed connect waits out its time-out too: `Calls`
// tells how many calls that is.
struct PumpedClock {
    platform::ManualClock clock;
    int pumped = 0;
    CSyncProxySocket::Pump Pump() {
        return [this] {
            ++pumped;
            clock.Advance(50);
            return true;
        };
    }
    static int Calls(int timeoutSec) { return timeoutSec * 20; }
};

class ProxySocketTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GT(server_.port(), 0) << "the test server did not start"; }

    // Connects through the proxy, hands the descriptor over and makes a
    // waited request to the game server behind it.
    void ConnectAndRequest(int type, int proxyPort, const char* user, const char* password,
                           const char* host = "127.0.0.1") {
        int fd = -1;
        {
            // The proxy object is gone before the socket takes over: once
            // detached, the descriptor is the socket's alone.
            CSyncProxySocket proxy;
            int pumped = 0;
            ASSERT_EQ(proxy.ConnectWithTimeout(host, server_.port(), type, "127.0.0.1", proxyPort, user, password, 5,
                                               [&] { return ++pumped > 0; }),
                      1)
                << "proxy error " << proxy.GetLastProxyError();
            EXPECT_GT(pumped, 0);
            fd = proxy.Detach();
            EXPECT_EQ(proxy.GetSocket(), -1);
        }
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
        EXPECT_EQ(::fcntl(fd, F_GETFD), -1);  // closed by the socket, once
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
    ASSERT_TRUE(dante.Start("/usr/sbin/danted", {"-f", (dante.dir.path() / "danted.conf").string(), "-p",
                                                 (dante.dir.path() / "danted.pid").string()}));
    ConnectAndRequest(PROXY_SOCKS4, dante.port, nullptr, nullptr);
    ConnectAndRequest(PROXY_SOCKS5, dante.port, nullptr, nullptr);
    // A name that resolves here goes to the proxy as an address.
    ConnectAndRequest(PROXY_SOCKS5, dante.port, nullptr, nullptr, "localhost");
    // SOCKS4 cannot carry a name that does not resolve here: the connect
    // fails at once, and the blocking connect waits out its time-out.
    CProxySocket plain;
    plain.SetProxy(PROXY_SOCKS4, "127.0.0.1", dante.port);
    EXPECT_EQ(plain.Connect("no-such-host.invalid", 1), 0);
    EXPECT_EQ(plain.GetLastProxyError(), PROXYERROR_CANTRESOLVEHOST);
    PumpedClock time;
    CSyncProxySocket proxy(time.clock);
    EXPECT_EQ(proxy.ConnectWithTimeout("no-such-host.invalid", 1, PROXY_SOCKS4, "127.0.0.1", dante.port, nullptr,
                                       nullptr, 1, time.Pump()),
              0);
    EXPECT_EQ(proxy.GetLastProxyError(), PROXYERROR_CANTRESOLVEHOST);
    EXPECT_EQ(time.pumped, PumpedClock::Calls(1));
}

TEST_F(ProxySocketTest, MicrosocksWithUserAndPassword) {
    Daemon socks;
    ASSERT_TRUE(socks.Start("/usr/bin/microsocks",
                            {"-i", "127.0.0.1", "-p", std::to_string(socks.port), "-u", "player", "-P", "s3cret"}));
    ConnectAndRequest(PROXY_SOCKS5, socks.port, "player", "s3cret");
    // A refusal ends in the time-out, like a proxy that never answers.
    for (const char* password : {"wrong", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(password ? password : "no credentials");
        PumpedClock time;
        CSyncProxySocket proxy(time.clock);
        EXPECT_EQ(proxy.ConnectWithTimeout("127.0.0.1", server_.port(), PROXY_SOCKS5, "127.0.0.1", socks.port,
                                           password ? "player" : nullptr, password, 5, time.Pump()),
                  0);
        if (password) EXPECT_EQ(proxy.GetLastProxyError(), PROXYERROR_AUTHFAILED);
        else EXPECT_NE(proxy.GetLastProxyError(), PROXYERROR_NONE);
        EXPECT_EQ(time.pumped, PumpedClock::Calls(5));
    }
}

TEST_F(ProxySocketTest, TinyproxyConnectWithBasicAuthentication) {
    Daemon tiny;
    WriteFile(tiny.dir.path() / "tinyproxy.conf", "User nobody\nGroup nogroup\nPort " + std::to_string(tiny.port) +
                                                      "\nListen 127.0.0.1\nTimeout 30\nMaxClients 8\nAllow 127.0.0.1\n"
                                                      "BasicAuth player s3cret\nConnectPort " +
                                                      std::to_string(server_.port()) +
                                                      "\nLogLevel Critical\nPidFile \"" +
                                                      (tiny.dir.path() / "tinyproxy.pid").string() + "\"\n");
    ::chmod(tiny.dir.path().c_str(), 0755);
    ASSERT_TRUE(tiny.Start("/usr/bin/tinyproxy", {"-d", "-c", (tiny.dir.path() / "tinyproxy.conf").string()}));
    ConnectAndRequest(PROXY_HTTP, tiny.port, "player", "s3cret");
    PumpedClock time;
    CSyncProxySocket proxy(time.clock);
    EXPECT_EQ(proxy.ConnectWithTimeout("127.0.0.1", server_.port(), PROXY_HTTP, "127.0.0.1", tiny.port, "player",
                                       "wrong", 5, time.Pump()),
              0);
    EXPECT_EQ(proxy.GetLastProxyError(), PROXYERROR_REQUESTFAILED);  // 407
    EXPECT_EQ(time.pumped, PumpedClock::Calls(5));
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
    EXPECT_EQ(
        proxy.ConnectWithTimeout("game.invalid", 27015, PROXY_SOCKS4A, "127.0.0.1", port.port(), nullptr, nullptr, 5),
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
    PumpedClock time;
    CSyncProxySocket proxy(time.clock);
    EXPECT_EQ(proxy.ConnectWithTimeout("127.0.0.1", 1, PROXY_SOCKS5, "127.0.0.1", port.port(), nullptr, nullptr, 1,
                                       time.Pump()),
              0);
    EXPECT_EQ(time.pumped, PumpedClock::Calls(1));  // the thread's other work went on meanwhile
    EXPECT_EQ(proxy.GetSocket(), -1);
    // A pump that asks to quit ends the wait at its first call.
    int asked = 0;
    EXPECT_EQ(proxy.ConnectWithTimeout("127.0.0.1", 1, PROXY_SOCKS5, "127.0.0.1", port.port(), nullptr, nullptr, 5,
                                       [&] { return ++asked > 1; }),
              0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(proxy.GetSocket(), -1);
}

TEST(ProxySocketScripted, TricklingProxyStillFailsAtTheFixedDeadline) {
    // An HTTP proxy that sends its answer one byte every 10 ms and never
    // ends it: each byte is new input, and none of it may move the deadline.
    const std::string request = "CONNECT 127.0.0.1:1 HTTP/1.1\r\nHost: 127.0.0.1:1\r\n\r\n";
    std::vector<ScriptedProxy::Step> steps = {{request.size(), 0ms, "H"}};
    const std::string rest = "TTP/1.1 200 Connection established\r\nX-Padding: " + std::string(100, 'x');
    for (char c : rest) steps.push_back({0, 10ms, std::string(1, c)});
    ScriptedProxy trickle(steps);
    ASSERT_TRUE(trickle.ok());
    PumpedClock time;
    CSyncProxySocket proxy(time.clock);
    EXPECT_EQ(proxy.ConnectWithTimeout("127.0.0.1", 1, PROXY_HTTP, "127.0.0.1", trickle.port(), nullptr, nullptr, 1,
                                       time.Pump()),
              0);
    EXPECT_EQ(time.pumped, PumpedClock::Calls(1));
    EXPECT_EQ(proxy.GetSocket(), -1);
}

TEST(ProxySocketScripted, Socks5ProxyHangingUpGivesTheErrorOfItsStep) {
    const std::string offer("\x05\x02\x02\x00", 4);
    const std::string login = std::string("\x01\x06player\x06s3cret", 15);
    struct Case {
        const char* name;
        std::vector<ScriptedProxy::Step> steps;
        int error;
    } cases[] = {
        {"gone before choosing a method", {{offer.size(), 0ms, ""}}, PROXYERROR_REQUESTFAILED},
        {"gone before answering the login",
         {{offer.size(), 0ms, std::string("\x05\x02", 2)}, {login.size(), 0ms, ""}},
         PROXYERROR_AUTHFAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedProxy script(c.steps);
        ASSERT_TRUE(script.ok());
        PumpedClock time;
        CSyncProxySocket proxy(time.clock);
        EXPECT_EQ(proxy.ConnectWithTimeout("127.0.0.1", 1, PROXY_SOCKS5, "127.0.0.1", script.port(), "player", "s3cret",
                                           5, time.Pump()),
                  0);
        EXPECT_EQ(proxy.GetLastProxyError(), c.error);
        EXPECT_EQ(time.pumped, PumpedClock::Calls(5));
    }
}

TEST(ProxySocketScripted, ARefusedOrUnreachableProxyWaitsOutTheTimeOut) {
    LoopbackPort refusing(LoopbackPort::kBoundOnly);  // ours, never listened on
    ASSERT_TRUE(refusing.ok());
    struct Case {
        const char* name;
        const char* proxyHost;
        int proxyPort;
    } cases[] = {
        {"refused", "127.0.0.1", refusing.port()},
        {"no proxy host", "", refusing.port()},  // the connect fails before it starts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PumpedClock time;
        CSyncProxySocket proxy(time.clock);
        EXPECT_EQ(proxy.ConnectWithTimeout("127.0.0.1", 1, PROXY_SOCKS5, c.proxyHost, c.proxyPort, nullptr, nullptr, 1,
                                           time.Pump()),
                  0);
        EXPECT_EQ(time.pumped, PumpedClock::Calls(1));
        EXPECT_EQ(proxy.GetSocket(), -1);
    }
    // Without a pump the thread sleeps through the rest of the time-out.
    CSyncProxySocket proxy;
    auto start = Clock::now();
    EXPECT_EQ(proxy.ConnectWithTimeout("127.0.0.1", 1, PROXY_SOCKS5, "127.0.0.1", refusing.port(), nullptr, nullptr, 1),
              0);
    EXPECT_GE(Clock::now() - start, 950ms);
}

TEST(ProxySocketScripted, ANameThatResolvesHereGoesAsAnAddressExceptOverHttp) {
    const std::string port("\x69\x87", 2);  // 27015
    const std::string lo("\x7f\x00\x00\x01", 4);
    const std::string http = "CONNECT localhost:27015 HTTP/1.1\r\nHost: localhost:27015\r\n\r\n";
    struct Case {
        const char* name;
        int type;
        std::vector<ScriptedProxy::Step> steps;
        std::string request;
    } cases[] = {
        {"socks4a",
         PROXY_SOCKS4A,
         {{9, 0ms, std::string("\x00\x5a\0\0\0\0\0\0", 8)}},
         "\x04\x01" + port + lo + std::string(1, '\0')},
        {"socks5",
         PROXY_SOCKS5,
         {{3, 0ms, std::string("\x05\x00", 2)}, {10, 0ms, std::string("\x05\x00\x00\x01\0\0\0\0\0\0", 10)}},
         std::string("\x05\x01\x00\x05\x01\x00\x01", 7) + lo + port},
        {"http", PROXY_HTTP, {{http.size(), 0ms, "HTTP/1.1 200 Connection established\r\n\r\n"}}, http},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedProxy script(c.steps);
        ASSERT_TRUE(script.ok());
        CSyncProxySocket proxy;
        EXPECT_EQ(proxy.ConnectWithTimeout("localhost", 27015, c.type, "127.0.0.1", script.port(), nullptr, nullptr, 5),
                  1);
        EXPECT_EQ(script.Received(), c.request);
    }
}
