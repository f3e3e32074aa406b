// The player's actions on the model against a recording connection: what is
// sent, and that the table changes only once the server took the request.
// Also the layer's own trustee mode and its indicator's colour cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/MouseState.h"
#include "mahjong/table/MJGame2.h"
#include "tests/mahjong/FakeMJHost.h"
#include "tests/mahjong/RecordingConnection.h"
#include "tests/mahjong/TileIds.h"

namespace {

using Calls = std::vector<std::string>;

// Drives the table model through discards, claims, draws, drags and automatic turns, against a
// connection that records each request and answers from preset values. The derived game turns
// drawing, sound and meld hooks into text notes, so outcomes compare as strings. The fixture ties
// host, game and connection together; a test lays tiles into the local hand, presets replyCode,
// result or reply, calls the action, then reads back requests, notes and table fields. Notes and
// requests pile up, so a test clears them before the part it measures. The colour cycle is checked
// at the end without the fixture.
class ActionGame : public CMJGame2 {
public:
    using CMJGame2::CMJGame2;
    // Notes stand in call order, so comparing the whole vector also checks the sequence, while
    // std::count checks one note whatever its neighbours are.
    Calls calls;
    // With 144 tiles the first id past the end is 144; the tests below use it, and also 150 and
    // 152, as ids that must be refused.
    int GetTileCount() override { return 144; }
    unsigned GetRuleFlags() override { return 0x81092003; }
    void EnableAllOperateButtons(int on) override { calls.push_back("buttons " + std::to_string(on)); }
    void PlayTableSound(int sound, int flags) override {
        calls.push_back("sound " + std::to_string(sound) + " " + std::to_string(flags));
    }
    void FlyDiscard(int place, int tile) override {
        calls.push_back("fly " + std::to_string(place) + " " + std::to_string(tile));
    }
    void CheckOwnGang() override { calls.push_back("own gang"); }
    void OfferWinOnDraw(int options) override { calls.push_back("win " + std::to_string(options)); }
    void RefreshTable(int part) override { calls.push_back("refresh " + std::to_string(part)); }
    void PlacePengMeld(int seat, std::span<const std::uint8_t>) override {
        calls.push_back("lay peng " + std::to_string(seat));
    }
    void PlaceChiMeld(int seat, std::span<const std::uint8_t>) override {
        calls.push_back("lay chi " + std::to_string(seat));
    }
    // The bytes are copied because a span does not own them; a kept span could point at a buffer
    // that is gone once the hook has returned.
    std::vector<std::uint8_t> laidBody;
    void PlaceExposedGangMeld(int seat, std::span<const std::uint8_t> body) override {
        laidBody.assign(body.begin(), body.end());
        calls.push_back("lay gang " + std::to_string(seat));
    }
    void LayConcealedGang(int seat, MJBody) override { calls.push_back("lay concealed " + std::to_string(seat)); }
    void LayAddedGang(int seat, MJBody) override { calls.push_back("lay added " + std::to_string(seat)); }
    void DrawOperateButton(int button, int, int frame) override {
        calls.push_back("frame " + std::to_string(button) + " " + std::to_string(frame));
    }
    void RestoreHandPositions() override { calls.push_back("restore"); }
};

// The order of the members matters: game is built from references to host and two of its members,
// so host must be constructed before it and destroyed after it. GoogleTest makes a new fixture for
// each test, so nothing carries over from one test to the next, only from one case to the next
// inside a loop.
struct Actions : ::testing::Test {
    FakeMJHost host;
    ActionGame game{host, host.engine, host.resources};
    RecordingConnection conn;
    Actions() {
        // By now game is already constructed, so the connection can reach the model only through
        // the host, not through the constructor.
        host.connection = &conn;
        host.seatHost.chairNo = host.chairNo;
        // The two durations differ, so a clock of 15 or 8 tells which wait the model started.
        // Starting values such as 11, 9 or 3 match neither and show that the clock was left alone.
        host.info.Set(72, 15);           // discard-turn seconds
        host.info.Set(156, 8);           // claim-window seconds
        host.info.Set(136, Suit(0, 9));  // the joker face
        game.ClearTable();
        // Position 6 is the local player's own turn; an accepted discard moves the clock on to 4.
        game.SetClockPos(6);
    }
    auto& Hand() { return game.m_mjHand[kMJLocalSeat]; }
    // Fills consecutive places from first on: Stand({a, b}, 1) writes places 1 and 2 and leaves
    // place 0, that of the drawn tile, as it was. Only the id and two flags are written, so marks
    // such as bRaised or bLocked survive from earlier use unless the table is cleared first.
    void Stand(std::vector<int> ids, int first = 0) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            MJTILE& t = Hand()[static_cast<std::size_t>(first) + i];
            t.nId = ids[i];
            t.bInUse = t.bStanding = 1;
        }
    }
    static void ClearIdList(std::span<int> ids) { CMJGame::ClearIdList(ids); }
    // Reads the hand in place order and leaves out empty places and tiles laid in melds. An
    // unchanged hand therefore equals the list it was stood from, order included.
    std::vector<int> Standing() {
        std::vector<int> ids;
        for (const MJTILE& t : Hand())
            if (t.bInUse && t.bStanding) ids.push_back(t.nId);
        return ids;
    }
};

