// The product's game class on the model: the kong after a pung, the lock
// after a chow, the concealed kong's refusal and replacement, the operation
// bar, players leaving and returning, the play for an absent player on the
// count-down, the start button and the look-on request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mahjong/tarq/TarqGame.h"
#include "tests/mahjong/FakeMJHost.h"
#include "tests/mahjong/RecordingConnection.h"
#include "tests/mahjong/TileIds.h"

namespace {

using Calls = std::vector<std::string>;

class ProductHost : public FakeMJHost {
public:
    int ready = 1;
    std::string readyError = "座位已满";
    Calls events;
    int GetClockTimerId() override { return 10000; }
    int SendReady(std::string& error) override {
        events.push_back("ready");
        if (!ready) error = readyError;
        return ready;
    }
    void ShowMessage(const std::string& text, int type, int seconds) override {
        events.push_back("box " + text + " " + std::to_string(type) + " " + std::to_string(seconds));
    }
    void AnnounceStarted(int user, int room, int table, int chair) override {
        events.push_back("started " + std::to_string(user) + " " + std::to_string(room) + " " + std::to_string(table) +
                         " " + std::to_string(chair));
    }
    void SetTableTimer(int id, int ms) override {
        events.push_back("timer " + std::to_string(id) + " " + std::to_string(ms));
    }
    int clockRunning = 0;
    int IsClockTimerRunning() override { return clockRunning; }
};

class ProductGame : public CTarqGame {
public:
    using CTarqGame::CTarqGame;
    Calls calls;
    int bar = -1;
    void ShowOperateBar(int show) override { bar = show; }
    void PauseMs(int ms) override { calls.push_back("pause " + std::to_string(ms)); }
    void PlayTableSound(int sound, int flags) override {
        calls.push_back("sound " + std::to_string(sound) + " " + std::to_string(flags));
    }
    void DisableLookOnButton() override { calls.push_back("look-on button off"); }
    std::vector<TARQPANELITEM> panel;
    int diceSeat = -2;
    std::size_t dice = 0;
    void DrawPanelCanvas(const std::vector<TARQPANELITEM>& items, MJPOINT) override { panel = items; }
    void DrawDiceCanvas(int seat, const std::vector<TARQPANELITEM>& items) override {
        diceSeat = seat;
        dice = items.size();
    }
};

struct Product : ::testing::Test {
    ProductHost host;
    ProductGame game{host, host.engine, host.resources};
    RecordingConnection conn;
    Product() {
        host.connection = &conn;
        host.seatHost.chairNo = host.chairNo;
        host.info.Set(72, 15);
        host.info.Set(156, 8);
        game.ClearTable();
        game.SetClockPos(6);
    }
    auto& Hand() { return game.m_mjHand[kMJLocalSeat]; }
    void Stand(std::vector<int> ids, int first = 0) {
        for (std::size_t i = 0; i < ids.size(); ++i)
            Hand()[static_cast<std::size_t>(first) + i] = MJTILE{
                .nId = ids[i], .nFace = 1, .bStanding = 1, .bInUse = 1};
    }
    void Pung(int first, std::vector<int> ids) {
        for (std::size_t i = 0; i < ids.size(); ++i)
            Hand()[static_cast<std::size_t>(first) + i] = MJTILE{
                .nId = ids[i], .nFace = 1, .bInUse = 1, .nMeld = kMJMeldPeng};
    }
};

TEST_F(Product, KongAfterAPung) {
    const int x = Suit(1, 6), y = Honour(2);
    struct Case {
        const char* name;
        std::vector<int> standing;  // from place 0
        int offered;
    };
    const Case cases[] = {
        {"only the punged face's fourth", {Suit(1, 6, 3), Suit(0, 1), Suit(2, 2)}, 0},
        {"and another four standing", {Suit(1, 6, 3), y, Honour(2, 1), Honour(2, 2), Honour(2, 3)}, 1},
        {"no four at all", {Suit(0, 1), Suit(2, 2)}, 0},
    };
    for (const Case& c : cases) {
        game.ClearTable();
        Stand(c.standing);
        Pung(10, {x, Suit(1, 6, 1), Suit(1, 6, 2)});
        EXPECT_EQ(game.CheckOwnGang(x), c.offered) << c.name;
        EXPECT_EQ(game.IsOperateButtonEnabled(2), c.offered) << c.name;
    }
    // Choosing 杠 then frees only the other face.
    game.ClearTable();
    Stand(cases[1].standing);
    Pung(10, {x, Suit(1, 6, 1), Suit(1, 6, 2)});
    game.m_nPengTile = x;
    game.MarkGangCandidates();
    EXPECT_EQ(Hand()[0].bLocked, 1) << "the punged face's fourth";
    for (int p = 1; p <= 4; ++p) EXPECT_EQ(Hand()[p].bLocked, 0) << p;
    // Without a pung this turn an added kong is a candidate again.
    game.m_nPengTile = -1;
    game.MarkGangCandidates();
    EXPECT_EQ(Hand()[0].bLocked, 0);
}

// In the own kong choice only a face held four times is a candidate: a
// triplet stays locked, and a click on it sends nothing.
TEST_F(Product, TheOwnKongChoiceFreesOnlyFacesHeldFourTimes) {
    Stand(
        {Suit(0, 5, 3), Suit(0, 5), Suit(0, 5, 1), Suit(0, 5, 2), Suit(2, 1), Suit(2, 1, 1), Suit(2, 1, 2), Honour(4)});
    game.OnGang();
    ASSERT_EQ(game.m_nChoiceState, 2);
    for (int p = 0; p < 8; ++p) EXPECT_EQ(Hand()[p].bLocked, p < 4 ? 0 : 1) << p;
    auto click = [&](int place) {
        game.OnGangChoiceClick(
            MJBIND{.nEntity = 1, .nKind = MJKIND_STANDING, .nSeat = 3, .nIndex = place, .nId = Hand()[place].nId});
    };
    click(5);  // a tile of the triplet
    EXPECT_TRUE(conn.sent.empty());
    click(2);
    ASSERT_EQ(conn.sent.size(), 1u);
    EXPECT_EQ(conn.sent[0].code, MJ_REQ_CONCEALED_GANG_EXEC);
}

TEST_F(Product, APungSetsItsTileAndADiscardClearsIt) {
    game.m_mjClaim[kMJOptionPeng].nTile = Suit(1, 6);
    game.m_mjClaim[kMJOptionPeng].nChair = 1;
    conn.replyCode = 229450;
    EXPECT_EQ(game.ExecPeng(), 0);
    EXPECT_EQ(game.m_nPengTile, -1);
    conn.replyCode = 10;
    EXPECT_EQ(game.ExecPeng(), 1);
    EXPECT_EQ(game.m_nPengTile, Suit(1, 6));
    Stand({Suit(0, 2)});
    Hand()[0].bLocked = 1;
    game.DiscardTile(0);
    EXPECT_EQ(game.m_nPengTile, -1);
    EXPECT_EQ(Hand()[0].bLocked, 0);
}

TEST_F(Product, AChowLocksItsFaceOnlyWithMoreThanTwoStanding) {
    for (auto [standing, locked] : {std::pair{3, 1}, std::pair{2, 0}}) {
        game.ClearTable();
        std::vector<int> ids = {Suit(2, 5, 1), Suit(0, 1), Suit(0, 2)};
        ids.resize(static_cast<std::size_t>(standing));
        Stand(ids, 1);
        game.LockClaimedFace(Suit(2, 5));
        EXPECT_EQ(Hand()[1].bLocked, locked) << standing;
        EXPECT_EQ(Hand()[2].bLocked, 0) << standing;
    }
}

TEST_F(Product, ARefusedConcealedKongOffersKongAgain) {
    Stand({Suit(0, 5, 3), Suit(0, 5), Suit(0, 5, 1), Suit(0, 5, 2), Suit(2, 1)});
    game.OnGang();
    ASSERT_EQ(game.m_nChoiceState, 2);
    conn.result = 0;
    EXPECT_EQ(game.ExecConcealedGang(Suit(0, 5)), 0);
    EXPECT_EQ(game.m_nChoiceState, 0);
    EXPECT_EQ(Hand()[4].bLocked, 0);
    // Accepted: the replacement is taken at once, after the pause.
    conn.result = 1;
    conn.reply.words = {0, Suit(2, 8), 21, 0};
    game.m_mjWall[21].bInUse = 1;
    game.m_nPengTile = Suit(1, 1);
    EXPECT_EQ(game.ExecConcealedGang(Suit(0, 5)), 1);
    EXPECT_EQ(game.calls, (Calls{"pause 200"}));
    EXPECT_EQ(Hand()[0].bInUse, 1);
    EXPECT_EQ(game.m_mjWall[21].bInUse, 0);
    EXPECT_EQ(game.m_nPengTile, -1);
}

TEST_F(Product, TheOperationBarShowsForAClaimButNotForPassAlone) {
    game.EnableOperateButton(5, 1);
    EXPECT_EQ(game.bar, 0);
    game.EnableOperateButton(1, 1);
    EXPECT_EQ(game.bar, 1);
    game.EnableOperateButton(1, 0);
    EXPECT_EQ(game.bar, 0);
}

TEST_F(Product, PlayersLeavingAndReturning) {
    auto body = [](int chair, int kind) {
        std::vector<std::uint8_t> b(20, 0);
        (void)platform::WriteI32(b, 12, chair);
        (void)platform::WriteI32(b, 16, kind);
        return b;
    };
    struct Case {
        int chair, kind;
        std::string chat;  // "" none
        int absent;        // m_bPrevAbsent afterwards, starting from 1 with 2 discards
        int discards;
    };
    host.seatNames[3] = "<c=1>north";
    const Case cases[] = {
        {1, 1, "<c=255>[系统]<c=4953725>south重新回到了游戏!\r\n", 0, 0},
        {3, 2, "<c=255>[系统]<c=4953725>＜c=1＞north离开了游戏!\r\n", 1, 2},  // markup in a name is shown, not obeyed
        {0, 6, "<c=255>闲家跟庄成功!\r\n", 1, 2},
        {0, 3, "", 1, 2},
        {7, 1, "", 1, 2},  // no such chair
    };
    for (const Case& c : cases) {
        host.chat.clear();
        game.calls.clear();
        game.m_bPrevAbsent = 1;
        game.m_nPrevDiscards = 2;
        game.OnPlayerLeaveReturn(body(c.chair, c.kind));
        EXPECT_EQ(host.chat, c.chat.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.chat}) << c.kind;
        EXPECT_EQ(game.m_bPrevAbsent, c.absent) << c.kind;
        EXPECT_EQ(game.m_nPrevDiscards, c.discards) << c.kind;
        EXPECT_EQ(game.calls == Calls{"sound 29012 17"}, c.kind == 6) << c.kind;
    }
    game.m_bPrevAbsent = 0;
    game.OnPlayerLeaveReturn(body(3, 2));
    EXPECT_EQ(game.m_bPrevAbsent, 1);
}

