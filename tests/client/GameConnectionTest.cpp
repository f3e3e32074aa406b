// CGameConnection against the test game server on loopback: the server
// prints every request it receives, so the bodies are checked as they
// arrived.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <array>
#include <thread>
#include <random>
#include <sstream>

#include "client/GameApp.h"
#include "client/GameCommThread.h"
#include "client/GameConnection.h"
#include "client/GameMessages.h"
#include "client/core/GameCodes.h"
#include "tests/client/QtTestApp.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

using namespace std::chrono_literals;

namespace {

// Destroys the id at the end of the scope, also when a failed ASSERT leaves the test early.
// Declare it after the variables its handler captures by reference, so that the id goes first.
struct WindowIdHolder {
    platform::ui::WindowId id;
    explicit WindowIdHolder(platform::ui::Handler h) : id(platform::ui::CreateWindowId(std::move(h))) {}
    ~WindowIdHolder() { platform::ui::DestroyWindowId(id); }
};

// The pointers arrive by value, so each event is freed on return and tests that only check
// requests need no communication thread.
struct DropOwner : IZokSocketOwner {
    void PostNetMessage(std::unique_ptr<ZOKCONNINFO>, std::unique_ptr<ZOKMSG>) override {}
};

struct App : CGameApp {
    App() : CGameApp("Tarq", 31169, 14, 0), conn(this) {}
    CGameConnection conn;
    std::array<std::uint8_t, 5096> data{};
    CGameConnection* GetConnection() override { return &conn; }
    std::span<std::uint8_t> GetGameDataBuffer() override { return data; }
};

// Two digits for each byte, high half first, so a position in the text is twice the byte's offset:
// byte 48 starts at character 96.
std::string Hex(std::span<const std::uint8_t> b) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (auto c : b) s += d[c >> 4], s += d[c & 15];
    return s;
}

// Each test has its own server process and random key. The key reaches the server in its arguments
// and the application through SetServerKey, so both sides cipher alike. StartServer must come
// before Connect, which needs the port it reads.
struct ConnectionFixture : ::testing::Test {
    TempDir dir;
    ChildProcess server;
    int port = 0;
    App app;
    DropOwner owner;
    std::array<std::uint8_t, 16> key{};

    void SetUp() override {
        TestApp();
        setenv("VARNEL_SYSTEM_DIR", (dir / "system").c_str(), 1);
        std::random_device rd;
        for (auto& k : key) k = static_cast<std::uint8_t>(rd());
        app.SetServerKey(key);
    }
    void TearDown() override {
        app.conn.Close();
        server.Stop();
        unsetenv("VARNEL_SYSTEM_DIR");
    }
    void StartServer(std::vector<std::string> extra = {}) {
        std::vector<std::string> argv = {"/usr/bin/python3", "-m", "varnel_testserver.framework", "--key", Hex(key),
                                         "--lifetime",       "30"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        ASSERT_TRUE(server.Start(argv, {{"PYTHONPATH", std::string(VARNEL_SOURCE_DIR) + "/tools/testserver"}}));
        // The port is known only from this line: "PORT 40123" gives 40123. A failed ASSERT returns
        // from this helper alone and leaves the port at 0.
        auto line = server.ReadLine(10s);
        ASSERT_TRUE(line && line->rfind("PORT ", 0) == 0);
        port = std::stoi(line->substr(5));
    }
    // The sixth to eighth fields of the command line are user 1001, table 5 and chair 2, and the
    // seat filled here must agree with them. The 44 at offset 4 is not in the command line, so a
    // request that carries it took it from the seat.
    void Connect(const char* commandLine = "7|127.0.0.1|3|4242|0|1001|5|2|0") {
        ASSERT_TRUE(app.ParseCommandLine(commandLine));
        PLAYERINFO own;
        own.SetInt(0, 1001);
        own.SetInt(4, 44);
        own.SetText(20, 32, "我");
        own.SetInt(144, 2);
        app.Seat(2) = own;
        app.conn.SetCipherKey();
        app.conn.SetNotifyThread(&owner);
        int failure = 0;
        ASSERT_TRUE(app.conn.Connect("", "127.0.0.1", port, &failure));
    }
    // The body of the next request the server got with this code.
    std::string BodyOf(std::uint32_t code) {
        // The space at the end keeps a longer code that begins with the same digits from matching.
        std::string prefix = "REQUEST " + std::to_string(code) + " ";
        auto line = server.WaitFor(prefix, 10s);
        if (!line) return "<none>";
        std::vector<std::string> f;
        std::stringstream in(*line);
        for (std::string w; std::getline(in, w, ' ');) f.push_back(w);
        // The body is the fourth word. Neither marker can equal a hex body, so a missing or short
        // line fails the comparison and shows which it was.
        return f.size() >= 4 ? f[3] : "<bad>";
    }
};

// Lowest byte first whatever the host's order: 1001 is 0x3e9 and gives "e9030000". The cast to
// unsigned makes the shift bring out the two's complement bytes of a negative value.
std::string IntHex(int v) {
    std::array<std::uint8_t, 4> b{};
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
    return Hex(b);
}

}  // namespace

