/*
 * Checks how CSeatPlates fills its four plates from the host's seats, picks voice folders, and
 * sets the ready and dealer marks. Plates are looked up by screen side while seats are set by
 * chair, so the expected values depend on host.chairNo. The fake host records plate redraws and
 * bitmap requests, and a scripted random source makes the voice draws predictable. That source is
 * installed globally for the length of each test.
 */
#include "client/core/SeatPlates.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "client/core/GameInfo.h"
#include "platform/ByteFields.h"
#include "platform/Random.h"
#include "tests/client/core/FakeSeatHost.h"

namespace {

// rand() answers a scripted run; seeding changes nothing.
class ScriptedRandom : public platform::RandomSource {
public:
    // Taken from the front, one per draw; once the list is empty each draw gives 0.
    std::deque<int> values;
    int seeds = 0;
    void Seed(std::uint32_t) override { ++seeds; }
    int Next() override {
        if (values.empty()) return 0;
        const int v = values.front();
        values.pop_front();
        return v;
    }
};

// Supplies a settings table the test can write to, so the dealer chair can be chosen without a
// real game.
class DealerInfo : public CGameInfo {
public:
    using CGameInfo::CGameInfo;
    std::vector<std::uint8_t> table = std::vector<std::uint8_t>(196, 0);
    std::span<std::uint8_t> GetSettings() override { return table; }
};

struct SeatPlatesFixture : ::testing::Test {
    FakeSeatHost host;
    // Refers to host, so it must be declared after it.
    CSeatPlates plates{host};
    ScriptedRandom random;

    void SetUp() override {
        platform::SetRandom(&random);
        for (int chair = 0; chair < 4; ++chair) {
            // User id, voice set and name all derive from the chair: chair 3 is user 103 with
            // voice set 1 and name "p3". A plate filled from the wrong chair therefore shows up.
            host.seats[chair] = {100 + chair, chair % 2, "p" + std::to_string(chair)};
        }
    }
    // The source is a member of the fixture, so the global pointer must be cleared before the
    // fixture is destroyed.
    void TearDown() override { platform::SetRandom(nullptr); }

