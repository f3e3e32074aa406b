// The real client connecting through a proxy that takes its time: while the
// connect waits, the connection status window still paints (its wait bar
// moves from one screenshot to the next), and once the proxy answers the
// client goes on to the game server behind it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/ClientRun.h"
#include "tests/e2e/XDisplay.h"
#include "tests/support/LoopbackPort.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;
using SteadyClock = std::chrono::steady_clock;

// A SOCKS5 proxy on loopback for one client that keeps it waiting: it takes
// the method offer and answers "no authentication" only once the test lets
// it go (Answer), then connects to the loopback address asked for and
// relays both ways until a side closes or the object goes. Holding the
// answer until told, rather than for a fixed time, keeps the wait going for
// as long as the test looks at it, however slowly a loaded machine takes
// its screenshots. Every wait is bounded.
class SlowSocks5 {
public:
    SlowSocks5() : thread_([this] { Serve(); }) {}
    ~SlowSocks5() {
        stop_ = true;
        thread_.join();
    }
    bool ok() const { return port_.ok(); }
    int port() const { return port_.port(); }
    // The method offer came and the answer is being held back (since HeldSince).
    bool Holding() const { return holding_; }
    SteadyClock::time_point HeldSince() const { return heldSince_; }
    void Answer() { release_ = true; }

private:
    bool ReadExactly(int fd, std::uint8_t* out, std::size_t n) {
        const auto end = SteadyClock::now() + 20s;
        for (std::size_t got = 0; got < n;) {
            if (stop_ || SteadyClock::now() > end) return false;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) != 1) continue;
            const ssize_t r = ::recv(fd, out + got, n - got, 0);
            if (r <= 0) return false;
            got += static_cast<std::size_t>(r);
        }
        return true;
    }

    void Relay(int a, int b) {
        std::uint8_t buf[4096];
        for (const auto end = SteadyClock::now() + 60s; !stop_ && SteadyClock::now() < end;) {
            pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
            if (::poll(p, 2, 100) <= 0) continue;
            for (int i = 0; i < 2; ++i) {
                if (!p[i].revents) continue;
                const ssize_t r = ::recv(p[i].fd, buf, sizeof buf, 0);
                if (r <= 0 || ::send(p[1 - i].fd, buf, static_cast<std::size_t>(r), MSG_NOSIGNAL) != r) return;
            }
        }
    }

    void Serve() {
        int client = -1;
        for (const auto end = SteadyClock::now() + 30s; client < 0 && !stop_ && SteadyClock::now() < end;) {
            pollfd p{port_.fd(), POLLIN, 0};
            if (::poll(&p, 1, 100) == 1) client = ::accept(port_.fd(), nullptr, nullptr);
        }
        if (client < 0) return;
        std::uint8_t head[2], methods[255], request[10];
        if (ReadExactly(client, head, 2) && head[0] == 5 && ReadExactly(client, methods, head[1])) {
            heldSince_ = SteadyClock::now();
            holding_ = true;
            for (const auto until = SteadyClock::now() + 30s; !stop_ && !release_ && SteadyClock::now() < until;)
                std::this_thread::sleep_for(10ms);
            const std::uint8_t choice[] = {5, 0};
            const bool answered = ::send(client, choice, sizeof choice, MSG_NOSIGNAL) == 2;
            // A connect request to an IPv4 address of the loopback range.
            if (answered && ReadExactly(client, request, sizeof request) && request[1] == 1 && request[3] == 1 &&
                request[4] == 127) {
                sockaddr_in to{};
                to.sin_family = AF_INET;
                std::memcpy(&to.sin_addr, request + 4, 4);
                std::memcpy(&to.sin_port, request + 8, 2);
                const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (::connect(server, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
                    const std::uint8_t granted[] = {5, 0, 0, 1, 0, 0, 0, 0, 0, 0};
                    if (::send(client, granted, sizeof granted, MSG_NOSIGNAL) == sizeof granted) Relay(client, server);
                }
                ::close(server);
            }
        }
        ::close(client);
    }

    LoopbackPort port_;
    std::atomic<bool> stop_{false}, holding_{false}, release_{false};
    SteadyClock::time_point heldSince_;  // written before holding_ is set
    std::thread thread_;
};

