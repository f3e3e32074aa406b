// The hand flow on a virtual clock: the clock hand's paths, the count-down
// tick and its sounds, what happens when a count-down runs out, the timers
// that play for seat 0, the deal and flower events, the own kong check and
// the dice order.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mahjong/table/MJGame2.h"
#include "mahjong/rules/MJHandFlow.h"
#include "platform/ByteFields.h"
#include "tests/mahjong/FakeMJHost.h"
#include "tests/mahjong/TimerHost.h"
#include "tests/mahjong/TileIds.h"

namespace {

// Checks how a mahjong turn runs down and what is then done for the player, without real time
// passing. FlowGame overrides actions, sounds, events and clock drawing with recorders that return
// fixed results, so a test sees which action was chosen but not its effect on the table. The Flow
// fixture clears the table, marks the game as playing, sets the record's seconds and starts the
// clock. Tests then write state straight into the game's members, advance the host or call
// StartAutoTimers, and compare what was recorded. The records keep growing, so tests clear them
// between cases.
class FlowGame : public CMJGame2 {
public:
    using CMJGame2::CMJGame2;
    // Sounds and actions in the order they were made, each as one line of text with its arguments.
    std::vector<std::string> calls;
    std::vector<std::pair<long, std::string>> events;  // (delay, code seat)
    // Holds the clock position at each DrawClock, so a walk can be checked step by step and not
    // just by where it ends.
    std::vector<int> clockPositions;
    // Both stay 0 in these tests, while the other actions report 1. A chow that returns 0 is what
    // sends the count-down on to a draw.
    int execChiResult = 0, execAddedResult = 0;
    void Note(std::string s) { calls.push_back(std::move(s)); }
    int GetTileCount() override { return 144; }
    int GetFlowerCount() override { return 8; }
    void PlayTableSound(int sound, int flags) override {
        Note("sound " + std::to_string(sound) + " " + std::to_string(flags));
    }
    // The delay arrives last but is stored first, so an expected list reads as a timeline.
    void QueueGameEvent(int code, int data, int ms) override {
        events.push_back({ms, std::to_string(code) + " " + std::to_string(data)});
    }
    void DrawClock() override { clockPositions.push_back(m_nClockPos); }
    void RebindControls() override { Note("rebind"); }
    int ExecPeng() override {
        Note("peng");
        return 1;
    }
    int ExecChi() override {
        Note("chi");
        return execChiResult;
    }
    int ExecExposedGang() override {
        Note("gang");
        return 1;
    }
    int ExecAddedGang(int tile) override {
        Note("added " + std::to_string(tile));
        return execAddedResult;
    }
    int DeclareWin() override {
        Note("win");
        return 1;
    }
    int DeclareFlower(int place) override {
        Note("flower " + std::to_string(place));
        return 1;
    }
    int DiscardTile(int place) override {
        Note("discard " + std::to_string(place));
        return 1;
    }
    void DrawTile() override { Note("draw"); }
    void ToggleTrustee() override { Note("trustee"); }
    void TrusteeStep() override { Note("trustee step"); }
    int SendDrawOnBehalf() override {
        Note("draw for seat 0");
        return 1;
    }
    int SendDiscardOnBehalf() override {
        Note("discard for seat 0");
        return 1;
    }
    // Searches everything since the last clear, so a check that something did not happen needs
    // calls cleared beforehand.
    bool Has(const std::string& s) const { return std::find(calls.begin(), calls.end(), s) != calls.end(); }
};

// Own chair 2: chair 3 sits at seat 0, chair 0 at seat 1, chair 1 at seat 2.
struct Flow : ::testing::Test {
    // Must be declared before game, which is constructed from the host and its parts; members are
    // initialised in declaration order.
    TimerHost host;
    FlowGame game{host, host.engine, host.resources};
    void SetUp() override {
        game.ClearTable();
        game.m_bPlaying = 1;
        host.info.Set(72, 15);  // discard-turn seconds
        host.info.Set(156, 8);  // claim-window seconds
        host.info.Set(160, 3);  // extra seconds
        host.StartClockTimer();
    }
    auto& Hand(int seat) { return game.m_mjHand[static_cast<std::size_t>(seat)]; }
    // Puts a standing tile at a place. Place 0 is the drawn tile's; tests that need a laid group
    // clear bStanding afterwards and set nMeld themselves.
    void Hold(int seat, int place, int id) {
        MJTILE& t = Hand(seat)[static_cast<std::size_t>(place)];
        t.nId = id;
        t.bInUse = t.bStanding = 1;
    }
};

TEST(MJClockHand, PathsBetweenPositions) {
    struct Row {
        int from, to;
        std::vector<int> path;
    };
    // The dial has positions 0 to 7, and a seat points to twice its number, so the local seat 3 is
    // 6. A path leaves out its start and includes its end. The hand goes the shorter way round: 0
    // to 6 is 7, 6. When both ways take four steps it goes down, as in 2 to 6 over 1, 0, 7. An odd
    // target, or one equal to the start, gives no path.
    const Row rows[] = {
        {0, 6, {7, 6}}, {6, 0, {7, 0}},       {2, 6, {1, 0, 7, 6}}, {6, 2, {5, 4, 3, 2}}, {0, 2, {1, 2}},
        {6, 4, {5, 4}}, {4, 0, {3, 2, 1, 0}}, {3, 6, {}},           {4, 4, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.from) + "->" + std::to_string(r.to));
        const auto path = MJClockHandPath(r.from, r.to);
        std::vector<int> got;
        // The path comes back with unused entries set to -1, which are no positions and are left
        // out of the comparison.
        for (int p : path)
            if (p != -1) got.push_back(p);
        EXPECT_EQ(got, r.path);
    }
}

