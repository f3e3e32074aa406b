#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/ui/QtMessageBox.h"
#include "platform/ui/QtText.h"
#include "tests/client/QtPump.h"
#include "tests/client/QtTestApp.h"
#include "tests/client/ShownBox.h"

// The box shows the text, its buttons read in Chinese although this test
// installs none of Qt's translations, and it returns the button pressed.
TEST(QtMessageBox, ShowsTheTextAndReturnsTheButtonPressed) {
    TestApp();
    platform::ui::InstallQtMessageBoxHandler();
    struct Case {
        platform::MessageBoxType type;
        QMessageBox::StandardButton press;
        platform::MessageBoxResult expected;
        std::vector<std::string> words;  // the buttons' texts, GBK, in the box's order
    } cases[] = {
        {platform::MessageBoxType::YesNo, QMessageBox::Yes, platform::MessageBoxResult::Yes, {"是", "否"}},
        {platform::MessageBoxType::YesNo, QMessageBox::No, platform::MessageBoxResult::No, {"是", "否"}},
        {platform::MessageBoxType::Ok, QMessageBox::Ok, platform::MessageBoxResult::Ok, {"确定"}},
        {platform::MessageBoxType::OkCancel, QMessageBox::Ok, platform::MessageBoxResult::Ok, {"确定", "取消"}},
        {platform::MessageBoxType::OkCancel, QMessageBox::Cancel, platform::MessageBoxResult::Cancel,
         {"确定", "取消"}},
    };
    for (const Case& c : cases) {
        QString seen;
        std::vector<std::string> words;
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = box->text();
            for (QAbstractButton* b : box->buttons()) words.push_back(platform::ui::ToGbk(b->text()));
            box->button(c.press)->click();
        });
        auto r = platform::ShowMessageBox("通讯线程创建失败。", "Tarq", c.type, platform::MessageBoxIcon::Error);
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(platform::ui::ToGbk(seen), "通讯线程创建失败。");
        EXPECT_EQ(words, c.words);
    }
    platform::SetMessageBoxHandler({});
}

// A box asked for from another thread is shown on the GUI thread, and the
// asking thread gets the button pressed there. Should the box ever be made
// on the asking thread, or the GUI thread wait on itself, nothing would
// answer: the test fails after a few seconds of its own (and CTest gives it
// a short limit besides), rather than hanging the test command.
TEST(QtMessageBox, ABoxAskedForFromAnotherThreadShowsOnTheGuiThread) {
    TestApp();
    platform::ui::InstallQtMessageBoxHandler();
    QThread* gui = QThread::currentThread();
    bool shownOnGui = false;
    ShownBoxWatch watch([&](QMessageBox& box) {
        shownOnGui = box.thread() == gui && QThread::currentThread() == gui;
        box.button(QMessageBox::No)->click();
    });
    std::atomic<platform::MessageBoxResult> result{platform::MessageBoxResult::Ok};
    std::atomic<bool> done{false};
    std::thread asker([&] {
        result = platform::ShowMessageBox("是否退出游戏？", "Tarq", platform::MessageBoxType::YesNo,
                                          platform::MessageBoxIcon::Question);
        done = true;
    });
    if (!PumpUntil([&] { return done.load(); }, std::chrono::seconds(10))) {
        // The asking thread is stuck in its box and cannot be joined.
        ADD_FAILURE() << "the box asked for from another thread was never answered";
        std::fflush(stdout);
        std::_Exit(1);
    }
    asker.join();
    EXPECT_TRUE(watch.Handed()) << "no box was shown on the GUI thread";
    EXPECT_TRUE(shownOnGui);
    EXPECT_EQ(result.load(), platform::MessageBoxResult::No);
    platform::SetMessageBoxHandler({});
}
