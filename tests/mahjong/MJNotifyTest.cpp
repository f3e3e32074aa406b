// The mahjong notifications on the table model: the body decoders with their
// length checks, and each game handler's effect, with the hooks of the
// drawn table recorded. Bodies are built the way the test server builds them
// (little-endian words at the named offsets, 64-byte meld bodies).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "mahjong/rules/MJHandFlow.h"
#include "mahjong/table/MJGame2.h"
#include "mahjong/protocol/MJNotifyBodies.h"
#include "platform/ByteFields.h"
#include "tests/mahjong/FakeMJHost.h"

namespace {

// A body of `size` zero bytes with words put at offsets.
std::vector<std::uint8_t> Body(std::size_t size, std::initializer_list<std::pair<std::size_t, int>> words = {}) {
    // Words that a test does not name stay zero, and zero is a real value here: an omitted chair
    // word reads as chair 0 and an omitted tile word as tile id 0. Tests that mean "no tile" or
    // "no chair" therefore put -1 explicitly.
    std::vector<std::uint8_t> body(size, 0);
    for (auto [offset, value] : words) (void)platform::WriteI32(body, offset, value);
    return body;
}

// Chair 2 is own: chair 3 sits at seat 0, chair 0 at seat 1, chair 1 at seat 2.
constexpr int kOwnChair = 2;

// Each override writes a line of text and does not call the base class, so the hooks have no
// effect of their own on the model in these tests. A test checks the hooks through the recorded
// lines and the handler's own work through the model's fields.
class RecordingGame : public CMJGame2 {
public:
    using CMJGame2::CMJGame2;
    std::vector<std::string> calls;
    void Note(std::string what, int value) { calls.push_back(std::move(what) + " " + std::to_string(value)); }
    void StopAutoTimers() override { Note("stop", 0); }
    void StartAutoTimers() override { Note("auto", 0); }
    void EndClaimWindow() override { Note("endclaim", 0); }
    // The button number, like the sound id below, goes into the recorded name and leaves the
    // second argument as the value. Enabling button 3 thus reads "button3 1", and sound 29104
    // played with 17 reads "sound29104 17".
    void EnableOperateButton(int button, int on) override { Note("button" + std::to_string(button), on); }
    void PlayTableSound(int sound, int flags) override { Note("sound" + std::to_string(sound), flags); }
    void UpdateHand(int seat) override { Note("hand", seat); }
    void LayPengMeld(int seat, std::span<const std::uint8_t>) override { Note("peng", seat); }
    void LayChiMeld(int seat, std::span<const std::uint8_t>) override { Note("chi", seat); }
    void LayGangMeld(int seat, std::span<const std::uint8_t>) override { Note("gang", seat); }
    void LayConcealedGang(int seat, MJBody) override { Note("angang", seat); }
    void LayAddedGang(int seat, MJBody) override { Note("bugang", seat); }
    void ShowWinEffect(int seat) override { Note("win", seat); }
    // Matches the whole recorded text and ignores order and repetition. Calls pile up until a test
    // clears them, so a check that something was not called, or was called in this pass of a loop,
    // needs calls.clear() first.
    bool Has(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
};

// The host is declared before the game because the game is built from the host, its engine and its
// resources. Members are constructed in declaration order and destroyed in reverse, so the host is
// there for the game's whole life.
struct Notify : ::testing::Test {
    FakeMJHost host;
    RecordingGame game{host, host.engine, host.resources};
    Notify() {
        host.seatHost.chairNo = host.chairNo;
        // The two record words are set to different values so that a test can tell which one a
        // handler used: 15 on the clock means the discard seconds, 8 means the claim seconds.
        host.info.Set(72, 15);  // discard seconds
        host.info.Set(156, 8);  // claim seconds
        game.ClearTable();
    }
    auto& Hand(int seat) { return game.m_mjHand[static_cast<std::size_t>(seat)]; }
    // Fills the row from place 1 and leaves place 0, the drawn tile's place, untouched; a test
    // that wants a drawn tile sets it itself. Thirteen ids take places 1 to 13. The places after
    // them lose only bInUse, so an old id may remain there and has to be read together with that
    // flag.
    void Stand(int seat, std::vector<int> ids) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            MJTILE& t = Hand(seat)[1 + i];
            t.nId = ids[i];
            t.bInUse = t.bStanding = 1;
        }
        for (std::size_t i = ids.size() + 1; i < kMJConcealed; ++i) Hand(seat)[i].bInUse = 0;
    }
    // The whole table model as bytes, to compare before and after.
    std::vector<std::uint8_t> Snapshot() const {
        // Copies raw object bytes, so what is added must hold its data in place; a member that
        // kept its data on the heap would add only its pointer. Recorded hook calls, chat lines
        // and played sounds are not part of the bytes, so equal snapshots say nothing about those.
        std::vector<std::uint8_t> out;
        auto add = [&](const auto& value) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
            out.insert(out.end(), p, p + sizeof value);
        };
        add(game.m_mjWall), add(game.m_mjHand), add(game.m_mjDiscard), add(game.m_mjFlower), add(game.m_mjCurrent);
        add(game.m_mjClaim);
        // The loop copies each of these fields into an int before adding it. A new scalar field of
        // the table has to be listed here, or a handler could change it without the comparisons
        // noticing.
        for (int w : {game.m_bDiscardPhase, game.m_nClockSeconds, game.m_nClockTarget, game.m_nClockPos,
                      game.m_nChoiceState, game.m_bClaimWindow, game.m_bPlaying})
            add(w);
        return out;
    }
};

// ---- Decoders ------------------------------------------------------------------

