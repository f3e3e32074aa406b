/*
 * Drives the player list of a game table with the messages and calls that reach it, then checks
 * the rows, the context menu, the chat lines and the request note that come out. The fixture
 * attaches the pane to an app that holds the seat records, to a frame whose chat pane records
 * calls, and to a window that records chat input. Tests that need rows begin with Enter, because
 * the list has no columns before the game-entry message. Cells are read back by column title and
 * rows are found by user id, so the checks do not depend on positions.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QTest>

#include <cstdlib>
#include <vector>

#include "client/core/DpiScale.h"
#include "client/GameMessages.h"
#include "client/GamePlayerView.h"
#include "client/HoverLink.h"
#include "client/IconMenu.h"
#include "client/ReportListCtrl.h"
#include "client/RequestDlg.h"
#include "platform/ByteFields.h"
#include "platform/ui/QtText.h"
#include "tests/client/ChatPaneFixture.h"
#include "tests/client/FaceFiles.h"
#include "tests/support/TempDir.h"

using platform::ui::FromGbk;

namespace {

// Hooks the pane at two points. ShowContextMenu only records the row, so a test can count the
// openings without a menu on screen, while OnMessage notes the permit answers and then still hands
// each message to the base class.
struct Pane : CGamePlayerView {
    explicit Pane(CGameApp* app) : CGamePlayerView(app, 149) {}
    std::vector<int> menus;  // rows a menu opened for
    std::vector<std::pair<std::uint64_t, std::uint64_t>> permits;
    void ShowContextMenu(int row, QPoint) override { menus.push_back(row); }
    std::int64_t OnMessage(platform::ui::Message& m) override {
        if (m.message == WM_LOOKONPERMIT) permits.emplace_back(m.wParam, m.lParam);
        return CGamePlayerView::OnMessage(m);
    }
};

// AddCallLine copies the bytes it gets, so a test can read the record after the call has returned;
// the other entries ignore their arguments.
struct ChatStub : IChatPane {
    std::vector<std::vector<std::uint8_t>> calls;
    void AddPlayerChat(Body) override {}
    void AddChatRecord(Body) override {}
    void AddCallLine(Body b) override { calls.emplace_back(b.begin(), b.end()); }
    void AddLookOnStartLine(const PLAYERINFO&) override {}
    void AddLookOnEndLine(const PLAYERINFO&) override {}
    void AddEnterTableLine(const PLAYERINFO&) override {}
    void AddLeaveTableLine(const PLAYERINFO&) override {}
    void AddRandomTableLine() override {}
};

// The chat pane is the one pane this frame offers. The table and player panes are null, so pane
// code exercised here must not dereference them.
struct Frame : IGameFrame {
    ChatStub chat;
    platform::ui::WindowId GetWindow() const override { return 0; }
    ITablePane* GetTableView() override { return nullptr; }
    IChatPane* GetChatView() override { return &chat; }
    IPlayerPane* GetPlayerView() override { return nullptr; }
    void ClearAcceptLeave() override {}
};

struct ChatInput {
    std::vector<std::string> texts;
    // The handler captures this, so a ChatInput must stay at the address where it was built and
    // must not be copied or moved.
    platform::ui::WindowId id = platform::ui::CreateWindowId([this](platform::ui::Message& m) {
        if (m.message == WM_SETCHATINPUT) texts.push_back(*platform::ui::PayloadAs<std::string>(m));
        return std::int64_t{0};
    });
    // The destructor body runs before the members are destroyed, so the handler is gone before
    // texts is.
    ~ChatInput() { platform::ui::DestroyWindowId(id); }
};

// Bases are built before members, so what ChatFixtureBase supplies is ready when pane takes the
// address of app.
class PlayerViewTest : public ::testing::Test, public ChatFixtureBase {
protected:
    PlayerViewTest() : pane(&app) {
        // Set before the avatars are loaded, so that a lookup through this variable ends in the
        // test's own directory from the start.
        setenv("VARNEL_SYSTEM_DIR", dir.path().c_str(), 1);
        app.LoadSeatAvatars();
        app.SetChatWindow(input.id);
        pane.SetFrame(&frame);
        pane.resize(400, 300);
    }
    ~PlayerViewTest() override { unsetenv("VARNEL_SYSTEM_DIR"); }
    // The option bits must be set before the message is sent, since handling it builds the columns
    // in the order they select: bit 0x4 puts silver second. A further call rebuilds the list in
    // the new order.
    void Enter(bool silverFirst) {
        app.SetOptionBits(silverFirst ? 0x4 : 0);
        platform::ui::SendMessage(pane.GetWindowId(), WM_GAMEENTERED);
    }
    QStringList Headers() const {
        QStringList h;
        for (int c = 0; c < pane.List()->columnCount(); ++c) h << pane.List()->horizontalHeaderItem(c)->text();
        return h;
    }
    // Each row carries its user id as item data. Reading them from top to bottom lets one
    // comparison check both membership and order.
    std::vector<int> Users() const {
        std::vector<int> u;
        for (int r = 0; r < pane.List()->rowCount(); ++r) u.push_back(static_cast<int>(pane.List()->GetItemData(r)));
        return u;
    }
    // Members are destroyed in reverse order, so pane goes first while the frame, the input window
    // and the directory it was given still exist. Keep pane last.
    TempDir dir;
    ChatInput input;
    Frame frame;
    Pane pane;
};

}  // namespace

TEST_F(PlayerViewTest, BothColumnOrdersFillTheSameCells) {
    // The second pass enters again on the same pane, so it also shows that a rebuild leaves no old
    // columns and no doubled rows behind.
    for (bool silverFirst : {false, true}) {
        SCOPED_TRACE(silverFirst);
        Enter(silverFirst);
        EXPECT_EQ(Headers().join("|"),
                  FromGbk(silverFirst ? "用户名|银子|级别|积分|旁观对象" : "用户名|级别|积分|银子|旁观对象"));
        // Seated players come first in seat order, then the onlookers: 1002 has seat 0, 1001 has
        // seat 2, and 2001 watches.
        EXPECT_EQ(Users(), (std::vector<int>{1002, 1001, 2001}));
        int east = pane.RowOfUser(1002), looker = pane.RowOfUser(2001), me = pane.RowOfUser(1001);
        // CellText finds the column by its title, so these lines hold for both orders although
        // silver, level and score change places.
        EXPECT_EQ(pane.CellText(east, "用户名"), "东家");
        EXPECT_EQ(pane.CellText(east, "级别"), "新手");
        EXPECT_EQ(pane.CellText(east, "积分"), "2");
        EXPECT_EQ(pane.CellText(east, "银子"), "2002");
        EXPECT_EQ(pane.CellText(east, "旁观对象"), "");
        // An onlooker names the seat it watches and has no picture.
        EXPECT_EQ(pane.CellText(looker, "旁观对象"), "东家");
        EXPECT_TRUE(pane.List()->item(looker, 0)->icon().isNull());
        EXPECT_FALSE(pane.List()->item(east, 0)->icon().isNull());
        // Only the local row is bold.
        for (int c = 0; c < 5; ++c) {
            EXPECT_TRUE(pane.List()->item(me, c)->font().bold());
            EXPECT_FALSE(pane.List()->item(east, c)->font().bold());
        }
    }
}

// What comes before game entry, while the list has no columns yet, leaves
// the list empty; entry then shows every record.
TEST_F(PlayerViewTest, BeforeGameEntryTheRecordsWaitForTheColumns) {
    pane.AddPlayer(app.Seat(0));
    pane.AddPlayerRecord(app.Onlooker(0));
    pane.RefreshSeated();
    pane.DeleteRow(app.Seat(2));
    // A score list is a 4-byte count followed by entries of 52 bytes with the user id at byte 16
    // of each. One entry makes 56 bytes, with its id at byte 20.
    std::vector<std::uint8_t> list(4 + 52);
    (void)platform::WriteI32(list, 0, 1);
    (void)platform::WriteI32(list, 4 + 16, 1002);
    pane.UpdateFromScoreList(list);
    EXPECT_EQ(pane.List()->rowCount(), 0);
    Enter(false);
    // The rows are built from the app's records, not from the earlier calls: 1002 appears once
    // although it was added before, and 1001 appears although its row was deleted.
    EXPECT_EQ(Users(), (std::vector<int>{1002, 1001, 2001}));
}

TEST_F(PlayerViewTest, RowsMoveToTheBottomAndRecordsClear) {
    Enter(false);
    pane.AddPlayer(app.Seat(0));  // again: to the bottom, once
    EXPECT_EQ(Users(), (std::vector<int>{1001, 2001, 1002}));
    // A record without a name and a default-constructed one both add no row, so the count stays at
    // 3.
    PLAYERINFO nameless = MakePlayer(3000, "", 1);
    pane.AddPlayer(nameless);
    pane.AddPlayer(PLAYERINFO{});
    EXPECT_EQ(pane.List()->rowCount(), 3);
    // A name that looks like markup is shown as it is.
    pane.AddPlayerRecord(MakePlayer(3001, "<b>粗</b>", 0, 1));
    EXPECT_EQ(pane.List()->item(pane.RowOfUser(3001), 0)->text(), FromGbk("<b>粗</b>"));

    // DeleteRow takes away the row only; the seat record keeps its user id. RemovePlayer goes
    // further: it zeroes the record passed in and drops the id from the user set, even if there
    // was no row to remove.
    pane.DeleteRow(app.Seat(0));
    EXPECT_EQ(pane.RowOfUser(1002), -1);
    EXPECT_EQ(app.Seat(0).UserId(), 1002);
    PLAYERINFO gone = MakePlayer(4000, "走了", 3, 1);
    pane.UserSet().insert(4000);
    pane.RemovePlayer(gone);  // no row: still cleared
    EXPECT_EQ(gone.UserId(), 0);
    EXPECT_FALSE(pane.HasPlayer(4000));
    // The refresh rebuilds the list from the seats. 1002 returns because its record was never
    // cleared, while 2001 and 3001 go because neither has a seat.
    pane.RefreshSeated();
    EXPECT_EQ(Users(), (std::vector<int>{1002, 1001}));
}

TEST_F(PlayerViewTest, ScoreUpdatesKeepToWhatArrived) {
    Enter(false);
    // A hand result that claims 9 seats but carries the fields of 2 (up to byte 416 + 32).
    std::vector<std::uint8_t> result(448);
    (void)platform::WriteI32(result, 8, 9);
    // The fields are parallel arrays with one slot per seat. Score is the sum of the slots at 160
    // and 288, so seat 0 gets 10 + 5 = 15; silver is the sum of those at 192 and 320, so 300 - 100
    // = 200. The level name takes 16 bytes per seat, so seat 2's would begin at byte 448, just
    // past the end.
    for (int i = 0; i < 2; ++i) {
        (void)platform::WriteI32(result, 160 + 4 * i, 10 + i);
        (void)platform::WriteI32(result, 288 + 4 * i, 5);
        (void)platform::WriteI32(result, 192 + 4 * i, 300);
        (void)platform::WriteI32(result, 320 + 4 * i, -100);
        (void)platform::WriteI32(result, 384 + 4 * i, 3);
        (void)platform::WriteText(result, 416 + 16 * i, 16, "高手");
    }
    // Offset 104 holds the score. The 77 is a marker: had the claimed count of 9 been followed,
    // seat 2 would have been overwritten.
    app.Seat(2).SetInt(104, 77);
    pane.UpdateScores(result);
    EXPECT_EQ(app.Seat(0).Score(), 15);
    EXPECT_EQ(app.Seat(0).Silver(), 200);
    EXPECT_EQ(app.Seat(0).LevelIndex(), 3);
    EXPECT_EQ(pane.CellText(pane.RowOfUser(1002), "级别"), "高手");
    EXPECT_EQ(pane.CellText(pane.RowOfUser(1002), "积分"), "15");
    EXPECT_EQ(app.Seat(2).Score(), 77);  // seat 2's fields did not arrive

    // A score list claiming 100 entries with one that arrived.
    app.Seat(2).SetInt(104, 88);
    // The 20 bytes after the complete entry are just enough for the second entry's user id, at
    // bytes 72 to 75. A reader that checked for the id alone, and not for all 52 bytes, would
    // accept it.
    std::vector<std::uint8_t> list(4 + 52 + 20);
    (void)platform::WriteI32(list, 0, 100);
    (void)platform::WriteI32(list, 4 + 16, 1001);
    (void)platform::WriteI32(list, 4 + 52 + 16, 1002);  // a partial entry: ignored
    // The list says which users to redraw, and the shown score comes from the seat record: 1001
    // gets the 88 set above. The row of 1002 must keep 15 although its record now says 99, which
    // proves the partial entry caused no redraw.
    app.Seat(0).SetInt(104, 99);
    pane.UpdateFromScoreList(list);
    EXPECT_EQ(pane.CellText(pane.RowOfUser(1001), "积分"), "88");
    EXPECT_EQ(pane.CellText(pane.RowOfUser(1002), "积分"), "15");
    // Three bytes cannot even hold the count, so the call must return without reading it.
    pane.UpdateFromScoreList(std::vector<std::uint8_t>(3));

    // Parts at the ends of the int range: the sums stay in it.
    (void)platform::WriteI32(result, 160, 0x7fffffff);
    (void)platform::WriteI32(result, 288, 1);
    (void)platform::WriteI32(result, 192 + 4, -0x7fffffff - 1);
    (void)platform::WriteI32(result, 320 + 4, -1);
    // Seat 0 adds 1 to the largest int and seat 1 subtracts 1 from the smallest. Both sums must
    // stop at the limit, as wrapping would flip the sign. The smallest int is written as a
    // subtraction because its positive counterpart does not fit an int.
    pane.UpdateScores(result);
    EXPECT_EQ(app.Seat(0).Score(), 2147483647);
    EXPECT_EQ(pane.CellText(pane.RowOfUser(1002), "积分"), "2147483647");
    EXPECT_EQ(app.Seat(1).Silver(), -2147483647 - 1);
}

TEST_F(PlayerViewTest, TheMenuItsGreyingAndItsCommands) {
    Enter(true);
    int east = pane.RowOfUser(1002);
    auto menu = pane.BuildContextMenu(east);
    CIconMenu* sub = menu->GetSubMenu(0);
    ASSERT_NE(sub, nullptr);
    std::vector<std::string> texts;
    for (int i = 0; i < sub->GetMenuItemCount(); ++i) texts.push_back(sub->GetItemText(i));
    EXPECT_EQ(texts, (std::vector<std::string>{"东家", "", "详细信息", "", "银子：2002两", "级别：新手", "积分：2分",
                                               "", "允许看牌", "", "呼叫玩家"}));
    EXPECT_TRUE(sub->GetItemData(0)->bHasPicture);
    EXPECT_EQ(sub->GetDefaultItem(), 1901u);
    // FindItemOwner gives the menu that holds a command and the position inside it. The call
    // command, 1905, is enabled here because 1002 is a seated player other than the local one.
    auto owner = sub->FindItemOwner(1905);
    EXPECT_TRUE(sub->GetItemData(owner.second)->action->isEnabled());

    // A single ampersand would mark a shortcut letter in Qt, so the name is doubled to show it.
    // The new row goes to the bottom, which keeps east valid.
    app.Seat(1) = MakePlayer(1003, "A&B", 1);
    pane.AddPlayer(app.Seat(1));
    EXPECT_EQ(pane.BuildContextMenu(pane.RowOfUser(1003))->GetSubMenu(0)->GetItemText(0), "A&&B");

    // Calling is greyed for the local player, 1001, and for the onlooker, 2001. The menu m has to
    // stay alive while o is used, since o points into it.
    for (int user : {1001, 2001}) {
        auto m = pane.BuildContextMenu(pane.RowOfUser(user));
        auto o = m->GetSubMenu(0)->FindItemOwner(1905);
        EXPECT_FALSE(o.first->GetItemData(o.second)->action->isEnabled()) << user;
    }

    // Mouse: a row opens it, the header and empty space do not; the keyboard needs a selection.
    pane.show();
    QHeaderView* header = pane.List()->horizontalHeader();
    QContextMenuEvent onHeader(QContextMenuEvent::Mouse, QPoint(5, 5), header->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(header, &onHeader);
    QWidget* view = pane.List()->viewport();
    // visualRect answers in viewport coordinates, so the mouse events go to the viewport and not
    // to the list itself.
    QRect rowRect = pane.List()->visualRect(pane.List()->model()->index(east, 1));
    QContextMenuEvent onRow(QContextMenuEvent::Mouse, rowRect.center(), view->mapToGlobal(rowRect.center()));
    QApplication::sendEvent(view, &onRow);
    QPoint below(5, view->height() - 2);
    QContextMenuEvent onNothing(QContextMenuEvent::Mouse, below, view->mapToGlobal(below));
    QApplication::sendEvent(view, &onNothing);
    pane.List()->clearSelection();
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(pane.List(), &key);
    // Of the four events so far, only the one on the row opened a menu. SelectedUser keeps that
    // row's user even though the selection was cleared afterwards.
    EXPECT_EQ(pane.menus, std::vector<int>{east});
    EXPECT_EQ(pane.SelectedUser(), 1002);
    pane.List()->selectRow(pane.RowOfUser(1001));
    QApplication::sendEvent(pane.List(), &key);
    EXPECT_EQ(pane.menus, (std::vector<int>{east, pane.RowOfUser(1001)}));
    // Opening the menu on this row makes 1002 the selected user again, and the two commands below
    // act on that user.
    pane.List()->selectRow(east);
    QApplication::sendEvent(pane.List(), &key);

    pane.OnCommand(CGamePlayerView::kCmdName);
    pane.OnCommand(CGamePlayerView::kCmdCall);
    EXPECT_EQ(input.texts, std::vector<std::string>{"东家,"});
    EXPECT_EQ(app.conn.calls, std::vector<int>{1002});
    ASSERT_EQ(frame.chat.calls.size(), 1u);
    // The call record has the caller's id at byte 0 and the called user's at byte 16.
    const auto& rec = frame.chat.calls[0];
    ASSERT_EQ(rec.size(), 40u);
    EXPECT_EQ(platform::ReadI32(rec, 0), 1001);
    EXPECT_EQ(platform::ReadI32(rec, 8), 5);
    EXPECT_EQ(platform::ReadI32(rec, 12), 2);
    EXPECT_EQ(platform::ReadI32(rec, 16), 1002);
    EXPECT_EQ(platform::ReadI32(rec, 20), 0);

    // A click puts the name into the chat input and selects the row and its user.
    const QRect ownRow = pane.List()->visualRect(pane.List()->model()->index(pane.RowOfUser(1001), 1));
    QTest::mouseClick(view, Qt::LeftButton, {}, ownRow.center());
    EXPECT_EQ(pane.SelectedUser(), 1001);
    QTest::mouseClick(view, Qt::LeftButton, {}, rowRect.center());
    EXPECT_EQ(input.texts.back(), "东家,");
    EXPECT_EQ(pane.SelectedRow(), east);
    EXPECT_EQ(pane.SelectedUser(), 1002);
}

TEST_F(PlayerViewTest, TheRequestNotePostsTheAnswer) {
    dir.Write("qsfm.ini", "[SYSTEM]\r\nExePath=" + dir.path().string() + "/lobby.exe\r\n");
    // The 7 stored at offset 72 matches the 7 in the file name 7_0.bmp, which is how the note
    // comes to have a portrait of its own.
    app.Seat(0).SetInt(72, 7);
    WriteFace(dir / "Share" / "Image" / "portrait", "7_0.bmp", Qt::yellow, 32);
    pane.show();
    // Popups are counted for the whole process, so the check is relative to the number already
    // open.
    int before = CSlidePopupDlg::OpenCount();
    pane.ShowRequestPopup(1002);
    ASSERT_EQ(CSlidePopupDlg::OpenCount(), before + 1);
    CRequestDlg* note = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<CRequestDlg*>(w)) note = d;
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->HasOwnPortrait());
    EXPECT_EQ(note->NameLink()->text(), FromGbk("东家"));
    EXPECT_EQ(note->StayTimeMs(), 30000);
    QTest::mouseClick(note->AgreeLink(), Qt::LeftButton);
    QTest::mouseClick(note->RefuseLink(), Qt::LeftButton);  // one answer only
    // The answer is posted, not sent, so the event loop has to run before it arrives; the bound of
    // five rounds ends the wait if it never does. The pair holds the user id and 1 for agreement.
    for (int i = 0; i < 5 && pane.permits.empty(); ++i) QCoreApplication::processEvents();
    EXPECT_EQ(pane.permits, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1002, 1}}));
    EXPECT_FALSE(note->IsSlidingUp());
    // Deleted at once, so that a later search of the top-level widgets cannot find this note
    // instead of its own.
    delete note;
}

// On a screen of twice the resolution the note and every control in it are
// twice as large.
TEST_F(PlayerViewTest, TheRequestNotesControlsScaleWithTheNote) {
    // 192 dots per inch is twice the usual 96. The source must be in force while the popup is
    // built, as that is when the sizes are worked out.
    SetScreenDpiSource([] { return ScreenDpi{192, 192}; });
    pane.show();
    pane.ShowRequestPopup(1002);
    CRequestDlg* note = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<CRequestDlg*>(w)) note = d;
    // Reset before the ASSERT, which leaves the test when it fails and would otherwise keep the
    // doubled scale for later tests.
    SetScreenDpiSource({});
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Portrait()->geometry(), QRect(16, 16, 64, 64));
    EXPECT_EQ(note->NameLink()->geometry(), QRect(16, 88, 288, 32));
    EXPECT_EQ(note->AgreeLink()->geometry(), QRect(184, 120, 60, 32));
    EXPECT_EQ(note->RefuseLink()->geometry(), QRect(248, 120, 60, 32));
    delete note;
}
