// The real client started by the lobby stand-in, against the test game server.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdio>
#include <random>
#include <regex>

#include "platform/Gbk.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/TempDir.h"
#include "tests/e2e/ClientRun.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;

std::vector<int> StatusOf(const std::string& line) {
    std::smatch m;
    std::vector<int> v;
    static const std::regex re("\"status\": \\[([^\\]]*)\\]");
    if (!std::regex_search(line, m, re)) return v;
    std::stringstream s(m[1].str());
    std::string item;
    while (std::getline(s, item, ',')) v.push_back(std::stoi(item));
    return v;
}

// The frame the client must send for the version check, built by the
// server's own encoder: frame counter 1, message id 1, one piece, a reply wanted.
std::string ExpectedVersionFrame(const Keys& k) {
    std::string cmd = kPython + " -c \"import sys; sys.path.insert(0, '" + kTools +
                      "/testserver'); from varnel_testserver import wire; "
                      "k = bytes.fromhex('" +
                      k.server +
                      "'); "
                      "p = wire.split_pieces(wire.encode(201001, b'', k)); "
                      "print(wire.frame(1, 1, 1, 1, True, True, p[0]).hex())\"";
    FILE* f = ::popen(cmd.c_str(), "r");
    char buf[4096] = {};
    std::string out;
    while (f && std::fgets(buf, sizeof buf, f)) out += buf;
    if (f) ::pclose(f);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace

TEST(Startup, VersionMatchesAndTheRequestIsExactOnTheWire) {
    Keys k;
    Server server;
    ASSERT_TRUE(server.Start(k, {"--version", "14.0"}));
    Lobby lobby;
    ASSERT_TRUE(lobby.Start(k, server.port));
    auto greeting = server.peer.WaitFor("GREETING", 20s);
    ASSERT_TRUE(greeting) << ReadFileText(lobby.errFile);
    // u32 21, then "Hello! Game Channel." with its zero.
    EXPECT_EQ(*greeting, "GREETING 1500000048656c6c6f212047616d65204368616e6e656c2e00");
    auto request = server.peer.WaitFor("REQUEST", 10s);
    ASSERT_TRUE(request);
    // "REQUEST <code> <need reply> <body hex> <frames hex>", the body empty here.
    std::vector<std::string> f;
    std::stringstream in(*request);
    for (std::string w; std::getline(in, w, ' ');) f.push_back(w);
    ASSERT_EQ(f.size(), 5u) << *request;
    EXPECT_EQ(f[1], "201001");
    EXPECT_EQ(f[2], "1");
    EXPECT_EQ(f[3], "");
    EXPECT_EQ(f[4], ExpectedVersionFrame(k));
    // The client stays at its table now: the lobby going away ends it.
    ASSERT_TRUE(lobby.peer.WaitFor("\"message\": 37125", 20s)) << ErrText(lobby);
    lobby.peer.Write("{\"cmd\": \"close\"}");
    auto exit = lobby.peer.WaitFor("\"event\": \"exit\"", 20s);
    ASSERT_TRUE(exit);
    EXPECT_EQ(ExitCode(*exit), 0);
    // The daily log in the state folder says that the versions matched.
    std::string log;
    for (auto& e : std::filesystem::directory_iterator(lobby.dir / "home/state")) {
        if (e.path().filename().string().rfind("Game", 0) == 0) log += ReadFileText(e.path().string());
    }
    EXPECT_NE(log.find("version 14.0 matches the server"), std::string::npos) << log;
    // The lobby was gone, so nothing was told on the way out.
    EXPECT_EQ(ErrText(lobby).find("status"), std::string::npos);
}

TEST(Startup, EachVersionAnswerShowsItsTextAndTellsTheLobby) {
    struct Case {
        std::vector<std::string> args;
        const char* text;
        int reqMajor, reqMinor;
    } cases[] = {
        {{"--version", "15.0"}, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", 15, 0},
        {{"--version", "14.1"}, "您的游戏程序需要更新。", 0, 1},
        {{"--version", "13.9"}, "服务正在更新中，请稍候再试。", 0, 0},
        {{"--version", "empty"}, "服务器繁忙，请稍候再试。", 0, 0},
    };
    for (const Case& c : cases) {
        Keys k;
        Server server;
        ASSERT_TRUE(server.Start(k, c.args));
        Lobby lobby;
        ASSERT_TRUE(lobby.Start(k, server.port));
        auto start = std::chrono::steady_clock::now();
        auto status = lobby.peer.WaitFor("\"status\"", 30s);
        ASSERT_TRUE(status) << c.args[1] << ReadFileText(lobby.errFile);
        // The text stays for three seconds before the lobby hears of it.
        EXPECT_GE(std::chrono::steady_clock::now() - start, 2900ms) << c.args[1];
        EXPECT_NE(status->find("\"dwData\": 2"), std::string::npos) << *status;
        auto s = StatusOf(*status);
        ASSERT_EQ(s.size(), 47u);
        EXPECT_EQ(s[0], 0);
        EXPECT_EQ(s[1], 1001);
        EXPECT_EQ(s[2], 5);
        EXPECT_EQ(s[3], 2);
        EXPECT_EQ(s[4], c.reqMajor) << c.args[1];
        EXPECT_EQ(s[5], 0);
        EXPECT_EQ(s[6], 0);
        EXPECT_EQ(s[7], 7);
        EXPECT_EQ(s[8], c.reqMinor) << c.args[1];
        auto exit = lobby.peer.WaitFor("\"event\": \"exit\"", 20s);
        ASSERT_TRUE(exit);
        EXPECT_EQ(ExitCode(*exit), 1);
        EXPECT_NE(ErrText(lobby).find(c.text), std::string::npos) << c.args[1];
    }
}

TEST(Startup, ALobbyThatMisbehavesStillGetsTheStatusRecord) {
    // An empty record before the version answer, and thousands of sends
    // while the lobby reads nothing: each start ends with the status record
    // and the client's own exit.
    struct Case {
        const char* fault;
        const char* event;
    } cases[] = {{", \"empty_record\": true", "\"empty-record\""}, {", \"flood\": 5000", "\"flooded\""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Keys k;
        Server server;
        ASSERT_TRUE(server.Start(k, {"--version", "15.0"}));
        Lobby lobby;
        ASSERT_TRUE(lobby.Start(k, server.port, c.fault));
        ASSERT_TRUE(lobby.peer.WaitFor(c.event, 30s)) << ErrText(lobby);
        auto status = lobby.peer.WaitFor("\"status\"", 30s);
        ASSERT_TRUE(status) << ReadFileText(lobby.errFile);
        EXPECT_NE(status->find("\"dwData\": 2"), std::string::npos) << *status;
        EXPECT_EQ(StatusOf(*status).size(), 47u);
        auto exit = lobby.peer.WaitFor("\"event\": \"exit\"", 20s);
        ASSERT_TRUE(exit);
        EXPECT_EQ(ExitCode(*exit), 1);
        EXPECT_NE(ErrText(lobby).find("您的游戏程序太旧了,必须下载新的程序才能玩游戏。"), std::string::npos);
    }
}

TEST(Startup, ARefusedConnectionAndASilentServerEndTheStart) {
    {
        // A port of ours that nobody listens on.
        Keys k;
        LoopbackPort refusing(LoopbackPort::kBoundOnly);
        ASSERT_TRUE(refusing.ok());
        const int port = refusing.port();
        Lobby lobby;
        ASSERT_TRUE(lobby.Start(k, port));
        auto status = lobby.peer.WaitFor("\"status\"", 30s);
        ASSERT_TRUE(status) << ReadFileText(lobby.errFile);
        auto exit = lobby.peer.WaitFor("\"event\": \"exit\"", 20s);
        ASSERT_TRUE(exit);
        EXPECT_EQ(ExitCode(*exit), 1);
        EXPECT_NE(ErrText(lobby).find("无法连接游戏服务器，请稍后再试。"), std::string::npos);
    }
    {
        // A server that never answers the version check: 15 seconds, then the text.
        Keys k;
        Server server;
        ASSERT_TRUE(server.Start(k, {"--version", "silent"}));
        Lobby lobby;
        ASSERT_TRUE(lobby.Start(k, server.port));
        auto start = std::chrono::steady_clock::now();
        auto status = lobby.peer.WaitFor("\"status\"", 40s);
        ASSERT_TRUE(status) << ReadFileText(lobby.errFile);
        EXPECT_GE(std::chrono::steady_clock::now() - start, 17900ms);
        EXPECT_NE(ErrText(lobby).find("服务器繁忙，请稍候再试。"), std::string::npos);
    }
}

namespace {

// A loopback port that was free a moment ago, for a program that listens on
// it itself.
int FreePort() {
    const LoopbackPort taken(LoopbackPort::kBoundOnly);
    EXPECT_TRUE(taken.ok()) << "a loopback port to hand out";
    return taken.port();
}

// Waits until the program listens on the loopback port (a connection is
// taken), or has ended, or the time is up; whether it listens.
bool WaitListening(ChildProcess& program, int port, std::chrono::milliseconds limit) {
    for (const auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
        if (!program.Running()) return false;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool taken = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (taken) return program.Running();
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

std::string ProxyJson(int port) {
    return ", \"proxy\": {\"need\": 1, \"type\": 3, \"host\": \"127.0.0.1\", \"port\": " + std::to_string(port) +
           ", \"user\": \"player\", \"password\": \"s3cret\"}";
}

}  // namespace

TEST(Startup, ThroughARealSocks5ProxyAndPastAnUnreachableOne) {
    {
        Keys k;
        Server server;
        ASSERT_TRUE(server.Start(k, {"--version", "14.0"}));
        // microsocks binds a port it is given: when another program took
        // that port meanwhile, microsocks ends and another port is tried.
        ChildProcess socks;
        int socksPort = 0;
        for (int attempt = 0; attempt < 3 && socksPort == 0; ++attempt) {
            const int port = FreePort();
            ASSERT_TRUE(socks.Start({"/usr/bin/microsocks", "-i", "127.0.0.1", "-p", std::to_string(port), "-u",
                                     "player", "-P", "s3cret"}));
            if (WaitListening(socks, port, 30s)) socksPort = port;
            else socks.Stop();
        }
        ASSERT_NE(socksPort, 0) << "microsocks does not listen";
        Lobby lobby;
        ASSERT_TRUE(lobby.Start(k, server.port, ProxyJson(socksPort)));
        ASSERT_TRUE(server.peer.WaitFor("REQUEST 201001", 20s)) << ErrText(lobby);
        ASSERT_TRUE(lobby.peer.WaitFor("\"message\": 37125", 20s)) << ErrText(lobby);
        lobby.peer.Write("{\"cmd\": \"close\"}");
        auto exit = lobby.peer.WaitFor("\"event\": \"exit\"", 20s);
        ASSERT_TRUE(exit);
        EXPECT_EQ(ExitCode(*exit), 0);
        // The lobby's settings hold the proxy's password: only the user reads them.
        struct stat st {};
        ASSERT_EQ(::stat((lobby.dir / "home/platform/ZavuRize.ini").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    {
        Keys k;
        Lobby lobby;
        ASSERT_TRUE(lobby.Start(k, FreePort(), ProxyJson(FreePort())));
        auto status = lobby.peer.WaitFor("\"status\"", 30s);
        ASSERT_TRUE(status) << ErrText(lobby);
        EXPECT_NE(ErrText(lobby).find("无法连接代理服务器【127.0.0.1】，请检查设置是否正确。"), std::string::npos);
    }
}

namespace {

// The fields of a "REQUEST <code> <need reply> <body hex> <frames hex>" line.
// The own player in chair 2 of table 5 and one other player.
// Seated at table 5. The lobby stays up to five minutes: a lost connection's
// box alone keeps the client 30 seconds, and a loaded machine takes several
// times a test's usual time besides.
const std::string kSeated =
    ", \"players\": [{\"user\": 1001, \"name\": \"me\", \"table\": 5, \"chair\": 2}, "
    "{\"user\": 1002, \"name\": \"east\", \"table\": 5, \"chair\": 0}], \"lifetime\": 300";

}  // namespace

TEST(Table, TheClientEntersTheTableHandedOverByTheLobby) {
    Keys k;
    Server server;
    ASSERT_TRUE(server.Start(k, {"--version", "14.0"}));
    Lobby lobby;
    // On a real X display when the test has one, for the screenshot.
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(lobby.Start(k, server.port, kSeated, display != nullptr ? display : ""));
    // The frame is announced with the table number, and the payload comes back as code 1.
    auto ready = lobby.peer.WaitFor("\"message\": 37125", 30s);
    ASSERT_TRUE(ready) << ErrText(lobby);
    EXPECT_NE(ready->find("\"lParam\": 5"), std::string::npos) << *ready;
    auto enter = server.peer.WaitFor("REQUEST 200110", 20s);
    ASSERT_TRUE(enter) << ErrText(lobby);
    auto f = Fields(*enter);
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[2], "1");
    // User, then game 7, room 3, table 5, chair 2.
    ASSERT_GE(f[3].size(), 48u);
    EXPECT_EQ(f[3].substr(0, 8), HexLe32(1001));
    EXPECT_EQ(f[3].substr(16, 32), HexLe32(7) + HexLe32(3) + HexLe32(5) + HexLe32(2));
    // Entered: the statistics and notice timers run, the client stays up.
    std::this_thread::sleep_for(1500ms);
    if (display != nullptr) {
        const std::string shot = std::string(VARNEL_BINARY_DIR) + "/artefacts/table-window.png";
        std::filesystem::create_directories(std::filesystem::path(shot).parent_path());
        const std::string cmd = "import -window root '" + shot + "' 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_TRUE(std::filesystem::exists(shot));
    }
    lobby.peer.Write("{\"cmd\": \"close\"}");
    auto exit = lobby.peer.WaitFor("\"event\": \"exit\"", 10s);
    ASSERT_TRUE(exit);
    EXPECT_EQ(ExitCode(*exit), 0) << ErrText(lobby);
}

TEST(Table, ALostConnectionIsShownAndClosingTellsTheLobby) {
    Keys k;
    Server server;
    ASSERT_TRUE(server.Start(k, {"--version", "14.0"}));
    Lobby lobby;
    ASSERT_TRUE(lobby.Start(k, server.port, kSeated));
    ASSERT_TRUE(server.peer.WaitFor("REQUEST 200110", 30s)) << ErrText(lobby);
    std::this_thread::sleep_for(300ms);
    server.peer.Write("close");
    ASSERT_TRUE(server.peer.WaitFor("CLOSED", 10s));
    // The box stays 30 seconds; closing it closes the window, which tells the
    // lobby (code 2: no game was running) and ends the client.
    auto status = lobby.peer.WaitFor("\"status\"", 45s);
    ASSERT_TRUE(status) << ErrText(lobby);
    EXPECT_NE(status->find("\"dwData\": 2"), std::string::npos) << *status;
    auto exit = lobby.peer.WaitFor("\"event\": \"exit\"", 10s);
    ASSERT_TRUE(exit);
    EXPECT_EQ(ExitCode(*exit), 0) << ErrText(lobby);
    std::string log;
    for (auto& e : std::filesystem::directory_iterator(lobby.dir / "home/state")) {
        if (e.path().filename().string().rfind("Game", 0) == 0) log += ReadFileText(e.path().string());
    }
    EXPECT_NE(log.find("与服务器连接断开。"), std::string::npos) << log;
}
