/*
 * Builds folders of face files, lets the picker load them in Create, and checks which files count,
 * how the grid is laid out and what a click sends. The folder must be set before Create, because
 * the later checks show that a second Create changes nothing. Clicks travel as a window message to
 * an owner that records the face numbers. Buttons are addressed by their place in the sorted grid,
 * not by face number, so index 22 is face 300 here.
 */
#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>

#include <filesystem>
#include <vector>

#include "client/FacePickerWnd.h"
#include "client/GameMessages.h"
#include "client/ImageButton.h"
#include "platform/ui/QtText.h"
#include "tests/client/FaceFiles.h"
#include "tests/client/QtTestApp.h"
#include "tests/support/TempDir.h"

namespace {

// Stands in for the chat pane. The message handler captures this, so an Owner must stay where it
// was built, and it must outlive the picker that posts to its id.
struct Owner {
    std::vector<std::uint64_t> faces;
    platform::ui::WindowId id = platform::ui::CreateWindowId([this](platform::ui::Message& m) {
        if (m.message == WM_SENDFACE) faces.push_back(m.wParam);
        return std::int64_t{0};
    });
    ~Owner() { platform::ui::DestroyWindowId(id); }
};

}  // namespace

TEST(FacePicker, FileRulesGridAndRemarks) {
    TestApp();
    TempDir dir;
    for (int n = 1; n <= 20; ++n) WriteFace(dir.path(), std::to_string(n) + ".bmp");
    WriteFace(dir.path(), "21a.bmp");            // face 21
    WriteFace(dir.path(), "21.BMP", Qt::white);  // a second face 21
    WriteFace(dir.path(), "300.bmp", Qt::blue, 32);
    WriteFace(dir.path(), "a12.bmp");  // no number
    WriteFace(dir.path(), "0.bmp");    // not positive
    WriteFace(dir.path(), "-3.bmp");
    WriteFace(dir.path(), "7.png");
    WriteFace(dir.path(), "40.bmp");
    std::filesystem::permissions(dir / "40.bmp", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);  // read-only
    dir.Write("41.bmp", "not a picture");
    dir.Write("face.ini", "[Remark]\r\n3=微笑\r\n");

    Owner owner;
    CFacePickerWnd picker;
    picker.SetOwner(owner.id);
    picker.SetFacesDir(FolderText(dir.path()));
    picker.Create();
    // Faces 1 to 20, two files numbered 21 and face 300 make 23. The read-only file, the
    // undecodable one, the PNG and the names without a positive leading number are left out.
    ASSERT_EQ(picker.GetFaceCount(), 23);
    int w = 0, h = 0;
    picker.GetSize(w, h);
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 72);
    EXPECT_EQ(picker.size(), QSize(240, 72));
    // Ten cells of 24 pixels fill a row, so index 10 opens the second row at x 0, y 24, and 23
    // faces need three rows, 72 pixels.
    EXPECT_EQ(picker.GetButton(10)->geometry(), QRect(0, 24, 24, 24));
    EXPECT_EQ(picker.GetButton(9)->geometry(), QRect(216, 0, 24, 24));
    EXPECT_EQ(picker.GetFaceNumber(20), 21);
    EXPECT_EQ(picker.GetFaceNumber(21), 21);
    EXPECT_EQ(picker.GetFaceNumber(22), 300);
    // Pictures at 20x20, white transparent; the hover background black, the normal white.
    EXPECT_EQ(picker.GetButton(22)->IconSize(), QSize(20, 20));
    EXPECT_EQ(picker.GetButton(0)->Color(0), 0u);
    EXPECT_EQ(picker.GetButton(0)->Color(2), 0xFFFFFFu);
    // Index 2 is face 3, the one number with a remark in face.ini.
    EXPECT_EQ(picker.GetButton(2)->TipText(), platform::ui::FromGbk("微笑"));
    EXPECT_TRUE(picker.GetButton(2)->TipActive());
    EXPECT_EQ(picker.GetButton(3)->TipText(), "");

    picker.show();
    QTest::mouseClick(picker.GetButton(22), Qt::LeftButton);  // face 300: nothing
    EXPECT_TRUE(picker.isVisible());
    EXPECT_TRUE(owner.faces.empty());
    QTest::mouseClick(picker.GetButton(21), Qt::LeftButton);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(owner.faces, std::vector<std::uint64_t>{21});

    picker.Create();  // once only
    EXPECT_EQ(picker.GetFaceCount(), 23);

    // Losing the focus hides it unless the cursor is over it.
    picker.move(100, 100);
    picker.show();
    // The event is sent by hand, so the cursor's position alone decides between the two outcomes.
    QEvent deactivated(QEvent::ActivationChange);
    QCursor::setPos(picker.frameGeometry().center());
    QApplication::sendEvent(&picker, &deactivated);
    EXPECT_TRUE(picker.isVisible());
    QCursor::setPos(picker.frameGeometry().bottomRight() + QPoint(50, 50));
    QApplication::sendEvent(&picker, &deactivated);
    EXPECT_FALSE(picker.isVisible());
}

TEST(FacePicker, NoFolderGivesNoFacesAndTheRoomStopsAt256) {
    TestApp();
    CFacePickerWnd empty;
    empty.SetFacesDir("/nonexistent/faces/");
    empty.Create();
    int w = 0, h = 0;
    empty.GetSize(w, h);
    EXPECT_EQ(empty.GetFaceCount(), 0);
    EXPECT_EQ(h, 0);

    TempDir dir;
    for (int n = 1; n <= 260; ++n) WriteFace(dir.path(), std::to_string(n) + ".bmp");
    CFacePickerWnd full;
    full.SetFacesDir(FolderText(dir.path()));
    full.Create();
    EXPECT_EQ(full.GetFaceCount(), 256);
    full.GetSize(w, h);
    // 256 faces fill 25 rows and put 6 in a 26th. The four files beyond the limit add no button.
    EXPECT_EQ(h, 26 * 24);
    // The number is read past a leading space and plus sign and ends at the first letter.
    EXPECT_EQ(FaceNumberOfName(" +12a.bmp"), 12);
}