TEST_F(ConnectionFixture, RequestBodiesAreExact) {
    StartServer({"--game-data", "6000"});  // more than the game's buffer holds
    Connect();
    std::string text;
    ASSERT_TRUE(app.conn.SendReady(text));
    std::string head = IntHex(1001) + IntHex(3) + IntHex(5) + IntHex(2);
    EXPECT_EQ(BodyOf(201160), head + std::string(32, '0'));

    // A chat text of 80 characters goes as its first 61, then a zero.
    ASSERT_TRUE(app.conn.SendChat(std::string(80, 'a')));
    std::string chat = BodyOf(201210);
    // 256 digits are 128 bytes: the text starts at byte 48, takes 61 bytes and is followed by 19
    // zeros.
    ASSERT_EQ(chat.size(), 256u);
    EXPECT_EQ(chat.substr(0, 32), head);
    EXPECT_EQ(chat.substr(96, 122), Hex(std::vector<std::uint8_t>(61, 'a')));
    EXPECT_EQ(chat.substr(218), std::string(38, '0'));
    // A double-byte character is not split at the cut.
    ASSERT_TRUE(app.conn.SendChat(std::string(60, 'a') + "中"));
    // In GBK the character would be bytes 61 and 62 of the text. A plain cut after 61 would keep
    // its first half, so the byte at 48 + 60 must be zero.
    chat = BodyOf(201210);
    EXPECT_EQ(chat.substr(96 + 120, 2), "00");

    ASSERT_TRUE(app.conn.SendLeave(1002, 0));
    std::string leave = BodyOf(201120);
    ASSERT_EQ(leave.size(), 192u);
    EXPECT_EQ(leave.substr(0, 64),
              IntHex(1002) + IntHex(3) + IntHex(5) + IntHex(0) + IntHex(1) + IntHex(5) + IntHex(2) + IntHex(1001));

    ASSERT_TRUE(app.conn.CallPlayer(1001));
    EXPECT_EQ(BodyOf(201200), head + std::string(32, '0') + IntHex(1001) + IntHex(2));

    // Both figures are above the limit: 140000 over 2 is 70000, and this and 90000 each go out as
    // 60000.
    app.conn.SetStatistics(70000 * 2, 2, 90000);
    ASSERT_TRUE(app.conn.ReportStats());
    EXPECT_EQ(BodyOf(201020), IntHex(1001) + IntHex(60000) + IntHex(60000) + IntHex(0));
    // A report starts the count again, so the 1 at the end of this test is the enter request
    // alone.
    EXPECT_EQ(app.conn.TimedCount(), 0);

    // Enter the game: 108 bytes, and the game data of the reply copied (cut to the buffer).
    ASSERT_TRUE(app.conn.EnterGame(text)) << text;
    std::string enter = BodyOf(200110);
    ASSERT_EQ(enter.size(), 216u);
    EXPECT_EQ(enter.substr(0, 48), IntHex(1001) + IntHex(44) + IntHex(7) + IntHex(3) + IntHex(5) + IntHex(2));
    EXPECT_EQ(app.GetPlayFlag(), 1);
    EXPECT_EQ(app.data[1], 7);
    // Byte i of the server's data is i * 7 % 251, here 35553 % 251 = 162. This is the last byte
    // before the 16 of the leave counts, so a copy that stops early is noticed.
    EXPECT_EQ(app.data[5079], (5079 * 7) % 251);
    // Filled to its end: the last 16 bytes are the server's count of leave
    // requests by chair, none yet.
    EXPECT_EQ(app.data[5095], 0);
    EXPECT_EQ(app.conn.TimedCount(), 1);
}

