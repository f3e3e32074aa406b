/*
 * Drives a CImageButton with synthetic events and judges it mostly by the pixels it paints. The
 * fixture shows a window holding the button under test and a second one that takes the focus, and
 * gives the button three distinct background colours. A test changes the state through Enter,
 * Leave, Move, setDown or setFocus and reads the result back with Grab, so the colour of one pixel
 * tells which state won. Icons come from BMP files written to a temporary folder.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <string>

#include "client/ImageButton.h"
#include "tests/client/QtTestApp.h"
#include "tests/support/TempDir.h"

namespace {

constexpr ColorRef kHover = MakeRgb(200, 0, 0);
constexpr ColorRef kNormal = MakeRgb(0, 200, 0);
constexpr ColorRef kFocus = MakeRgb(0, 0, 200);
constexpr QRgb kIconColor = qRgb(250, 250, 0);

// ColorRef keeps red in the low byte while QRgb keeps it in bits 16 to 23, so the channels are
// picked out one by one. 0x0000C8 becomes 0xFFC80000, with the alpha that qRgb sets to 255.
QRgb Rgb(ColorRef c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A picture file of one colour, written by the test.
std::string WritePicture(const TempDir& dir, const char* name, int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kIconColor);
    const std::string path = (dir / name).string();
    // A non-fatal check, because the ASSERT macros need a function that returns void.
    EXPECT_TRUE(img.save(QString::fromStdString(path), "BMP"));
    return path;
}

class ImageButtonTest : public ::testing::Test {
protected:
    ImageButtonTest() : app_(TestApp()) {
        window.resize(100, 60);
        button = new CImageButton(&window);
        button->setGeometry(10, 10, 24, 24);
        other = new CImageButton(&window);
        other->setGeometry(50, 10, 24, 24);
        // Slot 0 serves hovering and pressing, 2 the normal state, 4 the focus.
        button->SetColor(0, kHover, false);
        button->SetColor(2, kNormal, false);
        button->SetColor(4, kFocus, false);
        window.show();
        QApplication::setActiveWindow(&window);
        other->setFocus();  // the button under test starts without the focus
    }
    // RGB32 reads back with alpha 255, which lets pixel() compare equal to a qRgb value.
    QImage Grab() { return button->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    void Enter() {
        QEnterEvent e(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
        QApplication::sendEvent(button, &e);
    }
    void Leave() {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(button, &e);
    }
    void Move(Qt::MouseButtons buttons) {
        QMouseEvent e(QEvent::MouseMove, QPointF(5, 5), QPointF(15, 15), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(button, &e);
    }

    // Declared before window because members are constructed in this order, and a QWidget needs
    // the application object to exist first.
    QApplication& app_;
    TempDir dir;
    QWidget window;
    CImageButton* button = nullptr;
    CImageButton* other = nullptr;
};

TEST_F(ImageButtonTest, BackgroundFollowsTheState) {
    EXPECT_EQ(Grab().pixel(0, 0), Rgb(kNormal));
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    EXPECT_EQ(Grab().pixel(0, 0), Rgb(kFocus));
    Enter();
    EXPECT_TRUE(button->IsHovering());
    EXPECT_EQ(Grab().pixel(0, 0), Rgb(kHover));  // hover beats focus
    Leave();
    EXPECT_FALSE(button->IsHovering());
    // Hovering has ended, so the red comes from the pressed state alone, and it beats the focus
    // the button still has.
    button->setDown(true);
    EXPECT_EQ(Grab().pixel(23, 23), Rgb(kHover));  // pressed
    button->setDown(false);
    Enter();
    other->setFocus();  // losing the focus ends hovering
    EXPECT_FALSE(button->IsHovering());
    EXPECT_EQ(Grab().pixel(0, 0), Rgb(kNormal));
}

TEST_F(ImageButtonTest, PressElsewhereAndDragOverLeavesItUnlit) {
    Move(Qt::LeftButton);
    EXPECT_FALSE(button->IsHovering());
    Move(Qt::NoButton);
    EXPECT_TRUE(button->IsHovering());
    Move(Qt::LeftButton);  // once lit, it stays lit with the button held
    EXPECT_TRUE(button->IsHovering());
    // x = 40 is past the 24-pixel width. Such moves reach a widget while it has the mouse grabbed,
    // and this one must end hovering without a Leave event.
    QMouseEvent out(QEvent::MouseMove, QPointF(40, 5), QPointF(50, 15), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &out);
    EXPECT_FALSE(button->IsHovering());
}

TEST_F(ImageButtonTest, IconIsCentredAndMovesWhilePressed) {
    ASSERT_EQ(button->SetIcon(QString::fromStdString(WritePicture(dir, "i.bmp", 20, 20))), 0);
    EXPECT_EQ(button->IconSize(), QSize(20, 20));
    QImage img = Grab();
    // (24 - 20) / 2 = 2, so the icon covers pixels 2 to 21 and the background shows at 1 and 22.
    EXPECT_EQ(img.pixel(1, 1), Rgb(kNormal));
    EXPECT_EQ(img.pixel(2, 2), kIconColor);
    EXPECT_EQ(img.pixel(21, 21), kIconColor);
    EXPECT_EQ(img.pixel(22, 22), Rgb(kNormal));
    button->setDown(true);
    img = Grab();
    // Pressing shifts the icon one pixel right and down, to 3 through 22, over the hover colour.
    EXPECT_EQ(img.pixel(2, 2), Rgb(kHover));
    EXPECT_EQ(img.pixel(3, 3), kIconColor);
    EXPECT_EQ(img.pixel(22, 22), kIconColor);
    EXPECT_EQ(img.pixel(23, 23), Rgb(kHover));
    // Disabled: the icon drawn in the disabled state, not in its own colour.
    button->setDown(false);
    button->setEnabled(false);
    EXPECT_NE(Grab().pixel(12, 12), kIconColor);
}

TEST_F(ImageButtonTest, OversizedMissingAndEmptyIcons) {
    // Larger than the button: centred at negative offsets and clipped.
    ASSERT_EQ(button->SetIcon(QString::fromStdString(WritePicture(dir, "big.bmp", 40, 40))), 0);
    EXPECT_EQ(CImageButton::IconOrigin(button->rect(), QSize(40, 40), false), QPoint(-8, -8));
    QImage img = Grab();
    EXPECT_EQ(img.size(), QSize(24, 24));
    EXPECT_EQ(img.pixel(0, 0), kIconColor);
    EXPECT_EQ(img.pixel(23, 23), kIconColor);
    // A missing or unreadable file: result 1, no icon, no crash.
    EXPECT_EQ(button->SetIcon(QString::fromStdString((dir / "none.bmp").string())), 1);
    dir.Write("bad.bmp", "BM\x10");
    EXPECT_EQ(button->SetIcon(QString::fromStdString((dir / "bad.bmp").string())), 1);
    // The failed loads also dropped the 40x40 icon set above; QSize() is the invalid size, not
    // 0x0.
    EXPECT_EQ(button->IconSize(), QSize());
    EXPECT_EQ(Grab().pixel(12, 12), Rgb(kNormal));
    // A null icon only clears; a zero-size button paints nothing and survives.
    EXPECT_EQ(button->SetIcon(QIcon()), 0);
    button->resize(0, 0);
    (void)button->grab();
}

TEST_F(ImageButtonTest, DoubleClickIsASecondClick) {
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    // The system's second press of a quick pair arrives as a double click.
    QTest::mouseDClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    // clicked is emitted on release, so the double-click press counts as a second click once this
    // arrives.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_TRUE(button->hasFocus());  // a click takes the focus
}

TEST_F(ImageButtonTest, ColorSettersAndResults) {
    // Result 3 refuses slot 6 and result 5 a shift of 256 either way; slot 0 keeps its colour
    // through the refusals.
    EXPECT_EQ(button->SetColor(6, 0x123456, true), 3);
    EXPECT_EQ(button->ShiftColor(6, 1, true), 3);
    EXPECT_EQ(button->ShiftColor(0, 256, true), 5);
    EXPECT_EQ(button->ShiftColor(0, -256, true), 5);
    EXPECT_EQ(button->Color(0), kHover);

    struct Case {
        ColorRef from;
        int shift;
        ColorRef want;
    };
    // One shift is applied to all three channels, cut to the room left in the highest channel
    // going up or the lowest going down, which keeps their differences. For (10, 250, 20) and 100
    // the room is 255 - 250 = 5, giving (15, 255, 25); for (200, 20, 5) and -100 it is 5
    // downwards, giving (195, 15, 0).
    const Case cases[] = {
        {MakeRgb(255, 255, 255), -255, MakeRgb(0, 0, 0)},
        {MakeRgb(255, 255, 255), 10, MakeRgb(255, 255, 255)},
        {MakeRgb(0x30, 0x20, 0x10), -0x20, MakeRgb(0x20, 0x10, 0x00)},
        {MakeRgb(10, 250, 20), 100, MakeRgb(15, 255, 25)},
        {MakeRgb(10, 20, 250), 100, MakeRgb(15, 25, 255)},  // blue the highest channel
        {MakeRgb(250, 20, 10), 100, MakeRgb(255, 25, 15)},
        {MakeRgb(200, 20, 5), -100, MakeRgb(195, 15, 0)},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(button->SetColor(1, c.from, false), 0);
        ASSERT_EQ(button->ShiftColor(1, static_cast<std::int16_t>(c.shift), false), 0);
        EXPECT_EQ(button->Color(1), c.want) << std::hex << c.from << " " << std::dec << c.shift;
    }
}

TEST_F(ImageButtonTest, SystemColourChangeResetsEverySlotAndNoOtherPaletteChangeDoes) {
    // A palette given to the button's window or to the button keeps the owner's colours.
    QPalette pal = window.palette();
    pal.setColor(QPalette::Button, QColor(7, 8, 9));
    window.setPalette(pal);
    button->setPalette(pal);
    EXPECT_EQ(button->Color(0), kHover);
    // The system's colours change: every slot takes them.
    const QPalette before = QApplication::palette();
    QPalette system = before;
    system.setColor(QPalette::Button, QColor(1, 2, 3));
    system.setColor(QPalette::ButtonText, QColor(4, 5, 6));
    QApplication::setPalette(system);
    // Even slots hold backgrounds and take Button, odd slots take ButtonText.
    for (int i = 0; i < CImageButton::kColorSlots; ++i)
        EXPECT_EQ(button->Color(i), i % 2 ? MakeRgb(4, 5, 6) : MakeRgb(1, 2, 3)) << i;
    EXPECT_EQ(Grab().pixel(0, 0), qRgb(1, 2, 3));
    // The palette belongs to the whole process, so later tests would otherwise start with these
    // colours.
    QApplication::setPalette(before);
}

TEST_F(ImageButtonTest, TipTextKeepsOneToolWithTheLastText) {
    button->SetTipText(nullptr, true);
    EXPECT_TRUE(button->toolTip().isEmpty());
    const std::string first = "微笑";  // GBK bytes in this build
    button->SetTipText(first.c_str(), true);
    button->SetTipText("<b>x</b>", true);
    EXPECT_EQ(button->TipText(), QString("<b>x</b>"));
    EXPECT_TRUE(button->toolTip().contains("&lt;b&gt;"));  // shown as plain text
    // Inactive, the tip keeps its new text for TipText, but the widget's own tooltip is emptied.
    button->SetTipText(first.c_str(), false);
    EXPECT_EQ(button->TipText(), QString::fromUtf16(u"微笑"));
    EXPECT_FALSE(button->TipActive());
    EXPECT_TRUE(button->toolTip().isEmpty());
}

}  // namespace