TEST_F(Actions, ADiscardChangesTheTableOnlyWhenTheServerTookIt) {
    const std::vector<int> hand = {Suit(1, 5), Suit(0, 1), Suit(0, 2), Suit(2, 7)};
    // Each of these reply codes counts as a refusal; the reply 10 further down is the one that
    // lets the discard through.
    for (int refused : {229450, 10100, 1030, 1031}) {
        Stand(hand);
        conn.replyCode = refused;
        game.m_nClockSeconds = 11;
        EXPECT_EQ(game.DiscardTile(2), 0) << refused;
        EXPECT_EQ(Standing(), hand) << refused;
        EXPECT_EQ(game.m_mjCurrent[kMJLocalSeat].bInUse, 0) << refused;
        EXPECT_EQ(game.m_nClockSeconds, 11) << refused;
        EXPECT_TRUE(game.calls.empty()) << refused;
    }
    // The refused attempts used the same connection, so their records must go before the accepted
    // request can be counted. The hand needs no new Stand, since the refusals left it whole.
    conn.sent.clear();
    conn.replyCode = 10;
    EXPECT_EQ(game.DiscardTile(2), 1);
    ASSERT_EQ(conn.sent.size(), 1u);
    EXPECT_EQ(conn.sent[0].code, MJ_REQ_DISCARD);
    EXPECT_EQ(conn.sent[0].body.size(), 108u);
    // The discarded tile's id is the last 32-bit value of the body: offset 104 plus 4 bytes gives
    // the 108 bytes checked above.
    EXPECT_EQ(platform::ReadI32(conn.sent[0].body, 104), Suit(0, 2));
    const MJTILE& current = game.m_mjCurrent[kMJLocalSeat];
    EXPECT_EQ(current.nId, Suit(0, 2));
    EXPECT_EQ(current.nFace, 1);
    // The clock now runs the 8 claim-window seconds, not the 15 of a discard turn, because the
    // other players may claim the tile.
    EXPECT_EQ(game.m_nClockSeconds, 8);
    EXPECT_EQ(game.KX_GetPointTo(), 4);
    // The whole list is compared, so the flight from place 2 has to come before the sound and
    // nothing else may be noted.
    EXPECT_EQ(game.calls, (Calls{"fly 2 " + std::to_string(Suit(0, 2)), "sound 29103 1"}));
    // The drawn tile at place 0 joins the hand, the rest close up.
    auto left = Standing();
    // Sorting keeps the check on which tiles remain; the place where the drawn tile joins the hand
    // is not tested here.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<int>{Suit(0, 1), Suit(1, 5), Suit(2, 7)}));
    EXPECT_EQ(Hand()[0].bInUse, 0);
}

// Only a standing tile of the hand can go: a tile laid in a meld, an empty
// place, a place past the hand or a face this client does not know sends
// nothing and leaves the table as it was.
TEST_F(Actions, OnlyAStandingTileOfTheHandIsDiscarded) {
    // Place 1 holds a tile that is standing but has an unknown face, so it is the face and not the
    // place that stops this discard.
    Stand({Suit(0, 1), kMJUnknownTile});
    for (int i = 0; i < 3; ++i)
        Hand()[static_cast<std::size_t>(10 + i)] = MJTILE{
            .nId = Suit(1, 7, i), .nFace = 1, .bInUse = 1, .nMeld = kMJMeldPeng};
    // In order: two tiles of the laid meld, the unknown face, an empty place, and one place beyond
    // each end of the hand.
    for (int place : {10, 12, 1, 5, 14, -1}) {
        EXPECT_EQ(game.DiscardTile(place), 0) << place;
        EXPECT_TRUE(conn.sent.empty()) << place;
    }
    EXPECT_EQ(game.m_mjCurrent[kMJLocalSeat].bInUse, 0);
    EXPECT_EQ(Hand()[10].bInUse, 1);
    // On the same table a plain standing tile still goes out, so the refusals above came from the
    // places asked for and not from the setup.
    EXPECT_EQ(game.DiscardTile(0), 1);
}

// Covers the three answers to a declared flower. With a replacement the player keeps the turn and
// gets 15 fresh seconds. With the wall used up the flower is still laid down, but the turn passes
// on with 8 seconds and DeclareFlower returns 0. A failed request changes nothing, so a return of
// 0 alone does not tell whether the flower left the hand.
TEST_F(Actions, AFlowerWithAndWithoutAReplacement) {
    struct Case {
        const char* name;
        int result, replyTile, wallPlace;
        int declared;  // DeclareFlower's result
        bool changed;  // the flower left the hand
        int seconds, clock;
    };
    // A reply tile of -1 and one of -2 both come with result 0; the model has to tell them apart,
    // since -1 still moves the flower and -2 does not.
    const Case cases[] = {
        {"replacement", 1, Suit(2, 3), 40, 1, true, 15, 6},
        {"wall used up", 0, -1, 0, 0, true, 8, 4},
        {"request failed", 0, -2, 0, 0, false, 11, 6},
    };
    for (const Case& c : cases) {
        game.ClearTable();
        game.SetClockPos(6);
        game.m_nClockSeconds = 11;
        // Marked as in use so that taking the replacement from it has something to free.
        game.m_mjWall[40].bInUse = 1;
        Stand({Suit(0, 4), Flower(3), Suit(1, 1)});
        conn.result = c.result;
        conn.reply = {};
        // The reply's words as the tests use them: index 1 is the tile id, index 2 its wall place
        // and index 3 the win options, which come back as the note "win 8".
        conn.reply.words = {0, c.replyTile, c.wallPlace, 8};
        EXPECT_EQ(game.DeclareFlower(1), c.declared) << c.name;
        const auto standing = Standing();
        EXPECT_EQ(std::count(standing.begin(), standing.end(), Flower(3)) == 0, c.changed) << c.name;
        EXPECT_EQ(game.m_mjFlower[kMJLocalSeat][0].bInUse != 0, c.changed) << c.name;
        EXPECT_EQ(game.m_nClockSeconds, c.seconds) << c.name;
        EXPECT_EQ(game.KX_GetPointTo(), c.clock) << c.name;
    }
    // The replacement took place 0 and freed its wall place.
    game.ClearTable();
    game.m_mjWall[40].bInUse = 1;
    Stand({Suit(0, 4), Flower(3), Suit(1, 1)});
    conn.result = 1;
    // This replacement is a copy of the joker face set in the fixture, so the tile must also
    // receive its joker mark on arrival.
    conn.reply.words = {0, Suit(0, 9, 2), 40, 8};
    game.calls.clear();
    ASSERT_EQ(game.DeclareFlower(1), 1);
    EXPECT_EQ(Hand()[0].nId, Suit(0, 9, 2));
    EXPECT_EQ(Hand()[0].bJokerMark, 1);
    EXPECT_EQ(game.m_mjWall[40].bInUse, 0);
    EXPECT_EQ(game.calls.back(), "win 8");
}