// Seat 0 away: drawn for while his count-down runs, discarded for by the
// count-down only after three discards by the hand flow.
TEST_F(Product, ThePlayerAwayIsPlayedForOnTheCountDown) {
    game.m_bPlaying = 1;
    game.m_bPrevAbsent = 1;
    game.SetClockPos(0);
    auto tick = [&] {
        conn.sent.clear();
        game.OnTimer(10000);
        return conn.sent.empty() ? std::string() : conn.sent[0].sender;
    };
    // Not drawn, no claim window: the draw goes out once 3 seconds passed.
    game.m_nClockSeconds = 9;
    EXPECT_EQ(tick(), "");                 // 8 left: 2 passed
    EXPECT_EQ(tick(), "SendDrawNoCheck");  // 7 left
    // In a claim window the limit is the window's 8 seconds.
    game.m_bClaimWindow = 1;
    game.m_nClockSeconds = 4;
    EXPECT_EQ(tick(), "");  // 3 left: 7 passed
    EXPECT_EQ(tick(), "SendDrawNoCheck");
    // Drawn: discarded for only after three discards by timer 11.
    game.m_bClaimWindow = 0;
    game.m_mjHand[0][0] = MJTILE{.nId = 200, .bStanding = 1, .bInUse = 1};
    for (int discards : {2, 3}) {
        game.m_nPrevDiscards = discards;
        game.m_nClockSeconds = 12;  // 15 − 11 = 4 seconds passed
        EXPECT_EQ(tick(), discards >= 3 ? "SendDiscardNoCheck" : "") << discards;
    }
    // Discard seconds of any size in the record: the time passed stays in
    // range, and none passed is none.
    host.info.Set(72, -0x7fffffff - 1);
    game.m_nClockSeconds = 12;
    EXPECT_EQ(tick(), "");
    host.info.Set(72, 15);
    // No longer away, or the clock not at him: nothing.
    game.m_bPrevAbsent = 0;
    game.m_nClockSeconds = 12;
    EXPECT_EQ(tick(), "");
    game.m_bPrevAbsent = 1;
    game.SetClockPos(6);
    game.m_nClockSeconds = 12;
    EXPECT_EQ(tick(), "");
}

