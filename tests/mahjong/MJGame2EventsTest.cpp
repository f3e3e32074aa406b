// The routing of the game's engine events: each code reaches its handler,
// tile events find their tile through the control under the cursor, and
// every button but the hover sound ends the count of expired turns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/MouseState.h"
#include "mahjong/table/MJGame2.h"
#include "tests/mahjong/FakeMJHost.h"

namespace {

using Calls = std::vector<std::string>;

// Sends numbered events into the game and records which handler each one reaches and with what
// data. The derived game replaces the handlers with short notes, and the fixture's Send clears
// them, raises one event and returns what was noted. Tile events go a longer way: the control
// number in the mouse state selects a binding record, which names the seat and place of the tile.
// The last test calls the start routine directly, with the host's answers set as switches for each
// case.
class RoutedGame : public CMJGame2 {
public:
    using CMJGame2::CMJGame2;
    Calls calls;
    void Note(const std::string& what) { calls.push_back(what); }
    void StartDealAnimation() override { Note("deal"); }
    void ShowSeatHand(int seat) override { Note("hand " + std::to_string(seat)); }
    void RevealFlowers() override { Note("reveal"); }
    void ShowSeatFlowers(int seat) override { Note("flowers " + std::to_string(seat)); }
    void OnAfterDeal() override { Note("after deal"); }
    void OnReplacementTile(int code, const MJDRAWREPLY& reply) override {
        Note("replacement " + std::to_string(code) + " " + std::to_string(reply.GetTile()));
    }
    void OnTileHover(const MJBIND& bind, int enter) override {
        Note("hover " + std::to_string(bind.nIndex) + " " + std::to_string(enter));
    }
    void OnGangChoiceClick(const MJBIND& bind) override { Note("gang click " + std::to_string(bind.nIndex)); }
    void OnChiChoiceClick(const MJBIND& bind) override { Note("chi click " + std::to_string(bind.nIndex)); }
    void OnTileClick(const MJBIND& bind) override { Note("click " + std::to_string(bind.nIndex)); }
    void OnTileDragStart(const MJBIND& bind) override { Note("drag " + std::to_string(bind.nIndex)); }
    void OnTileDragMove(const MJBIND& bind, EngineData&) override { Note("move " + std::to_string(bind.nIndex)); }
    void OnTileDrop(const MJBIND& bind) override { Note("drop " + std::to_string(bind.nIndex)); }
    void OnStart() override { Note("start"); }
    void RequestLookOn() override { Note("look on"); }
    void OnChi() override { Note("chi"); }
    void OnPeng() override { Note("peng"); }
    void OnGang() override { Note("gang"); }
    // Note returns nothing, so the comma expression records the call and then yields the 1 that
    // the signature asks for.
    int OnHu() override { return Note("hu"), 1; }
    void OnPass() override { Note("pass"); }
    void ToggleMusic() override { Note("music"); }
    void NextSkinStyle() override { Note("skin"); }
    void OnSort() override { Note("sort"); }
    void ToggleTrustee() override { Note("trustee"); }
    void SaveScreenshot() override { Note("screenshot"); }
    void OnButtonHover(EngineData&) override { Note("button hover"); }
    void OnClockFrame(EngineData&) override { Note("clock"); }
    void SetArrowCursor() override { Note("arrow"); }
    void HideNoteBoard() override { Note("note board"); }
    void OnDrawFlightEnd() override { Note("draw landed"); }
    void OnDiscardFlightEnd() override { Note("discard landed"); }
    void OnSortSweepEnd() override { Note("sorted"); }
    void RemoveJokerMark() override { Note("joker mark off"); }
    // The answer IsMusicOn gives; the start test sets it to see whether the music toggle is
    // called.
    int music = 0;
    void ResyncTable() override { Note("resync"); }
    void ShowStartControl() override { Note("start control"); }
    void ShowLookOnControl() override { Note("look-on control"); }
    void ShowWaitTableBanner() override { Note("wait banner"); }
    void RefreshTable(int part) override { Note("refresh " + std::to_string(part)); }
    int IsMusicOn() override { return music; }
    // The routing falls back to this hook for codes it does not handle itself. Returning 1 lets
    // Send expect the same result for these codes as for the others.
    int OnExtraEvent(std::uint32_t code, EngineData&, std::uint32_t) override {
        return Note("extra " + std::to_string(code)), 1;
    }
};

// Makes the host's answers about the table settable, so that one loop can run through the
// different ways of entering a game.
class StartHost : public FakeMJHost {
public:
    int data = 0, randomSeat = 0, relaunched = 0, running = 0;
    int HasGameData() override { return data; }
    int IsRandomSeatTable() override { return randomSeat; }
    int IsRelaunched() override { return relaunched; }
    int IsGameRunning() override { return running; }
};

// host comes before game because game is built from references to it and must be destroyed first.
struct Events : ::testing::Test {
    StartHost host;
    RoutedGame game{host, host.engine, host.resources};
    Events() {
        host.seatHost.chairNo = host.chairNo;
        game.ClearTable();
        // Record 7 shows standing place 4 of the local hand through control 70.
        game.m_mjBind[7] = MJBIND{.nEntity = 12, .nKind = MJKIND_STANDING, .nSeat = 3, .nIndex = 4, .nControl = 70};
        game.m_mjHand[kMJLocalSeat][4] = MJTILE{.nId = 5, .bStanding = 1, .bInUse = 1};
    }
    // Starts from an empty list, so the result belongs to this event alone. It also expects
    // OnGameEvent to return 1, which therefore holds even for events that reach no handler.
    Calls Send(std::uint32_t code, EngineData data = {}) {
        game.calls.clear();
        EXPECT_EQ(game.OnGameEvent(code, data, 0), 1);
        return game.calls;
    }
    // Only the control number is filled in, since it is what leads from a mouse event to a tile.
    static EngineData Mouse(std::uint32_t control) {
        MOUSESTATE state;
        state.nControl = control;
        return EngineData::Make<MOUSESTATE>(state);
    }
};

// The codes with an empty call are taken without reaching a noted handler, and they do not fall
// through to OnExtraEvent either. From 210023 to 210038 each code ends the count of expired turns
// except 210036, the hover; 210038 does so without any call.
TEST_F(Events, EachCodeReachesItsHandler) {
    struct Case {
        std::uint32_t code;
        std::string call;  // "" for none
        bool endsCount;    // sets the expired-turn count back to 0
    };
    const Case cases[] = {
        {210001, "", false},
        {210002, "deal", false},
        {210004, "reveal", false},
        {210006, "after deal", false},
        {210009, "", false},
        {210023, "start", true},
        {210024, "look on", true},
        {210025, "chi", true},
        {210026, "peng", true},
        {210027, "gang", true},
        {210028, "hu", true},
        {210029, "pass", true},
        {210030, "music", true},
        {210031, "skin", true},
        {210032, "sort", true},
        {210033, "trustee", true},
        {210034, "trustee", true},
        {210035, "trustee", true},
        {210036, "button hover", false},
        {210037, "screenshot", true},
        {210038, "", true},
        {210039, "", false},
        {210040, "clock", false},
        {210052, "arrow", false},
        {210054, "note board", false},
        {210056, "draw landed", false},
        {210057, "discard landed", false},
        {210058, "sorted", false},
        {210060, "joker mark off", false},
        {210061, "", false},
        {210062, "extra 210062", false},
        {210000, "extra 210000", false},
        {229500, "extra 229500", false},
    };
    for (const Case& c : cases) {
        // The count is set again for each code, because a button before it may have cleared it. At
        // 2 it is nonzero, so a reset to 0 can be seen.
        game.m_nTrustee = 2;
        const Calls calls = Send(c.code);
        EXPECT_EQ(calls, c.call.empty() ? Calls{} : Calls{c.call}) << c.code;
        EXPECT_EQ(game.m_nTrustee, c.endsCount ? 0u : 2u) << c.code;
    }
}

TEST_F(Events, SeatAndReplyEventsCarryTheirData) {
    EXPECT_EQ(Send(210003, EngineData::Int(2)), Calls{"hand 2"});
    EXPECT_EQ(Send(210005, EngineData::Int(1)), Calls{"flowers 1"});
    // A seat of 9 lies outside the table, so the event is dropped before it reaches the handler.
    EXPECT_EQ(Send(210005, EngineData::Int(9)), Calls{});
    MJDRAWREPLY reply;
    // The tile id is the second word, so 33 is what the handler must report; the event code is
    // passed along with it.
    reply.words = {0, 33, 4, 0};
    EXPECT_EQ(Send(210007, EngineData::Make<MJDRAWREPLY>(reply)), Calls{"replacement 210007 33"});
    EXPECT_EQ(Send(210008, EngineData::Make<MJDRAWREPLY>(reply)), Calls{"replacement 210008 33"});
    EXPECT_EQ(Send(210008), Calls{});                      // no reply: nothing
    EXPECT_EQ(Send(210008, EngineData::Int(5)), Calls{});  // not a reply
}

// A tile event with control 70 finds record 7 in the bindings and reports its place, 4. Entering
// and leaving are separate codes, 210013 and 210014, that meet in one handler with 1 or 0.
TEST_F(Events, TileEventsFindTheirTileThroughTheControl) {
    const std::pair<std::uint32_t, std::string> routes[] = {
        {210013, "hover 4 1"},   {210014, "hover 4 0"}, {210015, ""},       {210016, "gang click 4"},
        {210017, "chi click 4"}, {210018, "click 4"},   {210019, "drag 4"}, {210020, "move 4"},
        {210021, "drop 4"},      {210011, ""},  // the onlooker's hover, for a player
    };
    for (const auto& [code, call] : routes)
        EXPECT_EQ(Send(code, Mouse(70)), call.empty() ? Calls{} : Calls{call}) << code;
    // No data, another control, or a binding whose picture is gone: nothing.
    EXPECT_EQ(Send(210018), Calls{});
    EXPECT_EQ(Send(210018, Mouse(71)), Calls{});
    // The number is right but the data is a plain integer, not a mouse state, so the event is not
    // routed.
    EXPECT_EQ(Send(210018, EngineData::Int(70)), Calls{});
    // The record still names control 70 and place 4; an entity of 0 alone makes it invalid. It is
    // put back afterwards because the onlooker checks need a valid binding.
    game.m_mjBind[7].nEntity = 0;
    EXPECT_EQ(Send(210018, Mouse(70)), Calls{});
    game.m_mjBind[7].nEntity = 12;
    // An onlooker's tiles only answer the onlooker's hover.
    host.lookOn = 1;
    EXPECT_EQ(Send(210011, Mouse(70)), Calls{"hover 4 1"});
    // The hover code that worked for a player is silent for an onlooker, just as 210011 was silent
    // for the player in the list above.
    EXPECT_EQ(Send(210013, Mouse(70)), Calls{});
}

// A running hand calls for a resync, and data at the host is not enough for that: with data 1 and
// no hand running the player gets the start control. A random-seat table shows the waiting banner
// in its place, unless the game was relaunched or is already running. An onlooker gets the look-on
// control, after the resync if a hand runs. The refresh of part 100 follows in each case, and the
// music toggle comes last.
TEST_F(Events, TheGameStartShowsWhatTheTableNeeds) {
    struct Case {
        const char* name;
        int lookOn, data, randomSeat, relaunched, running, handRunning, music;
        Calls calls;
    };
    const Case cases[] = {
        {"a player at a new table", 0, 0, 0, 0, 0, 0, 0, {"start control", "refresh 100"}},
        {"a random-seat table", 0, 0, 1, 0, 0, 0, 0, {"wait banner", "refresh 100"}},
        {"a random-seat table, game running", 0, 0, 1, 0, 1, 0, 0, {"refresh 100"}},
        {"a random-seat table, relaunched", 0, 0, 1, 1, 0, 0, 0, {"start control", "refresh 100"}},
        {"back to a hand in progress", 0, 1, 0, 0, 1, 1, 0, {"resync", "refresh 100"}},
        // The table's data came with the entry, but no hand runs: the
        // player must still be able to start one.
        {"a player entering with the table's data, no hand", 0, 1, 0, 0, 0, 0, 0, {"start control", "refresh 100"}},
        {"an onlooker during a hand", 1, 0, 0, 0, 1, 1, 0, {"resync", "look-on control", "refresh 100"}},
        {"an onlooker between hands, music on", 1, 0, 0, 0, 0, 0, 1, {"look-on control", "refresh 100", "music"}},
    };
    for (const Case& c : cases) {
        // All switches are written for each case, so none is left over from the case before.
        host.lookOn = c.lookOn, host.data = c.data, host.randomSeat = c.randomSeat;
        host.relaunched = c.relaunched, host.running = c.running;
        // Whether a hand is running is read from offset 56 of the game info, apart from the host's
        // answer to IsGameRunning.
        host.info.Set(56, c.handRunning);
        game.music = c.music;
        game.calls.clear();
        host.logs.clear();
        game.OnGameStart();
        EXPECT_EQ(game.calls, c.calls) << c.name;
        EXPECT_EQ(host.logs, std::vector<std::string>{"游戏开始!..."}) << c.name;
    }
}

}  // namespace