TEST_F(Actions, AReplacementOutsideTheTableIsNotTaken) {
    // The first two pairs have a tile id outside the table, the third a good tile with a wall
    // place outside it. A bad id stops the whole step. With a bad place the tile still enters the
    // hand, and only the refresh of part 1 is left out.
    for (auto [tile, place] : {std::pair{150, 3}, std::pair{-7, 3}, std::pair{Suit(1, 1), 400}}) {
        game.ClearTable();
        game.calls.clear();
        MJDRAWREPLY reply;
        reply.words = {0, tile, place, 0};
        game.OnReplacementTile(MJ_EVENT_FLOWER_TILE, reply);
        if (place == 400) {
            EXPECT_EQ(Hand()[0].nId, Suit(1, 1));
            EXPECT_EQ(std::count(game.calls.begin(), game.calls.end(), "refresh 1"), 0);
        } else {
            EXPECT_EQ(Hand()[0].bInUse, 0) << tile;
            EXPECT_TRUE(game.calls.empty()) << tile;
        }
    }
}

// Each action gets what it would need from a player, so the onlooker check is what stops it.
TEST_F(Actions, AnOnlookerSendsNothing) {
    host.lookOn = 1;
    Stand({Suit(0, 4), Flower(3)});
    // Without this the pass could be dropped merely because its option is off, and the test would
    // prove nothing about onlookers.
    game.m_bOperateEnabled[kMJOptionPass] = 1;
    EXPECT_EQ(game.DiscardTile(0), 0);
    EXPECT_EQ(game.DeclareFlower(1), 0);
    game.OnPass();
    // Starts in trustee mode, so a toggle that got through would show as a changed value.
    game.m_nTrustee = 3;
    game.ToggleTrustee();
    EXPECT_TRUE(conn.sent.empty());
    EXPECT_EQ(game.m_nTrustee, 3u);
}

// Every claim of an onlooker stops before anything is sent, with one line
// that says which claim went and why.
TEST_F(Actions, AnOnlookersClaimsLeaveOneLineEach) {
    host.lookOn = 1;
    // Pairs each call with the request code its log line must name. Button handlers and direct
    // executions are both listed, since either can be called without the other.
    const std::pair<std::uint32_t, std::function<void()>> claims[] = {
        {MJ_REQ_PENG_CLAIM, [&] { game.OnPeng(); }},
        {MJ_REQ_CHI_CLAIM, [&] { game.OnChi(); }},
        {MJ_REQ_GANG_CLAIM, [&] { game.OnGang(); }},
        {MJ_REQ_WIN, [&] { game.OnHu(); }},
        {MJ_REQ_PASS, [&] { game.OnPass(); }},
        {MJ_REQ_PENG_EXEC, [&] { game.ExecPeng(); }},
        {MJ_REQ_CHI_EXEC, [&] { game.ExecChi(); }},
        {MJ_REQ_GANG_EXEC, [&] { game.ExecExposedGang(); }},
        {MJ_REQ_CONCEALED_GANG_EXEC, [&] { game.ExecConcealedGang(Suit(1, 7)); }},
        {MJ_REQ_ADDED_GANG_EXEC, [&] { game.ExecAddedGang(Suit(1, 7)); }},
    };
    for (const auto& [request, claim] : claims) {
        // Cleared for each claim, so the comparison demands exactly one line and a second one
        // would fail it.
        host.logs.clear();
        claim();
        EXPECT_EQ(host.logs, (std::vector<std::string>{"claim " + std::to_string(request) +
                                                       " dropped: an onlooker makes no claim"}));
    }
    EXPECT_TRUE(conn.sent.empty());
    EXPECT_TRUE(game.calls.empty());
}

