// The chat and player panes, hosted in a plain window, fed by the loopback
// test server's notifications through the framework's notification handler,
// and sending the player's own chat back to it. Links open through a
// recording stand-in for the desktop's URL opener on PATH.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

#include "client/GameApp.h"
#include "client/GameChatView.h"
#include "client/GameConnection.h"
#include "client/GameMessages.h"
#include "client/GameNotifyHandler.h"
#include "client/GamePlayerView.h"
#include "client/MarkupRichEdit.h"
#include "client/ReportListCtrl.h"
#include "platform/ByteFields.h"
#include "platform/ui/QtText.h"
#include "tests/client/FaceFiles.h"
#include "tests/client/Inbox.h"
#include "tests/client/QtTestApp.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

using namespace std::chrono_literals;
using platform::ui::FromGbk;

namespace {

// Two lowercase digits per byte, high half first, so byte n of a body sits at character 2n. The
// checks on request bodies rely on that.
std::string Hex(std::span<const std::uint8_t> b) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (auto c : b) s += d[c >> 4], s += d[c & 15];
    return s;
}

// The base is built before conn, so the connection gets a pointer to an application whose CGameApp
// part is complete.
struct App : CGameApp {
    App() : CGameApp("Tarq", 31169, 14, 0), conn(this) {}
    CGameConnection conn;
    CGameConnection* GetConnection() override { return &conn; }
};

// The panes are null until SetUp fills them in, which it does before the handler is given the
// frame. There is no table view in these tests.
struct Frame : IGameFrame {
    CGameChatView* chat = nullptr;
    CGamePlayerView* players = nullptr;
    platform::ui::WindowId GetWindow() const override { return 0; }
    ITablePane* GetTableView() override { return nullptr; }
    IChatPane* GetChatView() override { return chat; }
    IPlayerPane* GetPlayerView() override { return players; }
    void ClearAcceptLeave() override {}
};

// The fields are written at fixed byte offsets, with the name in 32 bytes at 36. Table numbers
// count from 0, so table 5 appears on screen as 6.
PLAYERENTRY Entry(int user, const std::string& name, int table, int chair, int score = 0) {
    PLAYERENTRY e;
    e.SetInt(0, user);
    e.SetInt(12, table);
    e.SetInt(16, chair);
    e.SetText(36, 32, name);
    e.SetInt(92, score);
    return e;
}

// Runs the real client connection against a server in a child process and plays its notifications
// into the panes by hand. Members are built in declaration order, so app and host must stay above
// chat and players, whose constructors take their addresses, and qt must stay first.
class ChatPlayerServerTest : public ::testing::Test {
protected:
    // TestApp() comes first because Qt aborts when a QWidget, here host, is created before the
    // application object.
    ChatPlayerServerTest()
        : qt(TestApp()),
          chat(new CGameChatView(&app, 147, 1005, &host)),
          players(new CGamePlayerView(&app, 149, &host)) {}

