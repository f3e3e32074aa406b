/*
 * Checks the dialogs a player meets when leaving a running game: the request dialog, its
 * length-limited reason box and the consent note the other players see. The request dialog is
 * driven through real clicks and key presses, and its effects are read back from the game data,
 * the callback's list and a recording chat window. The consent note is popped up by hand and its
 * answer is read from a recording frame window. Posted messages arrive only when a recording
 * window is pumped, so each test pumps before it looks at them.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "client/GameMessages.h"
#include "client/GameMsgDlg.h"
#include "client/HoverLink.h"
#include "mahjong/tarq/ui/ExitConsentDlg.h"
#include "mahjong/tarq/ui/ExitRequestDlg.h"
#include "mahjong/tarq/ui/GbkLimitedEdit.h"
#include "platform/ByteFields.h"
#include "platform/ui/QtText.h"
#include "tests/mahjong/ui/MahjongUiTestSupport.h"

using platform::ui::FromGbk;

namespace {

// Types the characters as key presses, as an input method delivers them.
void Type(QWidget* target, const QString& text) {
    // The key code is 0, so the character travels only in the event's text. Each event is
    // delivered before sendEvent returns, so callers can check the widget straight afterwards.
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(target, &release);
    }
}

struct LeaveFixture : ::testing::Test {
    LeaveFixture() {
        SeatPlayers(app);
        app.SetChatWindow(chat.id);
    }
    // Replaces the whole table record: every byte is zero except the 32-bit value at offset 88,
    // which decides whether the force-quit button is offered.
    void SetForceBan(int value) {
        std::vector<std::uint8_t> table(932);
        platform::WriteI32(table, 88, value);
        app.GetTarqGameData().CopyTableRecord(table);
    }

    TestFolders folders;
    CTarqApp app;
    RecordingWindow chat;
    std::vector<std::string> sent;
};

TEST_F(LeaveFixture, CaptionEnabledStateAndLayoutByRequestsAndBan) {
    // The caption shows two minus the requests made, held between 0 and 2: three made gives 0, not
    // -1. Any non-zero ban counts, as the row with 5 shows; it hides the middle button and moves
    // the outer two inwards, from 22 and 227 to 62 and 187.
    struct Case {
        int made, ban;
        const char* caption;
        bool enabled;
        int requestX, continueX;
        bool force;
    } kCases[] = {
        {0, 0, "请求退出(2)", true, 22, 227, true},
        {1, 0, "请求退出(1)", true, 22, 227, true},
        {2, 0, "请求退出(0)", false, 22, 227, true},
        {3, 0, "请求退出(0)", false, 22, 227, true},
        {0, 1, "请求退出(2)", true, 62, 187, false},
        {1, 5, "请求退出(1)", true, 62, 187, false},
        // A count from the server below zero: as none made.
        {-0x7fffffff - 1, 0, "请求退出(2)", true, 22, 227, true},
    };
    for (const Case& c : kCases) {
        SetForceBan(c.ban);
        CTarqGameData& data = app.GetTarqGameData();
        // AddExitRequest only counts upwards, so a negative count is written straight into chair
        // 2's slot at offset 5088. The loop below then adds nothing, because no count is less than
        // the smallest int.
        if (c.made < 0) platform::WriteI32(data.GetGameData(), 5088, c.made);
        while (data.GetExitRequests(2) < c.made) data.AddExitRequest(2);
        CExitRequestDlg dlg(app, data, [](const std::string&) {});
        dlg.show();
        EXPECT_EQ(dlg.RequestButton()->text(), FromGbk(c.caption)) << c.made;
        EXPECT_EQ(dlg.RequestButton()->isEnabled(), c.enabled) << c.made;
        EXPECT_EQ(dlg.RequestButton()->geometry(), QRect(c.requestX, 115, 82, 25));
        EXPECT_EQ(dlg.ContinueButton()->geometry().x(), c.continueX);
        EXPECT_EQ(dlg.ForceButton()->isVisible(), c.force);
        if (c.force) {
            EXPECT_EQ(dlg.ForceButton()->geometry(), QRect(127, 115, 80, 25));
        }
        // A fresh table for the next case.
        platform::WriteI32(app.GetTarqGameData().GetGameData(), 5088, 0);
    }
}

TEST_F(LeaveFixture, SendingCountsTheRequestWritesTheChatLineAndStays) {
    SetForceBan(0);
    CExitRequestDlg dlg(app, app.GetTarqGameData(), [this](const std::string& r) { sent.push_back(r); });
    dlg.show();
    dlg.ReasonEdit()->setPlainText(FromGbk("有事先走"));
    QTest::mouseClick(dlg.RequestButton(), Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "有事先走");
    EXPECT_EQ(app.GetTarqGameData().GetExitRequests(2), 1);
    EXPECT_EQ(dlg.result(), IDCANCEL) << "the frame does not quit";
    EXPECT_FALSE(dlg.isVisible());
    chat.Pump();
    ASSERT_EQ(chat.got.size(), 1u);
    EXPECT_EQ(chat.got[0].text, " <c=2906200>我自己请求退出 \r\n");

    // A second dialog on the same game data: the count carries over from the first and goes from 1
    // to 2.
    CExitRequestDlg empty(app, app.GetTarqGameData(), [this](const std::string& r) { sent.push_back(r); });
    empty.show();
    QTest::mouseClick(empty.RequestButton(), Qt::LeftButton);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], "") << "an empty reason is sent as it is";
    EXPECT_EQ(app.GetTarqGameData().GetExitRequests(2), 2);
}

TEST_F(LeaveFixture, ForceQuitOnlyWhileOffered) {
    SetForceBan(0);
    // The empty callback is enough here, since this test never presses the request button.
    CExitRequestDlg offered(app, app.GetTarqGameData(), {});
    offered.show();
    QTest::mouseClick(offered.ForceButton(), Qt::LeftButton);
    EXPECT_EQ(offered.result(), IDOK);

    SetForceBan(1);
    CExitRequestDlg banned(app, app.GetTarqGameData(), {});
    banned.show();
    // click() works on a hidden button too, unlike a user's mouse, so the dialog must check the
    // ban when the button fires and not rely on hiding it.
    banned.ForceButton()->click();  // even a click that reaches it
    EXPECT_TRUE(banned.isVisible());
    QTest::mouseClick(banned.ContinueButton(), Qt::LeftButton);
    EXPECT_EQ(banned.result(), IDCANCEL);
}

TEST_F(LeaveFixture, EnterPressesNoButton) {
    SetForceBan(0);
    CExitRequestDlg dlg(app, app.GetTarqGameData(), [this](const std::string& r) { sent.push_back(r); });
    dlg.show();
    // A focused button is the harder case: a dialog's buttons may otherwise take Enter as a press.
    for (QWidget* target : std::initializer_list<QWidget*>{dlg.ReasonEdit(), dlg.ForceButton(), dlg.RequestButton()}) {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter);
        EXPECT_TRUE(dlg.isVisible());
    }
    EXPECT_TRUE(sent.empty());
    // Zero is neither IDOK nor IDCANCEL: the dialog has not been closed at all.
    EXPECT_EQ(dlg.result(), 0);
}

TEST(GbkLimitedEdit, RefusesInputPastTheByteLimitWithoutCuttingACharacter) {
    TestApp();
    CGbkLimitedEdit edit;
    edit.SetLimitBytes(60);
    edit.show();
    edit.setFocus();
    // The limit counts GBK bytes, not characters: 58 letters plus one two-byte character make
    // exactly 60.
    edit.setPlainText(QString(58, QChar('a')));
    edit.moveCursor(QTextCursor::End);
    Type(&edit, FromGbk("中"));
    EXPECT_EQ(edit.GetGbkText().size(), 60u) << "a character ending at byte 60 fits";
    Type(&edit, QStringLiteral("b"));
    EXPECT_EQ(edit.GetGbkText().size(), 60u) << "the 61st byte is refused";

    edit.setPlainText(QString(59, QChar('a')));
    // setPlainText leaves the cursor at the start, where the Backspace further down would have
    // nothing to delete.
    edit.moveCursor(QTextCursor::End);
    Type(&edit, FromGbk("中"));
    EXPECT_EQ(edit.GetGbkText(), std::string(59, 'a')) << "a character across byte 60 is refused whole";
    // Inserting text directly raises no key event, so this checks that the limit also holds for
    // text that is not typed.
    edit.insertPlainText(FromGbk("一二三"));
    EXPECT_EQ(edit.GetGbkText(), std::string(59, 'a'));
    // Removing one letter leaves 58 bytes, so the character refused at 59 now fits.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    Type(&edit, FromGbk("中"));
    EXPECT_EQ(edit.GetGbkText(), std::string(58, 'a') + "中");
}

TEST_F(LeaveFixture, ConsentNoteShowsTheRequesterAndAnswersOnce) {
    folders.WritePortrait(13);  // chair 3's avatar
    RecordingWindow frame;
    // The note deletes itself after sliding away, so a QPointer is used: it turns null at that
    // moment instead of dangling.
    QPointer<CExitConsentDlg> note = new CExitConsentDlg(app, frame.id);
    note->SetRequester(2003);
    // All 64 bytes are filled, so reading the reason must stop at the end of the field and not
    // search for a terminator.
    std::vector<std::uint8_t> field(64, 'x');  // a reason without its zero
    note->SetReason(field);
    EXPECT_EQ(note->GetReason(), std::string(64, 'x'));
    note->SetReason(std::string("想走了"));
    note->SetSize(200, 105);
    note->SetStayTime(30);
    note->Popup(CExitConsentDlg::kTemplate, nullptr);
    EXPECT_EQ(note->NameLink()->text(), FromGbk("北家"));
    EXPECT_EQ(note->ReasonEdit()->toPlainText(), FromGbk("想走了"));
    EXPECT_FALSE(note->ReasonEdit()->isEnabled());
    EXPECT_FALSE(note->ShowsDefaultPicture());
    EXPECT_EQ(note->StayTimeMs(), 30000);

    note->OnAgree();
    EXPECT_FALSE(note->IsSlidingUp()) << "the answer starts the slide away";
    note->OnRefuse();  // a second click while it slides away answers nothing
    frame.Pump();
    // Exactly one message proves that the refusal after the agreement was dropped. It carries the
    // requester's user id in wParam and 1 for agree in lParam; a refusal carries 0.
    ASSERT_EQ(frame.got.size(), 1u);
    EXPECT_EQ(frame.got[0].message, WM_EXITANSWER);
    EXPECT_EQ(frame.got[0].wParam, 2003u);
    EXPECT_EQ(frame.got[0].lParam, 1u);
    // Its slide timer may already have run during the pump: the note then
    // deletes itself. It goes within a generous bound in any case.
    EXPECT_TRUE(QTest::qWaitFor([&] { return note.isNull(); }, 10000))
        << "the answered note slides away and deletes itself";
    // Cleans up if the wait ran out; otherwise the pointer is null and the delete does nothing.
    delete note.data();
}

TEST_F(LeaveFixture, ConsentNoteFallsBackToTheDefaultPicture) {
    folders.WriteBadPortrait(10);  // chair 0's avatar: a file that is no picture
    RecordingWindow frame;
    for (int requester : {2000, 2001}) {  // a bad file, and no file at all
        QPointer<CExitConsentDlg> note = new CExitConsentDlg(app, frame.id);
        note->SetRequester(requester);
        note->Popup(CExitConsentDlg::kTemplate, nullptr);
        EXPECT_TRUE(note->ShowsDefaultPicture()) << requester;
        EXPECT_FALSE(note->Picture()->pixmap().isNull());
        note->OnRefuse();
        frame.Pump();
        ASSERT_FALSE(frame.got.empty());
        EXPECT_EQ(frame.got.back().lParam, 0u);
        // Ends the note without waiting for its slide; if it has already deleted itself, the
        // pointer is null and this is harmless.
        delete note.data();
    }
}

}  // namespace
