/*
 * Covers the icon menu from loading a template and editing items to measuring, drawing and
 * answering a choice. Drawing tests paint one item into an image with a fixed set of system
 * colours and compare pixels; others go through the real QMenu, and two of them choose an entry by
 * keyboard from a timer. The colours and sizes are shared by all menus, so the fixture saves them
 * before each test and puts them back afterwards.
 */
#include "client/IconMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include "client/IconMenuStyle.h"
#include "client/SkinManager.h"
#include "tests/client/QtTestApp.h"

namespace {

// A ColorRef keeps red in its lowest byte, whereas QRgb keeps it above green and blue. qRgb also
// sets full alpha, as pixels read from an RGB32 image have.
QRgb Px(ColorRef c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The classic look is selected by giving the face the same colour as the menu; different colours
// select the flat look. Fields not set here keep the defaults of the struct.
IconMenuSystem FixedSystem(bool classic) {
    IconMenuSystem s;
    s.crMenu = MakeRgb(240, 240, 240);
    s.cr3dFace = classic ? s.crMenu : MakeRgb(200, 200, 200);
    s.cr3dLight = MakeRgb(230, 230, 230);
    s.crHighlight = MakeRgb(0, 0, 200);
    s.crHighlightText = MakeRgb(255, 255, 255);
    s.crMenuText = MakeRgb(0, 0, 0);
    s.cyMenu = 19;
    return s;
}

// The magenta ground makes pixels that were never drawn stand out. The default height of 23 is
// above the 19 of the menu, so vertical centring shows in the checks.
QImage Paint(const IconMenuItemState& st, const IconMenuSystem& sys, QSize size = {120, 23}) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    QPainter p(&img);
    DrawIconMenuItem(p, QRect(QPoint(0, 0), size), st, sys);
    return img;
}

class IconMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        saved = GetIconMenuSystem();
    }
    // Runs even when an ASSERT has ended the test early, so changed colours never reach the next
    // test.
    void TearDown() override { SetIconMenuSystem(saved); }
    IconMenuSystem saved;
};

TEST_F(IconMenuTest, LoadsThePlayerMenuTemplate) {
    CIconMenu menu;
    ASSERT_EQ(menu.LoadMenu(130), 1);
    ASSERT_EQ(menu.GetMenuItemCount(), 1);
    EXPECT_FALSE(menu.GetItemData(0)->nFlags & MF_OWNERDRAW);  // top level is plain
    CIconMenu* sub = menu.GetSubMenu(0);
    ASSERT_NE(sub, nullptr);
    // A 0 stands for a separator. The positions matter, since other tests address these items by
    // index.
    const std::uintptr_t want[] = {1900, 0, 1901, 0, 1902, 1903, 1904, 0, 1906, 0, 1905};
    ASSERT_EQ(sub->GetMenuItemCount(), 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(sub->GetItemCommand(i), want[i]) << i;
        EXPECT_TRUE(sub->GetItemData(i)->nFlags & MF_OWNERDRAW);
        EXPECT_EQ(sub->GetItemData(i)->action->isSeparator(), want[i] == 0);
    }
    EXPECT_EQ(sub->GetItemText(2), "详细信息");
    EXPECT_EQ(sub->GetItemText(10), "呼叫玩家");
    EXPECT_EQ(menu.LoadMenu(777), 0);
}

TEST_F(IconMenuTest, BadTemplatesLoadNothing) {
    // The cases follow the Windows menu template: four header bytes, then per item 16-bit flags, a
    // 16-bit id unless it is a popup, and 16-bit text ending in zero. A bad template must be
    // refused whole, leaving no items from the part that could be read.
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {0, 0, 0, 0},                         // no items
        {0, 0, 0, 0, 0x80, 0, 5},             // id cut short
        {0, 0, 0, 0, 0x10, 0, 'A', 0},        // text unterminated
        {0, 0, 0, 0, 0x10, 0, 'A', 0, 0, 0},  // popup never closed
        {1, 0, 0, 0, 0x80, 0, 1, 0, 0, 0},    // unknown version
    };
    for (std::size_t i = 0; i < bad.size(); ++i) {
        CIconMenu menu;
        EXPECT_EQ(menu.LoadMenuTemplate(bad[i]), 0) << i;
        EXPECT_EQ(menu.GetMenuItemCount(), 0) << i;
    }
}

