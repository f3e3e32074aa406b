// The main frame against real peers: the test game server for the requests
// of closing and leaving, the lobby stand-in for what the lobby is told, and
// a loopback web server for the notice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <regex>
#include <set>
#include <random>
#include <sstream>
#include <thread>

#include "client/CommStatusDlg.h"
#include "client/GameApp.h"
#include "client/GameCommThread.h"
#include "client/GameConnection.h"
#include "client/GameFrameWnd.h"
#include "client/GameMessages.h"
#include "client/GameMsgDlg.h"
#include "client/GameMsgDlgEx.h"
#include "client/GameNotifyHandler.h"
#include "client/UrlOpener.h"
#include "net/ZokCrypt.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "tests/client/QtPump.h"
#include "tests/client/QtTestApp.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

using namespace std::chrono_literals;
using namespace platform::ui;

namespace {

const std::string kPython = "/usr/bin/python3";
const std::string kTools = std::string(VARNEL_SOURCE_DIR) + "/tools";

std::string Hex(std::span<const std::uint8_t> b) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (auto c : b) s += d[c >> 4], s += d[c & 15];
    return s;
}

std::array<std::uint8_t, 16> RandomKey() {
    std::random_device rd;
    std::array<std::uint8_t, 16> k{};
    for (auto& b : k) b = static_cast<std::uint8_t>(rd());
    return k;
}

struct RecordingTable : ITablePane {
    int stops = 0;
    void StopCountdown() override { ++stops; }
    void AddPlayerPlate(const PLAYERINFO&) override {}
    void RemovePlayerPlate(const PLAYERINFO&) override {}
    void RefreshSeats() override {}
};

struct RecordingChat : IChatPane {
    std::vector<std::string> notices;
    void AddPlayerChat(Body) override {}
    void AddChatRecord(Body) override {}
    void AddCallLine(Body) override {}
    void AddLookOnStartLine(const PLAYERINFO&) override {}
    void AddLookOnEndLine(const PLAYERINFO&) override {}
    void AddEnterTableLine(const PLAYERINFO&) override {}
    void AddLeaveTableLine(const PLAYERINFO&) override {}
    void AddRandomTableLine() override {}
    void AddAnnouncement(const std::string& text) override { notices.push_back(text); }
};

struct Frame : CGameFrameWnd {
    using CGameFrameWnd::CGameFrameWnd;
    RecordingTable table;
    RecordingChat chat;
    bool countCloses = false;  // counts WM_CLOSE instead of closing
    int closes = 0;
    int netEvents = 0;  // WM_ZOK_NETMSG that reached the frame
    using CGameFrameWnd::DestroyFrame;
    ITablePane* GetTableView() override { return &table; }
    IChatPane* GetChatView() override { return &chat; }
    bool OnClose() override {
        if (!countCloses) return CGameFrameWnd::OnClose();
        ++closes;
        return false;
    }

protected:
    std::int64_t OnMessage(Message& m) override {
        if (m.message == WM_ZOK_NETMSG) ++netEvents;
        return CGameFrameWnd::OnMessage(m);
    }
};

struct App : CGameApp {
    App() : CGameApp("Tarq", 31169, 14, 0), conn(this), notify(*this) {}
    CGameConnection conn;
    CGameNotifyHandler notify;
    int running = 0;
    std::array<std::uint8_t, 5096> data{};
    CGameConnection* GetConnection() override { return &conn; }
    CGameNotifyHandler* GetNotifyHandler() override { return &notify; }
    int IsGameRunning() override { return running; }
    std::span<std::uint8_t> GetGameDataBuffer() override { return data; }
};

// The table record as the lobby hands it over: the site with its option
// bits and notice settings, the own player in chair 2 of table 5.
std::vector<std::uint8_t> TableRecord(int gameOptions = 0, const std::string& noticeRoot = "", int period = 0) {
    HALLSITEINFO site;
    site.SetInt(12, 3);
    site.SetText(20, 64, "东区");
    site.SetText(148, 64, noticeRoot);
    site.SetInt(280, period);
    site.SetInt(292, gameOptions);
    HALLTABLEINFO table;
    table.SetInt(0, 5);
    table.SetInt(8, 1);
    PLAYERINFO own;
    own.SetInt(0, 1001);
    own.SetText(20, 32, "我");
    own.SetInt(144, 2);
    std::vector<std::uint8_t> out(site.Bytes().begin(), site.Bytes().end());
    out.insert(out.end(), table.Bytes().begin(), table.Bytes().end());
    out.insert(out.end(), own.Bytes().begin(), own.Bytes().end());
    return out;
}

