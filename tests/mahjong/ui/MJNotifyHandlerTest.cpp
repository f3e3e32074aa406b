// The product's notification handler, as the product's application embeds it: the
// mahjong codes reach the game object and the panes, the leave request and
// its answer write their chat lines with the names neutralised, and the
// advert text is a bounded copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/GamePanes.h"
#include "mahjong/table/MJGame2.h"
#include "mahjong/tarq/ui/TarqNotify.h"
#include "platform/ByteFields.h"
#include "tests/mahjong/FakeMJHost.h"
#include "tests/mahjong/ui/MahjongUiTestSupport.h"

namespace {

class GameApp : public CTarqApp {
public:
    CMJGame2* game = nullptr;
    CMJGame* GetGame() override { return game; }
    void MsgBoxModeless(const std::string& text, int, int) override { boxes.push_back(text); }
    std::vector<std::string> boxes;
};

struct QuietFrame : IGameFrame {
    platform::ui::WindowId GetWindow() const override { return 0; }
    ITablePane* GetTableView() override { return nullptr; }
    IChatPane* GetChatView() override { return nullptr; }
    IPlayerPane* GetPlayerView() override { return nullptr; }
    void ClearAcceptLeave() override {}
};

struct RecordingPanes : IMJNotifyPanes {
    std::vector<std::string> calls;
    bool advert = true;
    void AddNewHandLine() override { calls.push_back("newhand"); }
    void AddHandResultLine() override { calls.push_back("result"); }
    void RestartClock() override { calls.push_back("clock"); }
    void StopCountdown() override { calls.push_back("stop"); }
    void AddLookOnLine(MJBody record) override {
        calls.push_back("lookon " + std::to_string(platform::ReadI32(record, 16)) + " " +
                        std::to_string(platform::ReadI32(record, 20)));
    }
    void ShowExitConsent(int userId, const std::string& reason) override {
        calls.push_back("consent " + std::to_string(userId) + " " + reason);
    }
    bool HasAdvertView() override { return advert; }
    void PostAdvertText(const std::string& text) override { calls.push_back("advert " + text); }
    void ClickRankingRefresh() override { calls.push_back("rank"); }
};

std::vector<std::uint8_t> Bytes(std::size_t size, std::initializer_list<std::pair<std::size_t, int>> words = {}) {
    std::vector<std::uint8_t> body(size, 0);
    for (auto [offset, value] : words) (void)platform::WriteI32(body, offset, value);
    return body;
}

struct NotifyRouting : ::testing::Test {
    NotifyRouting() {
        SeatPlayers(app);
        app.SetChatWindow(chat.id);
        host.seatHost.chairNo = host.chairNo;
        game.ClearTable();
        app.game = &game;
        notify.SetPanes(&panes);
    }
    std::vector<std::string> ChatLines() {
        chat.Pump();
        std::vector<std::string> out;
        for (const auto& got : chat.got) out.push_back(got.text);
        return out;
    }
    TestFolders folders;
    GameApp app;
    RecordingWindow chat;
    FakeMJHost host;
    CMJGame2 game{host, host.engine, host.resources};
    RecordingPanes panes;
    CTarqNotify& notify = app.GetTarqNotify();
};

TEST_F(NotifyRouting, DiscardRestartsTheClockAndReachesTheGame) {
    notify.OnNotify(MJN_DISCARD, Bytes(88, {{4, 3}, {84, 40}}));
    EXPECT_EQ(panes.calls, std::vector<std::string>{"clock"});
    EXPECT_EQ(game.m_mjCurrent[0].nId, 40);
    EXPECT_EQ(game.m_mjCurrent[0].bInUse, 1);
    // A short body reaches neither.
    panes.calls.clear();
    notify.OnNotify(MJN_DISCARD, Bytes(87, {{4, 0}, {84, 41}}));
    EXPECT_TRUE(panes.calls.empty());
    EXPECT_EQ(game.m_mjCurrent[1].bInUse, 0);
}

// Every seated player reads who lets whom look at which hand: the answer
// reaches the game, which leaves a seated player's hand alone, and the chat
// line follows, whichever chair is watched and whatever the answer.
TEST_F(NotifyRouting, ALookOnAnswerHeardByASeatedPlayerWritesItsChatLine) {
    game.m_mjHand[3][1] = MJTILE{.nId = 5, .nFace = 1, .bStanding = 1, .bInUse = 1};
    for (const int chair : {host.chairNo, 0})
        for (const int allowed : {1, 0}) {
            panes.calls.clear();
            notify.OnNotify(MJN_LOOKON_ANSWER, Bytes(24, {{12, chair}, {16, 3000}, {20, allowed}}));
            EXPECT_EQ(panes.calls, std::vector<std::string>{"lookon 3000 " + std::to_string(allowed)})
                << chair << " " << allowed;
        }
    EXPECT_EQ(game.m_mjHand[3][1].nId, 5);
    // A body the game cannot read writes none.
    panes.calls.clear();
    notify.OnNotify(MJN_LOOKON_ANSWER, Bytes(23, {{12, host.chairNo}, {16, 3000}}));
    EXPECT_TRUE(panes.calls.empty());
}

TEST_F(NotifyRouting, ProductHandResultLeavesTheRankingRefreshOut) {
    notify.OnNotify(MJN_ADVERT_TEXT, Bytes(40, {{32, 0x41414141}}));
    panes.calls.clear();
    notify.OnNotify(MJN_HAND_RESULT, Bytes(MJ_LEN_ROUND_RECORD, {{680, -1}, {700, 1}}));
    EXPECT_EQ(panes.calls, (std::vector<std::string>{"result", "stop"}));
    EXPECT_EQ(app.GetGameInfo()->GetWinnerChair(), -1);
    // The new hand does refresh it.
    panes.calls.clear();
    notify.OnNotify(MJN_NEW_HAND, Bytes(MJ_LEN_TABLE_RECORD, {{144, -1}, {136, -1}, {140, -1}}));
    EXPECT_EQ(panes.calls, (std::vector<std::string>{"newhand", "rank"}));
}

TEST_F(NotifyRouting, AdvertTextIsABoundedCopy) {
    std::vector<std::uint8_t> body(32 + 1000, 'x');
    notify.OnNotify(MJN_ADVERT_TEXT, body);
    EXPECT_EQ(notify.GetAdvertText(), std::string(255, 'x'));
    ASSERT_EQ(panes.calls.size(), 1u);
    notify.OnNotify(MJN_ADVERT_TEXT, Bytes(31));
    EXPECT_EQ(notify.GetAdvertText(), std::string(255, 'x'));
}

TEST_F(NotifyRouting, LeaveRequestAndAnswerLinesNameThePlayersSafely) {
    app.Seat(3).SetText(20, 32, "<b>x");
    std::vector<std::uint8_t> request = Bytes(16 + 64, {{0, 2003}});
    std::fill(request.begin() + 16, request.end(), 'r');
    notify.OnNotify(MJN_EXIT_REQUEST, request);
    ASSERT_EQ(panes.calls.size(), 1u);
    EXPECT_EQ(panes.calls[0], "consent 2003 " + std::string(63, 'r'));
    notify.OnNotify(MJN_EXIT_ANSWER, Bytes(24, {{0, 1001}, {16, 2003}, {20, 1}}));
    // An unknown user id gives an empty name.
    notify.OnNotify(MJN_EXIT_ANSWER, Bytes(24, {{0, 99999}, {16, 2003}, {20, 0}}));
    notify.OnNotify(MJN_EXIT_ANSWER, Bytes(23, {{0, 1001}}));
    const auto lines = ChatLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], " <c=2906200>＜b＞x请求退出 \r\n");
    EXPECT_EQ(lines[1], " <c=2906200>我自己答应＜b＞x的退出请求 \r\n");
    EXPECT_EQ(lines[2], " <c=2906200>拒绝＜b＞x的退出请求 \r\n");
}