TEST_F(IconMenuTest, CommandsReachIntoSubMenus) {
    CIconMenu menu;
    ASSERT_EQ(menu.LoadMenu(130), 1);
    CIconMenu* sub = menu.GetSubMenu(0);
    // The command is searched for from the top menu down and the new item goes in front of it:
    // 1903 was at index 5, so 1950 takes 5 and 1903 moves to 6.
    EXPECT_EQ(menu.InsertItem(1903, 0, 1950, "新项"), 1);
    EXPECT_EQ(sub->GetItemCommand(5), 1950u);
    EXPECT_EQ(sub->GetItemCommand(6), 1903u);
    EXPECT_EQ(sub->GetQMenu()->actions().at(5)->text(), QString::fromUtf16(u"新项"));
    EXPECT_EQ(menu.InsertItem(4242, 0, 1951, "x"), 0);

    EXPECT_TRUE(menu.RemoveMenu(1901, 0));
    // One insertion and one removal bring the count back to 11 and 1905 back to index 10. The
    // separators around 1901 stay, and the QMenu must hold the same number of actions.
    EXPECT_EQ(sub->GetMenuItemCount(), 11);
    EXPECT_EQ(menu.FindItemOwner(1901).first, nullptr);
    EXPECT_EQ(sub->GetQMenu()->actions().size(), 11);

    EXPECT_EQ(menu.SetItemText(1905, "呼叫", 0), 1);
    EXPECT_EQ(sub->GetItemText(10), "呼叫");
    // With 11 items, position 11 is one past the end. It must be refused and not applied to the
    // last item.
    EXPECT_EQ(sub->SetItemText(11, "past", MF_BYPOSITION), 0);
    EXPECT_EQ(sub->GetItemText(10), "呼叫");

    // Removing the popup takes its sub-menu with it.
    EXPECT_TRUE(menu.RemoveMenu(0, MF_BYPOSITION));
    // The sub pointer is no longer valid here, so only menu is used from now on.
    EXPECT_EQ(menu.GetMenuItemCount(), 0);
    EXPECT_EQ(menu.FindItemOwner(1905).first, nullptr);
    menu.DestroyMenu();
    menu.DestroyMenu();  // and the destructor a third time
    EXPECT_FALSE(menu.AppendItem("late", 0, 5));
}

TEST_F(IconMenuTest, MeasuresItems) {
    const IconMenuSystem sys = FixedSystem(true);
    // An empty item is still 33 wide, which leaves room for the picture column, while a separator
    // asks for no width and a height of 9.
    EXPECT_EQ(MeasureIconMenuItem("", false, sys), QSize(33, 19));
    EXPECT_EQ(MeasureIconMenuItem("", true, sys), QSize(0, 9));
    IconMenuSystem small = sys;
    // The item height does not fall below 19, even when the system menu height is smaller.
    small.cyMenu = 10;
    EXPECT_EQ(MeasureIconMenuItem("", false, small).height(), 19);
    EXPECT_GT(MeasureIconMenuItem("abc", false, sys).width(), 33);
}

TEST_F(IconMenuTest, LightenRule) {
    // Each component moves the given share of its distance to 255, cut to a whole number: 100 +
    // 0.7 * 155 = 208.5 becomes 208. A factor above 1 returns the colour unchanged.
    EXPECT_EQ(Lighten(MakeRgb(0, 100, 255), 0.7), MakeRgb(178, 208, 255));
    EXPECT_EQ(Lighten(MakeRgb(0, 100, 255), 0.0), MakeRgb(0, 100, 255));
    EXPECT_EQ(Lighten(MakeRgb(0, 100, 255), 1.5), MakeRgb(0, 100, 255));
    EXPECT_EQ(Lighten(MakeRgb(0, 0, 0), 1.0), MakeRgb(255, 255, 255));
}

TEST_F(IconMenuTest, LookFollowsTheSystemColours) {
    EXPECT_TRUE(IconMenuUsesClassicLook(FixedSystem(true)));
    EXPECT_FALSE(IconMenuUsesClassicLook(FixedSystem(false)));
    IconMenuSystem pal = FixedSystem(false);
    // A palette display forces the classic look even though the face and menu colours differ.
    pal.bPalette = true;
    EXPECT_TRUE(IconMenuUsesClassicLook(pal));
}