struct FrameFixture : ::testing::Test {
    TempDir dir;
    ChildProcess server;
    int port = 0;
    std::array<std::uint8_t, 16> lobbyKey = RandomKey();
    std::array<std::uint8_t, 16> serverKey = RandomKey();
    std::unique_ptr<App> app;
    std::unique_ptr<Frame> frame;

    void SetUp() override {
        TestApp();
        setenv("VARNEL_SYSTEM_DIR", (dir / "system").c_str(), 1);
        setenv("VARNEL_STATE_DIR", (dir / "state").c_str(), 1);
        app = std::make_unique<App>();
        app->SetServerKey(serverKey);
        app->SetLobbyKey(lobbyKey);
    }
    void TearDown() override {
        ResetQuit();
        frame.reset();
        if (app) {
            app->conn.Close();
            app->StopCommThread();
        }
        app.reset();
        server.Stop();
        unsetenv("VARNEL_SYSTEM_DIR");
        unsetenv("VARNEL_STATE_DIR");
    }
    void StartServer(std::vector<std::string> extra = {}) {
        std::vector<std::string> argv = {kPython,      "-m", "varnel_testserver.framework", "--key", Hex(serverKey),
                                         "--lifetime", "30"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        ASSERT_TRUE(server.Start(argv, {{"PYTHONPATH", kTools + "/testserver"}}));
        auto line = server.ReadLine(10s);
        ASSERT_TRUE(line && line->rfind("PORT ", 0) == 0);
        port = std::stoi(line->substr(5));
    }
    // Connects as the own player, through the communication thread, with
    // the frame as its target window.
    void Connect(const std::string& commandLine = "7|127.0.0.1|3|4242|0|1001|5|2|0", int gameOptions = 0) {
        ASSERT_TRUE(app->ParseCommandLine(commandLine));
        (void)app->CopyTableRecord(TableRecord(gameOptions));
        ASSERT_TRUE(app->StartCommThread());
        frame = std::make_unique<Frame>(app.get());
        app->SetMainWindow(frame->GetWindow());
        app->notify.SetFrame(frame.get());
        PostThreadMessage(app->GetCommThread()->ThreadId(), WM_COMM_SETWND, frame->GetWindow());
        app->conn.SetCipherKey();
        app->conn.SetNotifyThread(app->GetCommThread());
        int failure = 0;
        ASSERT_TRUE(app->conn.Connect("", "127.0.0.1", port, &failure));
    }
    // A lobby payload, enciphered with the lobby's key.
    CopyDataPayload LobbyData(std::uint32_t code, std::span<const std::uint8_t> plain) const {
        CZokCrypt crypt;
        std::size_t length = 0;
        crypt.Transform(lobbyKey.data(), 128, plain.data(), plain.size(), nullptr, length,
                        ZOK_CIPHER_AES | ZOK_FLAG_ENCODE);
        CopyDataPayload cd;
        cd.dwData = code;
        cd.data.assign(length, 0);
        crypt.Transform(lobbyKey.data(), 128, plain.data(), plain.size(), cd.data.data(), length,
                        ZOK_CIPHER_AES | ZOK_FLAG_ENCODE);
        return cd;
    }
    // The request codes the server received so far, in order, up to `until` if given.
    std::vector<std::uint32_t> RequestsUntil(std::uint32_t until, std::chrono::milliseconds limit = 3s) {
        std::vector<std::uint32_t> codes;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            auto line = server.ReadLine(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
            if (!line) break;
            if (line->rfind("REQUEST ", 0) != 0) continue;
            const auto code = static_cast<std::uint32_t>(std::stoul(line->substr(8)));
            codes.push_back(code);
            if (code == until) break;
        }
        return codes;
    }
};

// Answers the next modal message box with OK or Cancel and keeps its text.
struct BoxAnswer {
    std::string text;
    int type = -1;
    QTimer timer;
    int tries = 0;
    explicit BoxAnswer(bool ok) {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this, ok] {
            if (++tries > 250) timer.stop();
            auto* box = dynamic_cast<CGameMsgDlg*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            text = platform::Utf8ToGbk(box->TextControl()->text().toStdString());
            timer.stop();
            (ok ? box->OkButton() : box->CancelButton())->click();
        });
        timer.start();
    }
};