TEST_F(Flow, TheClockHandWalksItsPathAndRebindsAroundTheLocalPlayer) {
    // Position 6 is the local seat, so this move hands him the turn and the controls must be bound
    // again. The later move from 4 to 2 concerns other seats and must not rebind.
    game.KX_MoveClockHand(2, 6);
    EXPECT_EQ(game.clockPositions, (std::vector<int>{1, 0, 7, 6}));
    EXPECT_EQ(game.m_nClockTarget, 6);
    EXPECT_EQ(game.m_bClockMoving, 1);
    EXPECT_TRUE(game.Has("rebind"));
    game.calls.clear();
    game.clockPositions.clear();
    game.KX_MoveClockHand(4, 2);
    EXPECT_FALSE(game.Has("rebind"));
    // An odd target is logged and kept; a position off the dial is dropped.
    game.KX_MoveClockHand(2, 3);
    EXPECT_EQ(host.logs.back(), "KX_MoveClockHand()ERROR,nEnd%2==1");
    EXPECT_EQ(game.m_nClockTarget, 3);
    game.KX_MoveClockHand(3, -2);
    EXPECT_EQ(game.m_nClockTarget, 3);
    game.KX_Moveing(nullptr);
    EXPECT_EQ(host.logs.back(), "一个错误的数据KX_Moveing");
    // An entry of 8 is one step past 7 and lands on position 0. The step marks the entry it used
    // with -1, and the 4 behind it is not applied by the same call.
    int path[10] = {8, 4, -1, -1, -1, -1, -1, -1, -1, -1};
    game.KX_Moveing(path);
    EXPECT_EQ(game.m_nClockPos, 0);
    EXPECT_EQ(path[0], -1);
}

