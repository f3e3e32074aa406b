// The client's side of the lobby channel against the real lobby stand-in.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "client/GameApp.h"
#include "client/GameCommThread.h"
#include "client/GameMessages.h"
#include "tests/client/QtTestApp.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

using namespace std::chrono_literals;
using namespace platform::ui;

namespace {

std::string RandomHex(int n) {
    std::random_device rd;
    std::string s;
    char b[3];
    for (int i = 0; i < n; ++i) std::snprintf(b, sizeof b, "%02x", rd() & 0xFF), s += b;
    return s;
}

// Runs the loop (sleeping between turns) until `done` or two seconds.
void PumpUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + 2s;
    while (!done() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(2ms);
    }
}

struct App : CGameApp {
    App() : CGameApp("Tarq", 31169, 14, 0) {}
};

struct LobbyFixture : ::testing::Test {
    TempDir dir;
    ChildProcess lobby;
    std::string lobbyKey = RandomHex(16);
    std::uint32_t window = 200000 + static_cast<std::uint32_t>(std::random_device{}() % 100000);
    std::unique_ptr<App> app;
    WindowId main = 0;
    std::vector<std::uint32_t> codes;   // WM_COPYDATA codes the main window got
    std::vector<std::uint32_t> others;  // any other message it got
    bool accepted = false;

    void SetUp() override {
        TestApp();
        auto runtime = dir / "run";
        std::filesystem::create_directories(runtime);
        ::chmod(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override {
        if (main) DestroyWindowId(main);
        app.reset();
        lobby.Stop();
        unsetenv("XDG_RUNTIME_DIR");
    }

    void StartLobby(const std::string& extra) {
        std::string json = "{\"window\": " + std::to_string(window) +
                           ", \"user\": 1001, \"table\": 5, \"chair\": 2, \"home\": \"" + (dir / "home").string() +
                           "\", \"keys\": {\"Server\": \"" + RandomHex(16) + "\", \"Lobby\": \"" + lobbyKey +
                           "\", \"Whitelist\": \"" + RandomHex(16) +
                           "\"}, \"players\": [{\"user\": 1001, \"chair\": 2, \"table\": 5, \"name\": \"\\u6211\"}], "
                           "\"lifetime\": 60, \"accept_timeout\": 20" +
                           extra + "}";
        auto table = dir.Write("table.json", json);
        ASSERT_TRUE(lobby.Start(
            {"/usr/bin/python3", std::string(VARNEL_SOURCE_DIR) + "/tools/lobby", "--table", table.string()}, {},
            (dir / "lobby-err.txt").string()));
        ASSERT_TRUE(lobby.WaitFor("\"listening\"", 10s));

        app = std::make_unique<App>();
        ASSERT_TRUE(app->ParseCommandLine("7|127.0.0.1|3|" + std::to_string(window) + "|0|1001|5|2|0"));
        std::array<std::uint8_t, 16> key{};
        for (int i = 0; i < 16; ++i)
            key[i] = static_cast<std::uint8_t>(std::stoi(lobbyKey.substr(2 * i, 2), nullptr, 16));
        app->SetLobbyKey(key);
        std::string err;
        ASSERT_TRUE(app->Lobby().Open(window, err)) << err;
        ASSERT_TRUE(lobby.WaitFor("\"connected\"", 10s));
        ASSERT_TRUE(app->StartCommThread());
        main = CreateWindowId([this](Message& m) {
            if (m.message == WM_COPYDATA) {
                auto* cd = PayloadAs<CopyDataPayload>(m);
                codes.push_back(cd->dwData);
                std::vector<std::uint8_t> plain;
                if (cd->dwData == 1 && app->DecipherLobbyData(cd->data, plain)) accepted = app->CopyTableRecord(plain);
            } else {
                others.push_back(m.message);
            }
            return std::int64_t{0};
        });
    }
};

}  // namespace

TEST_F(LobbyFixture, TableRecordInsideTheAnswerToFrameReady) {
    ASSERT_NO_FATAL_FAILURE(StartLobby(", \"code1\": \"inside\""));
    // The lobby sends code 1 and waits for it before it answers: the client
    // serves it while it waits for its own answer.
    EXPECT_EQ(app->NotifyHallWindow(main), 1);
    EXPECT_EQ(codes, std::vector<std::uint32_t>{1});
    EXPECT_TRUE(accepted);
    EXPECT_EQ(app->GetCommThread()->TargetWindow(), 0u + main);
}

TEST_F(LobbyFixture, TableRecordBeforeTheAnswer) {
    ASSERT_NO_FATAL_FAILURE(StartLobby(", \"code1\": \"before\""));
    EXPECT_EQ(app->NotifyHallWindow(main), 1);
    PumpUntil([&] { return !codes.empty(); });
    EXPECT_EQ(codes, std::vector<std::uint32_t>{1});
    EXPECT_TRUE(accepted);
}

TEST_F(LobbyFixture, TableRecordAfterTheAnswer) {
    ASSERT_NO_FATAL_FAILURE(StartLobby(", \"code1\": \"after\""));
    EXPECT_EQ(app->NotifyHallWindow(main), 1);
    // Delivered in the UI thread's own turn.
    PumpUntil([&] { return !codes.empty(); });
    EXPECT_EQ(codes, std::vector<std::uint32_t>{1});
    EXPECT_TRUE(accepted);
}

TEST_F(LobbyFixture, TheSignatureArrivesWhileTheUserInterfaceWaits) {
    ASSERT_NO_FATAL_FAILURE(StartLobby(", \"signature\": \"abc123\""));
    std::string root = CGameApp::GetWebRoot();
    // The UI thread is blocked in the wait; the communication thread takes the answer.
    EXPECT_EQ(app->AppendSignedQuery(root + "x.htm", 1), root + "x.htm?uid=1001&sign=abc123");
    auto sign = lobby.WaitFor("\"message\": 37132", 5s);  // 0x910C
    ASSERT_TRUE(sign);
    EXPECT_NE(sign->find("\"wParam\": " + std::to_string(app->GetCommThread()->StatusWindow())), std::string::npos);

    // An answer for another user sets the event but gives no text.
    lobby.Write("{\"cmd\": \"sign\", \"mode\": \"wrong-user\"}");
    std::this_thread::sleep_for(200ms);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(app->GetSignature(), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);

    // A bogus token is ignored: nothing is written, and the wait runs out.
    lobby.Write("{\"cmd\": \"sign\", \"mode\": \"bogus-token\"}");
    std::this_thread::sleep_for(200ms);
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(app->GetSignature(), "");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 5900ms);
}