TEST(NotifyBodies, EveryDecoderRefusesABodyShortOfItsLastField) {
    // `need` is the smallest size the decoder accepts. The lambdas capture nothing, so they
    // convert to plain function pointers, and decoders with different result types fit in one
    // column because each is reduced to has_value().
    struct Case {
        std::size_t need;
        bool (*decodes)(MJBody);
    };
    const Case cases[] = {
        {16, [](MJBody b) { return MJDecodeStarted(b).has_value(); }},
        {28, [](MJBody b) { return MJDecodeQuit(b).has_value(); }},
        {32, [](MJBody b) { return MJDecodeAdvertText(b).has_value(); }},
        {4, [](MJBody b) { return MJDecodeLookOnAsk(b).has_value(); }},
        {24, [](MJBody b) { return MJDecodeLookOnAnswer(b).has_value(); }},
        {88, [](MJBody b) { return MJDecodeDiscard(b).has_value(); }},
        {12, [](MJBody b) { return MJDecodeDeal(b).has_value(); }},
        {12, [](MJBody b) { return MJDecodeDrawn(b).has_value(); }},
        {16, [](MJBody b) { return MJDecodeClaimed(b).has_value(); }},
        {32, [](MJBody b) { return MJDecodeGangClaimed(b).has_value(); }},
        {64, [](MJBody b) { return MJDecodeMeld(MJN_GANG_PLACED, b).has_value(); }},
        {28, [](MJBody b) { return MJDecodeFlower(b).has_value(); }},
        {20, [](MJBody b) { return MJDecodeLeaveReturn(b).has_value(); }},
        {16, [](MJBody b) { return MJDecodeExitRequest(b).has_value(); }},
        {24, [](MJBody b) { return MJDecodeExitAnswer(b).has_value(); }},
    };
    for (const Case& c : cases) {
        // A body of zeros at exactly the needed size must decode, and the same body one byte
        // shorter must not, which pins the limit from both sides. For the deal, 12 bytes suffice
        // because its count word is zero and no ids have to follow.
        const auto body = Body(c.need);
        EXPECT_TRUE(c.decodes(body)) << c.need;
        EXPECT_FALSE(c.decodes(MJBody(body).first(c.need - 1))) << c.need;
        EXPECT_FALSE(c.decodes({})) << c.need;
    }
}

TEST(NotifyBodies, DealTakesAtMostThirtyTwoIdsAndRefusesABodyShortOfItsCount) {
    // The chair is at 4, the count at 8 and the ids start at 12. The body really carries 40 ids in
    // 172 bytes, so the result of 32 comes from the cap and not from a lack of data.
    auto body = Body(12 + 4 * 40, {{4, 1}, {8, 40}});
    for (int i = 0; i < 40; ++i) (void)platform::WriteI32(body, 12 + 4 * static_cast<std::size_t>(i), i);
    EXPECT_EQ(MJDecodeDeal(body)->nCount, 32);
    EXPECT_EQ(MJDecodeDeal(body)->nIds[31], 31);
    (void)platform::WriteI32(body, 8, 5);
    // Five ids need 12 + 4 * 5 = 32 bytes. Exactly 32 decode, and 31 are refused as a whole
    // instead of yielding four ids.
    const auto five = MJDecodeDeal(MJBody(body).first(12 + 4 * 5));
    EXPECT_EQ(five->nCount, 5);
    EXPECT_EQ(five->nIds[4], 4);
    // Places past the count hold -1 and not 0, because 0 is a valid tile id.
    EXPECT_EQ(five->nIds[5], -1);
    EXPECT_FALSE(MJDecodeDeal(MJBody(body).first(12 + 4 * 5 - 1)));
    (void)platform::WriteI32(body, 8, -3);
    // A negative count is taken as zero, and the body still decodes to an empty deal.
    EXPECT_EQ(MJDecodeDeal(body)->nCount, 0);
}

TEST(NotifyBodies, TextsAreBoundedAndEndAtTheirZero) {
    // The text starts at byte 32 and this body has no zero in it, so the length comes from the
    // decoder's bound, with one place less than the size for the ending zero. A body of exactly 32
    // bytes, further down, is valid and gives an empty text.
    std::vector<std::uint8_t> advert(32 + 400, 'a');
    EXPECT_EQ(MJDecodeAdvertText(advert)->size(), MJ_ADVERT_TEXT_SIZE - 1);
    advert[32 + 3] = 0;
    EXPECT_EQ(*MJDecodeAdvertText(advert), "aaa");
    EXPECT_EQ(*MJDecodeAdvertText(Body(32)), "");
    // A reason that fills its 64 bytes without a zero keeps 63 of them.
    std::vector<std::uint8_t> exit(16 + 64, 'r');
    (void)platform::WriteI32(exit, 0, 77);
    const auto request = MJDecodeExitRequest(exit);
    EXPECT_EQ(request->nUserId, 77);
    EXPECT_EQ(request->reason, std::string(63, 'r'));
    // One that ends early is cut at the body's end.
    EXPECT_EQ(MJDecodeExitRequest(MJBody(exit).first(20))->reason, "rrrr");
}

