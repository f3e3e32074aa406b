/*
 * Exercises the message boxes through real Qt events, first the modal CGameMsgDlg and then the
 * modeless CGameMsgDlgEx. A modal box blocks its caller, so a single-shot timer is armed
 * beforehand and inspects or presses the box from inside its loop. A modeless box leaves the test
 * running after Create, so Pump has to run the events that count it down and delete it. Endings
 * are read back from return codes, the seconds left, the closes counted by MainWindow and the
 * addresses caught by a replaced launcher.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "client/CommStatusDlg.h"
#include "client/GameApp.h"
#include "client/GameMsgDlg.h"
#include "client/GameMsgDlgEx.h"
#include "client/UrlOpener.h"
#include "platform/ui/Messages.h"
#include "platform/ui/QtText.h"
#include "tests/client/QtTestApp.h"

using namespace platform::ui;

namespace {

struct App : CGameApp {
    App() : CGameApp("Tarq", 31169, 14, 0) {}
};

void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents leaves deferred deletions pending when no outer event loop runs, so they
        // are sent by hand; without this a box that deletes itself would never go away here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
}

// A main window that counts the WM_CLOSE it is asked for.
struct MainWindow {
    int closes = 0;
    // The handler captures this, so a MainWindow must stay where it was built and must not be
    // copied; the destructor removes the window before the counter goes.
    WindowId id = CreateWindowId([this](Message& m) {
        if (m.message == WM_CLOSE) ++closes;
        return std::int64_t{0};
    });
    ~MainWindow() { DestroyWindowId(id); }
};

}  // namespace

TEST(GameMsgDlg, CountDownPressesCancelWhenEnabledElseOk) {
    TestApp();
    App app;
    struct Case {
        int type;
        int seconds;
        int expected;
        // Cancel is enabled for the types whose low four bits are not zero: 33 is 32 + 1, 65 is 64
        // + 1, and 7. For 0, 16 and 48 those bits are zero, so the count-down has to end as OK.
        bool cancelEnabled;
    } cases[] = {{33, 2, IDCANCEL, true}, {16, 1, IDOK, false},    {0, 1, IDOK, false},
                 {48, 1, IDOK, false},    {65, 1, IDCANCEL, true}, {7, 1, IDCANCEL, true}};
    for (const Case& c : cases) {
        int seconds = c.seconds;
        QElapsedTimer t;
        t.start();
        // Armed before MsgBox, which does not return until the box ends. At 100 ms the first
        // one-second tick has not come, so the box must still show the full count.
        QTimer::singleShot(100, [&] {
            auto* dlg = dynamic_cast<CGameMsgDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->CancelButton()->isEnabled(), c.cancelEnabled) << c.type;
            EXPECT_EQ(dlg->windowFlags().testFlag(Qt::WindowCloseButtonHint), c.cancelEnabled) << c.type;
            EXPECT_EQ(dlg->SecondsControl()->text(), QString::number(c.seconds));
            EXPECT_EQ(dlg->IconControl()->pixmap().isNull(), c.type == 7) << c.type;
        });
        int r = app.MsgBox("还要继续吗？", "", "", &seconds, c.type);
        EXPECT_EQ(r, c.expected) << "type " << c.type;
        EXPECT_EQ(seconds, 0);
        // The 100 ms of slack allows for timers that fire a little early: the two-second case must
        // last at least 1900 ms.
        EXPECT_GE(t.elapsed(), c.seconds * 1000 - 100);
    }
}

TEST(GameMsgDlg, AnswersAndSecondsLeftAndEscapeRules) {
    TestApp();
    App app;
    {
        // OK pressed after one tick: the seconds left come back.
        int seconds = 5;
        CGameMsgDlg* seen = nullptr;
        // 1300 ms lies between the first tick and the second, so 5 has become 4. If no box is
        // found nothing is pressed, and the count-down ends type 33 as Cancel, which fails the
        // check.
        QTimer::singleShot(1300, [&] {
            seen = dynamic_cast<CGameMsgDlg*>(QApplication::activeModalWidget());
            if (seen) seen->OkButton()->click();
        });
        EXPECT_EQ(app.MsgBox("x", "好", "不", &seconds, 33), IDOK);
        EXPECT_EQ(seconds, 4);
    }
    {
        // Escape is Cancel while Cancel is enabled...
        int seconds = 5;
        QTimer::singleShot(100, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
        EXPECT_EQ(app.MsgBox("x", "", "", &seconds, 65), IDCANCEL);
    }
    {
        // ...and does nothing while it is disabled: the count-down ends the box as OK.
        int seconds = 1;
        QTimer::singleShot(100, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
        EXPECT_EQ(app.MsgBox("x", "", "", &seconds, 16), IDOK);
    }
    {
        // The captions replace the template's.
        CGameMsgDlg dlg;
        dlg.SetButtonTexts("查看成绩", "退出");
        QTimer::singleShot(50, [&] {
            // The captions are passed as GBK bytes while Qt holds Unicode, so the expected text is
            // converted before comparing.
            EXPECT_EQ(dlg.OkButton()->text(), FromGbk("查看成绩"));
            EXPECT_EQ(dlg.CancelButton()->text(), FromGbk("退出"));
            dlg.CancelButton()->click();
        });
        // Type 33 enables Cancel; click() on a disabled button does nothing, and the box would
        // then not end through the timer above.
        dlg.SetType(33);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

TEST(GameMsgDlg, ATallMessageGrowsTheBoxAndMovesTheControls) {
    TestApp();
    CGameMsgDlg plain, tall;
    plain.SetText("短");
    std::string lines;
    for (int i = 0; i < 12; ++i) lines += "这是很长的一行消息文字，用来撑高对话框。\r\n";
    tall.SetText(lines);
    for (auto* d : {&plain, &tall}) {
        QTimer::singleShot(50, [d] { d->OkButton()->click(); });
        d->DoModal();
    }
    EXPECT_EQ(plain.ExtraHeight(), 0);
    // Fatal on purpose: with no growth the differences below would all be 0 and prove nothing.
    ASSERT_GT(tall.ExtraHeight(), 0);
    EXPECT_EQ(tall.height() - plain.height(), tall.ExtraHeight());
    EXPECT_EQ(tall.OkButton()->y() - plain.OkButton()->y(), tall.ExtraHeight());
    EXPECT_EQ(tall.SecondsControl()->y() - plain.SecondsControl()->y(), tall.ExtraHeight());
    EXPECT_EQ(tall.TextControl()->height() - plain.TextControl()->height(), tall.ExtraHeight());

    CGameMsgDlg narrow;
    narrow.SetHideCancel(1);
    QTimer::singleShot(50, [&] { narrow.OkButton()->click(); });
    narrow.DoModal();
    EXPECT_FALSE(narrow.CancelButton()->isVisible());
    // Without Cancel, OK sits in the middle. In a box 300 wide with a button 75 wide, x is 225 / 2
    // = 112 after integer division.
    EXPECT_EQ(narrow.OkButton()->x(), (narrow.width() - narrow.OkButton()->width()) / 2);
}

TEST(GameMsgDlgEx, EveryEndClosesTheMainWindowAndOnlyOkOpensTheLink) {
    TestApp();
    App app;
    MainWindow main;
    app.SetMainWindow(main.id);
    std::vector<std::string> opened;
    // Records addresses in place of opening them. The launcher refers to the local vector, so it
    // has to be replaced before the test returns.
    SetUrlLauncher([&](const std::string& url) { opened.push_back(url); });
    const std::string url = "https://results.example/r?id=1";

    // Enter and Space are sent to the Cancel button and are still expected to act as OK, unlike a
    // mouse click on it.
    enum class End { Ok, Cancel, Enter, Space, CountDownOk, CountDownCancel, Escape };
    struct Case {
        End end;
        int type;
        bool opens;
    } cases[] = {{End::Ok, 65, true},     {End::Cancel, 65, false},    {End::Enter, 65, true},
                 {End::Space, 65, true},  {End::CountDownOk, 0, true}, {End::CountDownCancel, 65, false},
                 {End::Escape, 65, false}};
    for (const Case& c : cases) {
        opened.clear();
        main.closes = 0;
        // The box is on the heap because it deletes itself; the QPointer turns null at that
        // moment, which lets the wait loop see it.
        QPointer<CGameMsgDlgEx> dlg = new CGameMsgDlgEx(&app);
        dlg->SetText("这一桌游戏结束。");
        dlg->SetUrl(url, 0);
        dlg->SetType(c.type);
        // The condition covers both count-down cases, which get 1 second. The others get 30, far
        // beyond the six seconds or so of the wait loop, so the count-down cannot be what ends
        // them.
        dlg->SetSeconds(c.end == End::CountDownOk || c.end == End::CountDownCancel ? 1 : 30);
        dlg->Create();
        Pump(50);
        switch (c.end) {
            case End::Ok: dlg->OkButton()->click(); break;
            case End::Cancel: dlg->CancelButton()->click(); break;
            case End::Enter: QTest::keyClick(dlg->CancelButton(), Qt::Key_Return); break;
            case End::Space: QTest::keyClick(dlg->CancelButton(), Qt::Key_Space); break;
            case End::Escape: QTest::keyClick(dlg, Qt::Key_Escape); break;
            default: break;
        }
        // The box deletes itself and posts the close to the main window; the
        // close may arrive a little after the box is gone.
        for (int i = 0; i < 600 && (dlg || main.closes == 0); ++i) Pump(10);
        // A further 20 ms gives a second, unwanted close time to arrive, since the count must be
        // exactly 1.
        Pump(20);
        EXPECT_TRUE(dlg.isNull()) << "the box deletes itself";
        EXPECT_EQ(main.closes, 1) << static_cast<int>(c.end);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << static_cast<int>(c.end);
        if (c.opens && !opened.empty()) {
            EXPECT_EQ(opened[0], url);
        }
    }
    // A link that is not an http or https address is never opened.
    opened.clear();
    auto* bad = new CGameMsgDlgEx(&app);
    bad->SetUrl("file:///etc/passwd", 0);
    bad->Create();
    bad->OkButton()->click();
    Pump(50);
    EXPECT_TRUE(opened.empty());
    // SetSeconds ignores values that are not above 0.
    CGameMsgDlgEx keep;
    keep.SetSeconds(0);
    EXPECT_EQ(keep.GetSeconds(), 10);
    SetUrlLauncher({});
}

// A waited request runs the status window's timers and nothing else: a box
// counting down keeps its count until the wait is over, then counts on.
TEST(GameMsgDlgEx, ACountDownStaysAtItsCountDuringAWaitedRequest) {
    TestApp();
    App app;
    QPointer<CGameMsgDlgEx> box = new CGameMsgDlgEx(&app);
    box->SetText("x");
    box->SetSeconds(30);
    box->Create();
    Pump(20);
    CCommStatusDlg status;
    status.ShowStatus("waiting", 0);
    const int ticks = status.BarPhase();
    const int seconds = box->GetSeconds();
    // The condition never holds, so the wait runs out and returns false. A box timer allowed to
    // run in those 1600 ms would have ticked once.
    EXPECT_FALSE(BlockingWait([] { return false; }, 1600)) << "longer than the box's one-second tick";
    EXPECT_EQ(box->GetSeconds(), seconds);
    EXPECT_GT(status.BarPhase(), ticks) << "the status window keeps moving";
    status.HideStatus();
    // Polling every 20 ms notices the next tick long before a second one, so the count is exactly
    // one lower; the three-second limit keeps a stopped timer from hanging the test.
    QElapsedTimer t;
    t.start();
    while (box && box->GetSeconds() == seconds && t.elapsed() < 3000) Pump(20);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetSeconds(), seconds - 1) << "the count goes on after the wait";
    box->CancelButton()->click();
    Pump(20);
}
