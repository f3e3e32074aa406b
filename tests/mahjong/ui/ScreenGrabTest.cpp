/*
 * Tests the screenshot function with a real window, a clock set by hand and a temporary folder.
 * One test lets the file be written and has a Python script inspect it; the other blocks the
 * folder and expects a failure line. Both collect the chat lines through the callback, and exactly
 * one line must come either way.
 */
#include "mahjong/ui/ScreenGrab.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "tests/client/QtTestApp.h"
#include "tests/support/TempDir.h"

namespace {

// The 截图 action end to end: the temp folder is made, the file is named
// from the clock, Pillow reads a baseline JPEG of the screen's size (or the
// window's, where the screen cannot be read), and the chat line names it.
TEST(ScreenGrab, SavesTheScreenAndSaysWhere) {
    TestApp();
    TempDir dir;
    QWidget window;
    window.resize(120, 90);
    window.setStyleSheet(QStringLiteral("background: #20a040"));
    window.show();
    platform::ManualClock clock;
    clock.SetNow({2026, 3, 15, 9, 30, 5});
    std::vector<std::string> lines;
    // The folder does not exist yet, and the path must end in a slash.
    const std::string temp = platform::PathToGbk(dir / "state" / "temp") + "/";
    SaveScreenshot(temp, "Tarq", 1001, clock, &window, [&](const std::string& l) { lines.push_back(l); });

    // Month and hour are not padded but minute and second are: 2026, 3, 15 gives 2026315, and
    // 9:30:05 gives 93005.
    const auto file = dir / "state" / "temp" / "Tarq_1001_2026315_93005.jpg";
    ASSERT_TRUE(std::filesystem::exists(file));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "<c=255>[系统]：<c=16711680>游戏截图已保存到" + file.string() + "\r\n");

    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // A failed assert makes Python exit with a code other than 0, which the check of std::system
    // below turns into a test failure.
    auto script = dir.Write("check.py",
                            "import sys\n"
                            "from PIL import Image\n"
                            "im = Image.open(sys.argv[1])\n"
                            "assert im.format == 'JPEG' and im.mode == 'RGB'\n"
                            "assert not im.info.get('progressive')\n"
                            "assert im.quantization[0][0] == 8\n"
                            "sizes = [(int(sys.argv[2]), int(sys.argv[3])), (120, 90)]\n"
                            "assert im.size in sizes, (im.size, sizes)\n");
    const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + file.string() + "' " +
                                std::to_string(screen.width()) + " " + std::to_string(screen.height());
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(ScreenGrab, AFileThatCannotBeWrittenIsReportedAsNotSaved) {
    TestApp();
    TempDir dir;
    // A plain file takes the folder's name, so the folder cannot be made and nothing can be saved
    // inside it.
    auto plain = dir.Write("temp", "a file where the folder should be");
    platform::ManualClock clock;
    QWidget window;
    window.resize(40, 30);
    std::vector<std::string> lines;
    // Answers a message box at once, so that one cannot hold up the test waiting for a user.
    platform::SetMessageBoxHandler([](std::string_view, std::string_view, platform::MessageBoxType,
                                      platform::MessageBoxIcon) { return platform::MessageBoxResult::Ok; });
    SaveScreenshot(platform::PathToGbk(plain) + "/", "Tarq", 7, clock, &window,
                   [&](const std::string& l) { lines.push_back(l); });
    platform::SetMessageBoxHandler({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("游戏截图没能保存到"), std::string::npos) << lines[0];
}

}  // namespace