constexpr std::uint32_t kQuery = 201130, kLeave = 201120, kRequestLeave = 201125;
const std::string kConfirm = "游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？";
const std::string kRefuse = "生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)";

}  // namespace

// Closing: a game running or not, leaving forbidden during a game or not,
// the player's answer, only looking on, and leaving by request.
TEST_F(FrameFixture, TheCloseMatrix) {
    struct Row {
        const char* name;
        bool lookOn;
        int running;        // the server's answer to the query
        int roomOptions;    // 0x4000: no leaving while a game runs
        int gameOptions;    // 0x40: leave by request
        const char* leave;  // the server's answer to the request
        bool answerOk;      // the player's answer to a confirmation
        std::string box;    // the box shown, empty for none
        std::vector<std::uint32_t> requests;
        bool closes;
    };
    const std::vector<Row> rows = {
        {"no game", false, 0, 0, 0, "none", true, "", {kQuery, kLeave}, true},
        {"game, confirmed", false, 1, 0, 0, "none", true, kConfirm, {kQuery, kLeave}, true},
        {"game, cancelled", false, 1, 0, 0, "none", false, kConfirm, {kQuery}, false},
        {"game, leaving forbidden", false, 1, 0x4000, 0, "none", true, kRefuse, {kQuery}, false},
        {"no game, leaving forbidden", false, 0, 0x4000, 0, "none", true, "", {kQuery, kLeave}, true},
        {"looking on, game", true, 1, 0x4000, 0, "none", true, "", {kLeave}, true},
        {"by request, granted", false, 0, 0, 0x40, "none", true, "", {kQuery, kRequestLeave}, true},
        {"by request, refused", false, 0, 0, 0x40, "210086", true, kRefuse, {kQuery, kRequestLeave}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StartServer({"--running", std::to_string(row.running), "--room-options", std::to_string(row.roomOptions),
                     "--leave", row.leave});
        Connect(row.lookOn ? "7|127.0.0.1|3|4242|0|1001|5|2|1" : "7|127.0.0.1|3|4242|0|1001|5|2|0", row.gameOptions);
        ASSERT_TRUE(frame);
        BoxAnswer answer(row.answerOk);
        const bool closed = frame->OnClose();
        EXPECT_EQ(closed, row.closes);
        EXPECT_EQ(answer.text, row.box);
        // A marker request after the flow shows where its requests end.
        app->conn.ReportStats();
        auto codes = RequestsUntil(201020);
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.back(), 201020u);
        codes.pop_back();
        EXPECT_EQ(codes, row.requests);
        TearDown();
        SetUp();
    }
}

// Destroying the frame, by the window's close or as the close after a
// network break does, stops the communication thread: nothing the socket
// reports afterwards (a late notification, the server going away) reaches
// the closing frame, and the thread has ended before the application's
// shut-down would stop it.
TEST_F(FrameFixture, DestroyingTheFrameStopsTheCommunicationThread) {
    const std::pair<const char*, std::function<void()>> closes[] = {
        {"the window's close", [&] { EXPECT_TRUE(frame->OnClose()); }},
        {"the close after a network break", [&] { frame->DestroyFrame(); }},
    };
    for (const auto& [name, close] : closes) {
        SCOPED_TRACE(name);
        StartServer();
        Connect();
        ASSERT_TRUE(frame);
        CGameCommThread* thread = app->GetCommThread();
        ASSERT_NE(thread, nullptr);
        // A notification as the socket hands it over, to the thread.
        auto notify = [&] {
            auto info = std::make_unique<ZOKCONNINFO>();
            info->nConnId = app->conn.GetId();
            auto message = std::make_unique<ZOKMSG>();
            message->SetCode(211040);
            thread->PostNetMessage(std::move(info), std::move(message));
        };
        notify();
        ASSERT_TRUE(PumpUntil([&] { return frame->netEvents == 1; })) << "the relay did not run before the close";

        close();
        EXPECT_EQ(app->GetCommThread(), nullptr);
        EXPECT_FALSE(thread->IsRunning());
        notify();
        server.Stop();  // the socket reports the lost connection
        PumpFor(500ms);
        EXPECT_EQ(frame->netEvents, 1);
        TearDown();
        SetUp();
    }
}

