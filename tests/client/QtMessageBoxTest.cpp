#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "platform/MessageBox.h"
#include "platform/ui/QtMessageBox.h"
#include "platform/ui/QtText.h"
#include "tests/client/QtTestApp.h"

TEST(QtMessageBox, ShowsTheTextAndReturnsTheButtonPressed) {
    TestApp();
    platform::ui::InstallQtMessageBoxHandler();
    struct Case {
        platform::MessageBoxType type;
        QMessageBox::StandardButton press;
        platform::MessageBoxResult expected;
    } cases[] = {
        {platform::MessageBoxType::YesNo, QMessageBox::Yes, platform::MessageBoxResult::Yes},
        {platform::MessageBoxType::YesNo, QMessageBox::No, platform::MessageBoxResult::No},
        {platform::MessageBoxType::Ok, QMessageBox::Ok, platform::MessageBoxResult::Ok},
    };
    for (const Case& c : cases) {
        QString seen;
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = box->text();
            box->button(c.press)->click();
        });
        auto r = platform::ShowMessageBox("通讯线程创建失败。", "Tarq", c.type, platform::MessageBoxIcon::Error);
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(platform::ui::ToGbk(seen), "通讯线程创建失败。");
    }
    platform::SetMessageBoxHandler({});
}