TEST(NotifyBodies, RoundEntryCountIsCappedAtFourAndAtTheBody) {
    // The result is the smallest of the sent count, the entries that are really there and four,
    // and never less than zero. Sent 9 with 6 entries present gives 4; sent 4 with 1 present gives
    // 1; -1 gives 0. The largest int checks that a huge count is capped like any other.
    const struct {
        int sent;
        std::size_t entries;
        int want;
    } cases[] = {
        {2, 2, 2}, {9, 6, 4}, {4, 1, 1}, {-1, 4, 0}, {0x7fffffff, 4, 4}, {3, 0, 0},
    };
    for (const auto& c : cases) {
        const auto body = Body(MJ_LEN_ROUND_RECORD + c.entries * MJ_LEN_ROUND_ENTRY, {{724, c.sent}});
        EXPECT_EQ(MJRoundEntryCount(body), c.want) << c.sent << " " << c.entries;
    }
    // One byte short of the fixed record gives 0, whatever the count word says.
    EXPECT_EQ(MJRoundEntryCount(Body(MJ_LEN_ROUND_RECORD - 1, {{724, 2}})), 0);
}

// ---- Game handlers --------------------------------------------------------------

TEST_F(Notify, DealFillsTheLocalHandOnlyForTheOwnChair) {
    auto deal = Body(12 + 4 * 13, {{4, 1}, {8, 13}});
    for (int i = 0; i < 13; ++i) (void)platform::WriteI32(deal, 12 + 4 * static_cast<std::size_t>(i), 4 * i);
    game.OnDealTiles(deal);
    // The first deal names chair 1, which is seat 2, so the own hand at seat 3 keeps its face-down
    // ids.
    EXPECT_EQ(Hand(3)[1].nId, kMJUnknownTile);
    (void)platform::WriteI32(deal, 4, kOwnChair);
    game.OnDealTiles(deal);
    EXPECT_TRUE(game.Has("sound29102 0"));
    int held = 0;
    // Counting starts at place 1, since a deal fills the standing row and place 0 is for a drawn
    // tile. The ids dealt are 0, 4, up to 48, so a dealt id of 0 has to count as held too; that is
    // why the test compares with the unknown id and not with zero.
    for (int i = 1; i < kMJConcealed; ++i) held += Hand(3)[i].nId != kMJUnknownTile;
    EXPECT_EQ(held, 13);
}

TEST_F(Notify, DrawByAnotherSeatSendsThePreviousDiscardHomeAndTakesTheWallPlace) {
    // Chair 3 (seat 0) draws; the tile seat 1 discarded goes to seat 1's discards.
    game.m_mjCurrent[1] = MJTILE{.nId = 40, .bInUse = 1};
    // The body is the drawing chair at 0, the tile at 4 and the wall place at 8. The wall place
    // reappears as the sound's second argument and as the wall tile that is no longer in use.
    game.OnTileDrawn(Body(12, {{0, 3}, {4, kMJUnknownTile}, {8, 17}}));
    EXPECT_EQ(game.m_mjCurrent[1].bInUse, 0);
    EXPECT_EQ(game.m_mjDiscard[1][0].nId, 40);
    EXPECT_TRUE(game.Has("sound29104 17"));
    EXPECT_EQ(Hand(0)[0].bInUse, 1);
    EXPECT_EQ(Hand(0)[0].nId, kMJUnknownTile);
    EXPECT_EQ(game.m_mjWall[17].bInUse, 0);
    EXPECT_EQ(game.m_bDiscardPhase, 1);
    EXPECT_EQ(game.m_nClockSeconds, 15);
    // The clock's target is the seat times two: 0 for seat 0 here, and 6 for seat 3 in the discard
    // test below.
    EXPECT_EQ(game.m_nClockTarget, 0);
    EXPECT_TRUE(game.Has("endclaim 0"));
}

// The drawn tile's id means something only for a hand this client sees: a
// hidden hand's draw counts whatever the server put there, a shown hand's
// takes only a tile of the table or the face-down id.
TEST_F(Notify, ADrawsTileIdIsCheckedOnlyForAHandThisClientSees) {
    for (int id : {-1, 0, 999, kMJUnknownTile}) {
        // The table is cleared in each pass so that place 17 of the wall is in use again and seat
        // 0's place 0 is empty; otherwise a draw taken in one pass would hide a refusal in the
        // next.
        game.ClearTable();
        game.OnTileDrawn(Body(12, {{0, 3}, {4, id}, {8, 17}}));
        EXPECT_EQ(Hand(0)[0].bInUse, 1) << id;
        EXPECT_EQ(Hand(0)[0].nId, kMJUnknownTile) << id;
        EXPECT_EQ(game.m_mjWall[17].bInUse, 0) << id;
        EXPECT_EQ(game.m_nClockSeconds, 15) << id;
    }
    // Seat 0's hand shown to this client (a hand laid open).
    struct Case {
        int id;
        bool taken;
    };
    for (const Case c : {Case{-1, false}, Case{999, false}, Case{152, false}, Case{60, true}}) {
        game.ClearTable();
        // Real ids standing in the row are what make seat 0's hand count as shown. The same draw
        // that was taken with id -1 above is now refused.
        Stand(0, {1, 5, 9});
        game.OnTileDrawn(Body(12, {{0, 3}, {4, c.id}, {8, 17}}));
        // A draw is taken whole or not at all: when the id is refused, the hand's place 0 stays
        // empty and the wall tile stays in use as well.
        EXPECT_EQ(Hand(0)[0].bInUse, c.taken ? 1 : 0) << c.id;
        EXPECT_EQ(game.m_mjWall[17].bInUse, c.taken ? 0 : 1) << c.id;
        if (c.taken) EXPECT_EQ(Hand(0)[0].nId, c.id);
    }
}