// The lobby's leave order (code 6) counts only for the own table, from the
// lobby's window, and only while leave orders are accepted: once the server
// reported that a player quit (211000) it is ignored, and the delayed close
// does nothing either.
TEST_F(FrameFixture, TheLobbysLeaveOrderIsGated) {
    struct Row {
        const char* name;
        std::uint32_t window;
        int table;
        bool lookOn;
        bool quitFirst;
        bool taken;
        bool leaveSent;
    };
    const std::vector<Row> rows = {
        {"taken", 4242, 5, false, false, true, true},
        {"looking on: taken, no leave sent", 4242, 5, true, false, true, false},
        {"another table", 4242, 6, false, false, false, false},
        {"another window", 4243, 5, false, false, false, false},
        {"after a player quit", 4242, 5, false, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StartServer();
        Connect(row.lookOn ? "7|127.0.0.1|3|4242|0|1001|5|2|1" : "7|127.0.0.1|3|4242|0|1001|5|2|0");
        ASSERT_TRUE(frame);
        if (row.quitFirst) {
            // The notification travels the real road: server, socket, thread, frame.
            std::string text;
            int major = 0, minor = 0;
            ASSERT_TRUE(app->conn.CheckVersion(text, major, minor));
            server.Write("push 211000 0000000000000000");
            EXPECT_TRUE(PumpUntil([&] { return !frame->AcceptsLeave(); }));
        }
        const int stopsBefore = frame->table.stops;
        std::array<std::uint8_t, 16> order{};
        const std::uint32_t fields[4] = {row.window, 1002, static_cast<std::uint32_t>(row.table), 0};
        std::memcpy(order.data(), fields, sizeof fields);
        frame->OnCopyData(LobbyData(6, order));
        EXPECT_EQ(frame->IsTimerOn(CGameFrameWnd::kCloseTimer), row.taken);
        EXPECT_EQ(frame->table.stops - stopsBefore, row.taken ? 1 : 0);
        if (!row.quitFirst) {
            app->conn.ReportStats();
            auto codes = RequestsUntil(201020);
            const bool leaveSent = std::find(codes.begin(), codes.end(), kLeave) != codes.end();
            EXPECT_EQ(leaveSent, row.leaveSent);
        }
        // The delayed close goes out only while leave orders are accepted.
        frame->countCloses = true;
        frame->OnTimer(CGameFrameWnd::kCloseTimer);
        EXPECT_FALSE(frame->IsTimerOn(CGameFrameWnd::kCloseTimer));
        PumpUntil([&] { return frame->closes > 0; }, 300ms);
        EXPECT_EQ(frame->closes, row.quitFirst ? 0 : 1);
        TearDown();
        SetUp();
    }
}

// Events of a connection that was closed and replaced are dropped (and
// freed with their records): its close starts no disconnection, its
// notifications reach no handler. The current connection's do.
TEST_F(FrameFixture, AReplacedConnectionsEventsAreDropped) {
    StartServer();
    Connect();
    ASSERT_TRUE(frame);
    const std::uint32_t old = app->conn.GetId();
    app->conn.Close();
    int failure = 0;
    ASSERT_TRUE(app->conn.Connect("", "127.0.0.1", port, &failure));
    ASSERT_NE(app->conn.GetId(), old);
    auto post = [&](std::uint32_t connId, std::uint32_t code) {
        auto ev = std::make_shared<NetEventPayload>();
        ev->info = std::make_unique<ZOKCONNINFO>();
        ev->info->nConnId = connId;
        ev->message = std::make_unique<ZOKMSG>();
        ev->message->SetCode(code);
        ev->message->body.assign(16, 0);
        PostMessage(frame->GetWindow(), WM_ZOK_NETMSG, 0, 0, std::move(ev));
    };
    auto boxes = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += dynamic_cast<CGameMsgDlgEx*>(w) != nullptr && w->isVisible();
        return n;
    };
    post(old, ZOK_EVENT_CLOSED);
    post(old, 211000);
    PumpUntil([] { return false; }, 200ms);
    EXPECT_TRUE(frame->AcceptsLeave());
    EXPECT_EQ(boxes(), 0);
    EXPECT_TRUE(app->conn.IsConnected());
    post(app->conn.GetId(), 211000);
    EXPECT_TRUE(PumpUntil([&] { return !frame->AcceptsLeave(); }));
}

