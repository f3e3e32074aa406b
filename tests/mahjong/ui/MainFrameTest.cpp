// The product's main window on the offscreen platform: its panes, the leave
// confirmation, the consent notes, the operation bar and the look-on
// permission.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/GameCommThread.h"
#include "client/GameMessages.h"
#include "client/GameMsgDlg.h"
#include "client/IconMenu.h"
#include "client/MarkupRichEdit.h"
#include "client/ReportListCtrl.h"
#include "client/web/AdvertBetView.h"
#include "mahjong/tarq/ui/ExitConsentDlg.h"
#include "mahjong/tarq/ui/ExitRequestDlg.h"
#include "mahjong/ui/MJChatView2.h"
#include "mahjong/ui/MJGameChatView.h"
#include "mahjong/ui/MJGamePlayerView.h"
#include "mahjong/ui/MJGameTableView2.h"
#include "mahjong/ui/MJOperateView.h"
#include "mahjong/tarq/ui/MainFrame.h"
#include "platform/MessageBox.h"
#include "platform/ui/QtText.h"
#include "tests/client/QtPump.h"
#include "tests/mahjong/ui/MahjongUiTestSupport.h"

using platform::ui::FromGbk;

namespace {

// Reports a hand in progress at every call and restores nothing, so the frame can be tested
// without a real game behind it. The fixture hands it to the application, which is the state the
// look-on tests run in.
class PlayingTable : public CMJGameTable {
public:
    bool IsPlaying() override { return true; }
    void RestoreTable() override {}
};

// The look-on answers, sent or refused as the test says.
class AnswerConnection : public CTarqConnect {
public:
    using CTarqConnect::CTarqConnect;
    // The attempt is stored before the outcome is decided, so a refused send shows up in `answers`
    // as well. With `sends` true the first field of the result is 1, otherwise 0.
    MJSendResult AnswerLookOn(int watcher, int allow) override {
        answers.push_back({watcher, allow});
        return {sends ? 1 : 0, 0, {}};
    }
    bool sends = true;
    std::vector<std::pair<int, int>> answers;
};

// The application whose mahjong connection is the recording one: code that fetches the connection
// through GetMJConnection ends up in `answers`, and no socket is needed.
class FrameApp : public CTarqApp {
public:
    FrameApp() : answers(this, [] {}) {}
    IMJConnection* GetMJConnection() override { return &answers; }
    AnswerConnection answers;
};

// A frame whose chat pane cannot be made.
class NoChatFrame : public CMainFrame {
public:
    using CMainFrame::CMainFrame;

protected:
    CMJGameChatView* CreateChatPane() override { return nullptr; }
};

// A frame that counts the network events that reach it.
class CountingFrame : public CMainFrame {
public:
    using CMainFrame::CMainFrame;
    int netEvents = 0;

protected:
    // Counts first and then passes the message on, so the frame still handles it as it would
    // without the counter.
    std::int64_t OnMessage(platform::ui::Message& m) override {
        if (m.message == WM_ZOK_NETMSG) ++netEvents;
        return CMainFrame::OnMessage(m);
    }
};

// Gives each test its own folders, application and table. `folders` is declared before `app` so
// that the environment variables for the temporary folders are set when the application is built
// and are restored only after it is gone. The frames are locals of the test bodies and therefore
// die before any of these members.
struct FrameFixture : ::testing::Test {
    FrameFixture() {
        SeatPlayers(app);
        // An onlooker of the own chair (2) and one of chair 0.
        for (int i = 0; i < 2; ++i) {
            // Offset 0 holds the user id, offset 20 the name in 32 bytes and offset 144 the chair.
            // User 3000 thus watches chair 2, the own one, and user 3001 watches chair 0.
            PLAYERINFO& p = app.Onlooker(i);
            p.SetInt(0, 3000 + i);
            p.SetText(20, 32, i == 0 ? "看我" : "看东");
            p.SetInt(144, i == 0 ? 2 : 0);
            p.SetInt(148, 1);
        }
        app.SetGameTable(&table);
    }

    // Brings a frame up in the order the tests rely on: the panes must exist before they are
    // sized, shown and given their first update. The game entry message comes last and is sent,
    // not posted, so the lists are filled when this returns.
    void Create(CMainFrame& f) {
        ASSERT_TRUE(f.OnCreate());
        f.resize(1200, 800);
        f.show();
        f.InitialUpdatePanes();
        platform::ui::SendMessage(f.GetWindow(), WM_GAMEENTERED);
    }