// Each execution against the server's 10, 210050 and any other answer.
TEST_F(Actions, ClaimExecutionsOnEachReply) {
    struct Exec {
        const char* name;
        std::function<int()> run;
        std::uint32_t code;  // the execution's request
        // The choice state the game must be left in when the server answers 210050: 1 for the
        // pung, 2 for both kongs. With other answers the state has to be 0.
        int pendingChoice;
        std::string layout;
    };
    auto& peng = game.m_mjClaim[kMJOptionPeng];
    auto& gang = game.m_mjClaim[kMJOptionGang];
    const Exec execs[] = {
        {"pung", [&] { return game.ExecPeng(); }, MJ_REQ_PENG_EXEC, 1, "lay peng 3"},
        {"kong on a discard", [&] { return game.ExecExposedGang(); }, MJ_REQ_GANG_EXEC, 2, "lay gang 3"},
        {"added kong", [&] { return game.ExecAddedGang(Suit(1, 7, 3)); }, MJ_REQ_ADDED_GANG_EXEC, 2, "lay added 3"},
    };
    for (const Exec& e : execs) {
        // The reply 10 lays the meld, 210050 keeps the claim pending with nothing laid, and 229450
        // stands for any other answer, after which neither happens.
        for (int reply : {10, 210050, 229450}) {
            game.ClearTable();
            game.calls.clear();
            conn.sent.clear();
            game.m_bClaimPending = 0;
            game.m_nClockSeconds = 3;
            peng.nChair = gang.nChair = 1;
            // Puts the claimed discard in front of chair 1. The seat comes from ChairToSeat
            // because the claim names a chair while the table arrays are indexed by seat.
            game.m_mjCurrent[game.ChairToSeat(1)] = MJTILE{.nId = Suit(1, 4), .nFace = 1, .bInUse = 1};
            conn.replyCode = reply;
            conn.reply.words = {0, Suit(2, 9), 12, 0};
            const std::string what = std::string(e.name) + " " + std::to_string(reply);
            EXPECT_EQ(e.run(), reply == 10 ? 1 : 0) << what;
            ASSERT_FALSE(conn.sent.empty()) << what;
            // The last request is checked, not the first, because an added kong can send its claim
            // ahead of the execution.
            EXPECT_EQ(conn.sent.back().code, e.code) << what;
            const bool laid = std::count(game.calls.begin(), game.calls.end(), e.layout) == 1;
            EXPECT_EQ(laid, reply == 10) << what;
            EXPECT_EQ(game.m_bClaimPending, reply == 210050 ? 1 : 0) << what;
            EXPECT_EQ(game.m_nChoiceState, reply == 210050 ? e.pendingChoice : 0) << what;
            // Once the meld is laid the player has to discard, so the clock gets the 15 seconds of
            // a discard turn; otherwise the 3 set above must stay.
            EXPECT_EQ(game.m_nClockSeconds, reply == 10 ? 15 : 3) << what;
        }
    }
    // The kong's replacement tile is laid with the meld and then taken into place 0.
    game.ClearTable();
    conn.replyCode = 10;
    conn.reply.words = {0, Suit(2, 9), 12, 0};
    game.m_mjWall[12].bInUse = 1;
    ASSERT_EQ(game.ExecExposedGang(), 1);
    // The body handed to the meld hook carries the replacement tile's id at offset 40, the same id
    // the reply gave in its second word.
    EXPECT_EQ(platform::ReadI32(game.laidBody, 40), Suit(2, 9));
    EXPECT_EQ(Hand()[0].bInUse, 1);
    EXPECT_EQ(game.m_mjWall[12].bInUse, 0);
}

// The raised tiles choose the pair that joins the claimed 5. With a single candidate pair, one
// raised tile is enough. With three pairs, raising the 4 alone fits both 3-4-5 and 4-5-6, so
// nothing is sent, while raising 4 and 6 settles it. Raising 3 and 7 makes no run with the 5 and
// is refused even though only one pair is offered.
TEST_F(Actions, AChowWithOneOrThreeCandidatePairs) {
    auto& chi = game.m_mjClaim[kMJOptionChi];
    chi.nChair = 1;
    chi.nTile = Suit(2, 5);
    struct Case {
        const char* name;
        std::vector<int> pairs;   // the option's candidate ids, pair by pair
        std::vector<int> raised;  // hand places raised
        int sent;                 // 1 when the chow execution went out
        std::vector<int> pair;    // its two tiles
    };
    // Hand: 3 4 6 7 of the suit at places 1-4.
    const Case cases[] = {
        {"one pair, one raised", {Suit(2, 3), Suit(2, 4)}, {1}, 1, {Suit(2, 3), Suit(2, 4)}},
        {"three pairs, one raised",
         {Suit(2, 3), Suit(2, 4), Suit(2, 4), Suit(2, 6), Suit(2, 6), Suit(2, 7)},
         {2},
         0,
         {}},
        {"three pairs, two raised",
         {Suit(2, 3), Suit(2, 4), Suit(2, 4), Suit(2, 6), Suit(2, 6), Suit(2, 7)},
         {2, 3},
         1,
         {Suit(2, 4), Suit(2, 6)}},
        {"no run", {Suit(2, 3), Suit(2, 4)}, {1, 4}, 0, {}},
    };
    for (const Case& c : cases) {
        game.ClearTable();
        conn.sent.clear();
        conn.replyCode = 10;
        Stand({Suit(2, 3), Suit(2, 4), Suit(2, 6), Suit(2, 7)}, 1);
        // The candidate list outlives a case, so it is emptied before the next pairs go in; ids of
        // a longer list could otherwise remain behind a shorter one.
        chi.nIds = {};
        ClearIdList(chi.nIds);
        for (std::size_t i = 0; i < c.pairs.size(); ++i) chi.nIds[i] = c.pairs[i];
        // The count is in ids, not pairs: three pairs give 6.
        chi.nIdCount = static_cast<int>(c.pairs.size());
        for (int p : c.raised) Hand()[static_cast<std::size_t>(p)].bRaised = 1;
        game.ExecChi();
        ASSERT_EQ(static_cast<int>(conn.sent.size()), c.sent) << c.name;
        if (!c.sent) continue;
        EXPECT_EQ(conn.sent[0].code, MJ_REQ_CHI_EXEC) << c.name;
        // The two tiles from the hand stand side by side in the body as 32-bit ids, at offsets 24
        // and 28, in the order of the candidate pair.
        EXPECT_EQ(platform::ReadI32(conn.sent[0].body, 24), c.pair[0]) << c.name;
        EXPECT_EQ(platform::ReadI32(conn.sent[0].body, 28), c.pair[1]) << c.name;
    }
}