TEST_F(Notify, OwnDrawEchoIsIgnoredOnceTheLocalDrawHasDoneTheWork) {
    Stand(3, {1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41, 45, 49});
    // The tile in place 0 is the sign that the local draw has already been made. The echo then
    // changes nothing, not even wall place 3, although its body names that place.
    Hand(3)[0] = MJTILE{.nId = 60, .nFace = 1, .bStanding = 1, .bInUse = 1};
    const auto before = Snapshot();
    game.OnTileDrawn(Body(12, {{0, kOwnChair}, {4, 60}, {8, 3}}));
    EXPECT_EQ(Snapshot(), before);
    // With place 0 empty (a draw made on his behalf) it is taken.
    Hand(3)[0].bInUse = 0;
    game.OnTileDrawn(Body(12, {{0, kOwnChair}, {4, 60}, {8, 3}}));
    EXPECT_EQ(Hand(3)[0].nId, 60);
    EXPECT_EQ(game.m_mjWall[3].bInUse, 0);
}

TEST_F(Notify, OwnDiscardEchoChangesNothingAfterTheLocalDiscard) {
    Stand(3, {1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41, 45, 49});
    const auto before = Snapshot();
    // The own hand has no drawn tile, which is how a discard already made locally looks. The echo
    // is ignored although tile 5 still stands in the row.
    game.OnDiscard(Body(88, {{4, kOwnChair}, {84, 5}}));
    EXPECT_EQ(Snapshot(), before);
    // Held at place 0 (discarded on his behalf): taken like any other.
    Hand(3)[0] = MJTILE{.nId = 60, .nFace = 1, .bStanding = 1, .bInUse = 1};
    game.OnDiscard(Body(88, {{4, kOwnChair}, {84, 5}}));
    // -1 means the tile was not found. Tile 5 has left the hand and lies at the seat's current
    // place, while the drawn 60 is still held.
    EXPECT_EQ(game.FindHandTile(3, 5), -1);
    EXPECT_NE(game.FindHandTile(3, 60), -1);
    EXPECT_EQ(game.m_mjCurrent[3].nId, 5);
    EXPECT_EQ(game.m_bClaimWindow, 1);
}

TEST_F(Notify, DiscardWithNoClaimsAndTheSwitchClosesTheWindowAndGivesTheNextPlayerOneSecond) {
    // The claim words are left zero in both discards, so no chair may claim. With word 108 set,
    // the window closes at once in both cases, and the two differ only in who plays next.
    host.info.Set(108, 1);
    // Chair 3 is seat 0; the local player (seat 3) comes next.
    game.OnDiscard(Body(88, {{4, 3}, {84, 40}}));
    EXPECT_EQ(game.m_bClaimWindow, 0);
    // The turn passes from seat 0 to seat 3, so the target is 3 * 2 = 6 and the local player waits
    // one second instead of the eight claim seconds.
    EXPECT_EQ(game.m_nClockTarget, 6);
    EXPECT_EQ(game.m_nClockSeconds, 1);
    // Seat 1 (chair 0) discarding: the window closes, the clock keeps its seconds.
    game.OnDiscard(Body(88, {{4, 0}, {84, 41}}));
    EXPECT_EQ(game.m_bClaimWindow, 0);
    EXPECT_EQ(game.m_nClockSeconds, 8);
}

TEST_F(Notify, ChowOptionIsFilledOnlyForTheNextPlayer) {
    // Ids 4 and 8 are the 2 and 3 of the first suit: a chow of the 1 (id 0).
    Stand(3, {4, 8, 40, 44, 76, 80, 112, 116, 120, 124, 128, 132, 136});
    // The claim flags are one word for each chair, from byte 24 on. The own chair 2 has its word
    // at 24 + 4 * 2 = 32, and chair 0 has its word at 24.
    const int flags = MJ_CLAIM_CHI | MJ_CLAIM_PASS;
    // Seat 0 (chair 3) discards id 0: seat 3 is next.
    game.OnDiscard(Body(88, {{4, 3}, {24 + 4 * kOwnChair, flags}, {24 + 4 * 0, MJ_CLAIM_PENG}, {84, 0}}));
    const MJCLAIMOPTION& chi = game.m_mjClaim[kMJOptionChi];
    EXPECT_EQ(chi.bOffered, 1);
    // This is set because chair 0's word carries a claim too. That claim is not offered to the
    // local player, as the peng check below shows, although the peng option still receives the
    // discarder's chair.
    EXPECT_EQ(chi.bOthersMayClaim, 1);
    EXPECT_EQ(game.m_mjClaim[kMJOptionPass].bOffered, 1);
    EXPECT_EQ(game.m_mjClaim[kMJOptionPeng].bOffered, 0);
    EXPECT_EQ(game.m_mjClaim[kMJOptionPeng].nChair, 3);
    EXPECT_TRUE(game.Has("button3 1"));
    // Seat 1 (chair 0) discards: the chow option stays empty.
    game.OnDiscard(Body(88, {{4, 0}, {24 + 4 * kOwnChair, flags}, {84, 0}}));
    // The flags still contain the chow, but seat 1's discard passes the turn to seat 0, so the
    // flag alone does not fill the option. The check on nIds also shows that the first discard's
    // option does not linger.
    EXPECT_EQ(game.m_mjClaim[kMJOptionChi].nIdCount, 0);
    EXPECT_EQ(game.m_mjClaim[kMJOptionChi].nIds[0], -1);
}