TEST_F(Flow, TheTickSoundsOnlyTheLastSecondsOfADiscardTurn) {
    for (const int discardPhase : {1, 0}) {
        SCOPED_TRACE(discardPhase);
        game.calls.clear();
        game.m_bDiscardPhase = discardPhase;
        // Two ticks above the sounding range: the ticks to 7 and 6 are silent, then 5 down to 0
        // play 29000 plus the seconds left.
        game.m_nClockSeconds = 8;
        game.SetClockPos(2);  // another seat moves: nothing to play at 0
        host.Advance(game, 8000);
        std::vector<std::string> sounds;
        // A prefix test: rfind with start 0 can match at the beginning of the text only.
        for (const auto& c : game.calls)
            if (c.rfind("sound", 0) == 0) sounds.push_back(c);
        if (discardPhase)
            EXPECT_EQ(sounds, (std::vector<std::string>{"sound 29005 1", "sound 29004 1", "sound 29003 1",
                                                        "sound 29002 1", "sound 29001 1", "sound 29000 1"}));
        else EXPECT_TRUE(sounds.empty());
        EXPECT_EQ(game.GetClockSeconds(), 0);
        // Ticks at 0 count no further.
        host.Advance(game, 3000);
        EXPECT_EQ(game.GetClockSeconds(), 0);
    }
    // Another view timer id above the clock's is not the count-down.
    game.m_nClockSeconds = 5;
    game.OnTimer(10001);
    EXPECT_EQ(game.GetClockSeconds(), 5);
    // In trustee mode every tick may make a move.
    game.m_nTrustee = 3;
    // Five seconds are left and two pass, so the count-down does not run out here and the steps
    // come from the ticks alone.
    game.calls.clear();
    host.Advance(game, 2000);
    EXPECT_EQ(std::count(game.calls.begin(), game.calls.end(), "trustee step"), 2);
}

TEST_F(Flow, TimersPlayForSeatZeroOnlyWhileHeIsStillToMove) {
    // Seat 0 to draw after a claim window: extra 3 + 2 seconds.
    game.SetClockPos(0);
    game.m_bClaimWindow = 1;
    game.m_nClockSeconds = 1;
    // This tick takes the last second away, and the count-down running out is what starts the draw
    // timer. The next two advances test its 5000 ms to the millisecond.
    host.Advance(game, 1000);
    host.Advance(game, 4999);
    EXPECT_FALSE(game.Has("draw for seat 0"));
    host.Advance(game, 1);
    EXPECT_TRUE(game.Has("draw for seat 0"));
    // The timer fires once: both the game's own id and the host's entry 10 are gone afterwards, or
    // seat 0 would be made to draw again.
    EXPECT_EQ(game.m_nAutoDrawTimer, 0);
    EXPECT_EQ(host.timers.count(10), 0u);

    // Outside a claim window, the claim seconds on top: 13 s.
    game.calls.clear();
    game.m_bClaimWindow = 0;
    game.StartAutoTimers();
    host.Advance(game, 12999);
    EXPECT_FALSE(game.Has("draw for seat 0"));
    host.Advance(game, 1);
    EXPECT_TRUE(game.Has("draw for seat 0"));

    // His discard after 5 s, not a moment before; nothing when his own move
    // came first.
    Hold(0, 0, kMJUnknownTile);
    // With place 0 in use seat 0 has drawn and owes a discard, so StartAutoTimers sets timer 11
    // instead of the draw timer 10.
    for (const bool moved : {false, true}) {
        game.calls.clear();
        game.SetClockPos(0);
        // Ticks at 0 do nothing, so the clock cannot run out again during the wait and start a
        // second timer.
        game.m_nClockSeconds = 0;
        game.StartAutoTimers();
        if (moved) game.StopAutoTimers();
        host.Advance(game, 4999);
        EXPECT_FALSE(game.Has("discard for seat 0"));
        host.Advance(game, 1);
        EXPECT_EQ(game.Has("discard for seat 0"), !moved);
    }
    // Nor when the clock moved on, the game stopped, or for an onlooker.
    for (int c = 0; c < 3; ++c) {
        game.calls.clear();
        game.SetClockPos(0);
        game.StartAutoTimers();
        // The change comes after the timer was started, so refusing to start it would not be
        // enough: the discard must still be held back when the 5 seconds are over.
        if (c == 0) game.SetClockPos(6);
        if (c == 1) game.m_bPlaying = 0;
        if (c == 2) host.lookOn = 1;
        host.Advance(game, 5000);
        EXPECT_FALSE(game.Has("discard for seat 0")) << c;
        // Put back for the next round, which must fail for its own reason and not because of this
        // one.
        game.m_bPlaying = 1;
        host.lookOn = 0;
    }
}