TEST_F(ConnectionFixture, EnterWithTheOwnSummaryAndWithoutGameData) {
    StartServer({"--enter", "empty"});
    Connect("7|127.0.0.1|3|4242|0|1001|5|2|0|0|t|0|0|64");
    std::string text;
    // Set beforehand, so that the 0 below must come from entering without game data and not from
    // the initial value.
    app.SetPlayFlag(1);
    ASSERT_TRUE(app.conn.EnterGame(text));
    EXPECT_EQ(BodyOf(200110).size(), 488u);  // 108 + 136 bytes
    EXPECT_EQ(app.GetPlayFlag(), 0);
}

TEST_F(ConnectionFixture, RepliesOfTheLeaveAndRunningQueries) {
    StartServer({"--leave", "210085:42", "--running", "1", "--room-options", "16388"});
    Connect();
    EXPECT_TRUE(app.conn.QueryGameRunning());
    EXPECT_EQ(app.GetOptionBits(), 16388);
    std::string text;
    // True comes with a text that makes the player wait, so a caller must not read it as leave
    // granted. The 42 is the number after the colon in the server's option.
    EXPECT_TRUE(app.conn.RequestLeave(text, 1001, 2));
    EXPECT_EQ(text, "系统已经为您分配了随机桌位，\r\n\r\n必须再等 42 秒钟才能离开。");
}

TEST_F(ConnectionFixture, LateRepliesTimeOutAndAClosedConnectionSaysSo) {
    StartServer({"--late-ms", "6000"});
    Connect();
    std::string text;
    int code = 0;
    std::vector<std::uint8_t> reply;
    auto start = std::chrono::steady_clock::now();
    auto head = app.conn.MakeHead32();
    EXPECT_FALSE(app.conn.Request(text, 201130, head, code, &reply, true));
    // The reply takes 6 s and this request's limit is 5 s; the bound is 100 ms lower to allow for
    // timer tolerance.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 4900ms);
    EXPECT_EQ(code, 1030);
    EXPECT_EQ(text, "请求处理超时。");
    EXPECT_EQ(app.conn.TimedCount(), 0);

    app.conn.Close();
    EXPECT_FALSE(app.conn.Request(text, 201130, head, code, &reply, true));
    EXPECT_EQ(code, 1031);
    EXPECT_EQ(text, "与服务器连接断开。");
}

TEST_F(ConnectionFixture, ASendThatFailsOnAStandingConnectionIsOnlyASendFailure) {
    StartServer();
    Connect();
    // Ciphering without a key sends nothing (never in the clear), while the
    // connection itself stays up.
    app.conn.SetCodec(nullptr, 0, ZOK_CIPHER_AES, 0);
    const auto head = app.conn.MakeHead32();
    for (bool wait : {false, true}) {
        SCOPED_TRACE(wait ? "waited" : "not waited");
        std::string text;
        // A value that is no failure code, to show that Request leaves the variable alone when
        // only the sending fails.
        int code = 77;
        EXPECT_FALSE(app.conn.Request(text, GR_SEND_READY, head, code, nullptr, wait));
        EXPECT_EQ(text, "请求发送失败。");
        EXPECT_EQ(code, 77) << "neither a time-out (1030) nor a lost connection (1031)";
        EXPECT_TRUE(app.conn.IsConnected());
    }
    EXPECT_EQ(app.conn.TimedCount(), 0);
}