// Pressing the kong button opens a choice in which tiles that form no kong are locked, and a click
// on a remaining tile decides the kind. Four standing tiles give a concealed kong, a tile matching
// a laid pung an added one.
TEST_F(Actions, TheKongChoiceMakesAConcealedOrAnAddedKong) {
    conn.replyCode = 10;
    conn.result = 1;
    conn.reply.words = {0, Suit(2, 9), 12, 0};
    // Place 0 drawn; four of a face standing, a pung with its fourth tile,
    // and a triplet standing.
    auto setUp = [&] {
        game.ClearTable();
        conn.sent.clear();
        // Places 0 to 3 hold all four copies of one face, the drawn tile among them. Place 4 is
        // the fourth tile of the pung laid at places 8 to 10, and places 5 to 7 are the bare
        // triplet.
        Stand({Suit(0, 5, 3), Suit(0, 5), Suit(0, 5, 1), Suit(0, 5, 2), Suit(1, 7, 3), Suit(2, 1), Suit(2, 1, 1),
               Suit(2, 1, 2)});
        for (int i = 0; i < 3; ++i)
            Hand()[static_cast<std::size_t>(8 + i)] = MJTILE{
                .nId = Suit(1, 7, i), .nFace = 1, .bInUse = 1, .nMeld = kMJMeldPeng};
    };
    setUp();
    game.OnGang();
    EXPECT_EQ(game.m_nChoiceState, 2);
    for (int p = 5; p <= 7; ++p) EXPECT_EQ(Hand()[p].bLocked, 1) << "a triplet is no kong";
    // The single tile at place 4 stays free because the pung on the table completes it to four.
    EXPECT_EQ(Hand()[4].bLocked, 0);
    game.OnGang();  // pressed again: back, nothing sent
    EXPECT_EQ(game.m_nChoiceState, 0);
    EXPECT_EQ(Hand()[5].bLocked, 0);
    EXPECT_TRUE(conn.sent.empty());
    EXPECT_EQ(std::count(game.calls.begin(), game.calls.end(), "frame 2 200"), 1);
    EXPECT_EQ(std::count(game.calls.begin(), game.calls.end(), "frame 2 40"), 1);

    struct Case {
        int place;
        // Codes in the order of sending. The concealed kong goes out as one execution, while the
        // added kong is claimed first and executed after.
        std::vector<std::uint32_t> codes;
    };
    for (const Case& c :
         {Case{2, {MJ_REQ_CONCEALED_GANG_EXEC}}, Case{4, {MJ_REQ_GANG_CLAIM, MJ_REQ_ADDED_GANG_EXEC}}}) {
        setUp();
        game.OnGang();
        MJBIND bind{.nEntity = 1, .nKind = MJKIND_STANDING, .nSeat = 3, .nIndex = c.place, .nId = Hand()[c.place].nId};
        // A click on a locked tile must be ignored and must not end the choice, or the valid click
        // that follows would send nothing.
        game.OnGangChoiceClick(MJBIND{.nEntity = 1, .nKind = MJKIND_STANDING, .nSeat = 3, .nIndex = 5});  // the triplet
        EXPECT_TRUE(conn.sent.empty());
        game.OnGangChoiceClick(bind);
        std::vector<std::uint32_t> codes;
        for (const auto& sent : conn.sent) codes.push_back(sent.code);
        EXPECT_EQ(codes, c.codes) << c.place;
        if (c.codes.size() == 2) {
            // The claim states its kind at offset 36, which sets an added kong apart from other
            // kong claims sent under the same code.
            EXPECT_EQ(platform::ReadI32(conn.sent[0].body, 36), MJ_GANG_ADDED);
        }
    }
}

// A kong of a tile id that names no tile (none, or one past the table's
// tiles) is refused before anything goes to the server: 0 comes back and
// the hand, the clock and the choice stay as they were.
TEST_F(Actions, AKongOfAnIdThatIsNoTileSendsNothing) {
    conn.replyCode = 10;
    conn.reply.words = {0, Suit(2, 9), 12, 0};
    const std::vector<int> hand = {Suit(0, 5, 3), Suit(0, 5), Suit(0, 5, 1), Suit(0, 5, 2), Suit(2, 1)};
    const std::pair<const char*, std::function<int(int)>> kongs[] = {
        {"concealed", [&](int tile) { return game.ExecConcealedGang(tile); }},
        {"added", [&](int tile) { return game.ExecAddedGang(tile); }},
    };
    for (const auto& [name, kong] : kongs) {
        // The two ids lie directly outside the valid range: -1 below it and 144, the tile count,
        // just above.
        for (int tile : {-1, game.GetTileCount()}) {
            SCOPED_TRACE(std::string(name) + " kong of " + std::to_string(tile));
            game.ClearTable();
            game.calls.clear();
            conn.sent.clear();
            Stand(hand);
            // A running choice is set up beforehand, so a refusal that wrongly closed it would be
            // noticed.
            game.SetChoiceState(MJ_CHOICE_GANG);
            game.m_nClockSeconds = 9;
            EXPECT_EQ(kong(tile), 0);
            EXPECT_TRUE(conn.sent.empty());
            EXPECT_EQ(Standing(), hand);
            EXPECT_EQ(game.m_nChoiceState, MJ_CHOICE_GANG);
            EXPECT_EQ(game.m_nClockSeconds, 9);
            EXPECT_TRUE(game.calls.empty());
        }
    }
}