    void SetUp() override {
        setenv("VARNEL_SYSTEM_DIR", (dir / "system").c_str(), 1);
        std::random_device rd;
        // A new key for each run; the application gets the bytes and the server the same bytes as
        // hex, and the two must agree.
        for (auto& k : key) k = static_cast<std::uint8_t>(rd());
        app.SetServerKey(key);
        ASSERT_TRUE(server.Start(
            {"/usr/bin/python3", "-m", "varnel_testserver.framework", "--key", Hex(key), "--lifetime", "30"},
            {{"PYTHONPATH", std::string(VARNEL_SOURCE_DIR) + "/tools/testserver"}}));
        // The server's first line names its port: "PORT 4321" gives "4321" from substr(5) below.
        auto line = server.ReadLine(10s);
        ASSERT_TRUE(line && line->rfind("PORT ", 0) == 0);
        ASSERT_TRUE(app.ParseCommandLine("7|127.0.0.1|3|4242|0|1001|5|2|0"));
        app.Seat(2).SetInt(0, 1001);
        app.Seat(2).SetText(20, 32, "我自己");
        app.Seat(2).SetInt(140, 5);
        app.Seat(2).SetInt(144, 2);
        // The cipher key and the notification target are set before Connect, so both are in place
        // when the first traffic arrives.
        app.conn.SetCipherKey();
        app.conn.SetNotifyThread(&inbox);
        int failure = 0;
        ASSERT_TRUE(app.conn.Connect("", "127.0.0.1", std::stoi(line->substr(5)), &failure));
        // The server pushes to the client that spoke last.
        std::string text;
        ASSERT_TRUE(app.conn.SendReady(text));
        // Waiting for the server's own record of the request makes sure it knows this client
        // before a test asks it to push.
        ASSERT_TRUE(server.WaitFor("REQUEST 201160 ", 10s));

        frame.chat = chat;
        frame.players = players;
        handler.SetFrame(&frame);
        host.resize(600, 400);
        chat->setGeometry(0, 0, 300, 400);
        players->setGeometry(300, 0, 300, 400);
        chat->OnInitialUpdate();
        chat->SetFacesDir(FolderText(dir / "faces"));
        app.SetChatWindow(chat->GetWindowId());
        host.show();
        platform::ui::SendMessage(chat->GetWindowId(), WM_GAMEENTERED);
        platform::ui::SendMessage(players->GetWindowId(), WM_GAMEENTERED);
        // The tests compare the whole display text, so anything written during set-up has to go
        // first.
        chat->Display()->ClearAll();
    }
    // GoogleTest calls this even when an ASSERT in SetUp failed, so it may meet a connection that
    // was never opened. The environment belongs to the whole process, hence the unsetenv.
    void TearDown() override {
        app.conn.Close();
        server.Stop();
        unsetenv("VARNEL_SYSTEM_DIR");
    }
    // Has the server push a notification and hands it to the handler.
    void Push(std::uint32_t code, std::span<const std::uint8_t> body) {
        server.Write("push " + std::to_string(code) + " " + Hex(body));
        // A failed ASSERT leaves only Push, not the test that called it; later checks then fail on
        // the missing line as well.
        auto msg = inbox.NextOf(code, 10s);
        ASSERT_TRUE(msg) << code;
        // The handler is called directly on the test's thread, so the panes can be checked as soon
        // as Push returns.
        handler.OnNotify(msg->GetCode(), msg->body);
    }
    // Splits the server's line at single spaces; the body is the fourth field, as hex. The two
    // placeholder results make a comparison fail with a readable text instead of an exception.
    std::string LastRequestBody(std::uint32_t code) {
        auto line = server.WaitFor("REQUEST " + std::to_string(code) + " ", 10s);
        if (!line) return "<none>";
        std::vector<std::string> f;
        std::stringstream in(*line);
        for (std::string w; std::getline(in, w, ' ');) f.push_back(w);
        return f.size() >= 4 ? f[3] : "<bad>";
    }
    QString Shown() const { return chat->Display()->toPlainText(); }

    QApplication& qt;
    TempDir dir;
    ChildProcess server;
    std::array<std::uint8_t, 16> key{};
    Inbox inbox;
    App app;
    CGameNotifyHandler handler{app};
    Frame frame;
    QWidget host;
    CGameChatView* chat;
    CGamePlayerView* players;
};

}  // namespace