TEST_F(Product, TimerElevenCountsTheDiscardsMadeForTheAbsentPlayer) {
    game.m_bPlaying = 1;
    game.SetClockPos(0);
    game.m_nClockSeconds = 0;
    game.m_mjHand[0][0] = MJTILE{.nId = 200, .bStanding = 1, .bInUse = 1};
    for (int i = 1; i <= 2; ++i) {
        game.m_nAutoDiscardTimer = 11;
        game.OnTimer(11);
        EXPECT_EQ(game.m_nPrevDiscards, i);
        EXPECT_EQ(game.m_bPrevAbsent, 1);
    }
    game.OnTimer(11);  // not running: nothing
    EXPECT_EQ(game.m_nPrevDiscards, 2);
}

TEST_F(Product, TheStartButtonAndTheLookOnRequest) {
    game.m_nTrustee = 2;
    game.m_nTrusteeTick = 1;
    host.ready = 0;
    game.OnStart();
    EXPECT_EQ(host.events, (Calls{"ready", "box 座位已满 65 30"}));
    EXPECT_EQ(game.m_nTrustee, 2u);
    host.events.clear();
    host.ready = 1;
    game.OnStart();
    EXPECT_EQ(host.events, (Calls{"ready", "started 1001 3 5 2"}));
    EXPECT_EQ(game.m_nTrustee, 0u);
    EXPECT_EQ(game.m_nTrusteeTick, 0u);
    EXPECT_EQ(game.calls, (Calls{"sound 29010 5"}));

    // A player asks no look-on; an onlooker does, once the hand runs.
    game.RequestLookOn();
    host.lookOn = 1;
    game.RequestLookOn();
    EXPECT_TRUE(conn.sent.empty());
    game.m_bPlaying = 1;
    host.events.clear();
    host.seatNames[2] = "<b>west";
    game.RequestLookOn();
    ASSERT_EQ(conn.sent.size(), 1u);
    EXPECT_EQ(conn.sent[0].code, MJ_REQ_LOOKON);
    EXPECT_EQ(host.events, (Calls{"timer 7 15000"}));
    EXPECT_EQ(host.chat.back(), " <c=255>请求＜b＞west给我看牌\r\n");
    host.events.clear();
    game.OnStart();
    EXPECT_TRUE(host.events.empty()) << "an onlooker has no start";
}