    // Converts back to GBK so that the text can be searched for the literals of these tests byte
    // by byte.
    std::string ChatText(CMainFrame& f) { return platform::ui::ToGbk(f.GetChatPane()->Display()->toPlainText()); }

    TestFolders folders;
    FrameApp app;
    PlayingTable table;
};

// What the modal box of ConfirmExit showed, and the answer given to it.
struct ModalAnswer {
    std::string kind, text;
};

// Answers the first modal box that opens: `answer` picks the button.
void AnswerModal(ModalAnswer& seen, std::function<QPushButton*(QWidget*)> answer) {
    // Must be armed before the call that opens the box, because that call blocks the test. The
    // timer then fires inside the box's own event loop, which is where the click has to come from.
    // `seen` is held by reference and must outlive the poll.
    auto* poll = new QTimer;
    int rounds = 0;
    // `rounds` is captured by value in a mutable lambda, so the count carries on from one time-out
    // to the next after this function has returned.
    QObject::connect(poll, &QTimer::timeout, [poll, &seen, answer, rounds]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        // Only rounds without a modal box are counted. At 10 ms a round the 500th comes after
        // about 5 seconds; the poll then ends and `seen` stays empty, which the caller's
        // comparison reports.
        if (modal == nullptr && ++rounds < 500) return;
        poll->stop();
        poll->deleteLater();
        if (modal == nullptr) return;
        if (auto* box = dynamic_cast<CGameMsgDlg*>(modal)) {
            seen = {"message", platform::ui::ToGbk(box->TextControl()->text())};
        } else if (auto* dlg = dynamic_cast<CExitRequestDlg*>(modal)) {
            // The label of the request button carries the number in brackets, so it serves as the
            // text of this dialog.
            seen = {"request", platform::ui::ToGbk(dlg->RequestButton()->text())};
        }
        // A null answer clicks nothing and leaves the box open. The timer has already stopped by
        // now, so one call answers one box.
        if (QPushButton* b = answer(modal)) b->click();
    });
    poll->start(10);
}

}  // namespace

TEST_F(FrameFixture, PanesSitInTheirCellsAndGameEntryFillsThem) {
    CMainFrame frame(&app);
    Create(frame);
    CFlatSplitterWnd* outer = frame.OuterSplitter();
    CFlatSplitterWnd* inner = frame.InnerSplitter();
    ASSERT_TRUE(outer && inner);
    EXPECT_EQ(outer->GetPane(0, 0), frame.GetTablePane());
    EXPECT_EQ(outer->GetPane(0, 1), inner);
    EXPECT_EQ(inner->GetPane(0, 0), frame.GetOperateView());
    // The outer splitter has one row of two columns, table and inner splitter; the inner one has a
    // single column of four rows, so the row index is what changes here.
    EXPECT_EQ(inner->GetPane(1, 0), static_cast<QWidget*>(frame.GetAdvertView()));
    EXPECT_EQ(inner->GetPane(2, 0), frame.GetPlayerPane());
    EXPECT_EQ(inner->GetPane(3, 0), frame.GetChatPane());
    EXPECT_EQ(frame.GetChatView(), frame.GetChatPane());
    EXPECT_EQ(app.GetChatWindow(), frame.GetChatPane()->GetWindowId());
    EXPECT_EQ(frame.OuterSplitter()->DrawStyle(), 2);
    // Game entry reached the list: four seats and two onlookers.
    EXPECT_EQ(frame.GetPlayerPane()->List()->rowCount(), 6);
    // The count-down clock runs under its own id and restarts under it.
    frame.GetTablePane()->StartClock();
    EXPECT_EQ(frame.GetTablePane()->GetClockId(), CMJGameTableView2::kCountdownTimerId);
    frame.RestartClock();
    EXPECT_EQ(frame.GetTablePane()->GetClockId(), CMJGameTableView2::kCountdownTimerId);
    // An id of 0 means that no clock runs, which is why the two checks above compare with the
    // timer's own id.
    frame.StopCountdown();
    EXPECT_EQ(frame.GetTablePane()->GetClockId(), 0);
    // The mahjong lines reach the chat.
    std::vector<std::uint8_t> started(16);
    // The user id stands at offset 0 of the record. 2000 is the player of chair 0 (2000 + chair),
    // whom SeatPlayers names 东家, the name expected in the line.
    platform::WriteI32(started, 0, 2000);
    frame.AddStartedLine(started);
    EXPECT_NE(ChatText(frame).find("东家 已经开始"), std::string::npos) << ChatText(frame);
}