// An onlooker sees every discard laid out but is offered nothing, even when
// the watched chair's flags offer all five and his hand could make each claim.
TEST_F(Notify, AnOnlookerHearingADiscardIsOfferedNoClaim) {
    // Id 40 is the second suit's 5: three more copies, and its 6 and 7.
    Stand(3, {49, 58, 67, 41, 42, 76, 80, 112, 116, 120, 124, 128, 132});
    const int all = MJ_CLAIM_PENG | MJ_CLAIM_GANG | MJ_CLAIM_CHI | MJ_CLAIM_HU | MJ_CLAIM_PASS;
    // Puts every option into one string as offered/id count, so that a single comparison covers
    // the whole array and an unexpected change in any option shows up in the failure text.
    auto offered = [&] {
        std::string out;
        for (const MJCLAIMOPTION& option : game.m_mjClaim)
            out += std::to_string(option.bOffered) + "/" + std::to_string(option.nIdCount) + " ";
        return out;
    };
    const std::string none = offered();
    host.lookOn = 1;
    // Seats 0, 1 and 2 discarding (chairs 3, 0, 1); seat 3 is next after seat 0.
    for (int chair : {3, 0, 1}) {
        // The recorded calls are cleared for each chair because the check below is that no button
        // was enabled by this discard.
        game.calls.clear();
        game.OnDiscard(Body(88, {{4, chair}, {24 + 4 * kOwnChair, all}, {84, 40}}));
        EXPECT_EQ(game.m_mjCurrent[static_cast<std::size_t>(game.ChairToSeat(chair))].nId, 40) << chair;
        EXPECT_EQ(offered(), none) << chair;
        for (int b = 1; b <= 5; ++b) EXPECT_FALSE(game.Has("button" + std::to_string(b) + " 1")) << chair << " " << b;
    }
    // The same discard heard by the seated player offers all five.
    host.lookOn = 0;
    game.OnDiscard(Body(88, {{4, 3}, {24 + 4 * kOwnChair, all}, {84, 40}}));
    // The second numbers are the hand tiles each claim would use: two of the copies 49, 58, 67 for
    // the peng, all three for the kong, 41 and 42 for the chow, and none for the win and the pass.
    EXPECT_EQ(offered(), "1/2 1/3 1/2 1/0 1/0 ");
}

TEST_F(Notify, KongKindsChooseTheirVoiceAndTheAddedKongRestartsTheCountDown) {
    host.seatHost.chairNo = kOwnChair;
    // The clock starts at 3, which is neither 15 nor 8, so a clock left alone can be told from one
    // that was set again.
    game.m_nClockSeconds = 3;
    game.OnGangClaimed(Body(32, {{0, 3}, {4, 3}, {8, 40}, {12, 1}}));
    EXPECT_EQ(game.m_nClockSeconds, 3);
    game.OnGangClaimed(Body(32, {{0, 3}, {4, 3}, {8, 40}, {12, 2}, {16 + 4 * kOwnChair, MJ_CLAIM_HU}}));
    EXPECT_EQ(game.m_nClockSeconds, 8);
    const MJCLAIMOPTION& hu = game.m_mjClaim[kMJOptionHu];
    EXPECT_EQ(hu.bOffered, 1);
    EXPECT_EQ(hu.nChair, 3);
    EXPECT_EQ(hu.nTile, 40);
    // The kind is kept in the option because the win request needs it later: a non-zero kind makes
    // SendWinOnDiscard report a robbed kong and not a plain discard.
    EXPECT_EQ(hu.nGangKind, 2);
    EXPECT_TRUE(game.Has("button4 1"));
    EXPECT_TRUE(game.Has("button5 1"));
}

TEST_F(Notify, VoicesFollowTheClaimKind) {
    game.OnGangClaimed(Body(32, {{0, 3}, {12, 1}}));
    game.OnGangClaimed(Body(32, {{0, 3}, {12, 2}}));
    game.OnPengClaimed(Body(16, {{12, 3}}));
    game.OnChiClaimed(Body(16, {{12, 3}}));
    // An assertion that stops the test, because the lines below index the list. These are the
    // host's sounds, not the table sounds that RecordingGame notes.
    ASSERT_EQ(host.sounds.size(), 4u);
    EXPECT_NE(host.sounds[0].find("gang2.wav"), std::string::npos);
    EXPECT_NE(host.sounds[1].find("gang2.wav"), std::string::npos);
    EXPECT_NE(host.sounds[2].find("peng1.wav"), std::string::npos);
    EXPECT_NE(host.sounds[3].find("chi1.wav"), std::string::npos);
}

TEST_F(Notify, MeldsLayIntoTheMelderAndFreeTheGiversTile) {
    game.m_mjCurrent[1] = MJTILE{.nId = 40, .bInUse = 1};
    // The melder's chair is at 12 and the giver's at 16. Chair 3 melds at seat 0 and takes the
    // tile of chair 0, whose place is seat 1, so the current tile set above must be freed. The
    // melder must discard next, hence the 15 seconds.
    game.OnPengPlaced(Body(64, {{12, 3}, {16, 0}, {20, 40}}));
    EXPECT_TRUE(game.Has("peng 0"));
    EXPECT_EQ(game.m_mjCurrent[1].bInUse, 0);
    EXPECT_EQ(game.m_nClockTarget, 0);
    EXPECT_EQ(game.m_nClockSeconds, 15);
    // A kong on a discard takes its replacement from the wall.
    game.OnGangPlaced(MJN_GANG_PLACED, Body(64, {{12, 1}, {16, 3}, {40, 7}, {44, 150}}));
    // Chair 1 is seat 2. Word 44 names the wall place that the kong uses up; the three kongs use
    // 150, 149 and 148, so each check looks at its own place.
    EXPECT_TRUE(game.Has("gang 2"));
    EXPECT_EQ(game.m_mjWall[150].bInUse, 0);
    // A concealed kong adds three seconds.
    game.OnGangPlaced(MJN_CONCEALED_GANG, Body(64, {{12, 1}, {16, 1}, {40, 7}, {44, 149}}));
    EXPECT_TRUE(game.Has("angang 2"));
    // 15 discard seconds plus 3. The added kong below brings the clock back to 15, so the extra
    // seconds are not carried over.
    EXPECT_EQ(game.m_nClockSeconds, 18);
    EXPECT_EQ(game.m_mjWall[149].bInUse, 0);
    // An added kong gives the discard-turn seconds again.
    game.OnGangPlaced(MJN_ADDED_GANG, Body(64, {{12, 1}, {20, 7}, {44, 148}}));
    EXPECT_TRUE(game.Has("bugang 2"));
    EXPECT_EQ(game.m_nClockSeconds, 15);
    EXPECT_EQ(game.m_mjWall[148].bInUse, 0);
}