TEST_F(Actions, AWinPendingOrRefused) {
    game.m_mjClaim[kMJOptionHu].bOffered = 1;
    Stand({Suit(0, 1)});  // drawn: the win on the own draw
    // Each entry is reply code, DeclareWin's return and the pending flag. With 210050 the request
    // itself succeeds, yet the call returns 0 and the win waits in choice state 4.
    for (auto [reply, result, pending] : {std::tuple{10, 1, 0}, std::tuple{210050, 0, 1}, std::tuple{0, 0, 0}}) {
        game.m_bClaimPending = 0;
        game.m_nChoiceState = 0;
        conn.replyCode = reply;
        conn.result = reply != 0;
        EXPECT_EQ(game.DeclareWin(), result) << reply;
        EXPECT_EQ(game.m_bClaimPending, pending) << reply;
        EXPECT_EQ(game.m_nChoiceState, pending ? 4 : 0) << reply;
        // Offset 24 carries the way of winning. It is the win on the draw here because place 0,
        // the drawn tile's place, is filled.
        EXPECT_EQ(platform::ReadI32(conn.sent.back().body, 24), MJ_WIN_ON_DRAW);
    }
    // With the offer withdrawn the same hand sends nothing, so the offer and not the tiles opens
    // the way to the request.
    game.m_mjClaim[kMJOptionHu].bOffered = 0;
    conn.sent.clear();
    game.DeclareWin();
    EXPECT_TRUE(conn.sent.empty());
}

TEST_F(Actions, TheDrawTakesTheReplyTileOnlyWhenOneCame) {
    // A tile still lies in front of seat 0. Whether it moves to his discards shows if the draw was
    // carried out.
    game.m_mjCurrent[0] = MJTILE{.nId = Suit(1, 1), .nFace = 1, .bInUse = 1};
    // The wall used up (229101): nothing changes.
    conn.result = 0;
    conn.reply.words = {0, -1, 0, 0};
    game.DrawTile();
    EXPECT_EQ(Hand()[0].bInUse, 0);
    EXPECT_EQ(game.m_mjCurrent[0].bInUse, 1);
    // A reply whose tile or wall place lies outside the table: nothing either.
    conn.result = 1;
    // The result is 1 for each of these pairs, so the range check alone stops them. Unlike the
    // flower replacement above, a wall place outside the table here refuses the tile as well.
    for (auto [tile, place] :
         {std::pair{152, 30}, std::pair{-3, 30}, std::pair{Suit(2, 2), 144}, std::pair{Suit(2, 2), -1}}) {
        conn.reply.words = {0, tile, place, 8};
        game.DrawTile();
        EXPECT_EQ(Hand()[0].bInUse, 0) << tile << " at " << place;
        EXPECT_EQ(game.m_mjCurrent[0].bInUse, 1) << tile << " at " << place;
    }
    // A tile: seat 0's tile goes to his discards, the wall place is taken.
    conn.result = 1;
    conn.reply.words = {0, Suit(2, 2), 30, 8};
    game.m_mjWall[30].bInUse = 1;
    // Set so that the test can see an accepted draw end a pending claim.
    game.m_bClaimPending = 1;
    game.DrawTile();
    EXPECT_EQ(Hand()[0].nId, Suit(2, 2));
    EXPECT_EQ(Hand()[0].bStanding, 1);
    EXPECT_EQ(game.m_mjWall[30].bInUse, 0);
    EXPECT_EQ(game.m_mjDiscard[0][0].nId, Suit(1, 1));
    EXPECT_EQ(game.m_mjCurrent[0].bInUse, 0);
    EXPECT_EQ(game.m_bClaimPending, 0);
    EXPECT_EQ(game.calls.back(), "win 8");
}