// A failed enter-game request shows its text for three seconds; meanwhile
// the status window's wait bar moves, but no timer of the client fires.
// Then the window closes.
TEST_F(FrameFixture, TheWaitBarMovesDuringTheWaitWhileNoClientTimerFires) {
    StartServer({"--enter", "200600"});
    Connect();
    ASSERT_TRUE(frame);
    frame->countCloses = true;
    int ticks = 0;
    WindowId ticker = CreateWindowId([&](Message& m) {
        if (m.message == WM_TIMER) ++ticks;
        return std::int64_t{0};
    });
    ASSERT_TRUE(SetTimer(ticker, 0, 10));
    PumpUntil([&] { return ticks >= 3; }, 1s);
    ASSERT_GE(ticks, 3);
    CCommStatusDlg* status = app->GetCommThread()->StatusDialog();
    std::vector<int> phases;
    int ticksAtStart = -1, ticksSeen = 0;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] {
        if (!status->isVisible()) return;
        phases.push_back(status->BarPhase());
        ticksSeen = std::max(ticksSeen, ticks - ticksAtStart);
    });
    AllowTimersDuringWait(&sample);  // the test's own eye on the wait
    sample.start(100);
    ticksAtStart = ticks;
    const auto began = std::chrono::steady_clock::now();
    SendMessage(frame->GetWindow(), WM_ENTERGAME);
    const auto waited = std::chrono::steady_clock::now() - began;
    sample.stop();
    DisallowTimersDuringWait(&sample);
    EXPECT_GE(waited, 2900ms);
    EXPECT_EQ(ticksSeen, 0) << "a client timer fired during the wait";
    ASSERT_GE(phases.size(), 20u);
    EXPECT_GE(std::set<int>(phases.begin(), phases.end()).size(), 5u) << "the wait bar stood still";
    // Afterwards the timers run again and the window closes.
    const int after = ticks;
    EXPECT_TRUE(PumpUntil([&] { return ticks > after && frame->closes == 1; }, 2s));
    KillTimer(ticker, 0);
    DestroyWindowId(ticker);
}

// The notice from a web server on loopback: a page that begins with
// "<notify>" (in any case) reaches the chat pane and its file is removed;
// any other page is ignored; one download runs at a time; a period of 0
// starts no notice timer.
TEST_F(FrameFixture, TheNoticeFromALoopbackWebServer) {
    auto page = dir / "web/notify/game/7.txt";
    std::filesystem::create_directories(page.parent_path());
    dir.Write("web/notify/game/7.txt", "welcome, no tag");
    ChildProcess web;
    const std::string webLog = (dir / "web.log").string();
    ASSERT_TRUE(web.Start(
        {kPython, "-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", (dir / "web").string(), "0"}, {},
        webLog));
    auto line = web.ReadLine(10s);
    ASSERT_TRUE(line);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(*line, m, std::regex("port (\\d+)"))) << *line;
    const std::string root = "127.0.0.1:" + m[1].str();
    auto gets = [&] {
        const std::string log = ReadFileText(webLog);
        int n = 0;
        for (std::size_t at = log.find("\"GET "); at != std::string::npos; at = log.find("\"GET ", at + 1)) ++n;
        return n;
    };

    StartServer();
    ASSERT_TRUE(app->ParseCommandLine("7|127.0.0.1|3|4242|0|1001|5|2|0"));
    (void)app->CopyTableRecord(TableRecord(0, root, 0));
    frame = std::make_unique<Frame>(app.get());

    frame->FetchNotice();
    ASSERT_TRUE(PumpUntil([&] { return gets() == 1; }));
    PumpUntil([] { return false; }, 300ms);
    EXPECT_TRUE(frame->chat.notices.empty());

    dir.Write("web/notify/game/7.txt", "<NOTIFY>今晚八点维护");
    frame->FetchNotice();
    frame->FetchNotice();  // still downloading: not started again
    ASSERT_TRUE(PumpUntil([&] { return !frame->chat.notices.empty(); }));
    EXPECT_EQ(frame->chat.notices, (std::vector<std::string>{"<NOTIFY>今晚八点维护"}));
    EXPECT_EQ(gets(), 2);
    EXPECT_FALSE(std::filesystem::exists(platform::GbkToPath(app->GetTempDir() + "3_7.txt")));

    // The notice timer follows the site's period; 0 is off.
    Connect();
    for (int period : {0, 30}) {
        (void)app->CopyTableRecord(TableRecord(0, root, period));
        SendMessage(frame->GetWindow(), WM_TABLERECORD);
        EXPECT_EQ(frame->IsTimerOn(CGameFrameWnd::kNoticeTimer), period > 0) << period;
    }
    web.Stop();
}