// The record may carry any word as its seconds: the timers for seat 0 take
// them bounded, and their periods stay within an int.
TEST_F(Flow, TheTimersForSeatZeroTakeTheRecordsSecondsBounded) {
    // The bound applies to each record value on its own. Unbounded, 0x02000000 seconds would be
    // about 33.5 billion milliseconds, far beyond a 32-bit int.
    constexpr int kMax = kMJMaxTableSeconds;
    struct Row {
        const char* name;
        int extra, claim, claimWindow, drawn;
        int timer, ms;
    };
    // A discard waits the extra seconds plus 2. A draw waits the same, and outside a claim window
    // the claim seconds as well, so extra 3 with a huge claim value gives 3 + 2 + kMax seconds.
    // Negative values count as 0, which leaves the fixed 2 seconds.
    const Row rows[] = {
        {"huge extra, his discard", 0x02000000, 8, 0, 1, 11, kMax * 1000 + 2000},
        {"huge extra, his draw", 0x7fffffff, 8, 1, 0, 10, (kMax + 2) * 1000},
        {"huge claim seconds on top", 3, 0x02000000, 0, 0, 10, (3 + 2 + kMax) * 1000},
        {"negative seconds count as none", -5, -0x7fffffff, 0, 0, 10, 2000},
        {"negative extra, his discard", -0x7fffffff, 8, 0, 1, 11, 2000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        host.info.Set(160, r.extra);
        host.info.Set(156, r.claim);
        game.ClearTable();
        // Removes the timer of the previous row, which would satisfy the check below. The clock's
        // own timer goes with it and has to be started again.
        host.timers.clear();
        host.StartClockTimer();
        game.SetClockPos(0);
        game.m_bClaimWindow = r.claimWindow;
        if (r.drawn) Hold(0, 0, kMJUnknownTile);
        game.StartAutoTimers();
        // Must stop the test here, because the lookup by index on the next line would create a
        // missing entry.
        ASSERT_EQ(host.timers.count(r.timer), 1u);
        EXPECT_EQ(host.timers[r.timer].second, r.ms);
    }
}

// Seat 0 adds the fourth tile to his pung late in his turn: his count-down
// starts again from the discard-turn seconds, and only when it has run out
// does his discard timer start, with its own 5 s.
TEST_F(Flow, AnAddedKongRestartsTheTurnSoTheDiscardTimerWaitsForIt) {
    // Lays copies 0, 1 and 2 at places 17, 16 and 15. Laid groups grow downwards from 17, so the
    // fourth tile belongs at place 14.
    for (int p = 17; p > 14; --p) {
        Hold(0, p, Suit(1, 4, 17 - p));
        Hand(0)[static_cast<std::size_t>(p)].bStanding = 0;
        Hand(0)[static_cast<std::size_t>(p)].nMeld = kMJMeldPeng;
    }
    Hold(0, 0, kMJUnknownTile);
    game.SetClockPos(0);
    game.m_bDiscardPhase = 1;
    // Late in the turn on purpose: with 2 seconds left, a restart to 15 cannot be mistaken for the
    // old count-down running on.
    game.m_nClockSeconds = 2;
    std::vector<std::uint8_t> body(64, 0);
    // The word at 12 is chair 3, which is seat 0 for own chair 2, and the word at 20 is the copy
    // missing from the pung.
    const std::pair<std::size_t, int> words[] = {{12, 3}, {20, Suit(1, 4, 3)}, {40, kMJUnknownTile}, {44, 100}};
    for (auto [offset, value] : words) (void)platform::WriteI32(body, offset, value);
    ASSERT_EQ(game.OnTableNotify(MJN_ADDED_GANG, body), 1);
    EXPECT_EQ(Hand(0)[14].nMeld, kMJMeldGang);
    // Seat 0 still has a tile at place 0 after the kong, so he has to discard and timer 11 is the
    // right one to expect.
    EXPECT_EQ(Hand(0)[0].bInUse, 1);
    EXPECT_EQ(game.GetClockSeconds(), 15);
    // Fourteen full ticks have passed, so one second is left and the discard timer must not exist
    // yet.
    host.Advance(game, 14999);
    EXPECT_EQ(game.GetClockSeconds(), 1);
    EXPECT_EQ(host.timers.count(11), 0u);
    host.Advance(game, 1);
    ASSERT_EQ(host.timers.count(11), 1u);
    // The host keeps each timer as its due time and its period. The period is the 3 extra seconds
    // plus 2.
    EXPECT_EQ(host.timers[11], std::make_pair(host.now + 5000, 5000));
    host.Advance(game, 4999);
    EXPECT_FALSE(game.Has("discard for seat 0"));
    host.Advance(game, 1);
    EXPECT_TRUE(game.Has("discard for seat 0"));
}

TEST_F(Flow, WhatACountDownThatRanOutDoesForTheLocalPlayer) {
    // What the table holds when the count-down ends. Drawn and both Raised setups fill the local
    // place 0; the Raised ones also lift a fourth tile and lay its three copies, as a pung or as a
    // chow.
    enum Setup { None, Drawn, Seat0Discarded, RaisedInPung, RaisedAlone };
    struct Row {
        const char* name;
        int pending, state, pointTo;
        Setup setup;
        std::vector<std::string> calls;
        int pendingAfter, stateAfter;
    };
    const int kFourth = Suit(1, 4, 3);
    const std::string added = "added " + std::to_string(kFourth);
    // Choice state 1 is a pung, 2 a kong, 3 a chow and 4 a win. With a claim pending the chosen
    // action is carried out. A kong while the clock points to 4 takes the discard; at 6 it adds
    // the raised tile to a laid pung. Without a pending claim the clock at 6 means the player's
    // own turn: a drawn tile is discarded, and with none drawn he draws.
    const Row rows[] = {
        {"pung claim", 1, 1, 4, None, {"peng"}, 1, 0},
        {"kong on a discard", 1, 2, 4, None, {"gang"}, 0, 0},
        {"added kong", 1, 2, 6, RaisedInPung, {added}, 0, 0},
        {"kong choice, no pung", 1, 2, 6, RaisedAlone, {}, 0, 0},
        {"win", 1, 4, 4, None, {"win"}, 0, 0},
        {"chow fails: draw", 1, 3, 6, Seat0Discarded, {"chi", "draw"}, 0, 0},
        {"own turn ran out", 0, 0, 6, Drawn, {"discard 0"}, 0, 0},
        {"own kong choice left", 0, 2, 6, Drawn, {"discard 0"}, 0, 0},
        {"seat 0's discard unclaimed", 0, 0, 6, Seat0Discarded, {"draw"}, 0, 0},
        {"another seat moves", 0, 0, 2, Drawn, {}, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        game.ClearTable();
        game.m_nTrustee = 0;
        // Has to follow ClearTable, which sets the choice state back to 0.
        game.m_bClaimPending = r.pending;
        game.m_nChoiceState = r.state;
        game.SetClockPos(r.pointTo);
        if (r.setup == Drawn || r.setup == RaisedInPung || r.setup == RaisedAlone) Hold(3, 0, Suit(2, 9));
        // Seat 0's latest discard is on show and nobody took it, so the next thing for the local
        // player is to draw.
        if (r.setup == Seat0Discarded) game.m_mjCurrent[0].bInUse = 1;
        if (r.setup == RaisedInPung || r.setup == RaisedAlone) {
            Hold(3, 1, kFourth);
            // The raised tile is the player's pick, and its id is what the added kong receives.
            Hand(3)[1].bRaised = 1;
            for (int p = 17; p > 14; --p) {
                Hold(3, p, Suit(1, 4, 17 - p));
                Hand(3)[static_cast<std::size_t>(p)].bStanding = 0;
                // The same three tiles in both setups; the kind of the group alone decides whether
                // a fourth may be added.
                Hand(3)[static_cast<std::size_t>(p)].nMeld = r.setup == RaisedInPung ? kMJMeldPeng : kMJMeldChi;
            }
        }
        game.calls.clear();
        game.StartAutoTimers();
        std::vector<std::string> actions;
        // Rebinding is a side effect of the clock and says nothing about which action was chosen.
        for (const auto& c : game.calls)
            if (c != "rebind") actions.push_back(c);
        EXPECT_EQ(actions, r.calls);
        EXPECT_EQ(game.m_bClaimPending, r.pendingAfter);
        EXPECT_EQ(game.GetChoiceState(), r.stateAfter);
        for (int b = 1; b <= 5; ++b) EXPECT_EQ(game.IsOperateButtonEnabled(b), 0);
        // A draw opens a fresh discard turn, so the clock must be back at the 15 discard-turn
        // seconds.
        if (r.calls == std::vector<std::string>{"draw"}) {
            EXPECT_EQ(game.IsDiscardPhase(), 1);
            EXPECT_EQ(game.GetClockSeconds(), 15);
        }
    }
    // An onlooker's count-down does nothing; a stopped clock only disables.
    host.lookOn = 1;
    // Enabled first so that the two cases differ: the onlooker's call leaves the button on, the
    // stopped clock turns it off.
    game.EnableOperateButton(5, 1);
    game.StartAutoTimers();
    EXPECT_EQ(game.IsOperateButtonEnabled(5), 1);
    host.lookOn = 0;
    host.KillTableTimer(TimerHost::kClockId);
    game.calls.clear();
    // Sets up what would otherwise be discarded, so an empty list of calls shows that the stopped
    // clock prevented it.
    Hold(3, 0, Suit(2, 9));
    game.SetClockPos(6);
    game.StartAutoTimers();
    EXPECT_EQ(game.IsOperateButtonEnabled(5), 0);
    EXPECT_TRUE(game.calls.empty());
}

TEST_F(Flow, ThreeOwnTurnsRunningOutSwitchTrusteeModeOn) {
    game.SetClockPos(6);
    for (int turn = 1; turn <= 4; ++turn) {
        SCOPED_TRACE(turn);
        game.calls.clear();
        // On the second turn the drawn tile is a flower, which is declared instead of discarded.
        // That turn counts towards the three all the same.
        Hold(3, 0, turn == 2 ? Flower(1) : Suit(0, turn));
        game.StartAutoTimers();
        EXPECT_TRUE(game.Has(turn == 2 ? "flower 0" : "discard 0"));
        // The switch is made once, on the third turn, and the fourth must not toggle the mode
        // back.
        EXPECT_EQ(game.Has("trustee"), turn == 3);
    }
}

TEST_F(Flow, TheDealAndTheFlowerShowQueueTheirEvents) {
    host.info.Set(44, 0);  // the dealer is chair 0: seat 1
    game.DealAnimation();
    // The seats are dealt in turn order from the dealer, 1, 0, 3, 2, half a second apart. The
    // closing event comes one interval after the last seat, at 4 * 500 ms.
    const std::vector<std::pair<long, std::string>> deal = {
        {0, "210003 1"}, {500, "210003 0"}, {1000, "210003 3"}, {1500, "210003 2"}, {2000, "210004 0"}};
    EXPECT_EQ(game.events, deal);
    // The dealer holds a fourteenth tile at place 0.
    EXPECT_EQ(Hand(1)[0].bInUse, 1);
    // The others hold thirteen tiles at places 1 to 13 and keep place 0 free, since a tile there
    // means that the seat has drawn.
    EXPECT_EQ(Hand(0)[0].bInUse, 0);
    EXPECT_EQ(Hand(0)[13].bInUse, 1);

    game.events.clear();
    game.RevealFlowers();
    EXPECT_EQ(game.events, (std::vector<std::pair<long, std::string>>{{300, "210006 0"}}));
    // Each seat with flowers takes 300 ms, and the closing event follows 300 ms after the last
    // slot: 2 * 300 + 300 = 900. With no flowers it comes at 300. A flower at place 1 counts as
    // well as one at place 0.
    game.m_mjFlower[3][0].bInUse = 1;
    game.m_mjFlower[2][1].bInUse = 1;
    game.events.clear();
    game.RevealFlowers();
    EXPECT_EQ(game.events,
              (std::vector<std::pair<long, std::string>>{{0, "210005 3"}, {300, "210005 2"}, {900, "210006 0"}}));
    game.calls.clear();
    game.ShowSeatFlowers(0);
    game.ShowSeatFlowers(2);
    game.ShowSeatHand(1);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"sound 29103 5", "sound 29103 1"}));
}