TEST_F(Product, TheHandEndSwitchesTrusteeModeOffAndNamesTheWinner) {
    game.ToggleTrustee();
    ASSERT_EQ(game.m_nTrustee, 3u);
    std::vector<std::uint8_t> record(MJ_LEN_ROUND_RECORD, 0);
    for (int winner : {1, 9, -1}) {
        (void)platform::WriteI32(record, 680, winner);
        host.sounds.clear();
        game.OnHandEnd(record);
        const bool voiced = std::count_if(host.sounds.begin(), host.sounds.end(),
                                          [](const std::string& s) { return s.find("hu1.wav") != std::string::npos; });
        EXPECT_EQ(voiced, winner == 1) << winner;
    }
    EXPECT_EQ(game.m_nTrustee, 0u);
    EXPECT_EQ(game.IsTrusteeIndicatorShown(), 0);
}

// Trustee mode on the count-down: the automatic player's choice is
// discarded on the second counted tick, through the product's discard.
TEST_F(Product, TrusteeModePlaysOnTheCountDown) {
    game.ToggleTrustee();
    ASSERT_EQ(game.m_nTrustee, 3u);
    // A pair, a run and one lone honour: the honour goes.
    Stand({Honour(5), Suit(0, 2), Suit(0, 3), Suit(0, 4), Suit(1, 7), Suit(1, 7, 1)});
    game.m_nPengTile = Suit(1, 7);
    game.m_nClockSeconds = 10;
    game.OnTimer(10000);
    EXPECT_TRUE(conn.sent.empty());
    game.OnTimer(10000);
    ASSERT_EQ(conn.sent.size(), 1u);
    EXPECT_EQ(conn.sent[0].code, MJ_REQ_DISCARD);
    EXPECT_EQ(platform::ReadI32(conn.sent[0].body, 104), Honour(5));
    EXPECT_EQ(game.m_nPengTile, -1);
    EXPECT_EQ(host.chat.front(), "<c=255>[系统]<c=4953725>游戏已进入系统托管状态，点击鼠标左键解除!\r\n");
}