// Whatever words the record holds as its seconds, the clock takes them
// bounded; a concealed kong's three seconds more stay within an int.
TEST_F(Notify, TheClockTakesTheRecordsSecondsBounded) {
    host.info.Set(72, 0x7fffffff);
    // The smallest int is written as a subtraction because 0x80000000 does not fit an int and
    // would be an unsigned literal.
    host.info.Set(156, -0x7fffffff - 1);
    game.OnPengPlaced(Body(64, {{12, 3}, {16, 0}, {20, 40}}));
    EXPECT_EQ(game.m_nClockSeconds, kMJMaxTableSeconds);
    game.OnGangPlaced(MJN_CONCEALED_GANG, Body(64, {{12, 3}, {40, 7}, {44, 149}}));
    // The three seconds come on top of the bounded value, so the clock may pass kMJMaxTableSeconds
    // by exactly three. The second concealed kong gives the same number, which shows that the
    // extra does not pile up.
    EXPECT_EQ(game.m_nClockSeconds, kMJMaxTableSeconds + 3);
    game.OnGangPlaced(MJN_CONCEALED_GANG, Body(64, {{12, 3}, {40, 8}, {44, 148}}));
    EXPECT_EQ(game.m_nClockSeconds, kMJMaxTableSeconds + 3);
    game.OnDiscard(Body(88, {{4, 3}, {84, 41}}));
    // A discard uses the claim seconds, and the negative word is raised to 0.
    EXPECT_EQ(game.m_nClockSeconds, 0);
}

TEST_F(Notify, FlowerWithoutReplacementMovesTheClockToTheNextSeat) {
    // Words 20 and 24 are the replacement tile and its wall place, both -1 when there is none.
    // Without a replacement the claim seconds run and the turn moves on; with one, as in the
    // second call, the clock stays on seat 0 and wall place 140 is used up.
    game.OnFlower(Body(28, {{12, 3}, {16, 144}, {20, -1}, {24, -1}}));
    EXPECT_EQ(game.m_mjFlower[0][0].nId, 144);
    EXPECT_EQ(game.m_nClockSeconds, 8);
    EXPECT_EQ(game.m_nClockTarget, game.NextTurnSeat(0) * 2);
    game.OnFlower(Body(28, {{12, 3}, {16, 145}, {20, 9}, {24, 140}}));
    EXPECT_EQ(game.m_mjFlower[0][1].nId, 145);
    EXPECT_EQ(game.m_nClockTarget, 0);
    EXPECT_EQ(game.m_mjWall[140].bInUse, 0);
}

TEST_F(Notify, HandEndOpensEveryHandAndShowsTheWinningTile) {
    for (const bool apart : {false, true}) {
        game.ClearTable();
        game.calls.clear();
        // The winner's chair is at 680 and the winning tile at 684. Bit 0x2000000 in the first
        // word says that the winning tile is shown apart from the hand.
        auto record = Body(MJ_LEN_ROUND_RECORD, {{0, apart ? 0x2000000 : 0}, {680, 3}, {684, 49}, {660 + 12, 2}});
        // Each chair has 32 ids of four bytes from byte 848 on. Chair 3 gets fourteen tiles, 1 to
        // 53 in steps of four, with the winning 49 among them; the others get thirteen, 2 to 50.
        // The unused places are -1, since zero would name a tile.
        for (int chair = 0; chair < 4; ++chair)
            for (int i = 0; i < 32; ++i)
                (void)platform::WriteI32(record,
                                         848 + 128 * static_cast<std::size_t>(chair) + 4 * static_cast<std::size_t>(i),
                                         i < 14 && chair == 3 ? 1 + 4 * i
                                         : i < 13             ? 2 + 4 * i
                                                              : -1);
        game.OnHandEnd(record);
        EXPECT_TRUE(game.Has("win 0"));
        EXPECT_TRUE(game.Has("sound29106 0"));
        EXPECT_EQ(Hand(0)[0].nId, 49);
        EXPECT_EQ(Hand(0)[0].bInUse, 1);
        // With the tile apart, it is not also in the hand row.
        int copies = 0;
        for (int i = 1; i < kMJConcealed; ++i) copies += Hand(0)[i].bInUse && Hand(0)[i].nId == 49;
        // Place 0 shows the winning tile in both passes, so the loop starts at 1. The record lists
        // 49 in the row both times; with the bit set, the handler has to take it out.
        EXPECT_EQ(copies, apart ? 0 : 1);
        // Opened sorted, largest key first: 42 is the second suit's 7.
        EXPECT_EQ(Hand(1)[1].nId, 42);
        EXPECT_EQ(Hand(1)[1].nFace, 1);
        EXPECT_EQ(Hand(1)[1].bStanding, 0);
    }
}