    // The side must be 0 to 3, as GetPlate answers null for others and the result is not checked
    // here.
    std::string Voice(int side) { return plates.GetPlate(side)->strVoicePath; }
};

TEST_F(SeatPlatesFixture, SetupFillsEverySideFromItsChair) {
    host.chairNo = 1;
    plates.SetupSeats();
    // Own chair 1 is on side 3, and chairs 2, 3 and 0 follow on sides 0, 1 and 2.
    const int chairOfSide[4] = {2, 3, 0, 1};
    for (int side = 0; side < 4; ++side) {
        const SEATPLATE* plate = plates.GetPlate(side);
        ASSERT_NE(plate, nullptr);
        EXPECT_EQ(plate->nChair, chairOfSide[side]);
        EXPECT_EQ(plate->nUserID, 100 + chairOfSide[side]);
        EXPECT_EQ(plate->nVoiceSet, chairOfSide[side] % 2);
        EXPECT_EQ(plate->strName, "p" + std::to_string(chairOfSide[side]));
    }
    EXPECT_EQ(plates.GetPlate(4), nullptr);
    EXPECT_EQ(plates.GetPlate(-1), nullptr);

    // Three chairs: side 1 is not filled.
    CSeatPlates three(host);
    // A new object is used because the first has already filled side 1; here that plate must still
    // have its initial values.
    three.SetChairCount(3);
    host.chairNo = 0;
    three.SetupSeats();
    EXPECT_EQ(three.GetPlate(0)->nChair, 1);
    EXPECT_EQ(three.GetPlate(2)->nChair, 2);
    EXPECT_EQ(three.GetPlate(1)->nUserID, 0);
    EXPECT_EQ(three.GetPlate(1)->strName, "");
}

TEST_F(SeatPlatesFixture, LongNamesAreCutOnACharacterBoundary) {
    host.seats[0].name = "a";
    for (int i = 0; i < 20; ++i) host.seats[0].name += "麻";  // 1 + 40 bytes
    plates.SetupSeats();
    EXPECT_EQ(plates.GetPlate(3)->strName.size(), 31u);
}

TEST_F(SeatPlatesFixture, VoicesDrawnWithoutReplacementThenFallBack) {
    // Chairs 0 and 2 have voice set 0, chairs 1 and 3 voice set 1.
    host.voices0 = {"0a", "0b"};
    host.voices1 = {"1a"};
    random.values = {1, 5, 3, 4};
    plates.SetupSeats();
    // Chair 0 (side 3) draws 1 mod 2 = "0b"; chair 1 (side 0) 5 mod 1 =
    // "1a"; chair 2 (side 1) takes the last "0a"; chair 3 (side 2) finds
    // list 1 empty and falls back to its first folder.
    EXPECT_EQ(Voice(3), "/prog/sound\\0b\\");
    EXPECT_EQ(Voice(0), "/prog/sound\\1a\\");
    EXPECT_EQ(Voice(1), "/prog/sound\\0a\\");
    EXPECT_EQ(Voice(2), "/prog/sound\\1a\\");
    // Seeding happens once per assignment, not once per player.
    EXPECT_EQ(random.seeds, 1);
}

TEST_F(SeatPlatesFixture, OneFolderServesTwoPlayers) {
    // Chairs 0 and 1 share set 0, which has a single folder; chairs 2 and 3 ask for set 2, for
    // which the host has no list.
    for (auto& [chair, seat] : host.seats) seat.voiceSet = chair < 2 ? 0 : 2;
    host.voices0 = {"0only"};
    plates.SetupSeats();
    EXPECT_EQ(Voice(3), "/prog/sound\\0only\\");  // chair 0
    EXPECT_EQ(Voice(0), "/prog/sound\\0only\\");  // chair 1, the fallback
    EXPECT_EQ(Voice(1), "/prog/sound\\\\");       // voice set 2: no folder name
}

TEST_F(SeatPlatesFixture, NoFoldersKeepThePreviousVoices) {
    host.voices0 = {"0a"};
    host.voices1 = {"1a"};
    plates.SetupSeats();
    const std::string before = Voice(3);
    // Two empty paths would also compare equal below and prove nothing.
    ASSERT_FALSE(before.empty());
    host.voices0.clear();
    host.voices1.clear();
    const int seeds = random.seeds;
    plates.AssignVoices();
    EXPECT_EQ(Voice(3), before);
    // With both lists empty, the assignment ends before it even seeds.
    EXPECT_EQ(random.seeds, seeds);
}

TEST_F(SeatPlatesFixture, NewHandMarksDealerAndRedrawsEveryPlate) {
    DealerInfo info(host);
    host.gameInfo = &info;
    host.chairNo = 2;
    // With own chair 2, chair 0 maps to (0 - 2 + 3) % 4 = 1.
    ASSERT_TRUE(platform::WriteI32(info.table, 44, 0));  // dealer chair 0: side 1
    // Cleared first, so the ready flags checked below must come from ResetPlates.
    plates.SetReadyFlags(0);
    plates.ResetPlates();
    for (int side = 0; side < 4; ++side) {
        EXPECT_EQ(plates.GetPlate(side)->bReady, 1);
        EXPECT_EQ(plates.GetPlate(side)->bDealer, side == 1 ? 1 : 0);
        EXPECT_EQ(plates.GetNameColour(side), CSeatPlates::kReadyColour);
    }
    // One redraw per plate in side order; clearing the ready flags caused none.
    EXPECT_EQ(host.drawnPlates, (std::vector<int>{0, 1, 2, 3}));

    // Three chairs skip the empty top plate.
    host.drawnPlates.clear();
    plates.SetChairCount(3);
    plates.RefreshPlates();
    EXPECT_EQ(host.drawnPlates, (std::vector<int>{0, 2, 3}));

    // A dealer chair without a side marks nobody.
    ASSERT_TRUE(platform::WriteI32(info.table, 44, 7));
    plates.ResetPlates();
    for (int side = 0; side < 4; ++side) EXPECT_EQ(plates.GetPlate(side)->bDealer, 0);
}

TEST_F(SeatPlatesFixture, MarkSeatAndDealerByChair) {
    host.chairNo = 0;
    plates.SetReadyFlags(0);
    EXPECT_EQ(plates.GetNameColour(0), CSeatPlates::kIdleColour);
    // Seen from chair 0, chair 1 is on side 0, and only that plate is redrawn.
    EXPECT_EQ(plates.MarkSeat(1), 0);
    EXPECT_EQ(plates.GetPlate(0)->bReady, 1);
    EXPECT_EQ(host.drawnPlates, (std::vector<int>{0}));
    EXPECT_EQ(plates.MarkSeat(9), -1);
    EXPECT_EQ(plates.MarkSeat(-1), -1);
    // The list is unchanged, so the two rejected chairs redrew nothing.
    EXPECT_EQ(host.drawnPlates, (std::vector<int>{0}));

    // Chair 3 is on side 2, from (3 - 0 + 3) % 4.
    plates.SetDealer(3, 1);
    EXPECT_EQ(plates.GetPlate(2)->bDealer, 1);
    plates.SetDealer(9, 1);  // ignored
    plates.SetDealerFlags(0);
    for (int side = 0; side < 4; ++side) EXPECT_EQ(plates.GetPlate(side)->bDealer, 0);

    // The fake host hands out its own address as the handle, so equality shows that the bitmap
    // came from it.
    EXPECT_EQ(plates.LoadDealerBitmap(), static_cast<SkinBitmapHandle>(&host));
    EXPECT_EQ(plates.GetDealerBitmap(), static_cast<SkinBitmapHandle>(&host));
    // A single request for two calls: GetDealerBitmap answers with the handle already loaded.
    EXPECT_EQ(host.bitmapsAsked, (std::vector<std::string>{"MJ_ZHUANG"}));
}

}  // namespace