TEST_F(Flow, TheFirstTurnStartsTheClockUnlessTheHandMovedAlready) {
    host.info.Set(52, 2);      // the turn is the own chair's
    host.info.Set(56, 0x101);  // ... and he has drawn
    // The clock is stopped first, so that StartTurnClock has to start it itself.
    host.KillTableTimer(TimerHost::kClockId);
    game.StartTurnClock();
    EXPECT_EQ(host.clockRunning, 1);
    EXPECT_EQ(game.m_nClockPos, 6);
    EXPECT_EQ(game.GetClockSeconds(), 15);
    EXPECT_TRUE(game.Has("rebind"));
    // Without the 0x100 bit nobody has drawn yet, so the clock gets the 8 claim-window seconds.
    // Chair 3 is seat 0, position 0.
    host.info.Set(56, 0x1);
    host.info.Set(52, 3);
    game.StartTurnClock();
    EXPECT_EQ(game.m_nClockPos, 0);
    EXPECT_EQ(game.GetClockSeconds(), 8);
    // Chair 0 would be seat 1 and position 2, but a hand that has already moved knows the newer
    // turn and must not be set back by the record.
    game.m_bClockMoving = 1;
    host.info.Set(52, 0);
    game.StartTurnClock();
    EXPECT_EQ(game.m_nClockPos, 0);
    // A turn chair without a seat leaves the clock alone.
    game.m_bClockMoving = 0;
    host.info.Set(52, 9);
    game.StartTurnClock();
    EXPECT_EQ(game.m_nClockPos, 0);
}

