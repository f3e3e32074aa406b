// Trustee mode: switching it on and off, the count of expired turns, and the
// moves it makes on the count-down's ticks, against a table that records
// every action.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "mahjong/table/MJGame2.h"
#include "mahjong/tarq/TarqAutoPlayer.h"
#include "mahjong/tarq/TarqTrustee.h"
#include "tests/mahjong/FakeMJHost.h"
#include "tests/mahjong/ProductRulesGame.h"
#include "tests/mahjong/TileIds.h"

namespace {

class RecordingTable : public ITarqTrusteeTable {
public:
    std::set<int> offered;
    int indicator = 0;
    std::vector<std::string> calls;

    int IsOptionOffered(int option) override { return offered.count(option) ? 1 : 0; }
    void OnHu() override { calls.push_back("hu"); }
    void OnGang() override { calls.push_back("gang"); }
    void OnPeng() override { calls.push_back("peng"); }
    void OnPass() override { calls.push_back("pass"); }
    void ExecConcealedGang(int tile) override { calls.push_back("concealed " + std::to_string(tile)); }
    void ExecAddedGang(int tile) override { calls.push_back("added " + std::to_string(tile)); }
    void DeclareFlower(int place) override { calls.push_back("flower " + std::to_string(place)); }
    void DiscardTile(int place) override { calls.push_back("discard " + std::to_string(place)); }
    int IsTrusteeIndicatorShown() override { return indicator; }
    void ShowTrusteeIndicator(int show) override {
        indicator = show;
        calls.push_back("indicator " + std::to_string(show));
    }
    void SetTrusteeMouse(int on) override { calls.push_back("mouse " + std::to_string(on)); }
    void EnableTrusteeButton(int enable) override { calls.push_back("button " + std::to_string(enable)); }
    void AddChatLine(const std::string& line) override { calls.push_back(line); }
};

class Trustee : public ::testing::Test {
protected:
    FakeMJHost host;
    ProductRulesGame game{host, host.engine, host.resources};
    CTarqAutoPlayer player{game};
    RecordingTable table;
    CTarqTrustee trustee{game, player, table};