TEST_F(IconMenuTest, TickPixelsInBothLooks) {
    IconMenuItemState st;
    st.bChecked = true;
    // Item 23 high: o = (23 - 15 - 4) / 2 = 2.
    struct Case {
        bool classic;
        int x, y;
    };
    for (Case c : {Case{true, 1 + 4, 2 + 2 + 4}, Case{false, 2 + 5, 2 + 2 + 4}}) {
        const IconMenuSystem sys = FixedSystem(c.classic);
        const QImage img = Paint(st, sys);
        // The tick has seven columns of three pixels, and these are their top offsets: down to the
        // third column, then up to the right. In the classic case column 0 covers rows 10 to 12.
        // The pixels just above and below are checked too, so a thicker stroke would fail.
        const int starts[7] = {2, 3, 4, 3, 2, 1, 0};
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(img.pixel(c.x + i, c.y + starts[i] - 1) == Px(sys.crMenuText), false) << c.classic << i;
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(img.pixel(c.x + i, c.y + starts[i] + k), Px(sys.crMenuText)) << c.classic << i;
            EXPECT_NE(img.pixel(c.x + i, c.y + starts[i] + 3), Px(sys.crMenuText)) << c.classic << i;
        }
    }
    // Flat check box: Lighten(C, 0.85) inside a frame of C.
    const IconMenuSystem flat = FixedSystem(false);
    const QImage img = Paint(st, flat);
    EXPECT_EQ(img.pixel(2, 4), Px(flat.crHighlight));
    EXPECT_EQ(img.pixel(3, 5), Px(Lighten(flat.crHighlight, 0.85)));
}

TEST_F(IconMenuTest, SelectionLooks) {
    IconMenuItemState st;
    st.bSelected = true;
    st.strText = "abc";
    const IconMenuSystem flat = FixedSystem(false);
    QImage img = Paint(st, flat);
    // The two outer corners have the full highlight colour and the inside a lighter one, so the
    // selection is a frame around a pale fill.
    EXPECT_EQ(img.pixel(0, 0), Px(flat.crHighlight));
    EXPECT_EQ(img.pixel(119, 22), Px(flat.crHighlight));
    EXPECT_EQ(img.pixel(10, 10), Px(Lighten(flat.crHighlight, 0.7)));
    EXPECT_EQ(img.pixel(118, 2), Px(Lighten(flat.crHighlight, 0.7)));
    // A disabled flat item is never drawn selected.
    st.bDisabled = true;
    img = Paint(st, flat);
    EXPECT_EQ(img.pixel(5, 1), Px(flat.cr3dFace));
    EXPECT_EQ(img.pixel(110, 1), Px(flat.crMenu));

    // Classic: an image index below 0 still moves the selection to L + W + 5.
    const IconMenuSystem classic = FixedSystem(true);
    CIconMenu menu;
    ASSERT_TRUE(menu.AppendItem("abc", 0, 7));
    const QPixmap none[] = {QPixmap(QStringLiteral("/nonexistent/icon.bmp"))};
    // Both calls succeed and count as giving the item a picture, though there is nothing to draw.
    // Hence the picture box stays empty and the classic selection starts at x = 21; without a
    // picture it starts at 1.
    EXPECT_EQ(menu.SetItemImage(nullptr, 7, none, -1), 1);
    EXPECT_EQ(menu.SetItemImage(nullptr, 7, none, 0), 1);  // a picture that did not load
    const CIconMenuData* d = menu.GetItemData(0);
    st = {};
    st.bSelected = true;
    st.bHasPicture = d->bHasPicture;
    st.picture = d->picture;
    img = Paint(st, classic);
    EXPECT_EQ(img.pixel(20, 1), Px(classic.cr3dFace));
    EXPECT_EQ(img.pixel(21, 1), Px(classic.crHighlight));
    EXPECT_EQ(img.pixel(5, 10), Px(classic.cr3dFace));       // empty picture box
    EXPECT_EQ(img.pixel(0, 5), Px(classic.crBtnHighlight));  // raised frame
    st.bHasPicture = false;
    img = Paint(st, classic);
    EXPECT_EQ(img.pixel(1, 1), Px(classic.crHighlight));
}

TEST_F(IconMenuTest, CopiesOnePicture) {
    QPixmap strip(16, 15);
    strip.fill(Qt::red);
    QPixmap other(16, 15);
    other.fill(Qt::green);
    const QPixmap list[] = {strip, other};
    CIconMenu menu;
    ASSERT_TRUE(menu.AppendItem("x", 0, 3));
    // Only the picture at index 1 is taken from the list, so in the item's own store it has index
    // 0. The green pixel below proves the right one was copied.
    EXPECT_EQ(menu.SetItemImage("新", 3, list, 1), 1);
    EXPECT_EQ(menu.GetItemText(0), "新");
    EXPECT_EQ(menu.GetItemData(0)->nImage, 0);
    IconMenuItemState st;
    st.bHasPicture = true;
    st.picture = menu.GetItemData(0)->picture;
    const QImage img = Paint(st, FixedSystem(false));
    EXPECT_EQ(img.pixel(3, 2 + 2), qRgb(0, 255, 0));
    EXPECT_EQ(menu.SetItemImage(nullptr, 99, list, 0), 0);
}

