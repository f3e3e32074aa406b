/*
 * Drives the skin library with small skins written to a temporary folder, each with a
 * single-colour bitmap, so that one pixel tells which skin is in use. The tests load a skin,
 * change to another and remove it, checking after each step what the named bitmaps, the frame and
 * the dialog backgrounds show. The current skin belongs to the process and not to a test, so each
 * test ends by removing it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QToolButton>
#include <QWidget>

#include <vector>

#include "platform/ui/SkinLibrary.h"
#include "tests/client/QtTestApp.h"
#include "tests/support/TempDir.h"

using namespace platform::ui;

namespace {

// Writes a skin whose 8 by 4 bitmap is filled with the colour, and answers the path of its
// skin.ini. Two names share the one bitmap, and Escape points out of the folder, for the lookup
// that must refuse it.
std::string MakeSkin(const TempDir& dir, const std::string& name, QColor colour) {
    auto folder = dir / name;
    std::filesystem::create_directories(folder);
    QImage img(8, 4, QImage::Format_RGB32);
    img.fill(colour);
    img.save(QString::fromStdString((folder / "zhuang.bmp").string()));
    dir.Write(name + "/skin.ini",
              "[BitmapResource]\r\nMJ_ZHUANG=zhuang.bmp\r\nDialogBK=zhuang.bmp\r\nEscape=../../etc/passwd\r\n"
              "[SkinFrame]\r\nColor=10 20 30\r\n");
    return (folder / "skin.ini").string();
}

}  // namespace

TEST(SkinLibrary, NamedBitmapsFollowTheCurrentSkin) {
    TestApp();
    TempDir dir;
    std::string one = MakeSkin(dir, "skin1", Qt::red);
    std::string two = MakeSkin(dir, "skin2", Qt::blue);

    EXPECT_EQ(skinppGetBitmapRes("MJ_ZHUANG"), nullptr);  // no skin yet
    SkinLoad(one, 1);
    const QPixmap* a = skinppGetBitmapRes("MJ_ZHUANG");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->size(), QSize(8, 4));
    EXPECT_EQ(a->toImage().pixelColor(0, 0), QColor(Qt::red));
    // The same pointer comes back as long as the skin stays. After a change the test asks again by
    // name and does not use the old pointer.
    EXPECT_EQ(skinppGetBitmapRes("MJ_ZHUANG"), a);  // stable until a change
    EXPECT_EQ(skinppGetBitmapRes("OperateBK"), nullptr);
    EXPECT_EQ(skinppGetBitmapRes("Escape"), nullptr);  // names stay inside the skin folder

    QWidget frame;
    frame.resize(300, 200);
    std::vector<QRect> menus;
    // Stands in for the frame's window procedure and keeps the rectangle carried by each skin menu
    // request.
    WindowId frameWnd = CreateWindowId([&](Message& m) {
        if (m.message == WM_SKINMENU) menus.push_back(*PayloadAs<QRect>(m));
        return std::int64_t{0};
    });
    SkinFrame(&frame, frameWnd, 128);
    EXPECT_EQ(frame.palette().color(QPalette::Window), QColor(10, 20, 30));
    // The skin button sits at the frame's top right and asks for the menu
    // with its own rectangle, measured from the frame's top left.
    auto* button = frame.findChild<QToolButton*>("skinButton");
    ASSERT_NE(button, nullptr);
    button->click();
    // The request may arrive through the event loop, so events are run until it is there, at most
    // 50 rounds.
    for (int i = 0; i < 50 && menus.empty(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], button->geometry());
    // QRect::right() is left + width - 1, so a gap of 4 pixels in a frame 300 wide puts it at 295.
    EXPECT_EQ(menus[0].right(), 300 - 4 - 1);
    EXPECT_LT(menus[0].bottom(), 40);
    // The handler refers to the local menus, so the id goes before that does.
    DestroyWindowId(frameWnd);

    // The generation is a number that differs after a change; only the difference is checked, not
    // its size.
    std::uint32_t gen = SkinGeneration();
    SkinChange(two, 1);
    EXPECT_NE(SkinGeneration(), gen);
    const QPixmap* b = skinppGetBitmapRes("MJ_ZHUANG");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->toImage().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(SkinCurrentPath(), two);

    SkinRemove();
    EXPECT_EQ(skinppGetBitmapRes("MJ_ZHUANG"), nullptr);
}

TEST(SkinLibrary, ADialogThatAsksGetsTheSkinsDialogBitmapBehindIt) {
    TestApp();
    TempDir dir;
    const std::string red = MakeSkin(dir, "skin1", Qt::red);
    const std::string blue = MakeSkin(dir, "skin2", Qt::blue);

    QWidget asked, declined;
    for (QWidget* w : {&asked, &declined}) w->resize(40, 30);
    // Asked for before any skin is loaded: the wish must be remembered and take effect with the
    // later load.
    skinppSetDialogEraseBkgnd(&asked, 1);
    skinppSetDialogEraseBkgnd(&declined, 0);
    // The centre of a 40 by 30 widget lies outside an 8 by 4 bitmap drawn at its natural size in
    // the corner.
    auto middle = [](QWidget& w) { return w.grab().toImage().pixelColor(20, 15); };

    SkinLoad(red, 1);
    EXPECT_EQ(middle(asked), QColor(Qt::red)) << "stretched over the whole dialog";
    EXPECT_NE(middle(declined), QColor(Qt::red));
    SkinChange(blue, 1);
    EXPECT_EQ(middle(asked), QColor(Qt::blue));
    SkinRemove();
    EXPECT_NE(middle(asked), QColor(Qt::blue)) << "no skin, no bitmap";
}