TEST_F(FrameFixture, WithoutAChatPaneAPlainPaneTakesTheCellAndTheFrameStillWorks) {
    NoChatFrame frame(&app);
    Create(frame);
    EXPECT_EQ(frame.GetChatView(), nullptr);
    EXPECT_EQ(frame.GetChatPane(), nullptr);
    EXPECT_TRUE(app.IsChatFallback());
    EXPECT_NE(dynamic_cast<CMJChatView2*>(frame.InnerSplitter()->GetPane(3, 0)), nullptr);
    // Everything that writes to the chat is skipped.
    std::vector<std::uint8_t> record(24);
    frame.AddStartedLine(record);
    frame.AddLookOnLine(record);
    frame.AddNewHandLine();
    // Create already sent this once. The repeat checks that a second game entry also gets by
    // without a chat.
    platform::ui::SendMessage(frame.GetWindow(), WM_GAMEENTERED);
    // The send succeeds, so the permission has to be stored although there is no chat to take the
    // line about it.
    platform::ui::SendMessage(frame.GetPlayerPane()->GetWindowId(), WM_LOOKONPERMIT, 3000, 1);
    EXPECT_TRUE(frame.GetPlayerPane()->IsAllowed(3000));
    frame.close();
}

// The box of a broken network closes the window by destroying the frame:
// the communication thread is stopped there, so nothing the socket still
// reports reaches the closing frame, and the thread has ended before the
// application's shut-down.
TEST_F(FrameFixture, TheCloseAfterANetworkBreakStopsTheCommunicationThread) {
    CountingFrame frame(&app);
    Create(frame);
    ASSERT_TRUE(app.StartCommThread());
    // Kept in a local because GetCommThread returns null after the close, while the test goes on
    // to query this thread and post to it.
    CGameCommThread* thread = app.GetCommThread();
    // The thread needs the frame's window before it can relay anything there, so this goes ahead
    // of the first notification.
    platform::ui::PostThreadMessage(thread->ThreadId(), WM_COMM_SETWND, frame.GetWindow());
    // A notification as the socket hands it over, to the thread.
    auto notify = [&] {
        auto message = std::make_unique<ZOKMSG>();
        message->SetCode(211040);
        thread->PostNetMessage(std::make_unique<ZOKCONNINFO>(), std::move(message));
    };
    notify();
    // Shows that the relay works while the frame is open. Without this the unchanged count at the
    // end would prove nothing.
    ASSERT_TRUE(PumpUntil([&] { return frame.netEvents == 1; })) << "the relay did not run before the close";

    std::vector<std::string> boxes;
    // Notes the text and answers Ok at once, so ShowMessageAndClose returns without a user. The
    // handler is taken out again right after the call and does not reach later tests.
    platform::SetMessageBoxHandler(
        [&](std::string_view text, std::string_view, platform::MessageBoxType, platform::MessageBoxIcon) {
            boxes.emplace_back(text);
            return platform::MessageBoxResult::Ok;
        });
    frame.ShowMessageAndClose("网络连接中断，请重新登录大厅");
    platform::SetMessageBoxHandler({});
    EXPECT_EQ(boxes, std::vector<std::string>{"网络连接中断，请重新登录大厅"});
    EXPECT_EQ(app.GetCommThread(), nullptr);
    EXPECT_FALSE(thread->IsRunning());
    EXPECT_FALSE(frame.isVisible());
    notify();
    // Gives a notification that still got through time to arrive; the count must stay at the 1
    // from before the close.
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(frame.netEvents, 1);
    ResetQuit();
}