// A drop takes the tile out and inserts it at the target, and the tiles between shift by one:
// place 5 dropped on 1 turns a b c d e into e a b c d. Target -1 means the end of the hand. Target
// 0 counts as place 1 while no drawn tile is there; with one, the dropped tile takes place 0 and
// the drawn tile moves to place 1.
TEST_F(Actions, DroppingADraggedTileReordersTheHand) {
    const int joker = Suit(0, 9, 1);
    struct Case {
        const char* name;
        bool drawn;  // place 0 holds the drawn tile
        int from, target;
        std::vector<int> after;  // ids of places 0-5 (-1 empty)
        bool sound;
    };
    const int a = Suit(1, 1), b = Suit(1, 2), c = Suit(1, 3), d = Suit(1, 4), e = Suit(1, 5);
    const Case cases[] = {
        {"last onto place 1", false, 5, 1, {-1, e, a, b, c, d}, true},
        {"first to the right", false, 1, 3, {-1, b, c, a, d, e}, true},
        {"own column", false, 3, 3, {-1, a, b, c, d, e}, false},
        {"past every column", false, 2, -1, {-1, a, c, d, e, b}, true},
        {"place 0 without a draw", false, 4, 0, {-1, d, a, b, c, e}, true},
        {"place 0 with a draw", true, 4, 0, {d, joker, a, b, c, e}, true},
    };
    for (const Case& k : cases) {
        game.ClearTable();
        game.calls.clear();
        Stand({a, b, c, d, e}, 1);
        if (k.drawn) Stand({joker});
        Hand()[1].bLocked = 0;
        if (k.drawn) Hand()[0].bJokerMark = 1;
        // The drag record is written directly, so only the drop is under test and no pointer
        // events are needed.
        game.m_mjDrag = MJDRAGRECORD{.nId = Hand()[k.from].nId, .nPlace = k.from, .bDragging = 1};
        game.DropHandTile(k.target);
        std::vector<int> ids;
        for (int p = 0; p < 6; ++p) ids.push_back(Hand()[p].bInUse ? Hand()[p].nId : -1);
        EXPECT_EQ(ids, k.after) << k.name;
        // A real move makes the sound once and no restore; a drop on the tile's own column does
        // the reverse.
        EXPECT_EQ(std::count(game.calls.begin(), game.calls.end(), "sound 29100 17"), k.sound ? 1 : 0) << k.name;
        EXPECT_EQ(std::count(game.calls.begin(), game.calls.end(), "restore"), k.sound ? 0 : 1) << k.name;
        EXPECT_EQ(game.m_mjDrag.bDragging, 0) << k.name;
        if (k.drawn) {
            EXPECT_EQ(Hand()[1].bJokerMark, 1) << "the joker mark moves with its tile";
        }
    }
}

TEST_F(Actions, ADragFollowsThePointerAndDropsOnTheColumnBelow) {
    const int a = Suit(1, 1), b = Suit(1, 2), c = Suit(1, 3), d = Suit(1, 4);
    const MJRECT area = MJHandAreaRect(game.GetTableScene(), kMJLocalSeat);
    // The model compares this place with that of the dragged tile, so a binding for another place
    // ends the drag, as the third part below shows.
    auto bindOf = [](int place) { return MJBIND{.nEntity = 9, .nKind = MJKIND_STANDING, .nSeat = 3, .nIndex = place}; };
    auto mouseAt = [&](int x, int y) {
        MOUSESTATE m;
        m.x = x, m.y = y;
        return EngineData::Make<MOUSESTATE>(m);
    };
    auto ids = [&] {
        std::vector<int> out;
        for (int p = 1; p <= 4; ++p) out.push_back(Hand()[p].nId);
        return out;
    };
    const int insideY = area.top + 20;
    // Aims five units inside the column's left edge. The tile's x is read at the moment of the
    // call, so the position fits the hand as it is laid out then.
    auto overColumn = [&](int place) { return area.left + Hand()[place].x + 5; };

    // Over the column of place 2, then released: the tile moves there.
    Stand({a, b, c, d}, 1);
    game.OnTileDragStart(bindOf(4));
    EXPECT_EQ(game.m_mjDrag.bDragging, 1);
    EngineData move = mouseAt(overColumn(2), insideY);
    game.OnTileDragMove(bindOf(4), move);
    game.OnTileDrop(bindOf(4));
    EXPECT_EQ(ids(), (std::vector<int>{a, d, b, c}));
    EXPECT_EQ(game.m_mjDrag.bDragging, 0);

    // Leaving the hand area drops at once, where the picture was last.
    game.ClearTable();
    Stand({a, b, c, d}, 1);
    game.OnTileDragStart(bindOf(1));
    move = mouseAt(overColumn(3), insideY);
    game.OnTileDragMove(bindOf(1), move);
    // The pointer is now 40 above the area's top edge. The drop uses the last position inside,
    // over place 3, so a lands there and b and c close up to the left.
    move = mouseAt(overColumn(3), area.top - 40);
    game.OnTileDragMove(bindOf(1), move);
    EXPECT_EQ(ids(), (std::vector<int>{b, c, a, d}));

    // A move reported by another tile ends the drag unmade.
    game.ClearTable();
    game.calls.clear();
    Stand({a, b, c, d}, 1);
    game.OnTileDragStart(bindOf(1));
    move = mouseAt(overColumn(3), insideY);
    game.OnTileDragMove(bindOf(2), move);
    game.OnTileDrop(bindOf(1));
    EXPECT_EQ(ids(), (std::vector<int>{a, b, c, d}));
    // Exactly one restore: the foreign move has already ended the drag, so the later drop finds
    // nothing to do.
    EXPECT_EQ(game.calls, Calls{"restore"});

    // No drag while a tile is raised or a choice runs.
    Hand()[3].bRaised = 1;
    game.OnTileDragStart(bindOf(1));
    EXPECT_EQ(game.m_mjDrag.bDragging, 0);
    Hand()[3].bRaised = 0;
    // A nonzero choice state alone must block the drag, which is why the raised tile is lowered
    // first.
    game.m_nChoiceState = 3;
    game.OnTileDragStart(bindOf(1));
    EXPECT_EQ(game.m_mjDrag.bDragging, 0);
}

// ---- The layer's own trustee mode ------------------------------------------