TEST_F(NotifyRouting, LeaveReturnAndOtherCodesAreRouted) {
    // 229500 reaches the game, whose host writes the line; an unknown code
    // goes to the framework and changes nothing here.
    notify.OnNotify(MJN_LEAVE_RETURN, Bytes(20, {{12, 1}, {16, 2}}));
    ASSERT_EQ(host.chat.size(), 1u);
    EXPECT_EQ(notify.OnNotify(123456, Bytes(8)), 0);
    EXPECT_TRUE(panes.calls.empty());
}

// What the table lets go leaves a line in the daily log: a move heard
// before there is a game, and, through the product's own game and its
// application host, a discard from a chair that has no seat.
TEST_F(NotifyRouting, WhatTheTableDropsLeavesALineInTheDailyLog) {
    auto dailyLog = [&] {
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(folders.dir / "state"))
            if (entry.path().extension() == ".log") {
                std::ifstream in(entry.path(), std::ios::binary);
                std::stringstream text;
                text << in.rdbuf();
                all += text.str();
            }
        return all;
    };
    app.game = nullptr;
    notify.OnNotify(MJN_DRAWN, Bytes(12, {{0, 3}, {4, 40}, {8, 20}}));
    EXPECT_NE(dailyLog().find("notification 229160 dropped: no game yet"), std::string::npos);

    app.game = &app.GetTarqGame();
    notify.OnNotify(MJN_DISCARD, Bytes(88, {{4, 7}, {84, 40}}));
    EXPECT_NE(dailyLog().find("notification 221170 dropped: a chair, tile or wall place outside the table"),
              std::string::npos);
    EXPECT_EQ(panes.calls, std::vector<std::string>{"clock"}) << "a discard the game could read restarts the clock";
}

}  // namespace

TEST_F(NotifyRouting, AForcedQuitTellsWhatItCostEvenAtTheEndOfTheIntRange) {
    QuietFrame frame;
    notify.SetFrame(&frame);
    notify.OnNotify(211000, Bytes(28, {{4, 2000}, {8, 1}, {20, -2147483647 - 1}, {24, -5}}));
    notify.SetFrame(nullptr);
    EXPECT_EQ(app.boxes, std::vector<std::string>{"东家 已经强行退出，游戏结束。(扣除5两,2147483648分)"});
}