TEST_F(Notify, HandEndTakesTheTileWonOnFromTheDiscardersPlace) {
    // Chair 3 wins on tile 49, discarded by chair 1; chair 2's tile on show is another.
    const int discarder = game.ChairToSeat(1), other = game.ChairToSeat(2);
    game.m_mjCurrent[static_cast<std::size_t>(discarder)] = MJTILE{};
    game.m_mjCurrent[static_cast<std::size_t>(discarder)].nId = 49;
    game.m_mjCurrent[static_cast<std::size_t>(discarder)].bInUse = 1;
    game.m_mjCurrent[static_cast<std::size_t>(other)] = game.m_mjCurrent[static_cast<std::size_t>(discarder)];
    game.m_mjCurrent[static_cast<std::size_t>(other)].nId = 50;
    auto record = Body(MJ_LEN_ROUND_RECORD,
                       {{676, 1}, {680, 3}, {684, 49}, {660 + 12, 2}, {848 + 3 * 128, 49}, {852 + 3 * 128, -1}});
    // The first id of these three hands is set to -1 because the zeros of a fresh body would
    // otherwise read as tile 0.
    for (int chair = 0; chair < 3; ++chair)
        (void)platform::WriteI32(record, 848 + 128 * static_cast<std::size_t>(chair), -1);
    game.OnHandEnd(record);
    EXPECT_EQ(game.m_mjCurrent[static_cast<std::size_t>(discarder)].bInUse, 0);
    // The other seat keeps its tile: word 676 decides whose place is emptied, not merely that a
    // tile is on show.
    EXPECT_EQ(game.m_mjCurrent[static_cast<std::size_t>(other)].bInUse, 1);
    // A win on a draw (no discarder) leaves every place as it was.
    game.m_mjCurrent[static_cast<std::size_t>(discarder)].bInUse = 1;
    (void)platform::WriteI32(record, 676, -1);
    game.OnHandEnd(record);
    EXPECT_EQ(game.m_mjCurrent[static_cast<std::size_t>(discarder)].bInUse, 1);
}

TEST_F(Notify, RefusedWatcherTurnsTheWatchedHandFaceDownOnlyForThatOnlooker) {
    host.lookOn = 1;
    Stand(3, {1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41, 45, 49});
    const auto before = Snapshot();
    // The watched chair is at 12, the onlooker's user id at 16 and the permission at 20. The first
    // three messages each miss one condition: another onlooker, another chair, permission granted.
    // The fourth meets all of them.
    game.OnWatcherInfo(Body(24, {{12, kOwnChair}, {16, host.userId + 1}, {20, 0}}));
    game.OnWatcherInfo(Body(24, {{12, 1}, {16, host.userId}, {20, 0}}));
    game.OnWatcherInfo(Body(24, {{12, kOwnChair}, {16, host.userId}, {20, 1}}));
    EXPECT_EQ(Snapshot(), before);
    game.OnWatcherInfo(Body(24, {{12, kOwnChair}, {16, host.userId}, {20, 0}}));
    EXPECT_EQ(Hand(3)[1].nId, kMJUnknownTile);
    // The ids themselves are overwritten, so the hand can no longer be read from the model, and
    // the visibility test follows from that.
    EXPECT_EQ(game.IsHandVisible(3), 0);
    EXPECT_TRUE(game.Has("sound29102 5"));
}

TEST_F(Notify, LeaveAndReturnLinesNeutraliseTheName) {
    // The angle brackets in the name come out as full-width characters, so the chat cannot take
    // them for a colour tag. Kind 2 prints the leaving line and kind 1 the returning one; kind 6
    // and chair 9 print nothing, which leaves two lines from four calls.
    host.seatNames[1] = "<c=1>x";
    game.OnPlayerLeaveReturn(Body(20, {{12, 1}, {16, 2}}));
    game.OnPlayerLeaveReturn(Body(20, {{12, 1}, {16, 1}}));
    game.OnPlayerLeaveReturn(Body(20, {{12, 1}, {16, 6}}));
    game.OnPlayerLeaveReturn(Body(20, {{12, 9}, {16, 1}}));
    ASSERT_EQ(host.chat.size(), 2u);
    EXPECT_EQ(host.chat[0], "<c=255>[系统]<c=4953725>＜c=1＞x离开了游戏!\r\n");
    EXPECT_EQ(host.chat[1], "<c=255>[系统]<c=4953725>＜c=1＞x重新回到了游戏!\r\n");
}