TEST_F(Actions, DefaultTrusteeSwitchesByItsIndicator) {
    game.ToggleTrustee();
    EXPECT_EQ(game.IsTrusteeIndicatorShown(), 1);
    EXPECT_EQ(game.m_nTrustee, 3u);
    game.ToggleTrustee();
    EXPECT_EQ(game.IsTrusteeIndicatorShown(), 0);
    EXPECT_EQ(game.m_nTrustee, 0u);
    EXPECT_EQ(host.chat,
              (std::vector<std::string>{"<c=255>[系统]<c=4953725>游戏已进入系统托管状态，点击鼠标左键解除!\r\n",
                                        "<c=255>[系统]<c=4953725>系统托管终止!\r\n"}));
}

// Places of -1 in a hand stay empty. A pass that is open comes first, even when place 0 is filled.
// Otherwise the drawn tile goes: a flower is declared, and a joker is kept while the next tile
// goes in its stead, so joker, 1-1, 1-2 discards 1-1. A hand of jokers alone makes no move.
TEST_F(Actions, DefaultTrusteePassesEveryClaimAndDiscardsTheDrawnTile) {
    game.m_nTrustee = 3;
    const int joker = Suit(0, 9, 1);
    struct Case {
        const char* name;
        std::vector<int> hand;  // from place 0
        bool pass;
        int clock;
        std::uint32_t code;  // the request sent on the second tick, 0 none
        int tile;            // the tile it names
    };
    const Case cases[] = {
        {"claim window", {-1, Suit(1, 1), Suit(1, 2)}, true, 2, MJ_REQ_PASS, -1},
        {"win offered with pass", {Suit(2, 2), Suit(2, 2), Suit(2, 3)}, true, 6, MJ_REQ_PASS, -1},
        {"drawn tile", {Suit(2, 2), Suit(1, 1), Suit(1, 2)}, false, 6, MJ_REQ_DISCARD, Suit(2, 2)},
        {"drawn joker", {joker, Suit(1, 1), Suit(1, 2)}, false, 6, MJ_REQ_DISCARD, Suit(1, 1)},
        {"drawn flower", {Flower(2), Suit(1, 1)}, false, 6, MJ_REQ_FLOWER, Flower(2)},
        {"jokers only", {joker, Suit(0, 9, 2)}, false, 6, 0, -1},
        {"not his turn", {-1, Suit(1, 1)}, false, 2, 0, -1},
    };
    for (const Case& c : cases) {
        game.ClearTable();
        conn.sent.clear();
        for (std::size_t i = 0; i < c.hand.size(); ++i)
            if (c.hand[i] != -1) Stand({c.hand[i]}, static_cast<int>(i));
        game.m_bOperateEnabled[kMJOptionPass] = c.pass;
        game.SetClockPos(c.clock);
        // The step acts on its second counted tick, so the count must start at 0 for each case or
        // the first step could already move.
        game.m_nTrusteeTick = 0;
        game.TrusteeStep();
        EXPECT_TRUE(conn.sent.empty()) << c.name << ": moved on the first tick";
        game.TrusteeStep();
        if (c.code == 0) {
            EXPECT_TRUE(conn.sent.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(conn.sent.size(), 1u) << c.name;
        EXPECT_EQ(conn.sent[0].code, c.code) << c.name;
        if (c.code == MJ_REQ_DISCARD) {
            EXPECT_EQ(platform::ReadI32(conn.sent[0].body, 104), c.tile) << c.name;
        }
        if (c.code == MJ_REQ_FLOWER) {
            EXPECT_EQ(platform::ReadI32(conn.sent[0].body, 16), c.tile) << c.name;
        }
    }
}

// Five ticks outside the player's turn leave the count at 0. If they counted, the first tick of
// his own turn would already discard.
TEST_F(Actions, DefaultTrusteeCountsOnlyTicksThatMayMove) {
    game.m_nTrustee = 3;
    Stand({Suit(2, 2), Suit(1, 1)});
    game.SetClockPos(2);
    for (int i = 0; i < 5; ++i) game.TrusteeStep();
    EXPECT_EQ(game.m_nTrusteeTick, 0u);
    game.SetClockPos(6);
    game.TrusteeStep();
    EXPECT_TRUE(conn.sent.empty());
    game.TrusteeStep();
    EXPECT_EQ(conn.sent.size(), 1u);
    // The mode is on from a count of 3; at 2 two more ticks on the player's own turn send nothing.
    game.m_nTrustee = 2;  // off: no move at all
    game.TrusteeStep();
    game.TrusteeStep();
    EXPECT_EQ(conn.sent.size(), 1u);
}

// Three bytes are drawn and the first becomes the lowest: 0x12, 0x34, 0x56 give 0x563412. A result
// of 0xFF00FF, the colour key, or 0xFFFFFF, white, is rejected and the old colour stays.
TEST(MJColorCycle, NeverTurnsToTheColourKeyOrWhite) {
    struct Case {
        std::vector<int> bytes;
        int changed;
        std::uint32_t colour;
    };
    const Case cases[] = {
        {{0x112, 0x34, 0x56}, 1, 0x563412},  // only the low byte counts
        {{0xFF, 0x00, 0xFF}, 0, 0x0000FF},
        {{0xFF, 0xFF, 0xFF}, 0, 0x0000FF},
        {{0xFE, 0xFF, 0xFF}, 1, 0xFFFFFE},
    };
    for (const Case& c : cases) {
        std::uint32_t colour = 0x0000FF;  // pure red, as the cycle starts
        std::size_t next = 0;
        const int changed = MJColorCycleStep(colour, [&] { return c.bytes[next++]; });
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(colour, c.colour);
        // Three bytes are taken even when the colour is rejected, so there is no second draw
        // within the same step.
        EXPECT_EQ(next, 3u);
    }
}

}  // namespace