TEST_F(ChatPlayerServerTest, NotificationsReachTheLinesAndTheList) {
    // The face picture must exist before the chat line with <z=3> below is shown.
    WriteFace(dir / "faces", "3.bmp");

    Push(211011, Entry(1002, "东家", 5, 0, 7).Bytes());
    EXPECT_EQ(Shown(), FromGbk(" 东家进入第6桌 \n"));
    ASSERT_GE(players->RowOfUser(1002), 0);
    EXPECT_EQ(players->CellText(players->RowOfUser(1002), "积分"), "7");

    // A count of 4 bytes, then one record of 52: the user at 16 within it, the score at 24 and the
    // silver at 28. The 42 must replace the 7 that came with the entry.
    std::vector<std::uint8_t> scores(4 + 52);
    (void)platform::WriteI32(scores, 0, 1);
    (void)platform::WriteI32(scores, 4 + 16, 1002);
    (void)platform::WriteI32(scores, 4 + 24, 42);
    (void)platform::WriteI32(scores, 4 + 28, 5000);
    Push(211030, scores);
    EXPECT_EQ(players->CellText(players->RowOfUser(1002), "积分"), "42");
    EXPECT_EQ(players->CellText(players->RowOfUser(1002), "银子"), "5000");

    // The speaker's id is at 0 and the text at 48. The face code turns into one embedded object,
    // which toPlainText reports as the object replacement character.
    std::vector<std::uint8_t> said(48 + 64);
    (void)platform::WriteI32(said, 0, 1002);
    (void)platform::WriteText(said, 48, 64, "大家好<><z=3>");
    Push(201210, said);
    // The sender is 1001, the player himself, so the line says 我 instead of a name. The text's own
    // CR LF must not add an empty line.
    std::vector<std::uint8_t> record(36 + 64);
    (void)platform::WriteI32(record, 0, 1001);
    (void)platform::WriteI32(record, 8, 8);
    (void)platform::WriteText(record, 36, 64, "早\r\n");
    Push(211200, record);
    // The caller is at 0 and the called player at 16; here the player's own name is shown in full.
    std::vector<std::uint8_t> call(40);
    (void)platform::WriteI32(call, 0, 1002);
    (void)platform::WriteI32(call, 16, 1001);
    Push(201200, call);
    EXPECT_EQ(Shown(), FromGbk(" 东家进入第6桌 \n 东家说：大家好") + QChar::ObjectReplacementCharacter +
                           FromGbk("\n 我说：早\n 东家呼叫 我自己\n"));

    // Random seating: table 8, the two of us at chairs 1 and 3; the list keeps the seated only.
    std::vector<std::uint8_t> seats(64 + 2 * PLAYERENTRY::kSize);
    (void)platform::WriteI32(seats, 4, 8);
    (void)platform::WriteI32(seats, 8, 2);
    (void)platform::WriteI32(seats, 12, 1002);
    (void)platform::WriteI32(seats, 16, 1001);
    auto a = Entry(1002, "东家", 8, 0), b = Entry(1001, "我自己", 8, 1);
    // The two entries follow a 64-byte head that holds the table at 4, the count at 8 and the user
    // ids from 12 on.
    std::copy(a.Bytes().begin(), a.Bytes().end(), seats.begin() + 64);
    std::copy(b.Bytes().begin(), b.Bytes().end(), seats.begin() + 64 + PLAYERENTRY::kSize);
    // The onlooker is added before the push so that his absence afterwards shows the list was cut
    // down; otherwise the last check would pass without proving anything.
    players->AddPlayer([] {
        PLAYERINFO p;
        p.SetInt(0, 2001);
        p.SetText(20, 32, "看客");
        p.SetInt(148, 1);
        return p;
    }());
    Push(211028, seats);
    EXPECT_TRUE(Shown().endsWith(FromGbk(" 您已经被随机分配到第9桌\n")));
    EXPECT_EQ(players->List()->rowCount(), 2);
    EXPECT_EQ(players->RowOfUser(2001), -1);
}

TEST_F(ChatPlayerServerTest, OwnChatReachesTheServerAndClicksWork) {
    // Enter sends 201211 with the text at byte 48 of the chat body.
    chat->InputBox()->setEditText(FromGbk("你好"));
    QTest::keyClick(chat->InputBox(), Qt::Key_Return);
    std::string body = LastRequestBody(201211);
    // 48 bytes of head plus 4 of text make 52, or 104 hex digits. The ASSERT also keeps substr(96,
    // ...) from throwing on a short placeholder result.
    ASSERT_GE(body.size(), 2u * 52);
    // Character 96 is byte 48; the ten digits are the four GBK bytes of 你好 and the terminating
    // NUL.
    EXPECT_EQ(body.substr(96, 10), Hex(std::vector<std::uint8_t>{0xC4, 0xE3, 0xBA, 0xC3, 0x00}));
    // Sending alone shows nothing; no notification for this chat has been handed to the handler.
    EXPECT_TRUE(Shown().isEmpty());

    // A click on a player's row puts the name into the chat input.
    Push(211011, Entry(1002, "东家", 5, 0).Bytes());
    QRect row = players->List()->visualRect(players->List()->model()->index(players->RowOfUser(1002), 1));
    QTest::mouseClick(players->List()->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(chat->InputBox()->currentText(), FromGbk("东家,"));

    // A link of the notice opens through the desktop's opener, as one argument.
    TempDir bin;
    std::string log = (bin / "opened").string();
    bin.Write("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" + log + "'\n");
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    // getenv may return null, which std::string must not be given. The copy is also needed because
    // setenv can invalidate the returned pointer.
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.path().string() + ":" + oldPath).c_str(), 1);
    chat->AddAnnouncement("<e=ul,l=http://notice.example/a?b=1&c=2>公告\r\n<e=ul,l=file:///etc/passwd>本地\r\n");
    for (const char* text : {"本地", "公告"}) {
        platform::ui::SendMessage(chat->GetWindowId(), WM_CHATLINKCLICK, 0, 0, std::make_shared<std::string>(text));
    }
    std::string opened;
    // The opener is a separate process, so the log is polled, up to 300 times with 10 ms between
    // tries, about three seconds.
    for (int i = 0; i < 300 && opened.empty(); ++i) {
        QCoreApplication::processEvents();
        std::ifstream in(log);
        // The log contains no NUL, so this delimiter makes getline read the whole file, line
        // breaks included.
        std::getline(in, opened, '\0');
        if (opened.empty()) QTest::qWait(10);
    }
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(opened, "1\nhttp://notice.example/a?b=1&c=2\n");
}
