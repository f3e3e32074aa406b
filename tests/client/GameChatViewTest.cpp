/*
 * Runs the chat pane against a connection that records what is sent and a clock the tests move by
 * hand. Input goes in through the edit box, direct calls or window messages, and comes out either
 * as a pair of command number and text on the connection or as text in the display. The display is
 * read back as plain text, with colours and links taken from the character formats. Program text
 * is GBK bytes while the widgets hold Unicode, so expected strings pass through FromGbk and
 * lengths count bytes.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>

#include "client/core/ChatMarkup.h"
#include "client/FacePickerWnd.h"
#include "client/GameChatView.h"
#include "client/GameMessages.h"
#include "client/ImageButton.h"
#include "client/MarkupRichEdit.h"
#include "client/UrlOpener.h"
#include "platform/ByteFields.h"
#include "platform/ui/QtText.h"
#include "tests/client/ChatPaneFixture.h"
#include "tests/client/FaceFiles.h"
#include "tests/support/TempDir.h"

using platform::ui::FromGbk;

namespace {

// Counts the requests for the notice, which the pane makes when the game is entered. The window
// and the other panes are absent.
struct Frame : IGameFrame {
    int notices = 0;
    platform::ui::WindowId GetWindow() const override { return 0; }
    ITablePane* GetTableView() override { return nullptr; }
    IChatPane* GetChatView() override { return nullptr; }
    IPlayerPane* GetPlayerView() override { return nullptr; }
    void ClearAcceptLeave() override {}
    void FetchNotice() override { ++notices; }
};

class ChatViewTest : public ::testing::Test, public ChatFixtureBase {
protected:
    // The fixture base with the app and its clock is built before the pane that uses them, and the
    // folder and frame are declared before the pane so that they outlive it.
    ChatViewTest() : pane(&app, 147, 1005) {
        pane.SetFrame(&frame);
        pane.resize(300, 200);
        pane.OnInitialUpdate();
        pane.SetFacesDir(FolderText(dir.path()));
    }
    // The launcher is shared by the whole process and may hold references to a test's local
    // variables, so it is cleared after each test.
    ~ChatViewTest() override { SetUrlLauncher({}); }

    QString Shown() const { return pane.Display()->toPlainText(); }
    void SendLine(const std::string& markup) {
        // The text travels as a shared string attached to the message, not in the numeric
        // parameters.
        platform::ui::SendMessage(pane.GetWindowId(), WM_ADDCHATLINE, 0, 0, std::make_shared<std::string>(markup));
    }
    void Type(const std::string& gbk) { pane.InputBox()->setEditText(FromGbk(gbk)); }
    // The colour of the display's text at the first occurrence of `what`.
    QColor ColorOf(const QString& what) const {
        QTextCursor c = pane.Display()->document()->find(what);
        // A cursor's charFormat describes the character before it, so the cursor is placed one
        // past the start of the match.
        c.setPosition(c.selectionStart() + 1);
        return c.charFormat().foreground().color();
    }

    TempDir dir;
    Frame frame;
    CGameChatView pane;
};

// Builds a message body with the user id at 0, the kind at 8 and the text at an offset that
// depends on the message. Unused bytes are zero. Text beyond the end is cut, and the write results
// are ignored because some tests ask for bodies too short for these fields.
std::vector<std::uint8_t> MakeBody(std::size_t size, int user, std::size_t textAt, const std::string& text,
                                   int kind = 0) {
    std::vector<std::uint8_t> b(size);
    (void)platform::WriteI32(b, 0, user);
    (void)platform::WriteI32(b, 8, kind);
    for (std::size_t i = 0; i < text.size() && textAt + i < size; ++i)
        b[textAt + i] = static_cast<std::uint8_t>(text[i]);
    return b;
}

}  // namespace

TEST_F(ChatViewTest, EnterSendsTheFirst61BytesAndTheFloodLimitHolds) {
    EXPECT_FALSE(pane.InputBox()->isVisibleTo(&pane));
    platform::ui::SendMessage(pane.GetWindowId(), WM_GAMEENTERED);
    EXPECT_TRUE(pane.InputBox()->isVisibleTo(&pane));
    EXPECT_EQ(frame.notices, 1);
    EXPECT_EQ(Shown(), FromGbk(" 欢迎来到\n 您的位置： 第6桌\n"));

    // 70 bytes are typed and 61 are sent. The history entry holds the cut text as well, not what
    // was typed.
    Type(std::string(70, 'a'));
    QTest::keyClick(pane.InputBox()->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(app.conn.sent.size(), 1u);
    EXPECT_EQ(app.conn.sent[0], std::make_pair(201211, std::string(61, 'a')));
    EXPECT_TRUE(pane.InputBox()->currentText().isEmpty());
    EXPECT_EQ(pane.InputBox()->count(), 1);
    EXPECT_EQ(pane.InputBox()->itemText(0), QString(61, 'a'));
    EXPECT_EQ(Shown(), FromGbk(" 欢迎来到\n 您的位置： 第6桌\n"));  // Enter shows no echo

    // Within 2000 ms nothing goes and the input stays.
    clock.Advance(1999);
    // This text has 62 bytes, since the last character takes two. A cut at 61 would split that
    // character, so 60 bytes go out.
    Type(std::string(60, 'b') + "中");
    pane.SendChat2();
    EXPECT_EQ(app.conn.sent.size(), 1u);
    EXPECT_EQ(pane.InputBox()->currentText(), FromGbk(std::string(60, 'b') + "中"));
    // Then the cut keeps the double-byte character whole: 60 bytes.
    clock.Advance(1);
    pane.SendChat2();
    ASSERT_EQ(app.conn.sent.size(), 2u);
    EXPECT_EQ(app.conn.sent[1].second, std::string(60, 'b'));

    // An empty input sends nothing and does not arm the limit.
    clock.Advance(5000);
    pane.SendChat2();
    EXPECT_EQ(app.conn.sent.size(), 2u);
}

TEST_F(ChatViewTest, SendChatEchoesAndFacesKeepTheLimit) {
    Type("你好");
    pane.SendChat();
    ASSERT_EQ(app.conn.sent.size(), 1u);
    // SendChat uses command 201210 and shows its own line, whereas Enter used 201211 and showed
    // nothing.
    EXPECT_EQ(app.conn.sent[0], std::make_pair(201210, std::string("你好")));
    EXPECT_EQ(Shown(), FromGbk(" 我说：你好\n"));
    // The number is 0x808040 with red in the lowest byte, which gives red 0x40, green 0x80 and
    // blue 0x80.
    EXPECT_EQ(ColorOf(FromGbk("你好")), QColor(0x40, 0x80, 0x80));  // 8421440

    clock.Advance(2000);
    // The picture must exist before the face is sent, because the echo shows it as an inline
    // image, which plain text represents by the object replacement character.
    WriteFace(dir.path(), "5.bmp");
    platform::ui::SendMessage(pane.GetWindowId(), WM_SENDFACE, 5);
    ASSERT_EQ(app.conn.sent.size(), 2u);
    EXPECT_EQ(app.conn.sent[1], std::make_pair(201210, std::string("<><z=5>")));
    // The echoed line ends with a break, so the last block is empty and the line is the one before
    // it.
    EXPECT_EQ(pane.Display()->document()->lastBlock().previous().text(),
              FromGbk(" 我说：") + QChar::ObjectReplacementCharacter);
    clock.Advance(1500);
    // A face counts as a send: 1500 ms after face 5, face 6 is dropped.
    pane.SendFace(6);
    EXPECT_EQ(app.conn.sent.size(), 2u);
}

TEST_F(ChatViewTest, LineWritersAndRecords) {
    app.Seat(1) = MakePlayer(1003, "<c=255>坏", 1);
    // These are copies, so changing the table number in far leaves east alone. They are taken
    // after seat 1 gets its name with a tag in it.
    PLAYERINFO east = app.Seat(0), looker = app.Onlooker(0), bad = app.Seat(1), far = app.Seat(0);
    far.SetInt(140, 2147483647);  // the server's table number at the end of the int range
    struct Case {
        std::function<void()> write;
        const char* shown;
        const char* colored;
        QColor color;
    };
    // A call body names the caller at offset 0 and the player called at offset 16.
    auto call = MakeBody(40, 1002, 0, "");
    (void)platform::WriteI32(call, 16, 1001);
    auto chat = MakeBody(60, 1002, 48, "大家好");
    const Case cases[] = {
        {[&] { pane.AddLookOnStartLine(looker); }, " 看客进入旁观 ", "看客", QColor(0x58, 0x58, 0x2C)},
        {[&] { pane.AddLookOnEndLine(looker); }, " 看客退出旁观 ", "看客", QColor(0x58, 0x58, 0x2C)},
        {[&] { pane.AddEnterTableLine(east); }, " 东家进入第5桌 ", "东家", QColor(255, 0, 0)},
        {[&] { pane.AddLeaveTableLine(east); }, " 东家离开第5桌 ", "东家", QColor(255, 0, 0)},
        {[&] { pane.AddEnterTableLine(far); }, " 东家进入第2147483647桌 ", "东家", QColor(255, 0, 0)},
        {[&] { pane.AddRandomTableLine(); }, " 您已经被随机分配到第6桌", "您", QColor(255, 0, 0)},
        {[&] { pane.AddCallLine(call); }, " 东家呼叫 我自己", "我自己", QColor(0, 128, 0)},
        {[&] { pane.AddPlayerChat(chat); }, " 东家说：大家好", "大家好", QColor(0x40, 0x80, 0x80)},
        // A name cannot open a tag.
        {[&] { pane.AddEnterTableLine(bad); }, " ＜c=255＞坏进入第5桌 ", "＜", QColor(255, 0, 0)},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty display, so the comparison covers all that the writer
        // added.
        pane.Display()->ClearAll();
        c.write();
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(Shown(), FromGbk(c.shown) + "\n");
        EXPECT_EQ(ColorOf(FromGbk(c.colored)), c.color);
    }

    // Records: kind 8 from oneself says "我"; kind 2 is the text itself; others nothing.
    pane.Display()->ClearAll();
    // The text of a record starts at offset 36 and brings its own line end, while that of a
    // player's chat starts at 48 and gets one added.
    pane.AddChatRecord(MakeBody(60, 1001, 36, "早\r\n", 8));
    // Markup in this kind of record takes effect, in contrast to markup in a player's name, whose
    // angle brackets are turned into full-width ones.
    pane.AddChatRecord(MakeBody(60, 1002, 36, "<c=255>系统\r\n", 2));
    pane.AddChatRecord(MakeBody(60, 1002, 36, "不显示\r\n", 5));
    pane.AddChatRecord(MakeBody(60, 9999, 36, "无名\r\n", 8));  // unknown sender
    pane.AddPlayerChat(MakeBody(60, 9999, 48, "无名\r\n"));
    EXPECT_EQ(Shown(), FromGbk(" 我说：早\n系统\n"));

    // Texts without a zero end at the body's end; short bodies show nothing of theirs.
    pane.Display()->ClearAll();
    // The four letters fill the body to its last byte, 48 + 4 = 52, so no zero follows them.
    pane.AddPlayerChat(MakeBody(52, 1002, 48, "abcd"));
    // Twelve bytes hold the user and the kind but end before the text, so the speaker's name
    // appears without words or a line end. That is why the call line below continues on the same
    // line.
    pane.AddChatRecord(MakeBody(12, 1002, 36, "", 8));
    pane.AddChatRecord(MakeBody(3, 0, 0, ""));
    // The caller can be read and the player called cannot, which leaves that name empty.
    pane.AddCallLine(MakeBody(4, 1002, 0, ""));
    EXPECT_EQ(Shown(), FromGbk(" 东家说：abcd\n 东家说： 东家呼叫 \n"));
}

TEST_F(ChatViewTest, AnnouncementsCarryLinksThatOpenOnlyWebAddresses) {
    std::vector<std::string> opened;
    SetUrlLauncher([&](const std::string& url) { opened.push_back(url); });
    pane.AddAnnouncement(
        "<s=400,e=ul,l=http://other.example/a>外站<> <e=l>http://bare.example/x<> <e=ul,l=/bin/sh>本地<> "
        "<e=lp,l=http://other.example/p>签名<> <e=lp,l=http://www.varnel.example/q>平台\r\n");
    // Outside announcements links are off again and the cap is back at 300.
    pane.AddAnnouncement("");
    // The same kind of tag that worked inside an announcement now gives no link target, and its
    // size of 400 is held to 300.
    pane.Display()->AppendMarkup("<s=400,e=l,l=http://late.example/>late\r\n");
    EXPECT_EQ(pane.Display()->GetLinkTarget("late", nullptr), "");
    EXPECT_EQ(pane.Display()->GetMaxFontSize(), 300);

    for (const char* text : {"外站", "http://bare.example/x", "本地", "签名", "平台"}) {
        // The click carries the visible text, from which the pane finds the target. Without a
        // separate target the text is itself the address. The path /bin/sh is not opened, and the
        // user id and signature are added for the platform's host but not for the outside one.
        platform::ui::SendMessage(pane.GetWindowId(), WM_CHATLINKCLICK, 0, 0, std::make_shared<std::string>(text));
    }
    // The event loop is turned a few times so that queued openings have happened before the list
    // is compared.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(opened,
              (std::vector<std::string>{"http://other.example/a", "http://bare.example/x", "http://other.example/p",
                                        "http://www.varnel.example/q?uid=1001&sign="}));
}

// With links enabled, web addresses in plain text become links that open
// themselves; with links off they stay text.
TEST_F(ChatViewTest, EnabledLinksDetectWebAddressesInPlainText) {
    std::vector<std::string> opened;
    SetUrlLauncher([&](const std::string& url) { opened.push_back(url); });
    // Collects the text of the fragments marked as links, in document order.
    auto anchors = [&] {
        std::vector<std::string> found;
        for (QTextBlock b = pane.Display()->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isAnchor()) found.push_back(it.fragment().text().toStdString());
        return found;
    };
    pane.EnableLinks(true);
    // The first address ends where the Chinese character begins, without a space between. The
    // second is found in capitals and inside a colour tag.
    SendLine(" 规则见 http://rules.example/a?b=1或 <c=255>HTTPS://x.example/<>。\r\n");
    pane.EnableLinks(false);
    SendLine(" 不是链接 http://off.example/\r\n");
    // Switching links off affects later lines and leaves the existing links in place.
    EXPECT_EQ(anchors(), (std::vector<std::string>{"http://rules.example/a?b=1", "HTTPS://x.example/"}));
    platform::ui::SendMessage(pane.GetWindowId(), WM_CHATLINKCLICK, 0, 0,
                              std::make_shared<std::string>("http://rules.example/a?b=1"));
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(opened, std::vector<std::string>{"http://rules.example/a?b=1"});
}

TEST_F(ChatViewTest, PhrasesLayoutAndInputText) {
    // The phrases are trimmed at both ends, and the blank line stays as an empty entry, which
    // gives three.
    dir.Write("phrases.txt", "  你好  \r\n\r\nbye\n");
    pane.LoadPhrases((dir / "phrases.txt").string());
    // A missing file adds nothing and does not clear the phrases already loaded, since each load
    // appends.
    pane.LoadPhrases((dir / "missing.txt").string());
    ASSERT_EQ(pane.InputBox()->count(), 3);
    EXPECT_EQ(pane.InputBox()->itemText(0), FromGbk("你好"));
    EXPECT_EQ(pane.InputBox()->itemText(1), "");
    EXPECT_EQ(pane.InputBox()->itemText(2), "bye");
    // A line of 2000 bytes gives its first 1023, and the phrase after it still comes.
    dir.Write("long.txt", std::string(2000, 'a') + "\nnext\n");
    pane.LoadPhrases((dir / "long.txt").string());
    ASSERT_EQ(pane.InputBox()->count(), 5);
    EXPECT_EQ(pane.InputBox()->itemText(3), QString(1023, 'a'));
    EXPECT_EQ(pane.InputBox()->itemText(4), "next");

    platform::ui::SendMessage(pane.GetWindowId(), WM_SETCHATINPUT, 0, 0, std::make_shared<std::string>("东家,"));
    EXPECT_EQ(pane.InputBox()->currentText(), FromGbk("东家,"));

    // The combo box sets the row height itself, so the expected rectangles are worked out from it
    // rather than from a fixed number.
    int row = pane.InputBox()->height();
    EXPECT_GT(row, 0);
    EXPECT_EQ(pane.Display()->geometry(), QRect(0, 0, 300, 200 - row));
    EXPECT_EQ(pane.FaceButton()->geometry(), QRect(300 - row, 200 - row, row, row));
    EXPECT_EQ(pane.InputBox()->geometry(), QRect(0, 200 - row, 300 - row, row));
    pane.SetInputLayout(false);
    EXPECT_EQ(pane.InputBox()->geometry(), QRect(0, 200 - row, 300, row));
    // Without the face button the input takes the full width, and the button shrinks to nothing at
    // the lower right corner.
    EXPECT_EQ(pane.FaceButton()->geometry(), QRect(300, 200, 0, 0));

    pane.Display()->AppendMarkup("x\r\n");
    platform::ui::SendMessage(pane.GetWindowId(), WM_CLEARCHAT);
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(ChatViewTest, TheFacePickerSendsTheChosenFace) {
    for (int n = 1; n <= 3; ++n) WriteFace(dir.path(), std::to_string(n) + ".bmp");
    pane.show();
    pane.OnFaceButton();
    CFacePickerWnd* picker = pane.FacePicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    // Three faces fit in a single row, ten cells wide and 24 pixels high.
    EXPECT_EQ(picker->size(), QSize(240, 24));
    // Right edge on the button's right edge, bottom on its top.
    QPoint buttonTopRight = pane.FaceButton()->mapToGlobal(QPoint(pane.FaceButton()->width(), 0));
    // QRect::right is the last pixel inside the rectangle, so one is added to reach the edge.
    EXPECT_EQ(picker->geometry().right() + 1, buttonTopRight.x());
    EXPECT_EQ(picker->geometry().bottom() + 1, buttonTopRight.y());

    // Index 1 is face 2. The choice goes through the owner's message and is sent like any other
    // face.
    QTest::mouseClick(picker->GetButton(1), Qt::LeftButton);
    EXPECT_FALSE(picker->isVisible());
    ASSERT_EQ(app.conn.sent.size(), 1u);
    EXPECT_EQ(app.conn.sent[0].second, "<><z=2>");
    pane.OnFaceButton();
    EXPECT_EQ(pane.FacePicker(), picker);  // made once
}