// Every handler, fed every truncation of a valid body and bodies whose
// chairs, tiles, places and counts lie outside the table: the model stays
// as it was.
TEST_F(Notify, TruncatedAndOutOfRangeBodiesLeaveTheModelUnchanged) {
    // The own hand, its drawn tile and a tile on show are put in place first, so that a handler
    // acting on a bad body would have something to alter.
    Stand(3, {1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41, 45, 49});
    Hand(3)[0] = MJTILE{.nId = 60, .nFace = 1, .bStanding = 1, .bInUse = 1};
    game.m_mjCurrent[1] = MJTILE{.nId = 40, .bInUse = 1};
    using Handler = void (*)(RecordingGame&, MJBody);
    struct Case {
        const char* name;
        Handler run;
        std::vector<std::uint8_t> valid;
        std::vector<std::vector<std::uint8_t>> bad;
    };
    // Most bad bodies differ from the valid one in a single word, and some put it late in the
    // body, such as a kong's tile at 32. A handler must therefore check all the words it uses
    // before it changes anything.
    const Case cases[] = {
        {"draw",
         [](RecordingGame& g, MJBody b) { g.OnTileDrawn(b); },
         Body(12, {{0, 3}, {4, 200}, {8, 5}}),
         {Body(12, {{0, 4}, {4, 200}, {8, 5}}), Body(12, {{0, -1}, {8, 5}}), Body(12, {{0, 3}, {4, 200}, {8, 152}}),
          Body(12, {{0, 3}, {4, 200}, {8, -2}})}},
        {"discard",
         [](RecordingGame& g, MJBody b) { g.OnDiscard(b); },
         Body(88, {{4, 3}, {84, 40}}),
         {Body(88, {{4, 7}, {84, 40}}), Body(88, {{4, 3}, {84, 152}}), Body(88, {{4, 3}, {84, -1}})}},
        {"deal",
         [](RecordingGame& g, MJBody b) { g.OnDealTiles(b); },
         Body(16, {{4, kOwnChair}, {8, 1}, {12, 4}}),
         {Body(16, {{4, kOwnChair}, {8, 1}, {12, 500}}), Body(16, {{4, 9}, {8, 1}, {12, 4}}),
          Body(16, {{4, kOwnChair}, {8, 0}, {12, 4}}), Body(16, {{4, kOwnChair}, {8, 2}, {12, 4}})}},
        {"flower",
         [](RecordingGame& g, MJBody b) { g.OnFlower(b); },
         Body(28, {{12, 3}, {16, 144}, {20, 9}, {24, 140}}),
         {Body(28, {{12, 5}, {16, 144}, {20, -1}}), Body(28, {{12, 3}, {16, 144}, {20, 9}, {24, 168}}),
          Body(28, {{12, 3}, {16, 300}, {20, -1}}), Body(28, {{12, 3}, {16, 144}, {20, 9}, {24, -1}})}},
        {"peng",
         [](RecordingGame& g, MJBody b) { g.OnPengPlaced(b); },
         Body(64, {{12, 3}, {16, 0}}),
         {Body(64, {{12, 3}, {16, -1}}), Body(64, {{12, 8}, {16, 0}}), Body(64, {{12, 3}, {16, 0}, {24, 500}})}},
        {"chi",
         [](RecordingGame& g, MJBody b) { g.OnChiPlaced(b); },
         Body(64, {{12, 3}, {16, 0}}),
         {Body(64, {{12, 3}, {16, 0}, {28, -7}})}},
        {"kong",
         [](RecordingGame& g, MJBody b) { g.OnGangPlaced(MJN_GANG_PLACED, b); },
         Body(64, {{12, 3}, {16, 0}, {44, 150}}),
         {Body(64, {{12, 3}, {16, 0}, {44, 152}}), Body(64, {{12, 3}, {16, 4}, {44, 1}}),
          Body(64, {{12, 3}, {16, 0}, {32, 152}, {44, 150}})}},
        {"concealed",
         [](RecordingGame& g, MJBody b) { g.OnGangPlaced(MJN_CONCEALED_GANG, b); },
         Body(64, {{12, 3}, {44, 150}}),
         {Body(64, {{12, 3}, {44, 1000}}), Body(64, {{12, 3}, {20, -1}, {44, 150}})}},
        {"added",
         [](RecordingGame& g, MJBody b) { g.OnGangPlaced(MJN_ADDED_GANG, b); },
         Body(64, {{12, 3}, {44, 150}}),
         {Body(64, {{12, -5}, {44, 150}}), Body(64, {{12, 3}, {20, 999}, {44, 150}})}},
        {"pengclaim",
         [](RecordingGame& g, MJBody b) { g.OnPengClaimed(b); },
         Body(16, {{12, 3}}),
         {Body(16, {{12, 4}})}},
        {"chiclaim", [](RecordingGame& g, MJBody b) { g.OnChiClaimed(b); }, Body(16, {{12, 3}}), {Body(16, {{12, 4}})}},
        {"gangclaim",
         [](RecordingGame& g, MJBody b) { g.OnGangClaimed(b); },
         Body(32, {{0, 3}, {4, 3}, {8, 40}, {12, 2}, {16 + 4 * kOwnChair, MJ_CLAIM_HU}}),
         {Body(32, {{0, 4}, {12, 2}}), Body(32, {{0, 3}, {4, 9}, {8, 40}, {12, 2}, {16 + 4 * kOwnChair, MJ_CLAIM_HU}}),
          Body(32, {{0, 3}, {4, 3}, {8, 400}, {12, 2}, {16 + 4 * kOwnChair, MJ_CLAIM_HU}})}},
        {"handend", [](RecordingGame& g, MJBody b) { g.OnHandEnd(b); }, Body(MJ_LEN_ROUND_RECORD, {{680, -1}}), {}},
        {"leave",
         [](RecordingGame& g, MJBody b) { g.OnPlayerLeaveReturn(b); },
         Body(20, {{12, 1}, {16, 2}}),
         {Body(20, {{12, 4}, {16, 2}})}},
    };
    const auto before = Snapshot();
    for (const Case& c : cases) {
        // The cut lengths run from 0 to one less than the full size. The complete valid body is
        // left out here because it may change the model and spoil the comparison for the cases
        // after it.
        for (std::size_t n = 0; n < c.valid.size(); ++n) {
            c.run(game, MJBody(c.valid).first(n));
            ASSERT_EQ(Snapshot(), before) << c.name << " cut at " << n;
        }
        for (std::size_t i = 0; i < c.bad.size(); ++i) {
            c.run(game, c.bad[i]);
            ASSERT_EQ(Snapshot(), before) << c.name << " bad body " << i;
        }
    }
    // Chat is not in the snapshot, so the leave handler's silence is checked separately.
    EXPECT_EQ(host.chat.size(), 0u);
    // A valid body does change it (the cases above test something).
    game.OnTileDrawn(cases[0].valid);
    // The body comes from the first row of the table, the draw. If the rows are reordered, the
    // call above must still pair a handler with its own body.
    EXPECT_NE(Snapshot(), before);
}

}  // namespace