TEST(GameConnection, ProxySettingsAndTimeoutsAndReplyTexts) {
    TempDir dir;
    // No port and no type are given, so the 1080 and 3 below are the defaults; the host of 40
    // characters is there to be cut to 31.
    auto ini = dir.Write("ZavuRize.ini", "[PROXY]\r\nNeed=1\r\nHost=" + std::string(40, 'h') + "\r\npwd=secret\r\n");
    struct A : CGameApp {
        A() : CGameApp("Tarq", 31169, 14, 0) {}
    } app;
    CGameConnection c(&app);
    c.ReadProxySettings(ini.string());
    EXPECT_TRUE(c.ProxyNeeded());
    EXPECT_EQ(c.GetProxyPort(), 1080);
    EXPECT_EQ(c.GetProxyType(), 3);
    EXPECT_EQ(c.GetProxyHost(), std::string(31, 'h'));
    for (auto [code, secs] :
         std::vector<std::pair<int, int>>{{200110, 30}, {201001, 15}, {201125, 5}, {201130, 5}, {201160, 10}}) {
        EXPECT_EQ(c.GetRequestTimeout(static_cast<std::uint32_t>(code)), secs) << code;
    }
    std::string t = "keep";
    // An unknown code leaves the text as it was, so a caller can put its own default there first.
    c.GetReplyText(12345, t);
    EXPECT_EQ(t, "keep");
    c.GetReplyText(210070, t);
    EXPECT_EQ(t, "进入游戏失败，请重新开始。");
    // An unreachable proxy is failure kind 1.
    c.SetProxyConnector([](auto&&...) { return -1; });
    int failure = 0;
    EXPECT_FALSE(c.Connect("", "127.0.0.1", 1, &failure));
    EXPECT_EQ(failure, 1);
}

TEST_F(ConnectionFixture, PushedNotificationsAndTheCloseReachTheFrameThroughTheThread) {
    StartServer();
    ASSERT_TRUE(app.ParseCommandLine("7|127.0.0.1|3|4242|0|1001|5|2|0"));
    ASSERT_TRUE(app.StartCommThread());
    std::vector<std::uint32_t> codes;
    std::vector<std::size_t> sizes;
    WindowIdHolder frame([&](platform::ui::Message& m) {
        if (m.message == WM_ZOK_NETMSG) {
            auto* ev = platform::ui::PayloadAs<NetEventPayload>(m);
            codes.push_back(ev->message->GetCode());
            sizes.push_back(ev->message->body.size());
        }
        return std::int64_t{0};
    });
    // Posted before Connect, because the thread drops events that arrive while it knows no frame.
    platform::ui::PostThreadMessage(app.GetCommThread()->ThreadId(), WM_COMM_SETWND, frame.id);
    app.conn.SetCipherKey();
    app.conn.SetNotifyThread(app.GetCommThread());
    int failure = 0;
    ASSERT_TRUE(app.conn.Connect("", "127.0.0.1", port, &failure));
    std::string text;
    int major = 0, minor = 0;
    ASSERT_TRUE(app.conn.CheckVersion(text, major, minor)) << text;
    server.Write("push 211025 07000000");
    server.Write("push 211138 0000000000000000414243");
    // Waiting until the server has sent both notifications fixes the order: the close can then
    // only be the third event.
    ASSERT_TRUE(server.WaitFor("PUSHED 211138", 5s));
    server.Write("close");
    auto end = std::chrono::steady_clock::now() + 5s;
    // The frame's handler runs on this thread as the loop pumps events, so the vectors need no
    // lock. The deadline ends the loop if an event is lost.
    while (codes.size() < 3 && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_EQ(codes, (std::vector<std::uint32_t>{211025, 211138, ZOK_EVENT_CLOSED}));
    EXPECT_EQ(sizes[0], 4u);
    EXPECT_EQ(sizes[1], 11u);
    app.conn.Close();
    app.StopCommThread();
}