TEST_F(LobbyFixture, StatusRecordsAndLobbyCommandsAndTheLobbyGoingAway) {
    ASSERT_NO_FATAL_FAILURE(StartLobby(""));
    EXPECT_EQ(app->NotifyHallWindow(main), 1);
    PumpUntil([&] { return !codes.empty(); });

    app->SetLostWhilePlaying(1);
    app->NotifyHall(main);
    auto status = lobby.WaitFor("\"status\"", 5s);
    ASSERT_TRUE(status);
    EXPECT_NE(status->find("\"dwData\": 5"), std::string::npos);
    EXPECT_NE(status->find("\"status\": [" + std::to_string(main) + ", 1001, 5, 2, 0, 0, 1, 7, 0"), std::string::npos)
        << *status;

    // The client's own messages (a network event without its records, a
    // close) are not taken from the lobby.
    lobby.Write("{\"cmd\": \"post\", \"message\": " + std::to_string(WM_ZOK_NETMSG) + "}");
    lobby.Write("{\"cmd\": \"post\", \"message\": " + std::to_string(WM_CLOSE) + "}");
    // The lobby's sends wait for the client's answer, given once its window took them.
    lobby.Write("{\"cmd\": \"send\", \"code\": 4, \"player\": {\"user\": 3003}}");
    lobby.Write("{\"cmd\": \"send\", \"code\": 13, \"hex\": \"0102\"}");
    lobby.Write("{\"cmd\": \"send\", \"code\": 6, \"user\": 1002, \"chair\": 0}");
    PumpUntil([&] { return codes.size() >= 4; });
    PumpUntil([] { return false; });
    EXPECT_EQ(codes, (std::vector<std::uint32_t>{1, 4, 13, 6}));
    EXPECT_TRUE(others.empty()) << others.size();
    for (int i = 0; i < 3; ++i) {
        auto sent = lobby.WaitFor("\"sent\"", 5s);
        ASSERT_TRUE(sent);
        EXPECT_NE(sent->find("\"result\": 0"), std::string::npos) << *sent;
    }

    // The lobby goes away: the client's event loop ends by itself (0), not
    // by the guard (99), which stands far off so that a loaded machine
    // cannot reach it.
    QTimer::singleShot(100, [this] { lobby.Write("{\"cmd\": \"close\"}"); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(app->IsHallWindow());
}

TEST_F(LobbyFixture, TheLobbyOfTheSharedSettingsServesTheTableAgainButNeverTwice) {
    ASSERT_NO_FATAL_FAILURE(StartLobby(""));
    // qsfm.ini names a lobby program that exists: the stand-in itself.
    auto exe = dir / "home/platform/lobby";
    EXPECT_NE(ReadFileText(dir / "home/system/qsfm.ini").find("ExePath=" + exe.string() + "\r\n"), std::string::npos);
    ASSERT_EQ(::access(exe.c_str(), X_OK), 0);

    // Started without arguments while the first lobby serves the window, it gives way.
    {
        ChildProcess second;
        ASSERT_TRUE(second.Start({exe.string()}, {}, (dir / "second-err.txt").string()));
        EXPECT_TRUE(second.WaitFor("\"busy\"", 10s)) << ReadFileText(dir / "second-err.txt");
    }
    // Once the first is gone, it serves the same table on the same window.
    lobby.Stop();
    ChildProcess again;
    ASSERT_TRUE(again.Start({exe.string()}, {}, (dir / "again-err.txt").string()));
    auto listening = again.WaitFor("\"listening\"", 10s);
    ASSERT_TRUE(listening) << ReadFileText(dir / "again-err.txt");
    EXPECT_NE(listening->find("lobby-" + std::to_string(window) + ".sock"), std::string::npos) << *listening;
    again.Stop();
}