// Runs ConfirmExit once per row. With no earlier request the dialog offers 请求退出(2), with one
// 请求退出(1), and after two a plain message box takes its place. The forbid bit does not matter while
// requests remain; after two it turns the question into a refusal, where even OK does not leave.
TEST_F(FrameFixture, ConfirmExitAsksTwiceThenAsksOrRefusesByTheRoom) {
    const std::string plain = "游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？";
    const std::string refused = "生命不息，战斗不止，请继续游戏。";
    struct Case {
        int requests;
        bool forbid;
        const char* button;  // "continue", "force", "ok" or "cancel"
        std::string kind;
        std::string text;  // the start of what the box says
        bool leaves;
    } kCases[] = {
        {0, false, "continue", "request", "请求退出(2)", false}, {1, true, "continue", "request", "请求退出(1)", false},
        {1, false, "force", "request", "请求退出(1)", true},     {2, false, "ok", "message", plain, true},
        {2, false, "cancel", "message", plain, false},           {2, true, "ok", "message", refused, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.requests) + (c.forbid ? " forbid " : " ") + c.button);
        // A new application for each row, since exit requests add up in the game data and would
        // carry over into the next row.
        FrameApp local;
        SeatPlayers(local);
        local.SetOptionBits(c.forbid ? 0x4000 : 0);
        // Chair 2 is the own chair set by SeatPlayers, so these count as the player's own earlier
        // requests.
        for (int i = 0; i < c.requests; ++i) local.GetTarqGameData().AddExitRequest(2);
        CMainFrame frame(&local);
        ASSERT_TRUE(frame.OnCreate());
        ModalAnswer seen;
        const std::string button = c.button;
        // Any word but "force" presses continue in the request dialog, and any word but "ok"
        // presses cancel in the message box. A row must therefore name a button of the box it
        // expects.
        AnswerModal(seen, [button](QWidget* modal) -> QPushButton* {
            if (auto* dlg = dynamic_cast<CExitRequestDlg*>(modal)) {
                return button == "force" ? dlg->ForceButton() : dlg->ContinueButton();
            }
            if (auto* box = dynamic_cast<CGameMsgDlg*>(modal)) {
                return button == "ok" ? box->OkButton() : box->CancelButton();
            }
            return nullptr;
        });
        EXPECT_EQ(frame.ConfirmExit(), c.leaves);
        EXPECT_EQ(seen.kind, c.kind);
        // Compares only the beginning, as long as the expected text, so a row may leave out what
        // follows.
        EXPECT_EQ(seen.text.substr(0, c.text.size()), c.text);
    }
}

TEST_F(FrameFixture, ConsentNoteOnlyForAnotherSeatedPlayerAndOncePerRequester) {
    CMainFrame frame(&app);
    Create(frame);
    // The count covers all open popups, so the checks below are made relative to this value.
    const int before = CSlidePopupDlg::OpenCount();
    frame.ShowExitConsent(1001, "我自己");  // oneself
    frame.ShowExitConsent(3000, "onlooker");
    frame.ShowExitConsent(4444, "nobody here");
    EXPECT_EQ(CSlidePopupDlg::OpenCount(), before);
    frame.ShowExitConsent(2000, "有事先走");
    CExitConsentDlg* note = frame.ConsentNote(2000);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetRequester(), 2000);
    EXPECT_EQ(note->GetReason(), "有事先走");
    frame.ShowExitConsent(2000, "again");
    // The same pointer and an unchanged count show that the second request neither replaced the
    // note nor opened another.
    EXPECT_EQ(frame.ConsentNote(2000), note);
    EXPECT_EQ(CSlidePopupDlg::OpenCount(), before + 1);
    frame.ShowExitConsent(2003, "也走");
    EXPECT_EQ(CSlidePopupDlg::OpenCount(), before + 2);

    // The answer writes the chat line (names as plain text).
    platform::ui::SendMessage(frame.GetWindow(), WM_EXITANSWER, 2000, 1);
    // wParam names the requester and lParam the answer: 1 agrees, 0 refuses. 2003 sits in chair 3,
    // hence 北家 in the line.
    platform::ui::SendMessage(frame.GetWindow(), WM_EXITANSWER, 2003, 0);
    const std::string chat = ChatText(frame);
    EXPECT_NE(chat.find("我自己答应东家的退出请求"), std::string::npos) << chat;
    EXPECT_NE(chat.find("我自己拒绝北家的退出请求"), std::string::npos) << chat;
}

