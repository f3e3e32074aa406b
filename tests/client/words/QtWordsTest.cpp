// Qt's own words on a real X display, with the translations the program
// installs at start-up: the buttons of the plain message boxes, and the
// context menus of the chat pane's input and display, opened by a right
// click through the X server as a person would. Screenshots of each go to
// build/artefacts/qt-words/. Without an X server the tests are skipped.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/GameChatView.h"
#include "client/GameMessages.h"
#include "client/MarkupRichEdit.h"
#include "platform/MessageBox.h"
#include "platform/ui/QtMessageBox.h"
#include "platform/ui/QtText.h"
#include "platform/ui/QtTranslations.h"
#include "tests/client/ChatPaneFixture.h"
#include "tests/client/QtPump.h"
#include "tests/client/ShownBox.h"

using namespace std::chrono_literals;
using platform::ui::FromGbk;
using platform::ui::ToGbk;

namespace {

const std::filesystem::path kArtefacts = std::filesystem::path(VARNEL_BINARY_DIR) / "artefacts" / "qt-words";

// A menu entry's words without its mnemonic and shortcut: "复制(&C)\tCtrl+C" is "复制".
std::string Words(const QAction* action) {
    QString text = action->text().section(QLatin1Char('\t'), 0, 0);
    const qsizetype mnemonic = text.indexOf(QStringLiteral("(&"));
    if (mnemonic >= 0) text.truncate(mnemonic);
    return ToGbk(text.remove(QLatin1Char('&')));
}

class QtWords : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server";
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        translations = std::make_unique<platform::ui::QtTranslations>(TestApp());
        ASSERT_EQ(translations->Loaded(), 2) << "Qt's zh_CN catalogs (qt6-translations-l10n) are not installed";
    }
    void TearDown() override { platform::SetMessageBoxHandler({}); }

    std::unique_ptr<platform::ui::QtTranslations> translations;
};

}  // namespace

// The plain box and the Yes/No box, as the program shows them: their
// buttons' texts, read from the box on the screen, and what each returns.
TEST_F(QtWords, TheMessageBoxesButtonsReadInChinese) {
    platform::ui::InstallQtMessageBoxHandler();
    struct Case {
        const char* shot;
        const char* text;
        platform::MessageBoxType type;
        QMessageBox::StandardButton press;
        platform::MessageBoxResult expected;
        std::vector<std::string> words;
    } cases[] = {
        {"message-box-ok.png", "网络连接中断，请重新登录大厅", platform::MessageBoxType::Ok, QMessageBox::Ok,
         platform::MessageBoxResult::Ok, {"确定"}},
        {"message-box-yes-no.png", "该程序必须从游戏大厅中启动,是否启动游戏大厅？", platform::MessageBoxType::YesNo,
         QMessageBox::No, platform::MessageBoxResult::No, {"是", "否"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        std::vector<std::string> words;
        bool shot = false;
        ShownBoxWatch watch([&](QMessageBox& box) {
            for (QAbstractButton* b : box.buttons()) words.push_back(ToGbk(b->text()));
            shot = SaveScreenArea(box.frameGeometry(), kArtefacts / c.shot);
            box.button(c.press)->click();
        });
        EXPECT_EQ(platform::ShowMessageBox(c.text, "Tarq", c.type, platform::MessageBoxIcon::Question), c.expected);
        EXPECT_EQ(words, c.words);
        EXPECT_TRUE(shot);
    }
}

// A right click on the chat input and on the chat display opens the edit
// control's own menu, in Chinese: the input's has 复制 and 粘贴, the
// read-only display's 复制 and 全选.
TEST_F(QtWords, TheChatPanesEditMenusReadInChinese) {
    ChatFixtureBase chat;
    CGameChatView pane(&chat.app, 147, 1005);
    pane.resize(420, 320);
    pane.move(40, 40);
    pane.OnInitialUpdate();
    pane.show();
    platform::ui::SendMessage(pane.GetWindowId(), WM_GAMEENTERED);
    pane.InputBox()->setEditText(FromGbk("大家好"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    PumpFor(300ms);

    struct Case {
        const char* shot;
        QWidget* target;
        std::vector<std::string> wanted;
    } cases[] = {
        {"chat-input-menu.png", pane.InputBox()->lineEdit(), {"复制", "粘贴"}},
        {"chat-display-menu.png", pane.Display()->viewport(), {"复制", "全选"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        const QPoint at = c.target->mapToGlobal(c.target->rect().center());
        const std::string click =
            "xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 3";
        // On a busy machine a click may come before the last menu has let
        // the pointer go: it is given three tries.
        QMenu* menu = nullptr;
        for (int attempt = 0; attempt < 3 && menu == nullptr; ++attempt) {
            ASSERT_EQ(std::system(click.c_str()), 0);
            PumpUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; });
        }
        ASSERT_NE(menu, nullptr) << "no context menu opened";
        PumpFor(300ms);
        std::vector<std::string> words;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator()) words.push_back(Words(action));
        for (const std::string& want : c.wanted)
            EXPECT_NE(std::find(words.begin(), words.end(), want), words.end()) << want;
        for (const char* english : {"Copy", "Paste", "Select All"})
            EXPECT_EQ(std::find(words.begin(), words.end(), english), words.end()) << english;
        EXPECT_TRUE(SaveScreenArea(pane.frameGeometry().united(menu->frameGeometry()), kArtefacts / c.shot));
        menu->close();
        PumpUntil([] { return QApplication::activePopupWidget() == nullptr; });
        PumpFor(200ms);
    }
}
