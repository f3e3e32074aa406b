#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <sys/socket.h>
#include <unistd.h>

#include "client/CommStatusDlg.h"
#include "client/GameApp.h"
#include "client/GameCommThread.h"
#include "client/GameMessages.h"
#include "platform/ui/QtText.h"
#include "tests/client/QtTestApp.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/TempDir.h"

using namespace platform::ui;

namespace {

struct App : CGameApp {
    App() : CGameApp("Tarq", 31169, 14, 0) {}
};

std::unique_ptr<ZOKMSG> Msg(std::uint32_t code) {
    auto m = std::make_unique<ZOKMSG>();
    m->SetCode(code);
    m->body = {1, 2, 3};
    return m;
}

std::unique_ptr<ZOKCONNINFO> Conn(std::uint32_t id) {
    auto info = std::make_unique<ZOKCONNINFO>();
    info->nConnId = id;
    return info;
}

// The communication thread's lines in the daily logs of the folder.
std::vector<std::string> CommLogLines(const std::filesystem::path& dir) {
    std::vector<std::string> lines;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.path().extension() != ".log") continue;
        const std::string text = ReadFileText(entry.path());
        for (std::size_t at = 0, end = 0; at < text.size(); at = end + 2) {
            end = text.find("\r\n", at);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(at, end - at);
            const std::size_t from = line.find("communication thread: ");
            if (from != std::string::npos) lines.push_back(line.substr(from));
        }
    }
    return lines;
}

}  // namespace

TEST(GameCommThread, RelaysNetworkEventsInOrderOnceItKnowsTheFrame) {
    TestApp();
    App app;
    ASSERT_TRUE(app.StartCommThread());
    CGameCommThread* t = app.GetCommThread();
    std::vector<std::uint32_t> got;
    WindowId frame = CreateWindowId([&](Message& m) {
        if (m.message == WM_ZOK_NETMSG) got.push_back(PayloadAs<NetEventPayload>(m)->message->GetCode());
        return std::int64_t{0};
    });
    // Before the frame is known the events are dropped (and freed).
    t->PostNetMessage(std::make_unique<ZOKCONNINFO>(), Msg(1));
    QThread::msleep(50);
    PostThreadMessage(t->ThreadId(), WM_COMM_SETWND, frame);
    for (std::uint32_t c = 100; c < 120; ++c) t->PostNetMessage(std::make_unique<ZOKCONNINFO>(), Msg(c));
    QElapsedTimer timer;
    timer.start();
    while (got.size() < 20 && timer.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    ASSERT_EQ(got.size(), 20u);
    for (std::uint32_t i = 0; i < 20; ++i) EXPECT_EQ(got[i], 100 + i);
    EXPECT_EQ(t->TargetWindow(), frame);

    // Events for a frame that is gone are freed too.
    DestroyWindowId(frame);
    t->PostNetMessage(std::make_unique<ZOKCONNINFO>(), Msg(5));
    app.StopCommThread();
    EXPECT_EQ(app.GetCommThread(), nullptr);
}

TEST(GameCommThread, TheStatusWindowMovesWhileTheUserInterfaceWaits) {
    TestApp();
    App app;
    ASSERT_TRUE(app.StartCommThread());
    CGameCommThread* t = app.GetCommThread();
    app.ShowCommStatus("正在连接游戏服务器......", true);
    // A blocking wait runs no input and none of our messages, but the status
    // window is shown and its wait bar moves (the wait ends once it has; its
    // bound is for a loaded machine).
    int firstPhase = -1;
    bool shown = false;
    BlockingWait(
        [&] {
            if (!t->StatusDialog()->isVisible()) return false;
            if (firstPhase < 0) firstPhase = t->StatusDialog()->BarPhase();
            shown = true;
            return t->StatusDialog()->BarPhase() != firstPhase;
        },
        10000);
    EXPECT_TRUE(shown);
    EXPECT_EQ(ToGbk(t->StatusDialog()->Text()), "正在连接游戏服务器......");
    EXPECT_NE(t->StatusDialog()->BarPhase(), firstPhase);
    EXPECT_TRUE(t->StatusShown());

    app.ShowCommStatus(nullptr, false);
    BlockingWait([&] { return !t->StatusDialog()->isVisible(); }, 10000);
    EXPECT_FALSE(t->StatusDialog()->isVisible());

    // Shown for a time, the window hides itself.
    ASSERT_TRUE(app.ShowCommStatusFor("正在打开...", 1));
    BlockingWait([&] { return t->StatusDialog()->isVisible(); }, 10000);
    EXPECT_TRUE(t->StatusDialog()->isVisible());
    BlockingWait([&] { return !t->StatusDialog()->isVisible(); }, 10000);
    EXPECT_FALSE(t->StatusDialog()->isVisible());
}

TEST(GameCommThread, ASocketStillOpenAfterTheThreadStopsPostsIntoNothing) {
    // At a normal exit the thread stops while the connection is still open
    // (it ends with the process); a close from the server meanwhile must not
    // reach a thread object that is gone.
    TestApp();
    LoopbackPort listener;
    ASSERT_TRUE(listener.ok());
    App app;
    CZokSocket socket;  // ends before the application, as the connection does
    ASSERT_TRUE(app.StartCommThread());
    ASSERT_EQ(socket.Connect("127.0.0.1", listener.port(), 5, app.GetCommThread()), 1);
    int peer = ::accept(listener.fd(), nullptr, nullptr);
    ASSERT_GE(peer, 0);
    app.StopCommThread();
    EXPECT_EQ(app.GetCommThread(), nullptr);
    ::close(peer);
    QThread::msleep(300);  // the worker reads the close and reports it
    socket.Stop();
}

TEST(GameCommThread, AnEventThatReachesNoFrameLeavesOneLine) {
    TestApp();
    TempDir dir;
    ScopedEnv state("VARNEL_STATE_DIR", dir.path().string());
    App app;
    ASSERT_TRUE(app.StartCommThread());
    CGameCommThread* t = app.GetCommThread();
    const std::string head = "communication thread: network event ";
    // Before the frame is known.
    t->PostNetMessage(Conn(7), Msg(1001));
    std::vector<std::string> lines;
    QElapsedTimer timer;
    timer.start();
    while ((lines = CommLogLines(dir.path())).empty() && timer.elapsed() < 5000) QThread::msleep(5);
    EXPECT_EQ(lines, (std::vector<std::string>{head + "1001 of connection 7 dropped: no main frame yet"}));
    // After the thread has stopped, the socket's worker still posts.
    app.StopCommThread();
    t->PostNetMessage(Conn(7), Msg(1));
    EXPECT_EQ(CommLogLines(dir.path()),
              (std::vector<std::string>{head + "1001 of connection 7 dropped: no main frame yet",
                                        head + "1 of connection 7 dropped: the communication thread has stopped"}));
}
