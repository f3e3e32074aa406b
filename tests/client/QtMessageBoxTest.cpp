#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/ui/QtMessageBox.h"
#include "platform/ui/QtText.h"
#include "tests/client/QtTestApp.h"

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