// Lost while a game runs: the reconnect hint is shown, and closing the box
// closes the window, which tells the lobby with code 5.
TEST_F(FrameFixture, ALossDuringAGameIsToldToTheLobbyWithCode5) {
    auto runtime = dir / "run";
    std::filesystem::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::uint32_t window = 300000 + static_cast<std::uint32_t>(std::random_device{}() % 100000);
    ChildProcess lobby;
    std::string json = "{\"window\": " + std::to_string(window) +
                       ", \"user\": 1001, \"table\": 5, \"chair\": 2, "
                       "\"home\": \"" +
                       (dir / "home").string() + "\", \"keys\": {\"Server\": \"" + Hex(serverKey) +
                       "\", \"Lobby\": \"" + Hex(lobbyKey) + "\", \"Whitelist\": \"" + Hex(RandomKey()) +
                       "\"}, \"players\": [{\"user\": 1001, \"chair\": 2, \"table\": 5, \"name\": \"me\"}], "
                       "\"lifetime\": 60, \"accept_timeout\": 20}";
    auto table = dir.Write("table.json", json);
    ASSERT_TRUE(
        lobby.Start({kPython, kTools + "/lobby", "--table", table.string()}, {}, (dir / "lobby-err.txt").string()));
    ASSERT_TRUE(lobby.WaitFor("\"listening\"", 10s));

    StartServer();
    Connect("7|127.0.0.1|3|" + std::to_string(window) + "|0|1001|5|2|0");
    ASSERT_TRUE(frame);
    std::string err;
    ASSERT_TRUE(app->Lobby().Open(window, err)) << err;
    ASSERT_TRUE(lobby.WaitFor("\"connected\"", 10s));
    app->running = 1;
    std::string text;
    int major = 0, minor = 0;
    ASSERT_TRUE(app->conn.CheckVersion(text, major, minor));  // the server knows us now

    server.Write("close");
    CGameMsgDlgEx* box = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* b = dynamic_cast<CGameMsgDlgEx*>(w); b != nullptr && b->isVisible()) box = b;
        }
        return box != nullptr;
    }));
    EXPECT_EQ(platform::Utf8ToGbk(box->TextControl()->text().toStdString()).rfind("断线了！请尽快重入房间续玩。", 0),
              0u);
    EXPECT_GE(frame->table.stops, 1);
    box->OkButton()->click();
    std::optional<std::string> status;
    PumpUntil(
        [&] {
            if (auto line = lobby.ReadLine(10ms); line && line->find("\"status\"") != std::string::npos) status = line;
            return status.has_value();
        },
        10s);
    ASSERT_TRUE(status);
    EXPECT_NE(status->find("\"dwData\": 5"), std::string::npos) << *status;
    lobby.Stop();
    unsetenv("XDG_RUNTIME_DIR");
}

// "正在打开..." shows while a link opens and goes once the page has opened,
// long before its 15 s.
TEST_F(FrameFixture, TheOpeningTextGoesOnceThePageHasOpened) {
    ASSERT_TRUE(app->StartCommThread());
    frame = std::make_unique<Frame>(app.get());
    app->SetMainWindow(frame->GetWindow());
    std::vector<std::string> opened;
    SetUrlLauncher([&](const std::string& url) { opened.push_back(url); });
    CCommStatusDlg* status = app->GetCommThread()->StatusDialog();
    app->OpenUrlAsync("http://127.0.0.1/rules/Tarq.html", 0);
    auto shown = [&] { return platform::Utf8ToGbk(status->Text().toStdString()); };
    EXPECT_TRUE(PumpUntil(
        [&] {
            return !opened.empty() && shown() == "正在打开http://127.0.0.1/rules/Tarq.html..." && !status->isVisible();
        },
        5s))
        << status->Text().toStdString() << (status->isVisible() ? " still shown" : "");
    SetUrlLauncher({});
    EXPECT_EQ(opened, std::vector<std::string>{"http://127.0.0.1/rules/Tarq.html"});
}