    void SetUp() override {
        host.info.Set(136, Suit(0, 9));  // the joker face
        game.m_nTrustee = 3;
    }
    void Stand(int place, int id, int locked = 0) {
        game.m_mjHand[kMJLocalSeat][static_cast<std::size_t>(place)] = MJTILE{
            .nId = id, .bStanding = 1, .bInUse = 1, .bLocked = locked};
    }
    void Meld(int place, int id) {
        game.m_mjHand[kMJLocalSeat][static_cast<std::size_t>(place)] = MJTILE{
            .nId = id, .nFace = 1, .bInUse = 1, .nMeld = kMJMeldPeng};
    }
    // Two ticks: the move is made on the second.
    std::vector<std::string> Move() {
        table.calls.clear();
        trustee.TrusteeStep();
        EXPECT_TRUE(table.calls.empty()) << "moved on the first tick";
        trustee.TrusteeStep();
        return table.calls;
    }
};

using Calls = std::vector<std::string>;

TEST_F(Trustee, SwitchesOnAndOffByTheIndicator) {
    game.m_nTrustee = 0;
    trustee.ToggleTrustee();
    EXPECT_EQ(table.calls,
              (Calls{"indicator 1", "<c=255>[系统]<c=4953725>游戏已进入系统托管状态，点击鼠标左键解除!\r\n", "mouse 1",
                     "button 0"}));
    EXPECT_EQ(game.m_nTrustee, 3u);

    table.calls.clear();
    trustee.ToggleTrustee();
    EXPECT_EQ(table.calls, (Calls{"indicator 0", "<c=255>[系统]<c=4953725>系统托管终止!\r\n", "mouse 0", "button 1"}));
    EXPECT_EQ(game.m_nTrustee, 0u);

    // An onlooker's switch and ticks do nothing.
    host.lookOn = 1;
    table.calls.clear();
    trustee.ToggleTrustee();
    game.m_nTrustee = 3;
    table.offered = {kMJOptionPass};
    trustee.TrusteeStep();
    trustee.TrusteeStep();
    EXPECT_TRUE(table.calls.empty());
}

TEST_F(Trustee, ThreeExpiredTurnsInARowSwitchItOnAndFurtherOnesLeaveItOn) {
    game.m_nTrustee = 0;
    EXPECT_EQ(game.CountExpiredTurn(), 0);
    EXPECT_EQ(game.CountExpiredTurn(), 0);
    EXPECT_EQ(game.CountExpiredTurn(), 1);
    trustee.ToggleTrustee();
    EXPECT_TRUE(game.IsTrusteeOn());
    // A count-down that still runs out while the mode is on.
    EXPECT_EQ(game.CountExpiredTurn(), 0);
    EXPECT_EQ(game.m_nTrustee, 3u);
    EXPECT_TRUE(game.IsTrusteeOn());
}

TEST_F(Trustee, MovesInPriorityOrderAndNeverChows) {
    using O = std::set<int>;
    Stand(0, Suit(2, 5));  // the drawn tile: the player must discard
    struct Case {
        const char* name;
        O offered;
        Calls calls;
    };
    const std::vector<Case> cases = {
        {"win first", {kMJOptionHu, kMJOptionGang, kMJOptionPeng, kMJOptionPass}, {"hu"}},
        {"kong on a discard", {kMJOptionGang, kMJOptionPeng, kMJOptionPass}, {"gang"}},
        {"pung", {kMJOptionPeng, kMJOptionChi, kMJOptionPass}, {"peng"}},
        {"chow passed", {kMJOptionChi, kMJOptionPass}, {"pass"}},
        {"pass", {kMJOptionPass}, {"pass"}},
        {"discard", {}, {"discard 0"}},
    };
    game.SetClockPos(6);
    for (const Case& c : cases) {
        table.offered = c.offered;
        EXPECT_EQ(Move(), c.calls) << c.name;
    }
}

TEST_F(Trustee, CountsOnlyTicksThatConcernThePlayer) {
    Stand(0, Suit(2, 5));
    // The clock points elsewhere and nothing is offered: not counted.
    game.SetClockPos(2);
    for (int i = 0; i < 5; ++i) trustee.TrusteeStep();
    EXPECT_TRUE(table.calls.empty());
    EXPECT_EQ(game.m_nTrusteeTick, 0u);

    // A pass offered counts; the count carries over to the own turn.
    table.offered = {kMJOptionPass};
    trustee.TrusteeStep();
    EXPECT_TRUE(table.calls.empty());
    table.offered = {};
    game.SetClockPos(6);
    trustee.TrusteeStep();
    EXPECT_EQ(table.calls, Calls{"discard 0"});
    EXPECT_EQ(game.m_nTrusteeTick, 0u);

    // Mode off: no tick counts.
    game.m_nTrustee = 2;
    table.calls.clear();
    trustee.TrusteeStep();
    trustee.TrusteeStep();
    EXPECT_TRUE(table.calls.empty());
}

TEST_F(Trustee, OwnKongConcealedOrAddedThenGoesOn) {
    game.SetClockPos(6);
    const int east = Honour(1);
    // Four easts standing, the rest locked by the kong marking.
    Stand(0, Honour(1, 3));
    Stand(1, east);
    Stand(2, Honour(1, 1));
    Stand(3, Honour(1, 2));
    Stand(4, Suit(2, 5), 1);
    table.offered = {kMJOptionGang};
    EXPECT_EQ(Move(), (Calls{"gang", "concealed " + std::to_string(Honour(1, 2)), "discard 0"}));

    // The drawn east to a melded pung of easts.
    for (int p = 1; p < 4; ++p) Meld(p, Honour(1, p - 1));
    game.m_mjHand[kMJLocalSeat][4].bLocked = 1;
    EXPECT_EQ(Move(), (Calls{"gang", "added " + std::to_string(Honour(1, 3)), "discard 4"}));

    // A kong offered along with a pass.
    table.offered = {kMJOptionGang, kMJOptionPass};
    EXPECT_EQ(Move(), Calls{"gang"});

    // The other copy is nowhere in the hand: the move ends there.
    table.offered = {kMJOptionGang};
    Stand(0, Honour(2));
    game.m_mjHand[kMJLocalSeat][4].bLocked = 1;
    EXPECT_EQ(Move(), Calls{"gang"});
}

TEST_F(Trustee, DeclaresAChosenFlowerAndLetsADrawnJokerGoOnlyWhenNothingElseCan) {
    game.SetClockPos(6);
    const int joker = Suit(0, 9, 1);
    // A flower beside a pair: the flower is the choice, and it is declared.
    Stand(0, joker);
    Stand(1, Honour(1));
    Stand(2, Honour(1, 1));
    Stand(3, 136);
    EXPECT_EQ(Move(), Calls{"flower 3"});

    // Nothing but the drawn joker: it goes, the turn is not lost.
    for (int p = 1; p < 4; ++p) game.m_mjHand[kMJLocalSeat][static_cast<std::size_t>(p)] = MJTILE{};
    EXPECT_EQ(Move(), Calls{"discard 0"});
}

}  // namespace