// How many pixels of the rectangle differ between two screenshots.
int Differing(const std::string& a, const std::string& b, const Rect& r) {
    const std::string box = "(" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.x + r.w) +
                            "," + std::to_string(r.y + r.h) + ")";
    const std::string out = Shell(kPython +
                                  " -c \"from PIL import Image, ImageChops; "
                                  "a = Image.open('" +
                                  a + "').convert('RGB').crop(" + box +
                                  "); "
                                  "b = Image.open('" +
                                  b + "').convert('RGB').crop(" + box +
                                  "); "
                                  "print(sum(1 for p in ImageChops.difference(a, b).getdata() if p != (0, 0, 0)))\"");
    return out.empty() ? -1 : std::stoi(out);
}

class ProxyConnect : public ::testing::Test, protected OwnXServer {
protected:
    void SetUp() override {
        if (!HasXTools()) GTEST_SKIP() << "needs xdotool and Xvfb";
        ASSERT_TRUE(StartXvfb(xvfb, display));
    }
};

}  // namespace

TEST_F(ProxyConnect, TheStatusWindowKeepsPaintingWhileASlowProxyAnswers) {
    Keys keys;
    Server server;
    ASSERT_TRUE(server.Start(keys, {"--version", "14.0"}, "varnel_testserver.framework", 90));
    SlowSocks5 proxy;
    ASSERT_TRUE(proxy.ok());
    Lobby lobby;
    ASSERT_TRUE(lobby.Start(keys, server.port,
                            ", \"proxy\": {\"need\": 1, \"type\": 3, \"host\": \"127.0.0.1\", \"port\": " +
                                std::to_string(proxy.port()) + ", \"user\": \"player\", \"password\": \"s3cret\"}",
                            display));
    // The status window, 320 x 70, with its wait bar 12 pixels in from
    // the sides and 20 from the bottom, 8 high.
    const auto window = FindClientWindow(320, 70, 20s);
    ASSERT_TRUE(window) << "no status window while the proxy holds its answer\n" << ErrText(lobby);
    // The window may come up a moment before the client's offer reaches the proxy.
    for (const auto until = SteadyClock::now() + 10s; !proxy.Holding() && SteadyClock::now() < until;)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(proxy.Holding()) << "the client did not reach the proxy\n" << ErrText(lobby);
    const auto offered = proxy.HeldSince();
    const Rect bar{window->x + 12, window->y + 50, 296, 8};
    // Screenshots at least 700 ms apart (start to start), until one shows
    // the bar elsewhere than the one before. The bar moves every 200 ms
    // through six places, so two shots show it in the same place only when
    // the time between them is a whole turn (or the bar stands still); a
    // loaded machine stretches a shot's time, so one pair can come out at a
    // whole turn, but not every pair. The client waits 10 s for its proxy:
    // the shots stop well before.
    std::vector<std::string> shots;
    bool moved = false;
    SteadyClock::time_point started;
    for (int i = 0; i < 8 && !moved && (i < 2 || SteadyClock::now() < offered + 5s); ++i) {
        if (i) std::this_thread::sleep_until(started + 700ms);
        started = SteadyClock::now();
        const std::string path = (lobby.dir / ("status-" + std::to_string(i) + ".png")).string();
        ASSERT_TRUE(Screenshot(path));
        shots.push_back(path);
        if (i == 0) continue;
        const int d = Differing(shots[i - 1], shots[i], bar);
        ASSERT_GE(d, 0);
        moved = d > 0;
    }
    proxy.Answer();
    EXPECT_TRUE(moved) << "the wait bar stood still over " << shots.size()
                       << " screenshots while the proxy was waited for";
    std::error_code ec;
    const std::string artefacts = std::string(VARNEL_BINARY_DIR) + "/artefacts/proxy-wait";
    std::filesystem::create_directories(artefacts, ec);
    for (std::size_t i = 0; i < shots.size(); ++i)
        std::filesystem::copy_file(shots[i], artefacts + "/status-" + std::to_string(i) + ".png",
                                   std::filesystem::copy_options::overwrite_existing, ec);

    // Then the connection goes through the proxy to the game server.
    ASSERT_TRUE(server.peer.WaitFor("REQUEST 201001", 20s)) << ErrText(lobby);
    ASSERT_TRUE(lobby.peer.WaitFor("\"message\": 37125", 20s)) << ErrText(lobby);
    lobby.peer.Write("{\"cmd\": \"close\"}");
    auto exit = lobby.peer.WaitFor("\"event\": \"exit\"", 20s);
    ASSERT_TRUE(exit);
    EXPECT_EQ(ExitCode(*exit), 0);
}
