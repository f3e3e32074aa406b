// The product's main window with its real panes and game, fed the
// framework's notifications through the application's handler in the orders
// a server may send them: the seats' 211011 straight after the enter reply,
// while the results pane's game-entered message is still on its way, and
// seats, lines and scores before any pane is set up at all.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTableWidgetItem>

#include <string>
#include <vector>

#include "client/GameMessages.h"
#include "client/MarkupRichEdit.h"
#include "client/ReportListCtrl.h"
#include "engine/CanvasEntity.h"
#include "mahjong/tarq/ui/GameAdvertisingView.h"
#include "mahjong/ui/MJGameChatView.h"
#include "mahjong/ui/MJGamePlayerView.h"
#include "mahjong/tarq/ui/MainFrame.h"
#include "platform/ByteFields.h"
#include "platform/ui/QtText.h"
#include "tests/mahjong/TablePictures.h"
#include "tests/mahjong/ui/MahjongUiTestSupport.h"

namespace {

const char* const kNames[] = {"东家", "南家", "我自己", "北家"};

std::vector<std::string> Column0(const CReportListCtrl* list) {
    std::vector<std::string> names;
    for (int row = 0; row < list->rowCount(); ++row) {
        const QTableWidgetItem* cell = list->item(row, 0);
        names.push_back(cell ? platform::ui::ToGbk(cell->text()) : "<no cell>");
    }
    return names;
}

// The own player sits in chair 2 at entry; 211011 brings the other three.
struct EarlyNotifications : ::testing::Test {
    EarlyNotifications() {
        SeatPlayers(app);
        for (int chair : {0, 1, 3}) app.Seat(chair).Clear();
        app.LoadSeatAvatars();  // as the lobby's table record does
    }
    void Notify(std::uint32_t code, std::span<const std::uint8_t> body) {
        app.GetNotifyHandler()->OnNotify(code, body);
    }
    void SeatTheOthers() {
        for (int chair : {0, 1, 3}) {
            PLAYERENTRY e;
            e.SetInt(0, 2000 + chair);
            e.SetInt(12, 5);
            e.SetInt(16, chair);
            e.SetInt(24, 10 + chair);
            e.SetText(36, 32, kNames[chair]);
            Notify(211011, e.Bytes());
        }
    }
    void Create(CMainFrame& frame) {
        ASSERT_TRUE(frame.OnCreate());
        app.GetNotifyHandler()->SetFrame(&frame);
        frame.resize(1200, 800);
        frame.show();
    }
    // Lets posted messages arrive (a bounded number of rounds).
    static void Pump() {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    std::vector<std::uint32_t> PlatePixels(int chair) {
        CTarqGame& game = app.GetTarqGame();
        const int side = app.GetSeatPlates()->ChairToSide(chair);
        const auto* plate = dynamic_cast<const CCanvasEntity*>(game.GetEntity(game.m_nNamePlates[std::size_t(side)]));
        return plate && plate->Data() ? plate->Data()->pixels : std::vector<std::uint32_t>{};
    }

    ScopedEnv program{"VARNEL_PROGRAM_DIR", kTableProgramDir.string()};
    TestFolders folders;
    CTarqApp app;
};

}  // namespace

TEST_F(EarlyNotifications, SeatsRightAfterTheEnterReplyReachTheListTheBoardAndThePlates) {
    CMainFrame frame(&app);
    Create(frame);
    frame.InitialUpdatePanes();
    // The frame tells the chat, the list and the table at once and posts the
    // results pane its copy; the seats come before that copy arrives.
    platform::ui::SendMessage(frame.GetWindow(), WM_GAMEENTERED);
    std::vector<std::vector<std::uint32_t>> before;
    for (int chair = 0; chair < 4; ++chair) before.push_back(PlatePixels(chair));
    ASSERT_FALSE(before[0].empty()) << "the table's plates were not made";
    SeatTheOthers();
    Pump();

    const std::vector<std::string> listed = {"我自己", "东家", "南家", "北家"};
    EXPECT_EQ(Column0(frame.GetPlayerPane()->List()), listed);
    CReportListCtrl* board = frame.GetAdvertView()->GetList();
    const std::vector<std::string> byChair(std::begin(kNames), std::end(kNames));
    EXPECT_EQ(Column0(board), byChair);
    for (int row = 0; row < board->rowCount(); ++row) {
        ASSERT_NE(board->item(row, 0), nullptr);
        EXPECT_FALSE(board->item(row, 0)->icon().isNull()) << "row " << row << " has its avatar";
    }
    // Each newcomer's plate was drawn again with his name.
    for (int chair : {0, 1, 3}) EXPECT_NE(PlatePixels(chair), before[std::size_t(chair)]) << "chair " << chair;
    frame.close();
}

TEST_F(EarlyNotifications, SeatsLinesAndScoresBeforeAnyPaneIsSetUpAreShownWhenTheyAre) {
    CMainFrame frame(&app);
    Create(frame);
    SeatTheOthers();
    std::vector<std::uint8_t> said(48 + 16);
    (void)platform::WriteI32(said, 0, 2000);
    (void)platform::WriteText(said, 48, 16, "你好");
    Notify(201210, said);
    std::vector<std::uint8_t> scores(4 + 52);
    (void)platform::WriteI32(scores, 0, 1);
    (void)platform::WriteI32(scores, 4 + 16, 2001);
    (void)platform::WriteI32(scores, 4 + 24, 77);
    Notify(211030, scores);

    frame.InitialUpdatePanes();
    platform::ui::SendMessage(frame.GetWindow(), WM_GAMEENTERED);
    Pump();
    const std::vector<std::string> byChair(std::begin(kNames), std::end(kNames));
    CMJGamePlayerView* players = frame.GetPlayerPane();
    EXPECT_EQ(Column0(players->List()), byChair);
    EXPECT_EQ(players->CellText(players->RowOfUser(2001), "积分"), "77");
    EXPECT_EQ(Column0(frame.GetAdvertView()->GetList()), byChair);
    const std::string chat = platform::ui::ToGbk(frame.GetChatPane()->Display()->toPlainText());
    for (const char* line : {"东家进入第6桌", "南家进入第6桌", "北家进入第6桌", "东家说：你好"})
        EXPECT_NE(chat.find(line), std::string::npos) << line << " in " << chat;
    frame.close();
}