// A count-down that still runs out while trustee mode is on: the drawn
// tile goes as on any expiry, and the mode stays on.
TEST_F(Product, ACountDownRunningOutInTrusteeModeLeavesItOn) {
    game.ToggleTrustee();
    ASSERT_EQ(game.IsTrusteeIndicatorShown(), 1);
    host.chat.clear();
    host.clockRunning = 1;
    Stand({Suit(2, 8), Suit(0, 1), Suit(0, 2)});
    game.m_nClockSeconds = 1;
    game.OnTimer(10000);
    ASSERT_EQ(conn.sent.size(), 1u);
    EXPECT_EQ(conn.sent[0].code, MJ_REQ_DISCARD);
    EXPECT_EQ(platform::ReadI32(conn.sent[0].body, 104), Suit(2, 8));
    EXPECT_EQ(game.m_nTrustee, 3u);
    EXPECT_EQ(game.IsTrusteeIndicatorShown(), 1);
    EXPECT_TRUE(host.chat.empty()) << host.chat.front();
}

TEST_F(Product, ThePanelsReadTheTable) {
    host.info.Set(84, 1);   // a silver table
    host.info.Set(36, 50);  // its stake
    host.info.Set(44, 3);   // the dealer's chair: seat 0 for own chair 2
    host.info.Set(92, 4);   // dice
    host.info.Set(96, 9);
    for (int p = 0; p < 150; ++p) game.m_mjWall[static_cast<std::size_t>(p)].bInUse = p % 10 == 0;
    EXPECT_EQ(game.CountWallTiles(), 15);  // places 0-143 only
    game.DrawInfoPanel();
    ASSERT_EQ(game.panel.size(), 7u);
    EXPECT_EQ(game.panel[3].strPicture, "台两图标");
    EXPECT_EQ(game.panel[5].nSrcX, 12);  // tens of 15
    game.ShowBaseStake();
    EXPECT_EQ(game.panel.size(), 4u);
    EXPECT_EQ(game.diceSeat, 0);
    EXPECT_EQ(game.dice, 1u) << "the die of 9 is not drawn";
    game.ShowDicePanel(0);
    EXPECT_EQ(game.diceSeat, -1);
}

}  // namespace

// The settlement: each hand's end goes to the window's view; closing it
// readies the table for the next hand unless a hand already runs again, and
// a watcher gets no start button.
class SettlementGame : public ProductGame {
public:
    using ProductGame::ProductGame;
    Calls table;
    void ShowStartControl() override { table.push_back("start"); }
    void EnableTrusteeButton(int enable) override { table.push_back("trustee " + std::to_string(enable)); }
    void ShowSystemButtons(int show) override { table.push_back("system " + std::to_string(show)); }
};

struct SettlementView : CTarqGame::ISettlementView {
    std::vector<std::size_t> shown;
    void ShowSettlement(MJBody record) override { shown.push_back(record.size()); }
};

TEST(ProductSettlement, TheHandEndShowsItAndClosingItReadiesTheTable) {
    struct Case {
        int running, playing, lookOn;
        Calls buttons;
        bool reset;
    };
    const Case cases[] = {{0, 0, 0, {"trustee 1", "system 0", "start"}, true},
                          {1, 0, 0, {}, false},
                          {0, 1, 0, {}, false},
                          {0, 0, 1, {}, true}};
    for (const Case& c : cases) {
        ProductHost host;
        SettlementGame game{host, host.engine, host.resources};
        SettlementView view;
        std::vector<std::uint8_t> record(MJ_LEN_ROUND_RECORD, 0);
        game.OnHandEnd(record);  // no view yet: nothing to show it in
        game.SetSettlementView(&view);
        game.OnHandEnd(record);
        EXPECT_EQ(view.shown, std::vector<std::size_t>{record.size()});

        host.gameRunning = c.running;
        host.lookOn = c.lookOn;
        game.m_bPlaying = c.playing;
        host.info.Set(56, 0x101);
        host.plates.SetDealerFlags(1);
        host.plates.SetReadyFlags(1);
        game.table.clear();
        game.OnSettlementClosed();
        EXPECT_EQ(game.table, c.buttons) << c.running << c.playing << c.lookOn;
        EXPECT_EQ(host.info.GetTableFlags(), c.reset ? 0 : 0x101);
        EXPECT_EQ(host.plates.GetPlate(0)->bReady, c.reset ? 0 : 1);
        EXPECT_EQ(host.plates.GetPlate(0)->bDealer, c.reset ? 0 : 1);
    }
}