TEST_F(IconMenuTest, OddInputDoesNotCrash) {
    CIconMenu empty;
    // An empty menu must answer 0 at once; waiting for a choice would hang the test.
    EXPECT_EQ(empty.TrackPopupMenu(10, 10, nullptr, false), 0);
    EXPECT_EQ(empty.GetItemText(3), "");
    EXPECT_FALSE(empty.RemoveMenu(0, MF_BYPOSITION));
    CIconMenu menu;
    std::string longText;
    for (int i = 0; i < 2000; ++i) longText += "麻将";
    longText += "\xB0";  // a lead byte cut off
    ASSERT_TRUE(menu.AppendItem(longText, 0, 1));
    ASSERT_TRUE(menu.AppendItem("a\tCtrl+A", MF_GRAYED, 2));
    menu.SetDefaultItem(1);
    SetIconMenuSystem(FixedSystem(false));
    (void)menu.GetQMenu()->sizeHint();
    // grab renders the menu without showing it, which sends the long text and the greyed item with
    // its tab through the real painting.
    QImage img = menu.GetQMenu()->grab().toImage();
    EXPECT_FALSE(img.isNull());
}

TEST_F(IconMenuTest, AnswersTheChosenCommand) {
    CIconMenu menu;
    ASSERT_TRUE(menu.AppendItem("one", 0, 11));
    ASSERT_TRUE(menu.AppendItem("", 0, 0));
    ASSERT_TRUE(menu.AppendItem("two", 0, 12));
    ASSERT_TRUE(menu.AppendItem("off", MF_GRAYED, 13));
    int steps = 0;
    QTimer driver;
    driver.setInterval(50);
    // TrackPopupMenu does not return until the menu closes, so the keys have to come from a timer
    // that fires inside its event loop. If no choice is made within 40 ticks the popup is closed,
    // and the test fails instead of hanging.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        if (++steps > 40) {  // bounded: give up after about two seconds
            if (popup) popup->close();
            return;
        }
        if (!popup) return;
        // Stopped before the keys are sent, so a further tick cannot send them twice.
        driver.stop();
        QTest::keyClick(popup, Qt::Key_Down);
        // The first Down selects "one"; the second skips the separator and lands on "two", whose
        // command is 12.
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    driver.start();
    EXPECT_EQ(menu.TrackPopupMenu(200, 100, nullptr, true), 12);
    driver.stop();
}

TEST_F(IconMenuTest, InstallsAsTheSkinMenuTracker) {
    CSkinManager skins;
    InstallIconMenuTracker(skins);
    int steps = 0;
    QTimer driver;
    driver.setInterval(50);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        if (++steps > 40) {
            if (popup) popup->close();
            return;
        }
        if (!popup) return;
        driver.stop();
        QTest::keyClick(popup, Qt::Key_Down);
        // One Down and Return take the first entry that can be selected, which for a newly built
        // CSkinManager is the "more" command. This shows that the installed tracker passes the
        // chosen command back.
        QTest::keyClick(popup, Qt::Key_Return);
    });
    driver.start();
    const int answer = skins.TrackSkinMenu(300, 100, nullptr);
    driver.stop();
    EXPECT_EQ(answer, kSkinMoreCommand);
}

}  // namespace

namespace {

TEST_F(IconMenuTest, TheQMenuPaintsThroughTheStyle) {
    const IconMenuSystem flat = FixedSystem(false);
    // Set before the menu is polished and measured, because the style takes its sizes and colours
    // from these values.
    SetIconMenuSystem(flat);
    CIconMenu menu;
    ASSERT_TRUE(menu.AppendItem("abc", MF_CHECKED, 1));
    ASSERT_TRUE(menu.AppendItem("", 0, 0));
    ASSERT_TRUE(menu.AppendItem("d", 0, 2));
    QMenu* q = menu.GetQMenu();
    q->ensurePolished();
    q->adjustSize();
    // Two items of 19 and a separator of 9 add up to 47, so the menu may add no margin of its own.
    EXPECT_EQ(q->sizeHint().height(), 19 + 9 + 19);
    const QImage img = q->grab().toImage();
    ASSERT_GE(img.width(), 33);
    EXPECT_EQ(img.pixel(1, 1), Px(flat.cr3dFace));              // picture column
    EXPECT_EQ(img.pixel(img.width() - 2, 1), Px(flat.crMenu));  // item body
    EXPECT_EQ(img.pixel(2, 2), Px(flat.crHighlight));           // check box frame
    // The separator begins at row 19, below the first item, and its line runs through the middle
    // of its 9 rows.
    EXPECT_EQ(img.pixel(30, 19 + 4), Px(flat.crBtnShadow));     // separator line
}

}  // namespace