TEST(OperateView, ButtonsInOneRowWithEqualGapsOrStacked) {
    // Width 300 with 50-pixel buttons: gaps of 20.
    const auto row = OperateButtonLayout(300, 40, 50, 36, false);
    // Four buttons take 200 of the 300 pixels, and the remaining 100 make five gaps of 20, so each
    // x is 70 further on. The y of 2 centres 36 pixels in a height of 40.
    const int xs[] = {20, 90, 160, 230};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(row[static_cast<std::size_t>(i)], QRect(xs[i], 2, 50, 36)) << i;
    }
    // Stacked from the top: 1002, 1004, 1001, 1003.
    const auto stack = OperateButtonLayout(300, 200, 50, 36, true);
    // Index i belongs to button 1001 + i, so the order 1002, 1004, 1001, 1003 reads as indices 1,
    // 3, 0, 2, each one button height of 36 lower.
    EXPECT_EQ(stack[1].topLeft(), QPoint(0, 0));
    EXPECT_EQ(stack[3].topLeft(), QPoint(0, 36));
    EXPECT_EQ(stack[0].topLeft(), QPoint(0, 72));
    EXPECT_EQ(stack[2].topLeft(), QPoint(0, 108));
}

TEST_F(FrameFixture, OperationBarButtonsStandWhereTheLayoutPutsThem) {
    CMainFrame frame(&app);
    Create(frame);
    CMJOperateView* bar = frame.GetOperateView();
    // Computed from the bar's real size and button size, so the check holds whatever the splitter
    // gives the bar.
    const auto rects = OperateButtonLayout(bar->width(), bar->height(), bar->ButtonWidth(), bar->ButtonHeight(), false);
    EXPECT_FALSE(bar->IsStacked());
    EXPECT_EQ(bar->Button(CMJOperateView::kExit)->geometry(), rects[3]);
    EXPECT_TRUE(bar->Button(CMJOperateView::kExit)->isVisible());
    EXPECT_FALSE(bar->Button(CMJOperateView::kSpare)->isEnabled());
}

TEST_F(FrameFixture, LookOnItemOnlyForAWatcherOfTheOwnChairAndTheSetFollowsRealSends) {
    CMainFrame frame(&app);
    Create(frame);
    CMJGamePlayerView* list = frame.GetPlayerPane();
    // Builds the menu anew at each call so that it shows the current permission. Returns the label
    // and whether it is enabled; a missing item gives an empty label and false, so `second` alone
    // does not tell missing from greyed.
    auto item = [&](int user) {
        auto menu = list->BuildContextMenu(list->RowOfUser(user));
        auto [owner, pos] = menu->GetSubMenu(0)->FindItemOwner(CGamePlayerView::kCmdAllowLookOn);
        const CIconMenuData* d = owner ? owner->GetItemData(pos) : nullptr;
        return d ? std::make_pair(platform::ui::ToGbk(d->strText), (d->nFlags & MF_GRAYED) == 0)
                 : std::make_pair(std::string(), false);
    };
    EXPECT_EQ(item(3000), std::make_pair(std::string("允许看我看牌"), true));
    EXPECT_EQ(item(3001), std::make_pair(std::string("允许看东看牌"), false));  // watches chair 0
    EXPECT_FALSE(item(2000).second);                                            // a seated player

    // A failed send changes nothing; a real one allows and writes the line.
    app.answers.sends = false;
    platform::ui::SendMessage(list->GetWindowId(), WM_LOOKONPERMIT, 3000, 1);
    EXPECT_FALSE(list->IsAllowed(3000));
    EXPECT_EQ(ChatText(frame).find("允许看我看牌"), std::string::npos);
    app.answers.sends = true;
    platform::ui::SendMessage(list->GetWindowId(), WM_LOOKONPERMIT, 3000, 1);
    EXPECT_TRUE(list->IsAllowed(3000));
    EXPECT_NE(ChatText(frame).find("我自己允许看我看牌"), std::string::npos) << ChatText(frame);
    // Once allowed, the same command offers the opposite, 禁止 in place of 允许.
    EXPECT_EQ(item(3000).first, "禁止看我看牌");
    // The menu's command toggles it back while the hand runs.
    emit list->List()->cellDoubleClicked(list->RowOfUser(3000), 0);
    // The command carries no user id; the double click before it picks the row it acts on.
    list->OnCommand(CGamePlayerView::kCmdAllowLookOn);
    EXPECT_FALSE(list->IsAllowed(3000));
    EXPECT_EQ(app.answers.answers.back(), std::make_pair(3000, 0));
    // A hand result forgets every permission.
    platform::ui::SendMessage(list->GetWindowId(), WM_LOOKONPERMIT, 3000, 1);
    std::vector<std::uint8_t> result(1676);
    frame.UpdateScores(result);
    EXPECT_FALSE(list->IsAllowed(3000));
}