TEST_F(Flow, OwnKongIsOfferedOnlyWithAStandingTileOfTheFour) {
    struct Row {
        const char* name;
        int standing;  // tiles of the four still standing (the rest a laid group)
        int meld;      // the laid group's kind
        int offered;
    };
    const Row rows[] = {
        {"four standing", 4, 0, 1},
        {"a pung and the standing fourth", 1, kMJMeldPeng, 1},
        {"a concealed kong already laid", 0, kMJMeldNone, 0},
        {"no four", -1, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        game.ClearTable();
        Hold(3, 0, Suit(2, 9));
        Hold(3, 1, Suit(0, 5));
        if (r.standing >= 0) {
            int copy = 0;
            // Standing copies go up from place 2 and the remaining ones down from 17. For the pung
            // row that is copy 0 at place 2 and copies 1 to 3 at 17, 16 and 15.
            for (int i = 0; i < r.standing; ++i) Hold(3, 2 + i, Suit(1, 7, copy++));
            for (int p = 17; copy < 4; --p) {
                Hold(3, p, Suit(1, 7, copy++));
                Hand(3)[static_cast<std::size_t>(p)].bStanding = 0;
                Hand(3)[static_cast<std::size_t>(p)].nMeld = r.meld;
            }
        }
        game.CheckOwnGang();
        EXPECT_EQ(game.m_mjClaim[kMJOptionGang].bOffered, r.offered);
        EXPECT_EQ(game.IsOperateButtonEnabled(2), r.offered);
    }
    // Nothing before the own draw.
    game.m_mjClaim[kMJOptionGang].bOffered = 7;
    Hand(3)[0].bInUse = 0;
    game.CheckOwnGang();
    // The marker 7 survives, so the check ended before it wrote an offer at all, not even 0.
    EXPECT_EQ(game.m_mjClaim[kMJOptionGang].bOffered, 7);
    // The win on the own draw follows bit 3 of the turn options.
    Hold(3, 0, Suit(2, 8));
    game.OfferWinOnDraw(0x8);
    EXPECT_EQ(game.m_mjClaim[kMJOptionHu].nTile, Suit(2, 8));
    EXPECT_EQ(game.IsOperateButtonEnabled(4), 1);
    // All three lower bits are set, so a test for any nonzero option would wrongly leave the win
    // button on.
    game.OfferWinOnDraw(0x7);
    EXPECT_EQ(game.IsOperateButtonEnabled(4), 0);
}

TEST_F(Flow, EndingAClaimWindowCancelsTheChoice) {
    game.EnableAllOperateButtons(1);
    // The window closes in the middle of a choice: the state, the buttons and the marks on the
    // tile must all go, or they would carry over into the next turn.
    game.m_nChoiceState = 3;
    Hold(3, 1, Suit(0, 1));
    Hand(3)[1].bRaised = Hand(3)[1].bLocked = 1;
    game.EndClaimWindow();
    for (int b = 1; b <= 5; ++b) EXPECT_EQ(game.IsOperateButtonEnabled(b), 0);
    EXPECT_EQ(game.GetChoiceState(), 0);
    EXPECT_EQ(Hand(3)[1].bLocked, 0);
    EXPECT_EQ(Hand(3)[1].bRaised, 0);
}

TEST(MJDice, OneOrTwoThrowsEndWithTheLastDie) {
    const int two[4] = {3, 5, 1, 6};
    const auto plan = MJDicePlan(two);
    ASSERT_EQ(plan.size(), 8u);
    // Each throw starts both of its dice and then stops both, so two throws make eight steps.
    const int dies[8] = {0, 1, 0, 1, 2, 3, 2, 3};
    for (std::size_t i = 0; i < plan.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plan[i].nDie, dies[i]);
        EXPECT_EQ(plan[i].bStop, (i / 2) % 2);
        EXPECT_EQ(plan[i].nInterval, plan[i].bStop ? 30 : 60);
        // The second throw uses channels 0 and 1 again.
        EXPECT_EQ(plan[i].nChannel, dies[i] % 2);
        // The last step alone carries the completion event, so whatever waits for the dice is told
        // once and after every die has stopped.
        EXPECT_EQ(plan[i].nCompletion, i == 7 ? 210002 : 0);
    }
    // A zero in either die of the second pair means that there was one throw, even if the other
    // die has a value.
    for (const auto& one : {std::array<int, 4>{2, 4, 0, 6}, std::array<int, 4>{2, 4, 5, 0}}) {
        const int dice[4] = {one[0], one[1], one[2], one[3]};
        const auto p = MJDicePlan(dice);
        ASSERT_EQ(p.size(), 4u);
        EXPECT_EQ(p.back().nDie, 1);
        EXPECT_EQ(p.back().nCompletion, 210002);
    }
    // The first die's strip is its value, and the last die's lies 6 further on: 4 + 6 = 10.
    EXPECT_EQ(MJDiceStrip(0, 4), 4);
    EXPECT_EQ(MJDiceStrip(3, 4), 10);
    // No value, or one no die shows, keeps the strip the die had.
    EXPECT_EQ(MJDiceStrip(1, 0), 0);
    EXPECT_EQ(MJDiceStrip(2, 7), 0);
}

}  // namespace
