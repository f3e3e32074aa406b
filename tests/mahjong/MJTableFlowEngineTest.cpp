// The hand flow's animations and the pictures of the places outside the
// hands on a real engine with no window, driven by the engine's clock in
// 10 ms ticks: the dice throw, the clock hand's walk, the deal and flower
// events, and the wall, discards, flowers and current tiles drawn from the
// generated pictures; a hand end heard while the deal is shown, kept until
// the deal is done or the next hand begins.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ResPictureEntity.h"
#include "mahjong/table/MJGame2.h"
#include "mahjong/rules/MJHandFlow.h"
#include "platform/ByteFields.h"
#include "tests/mahjong/DrawnTable.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kTick = 10;

class FlowGame : public CMJGame2 {
public:
    using CMJGame2::CMJGame2;
    struct Event {
        std::uint32_t code;
        std::intptr_t data;
        std::uint32_t at;
    };
    std::vector<Event> events;
    std::uint32_t* clock = nullptr;
    int GetTileCount() override { return 144; }
    int GetFlowerCount() override { return 8; }
    int OnGameEvent(std::uint32_t code, EngineData& data, std::uint32_t target) override {
        events.push_back({code, data.AsInt(), *clock});
        // The deal's own handlers are left out: the test looks at the times.
        if (code >= MJ_EVENT_DEAL_SEAT && code <= MJ_EVENT_FLOWERS_DONE) return 1;
        return CMJGame2::OnGameEvent(code, data, target);
    }
    std::vector<Event> Of(std::uint32_t code) const {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.code == code) out.push_back(e);
        return out;
    }
};

class FlowEngine : public DrawnTable<FlowGame> {
protected:
    void SetUp() override {
        DrawnTable::SetUp();
        host.engine.now = 1000;
        Enter();
        game->clock = &host.engine.now;
    }
    // One engine tick; `each` sees the game after it.
    template <class F>
    void Run(std::uint32_t ms, F&& each) {
        for (std::uint32_t t = 0; t < ms; t += kTick) {
            Step(kTick);
            each();
        }
    }
    void Run(std::uint32_t ms) {
        Run(ms, [] {});
    }
    // Long enough for one due frame.
    void Render() { Run(game->GetSystemObject().GetFrameInterval()); }
    const CDisplaySurface& Frame() { return *game->GetShownSurface(); }
    CResPictureEntity* Die(int d) {
        return dynamic_cast<CResPictureEntity*>(game->GetEntity(game->m_nDice[std::size_t(d)]));
    }
    RESPICTURE& Picture(std::string_view caption) {
        RESPICTURE* pic = host.resources.GetPicture(game->PictureKey(caption));
        EXPECT_NE(pic, nullptr) << std::string(caption);
        return *pic;
    }
    CFrameAnimEntity& PictureAt(const MJTILE& place) {
        CFrameAnimEntity* e = game->BindingPicture(game->m_mjBind[std::size_t(place.nObject)]);
        EXPECT_NE(e, nullptr);
        return *e;
    }
    // The rendered pixel at the picture's centre against the source cell's.
    void ExpectShows(const MJTILE& place, std::string_view caption, int srcX) {
        CFrameAnimEntity& e = PictureAt(place);
        EXPECT_EQ(e.Block()->x, srcX);
        EXPECT_TRUE(SurfacePixel(Frame(), e.GetX(), e.GetY()) ==
                    PicturePixel(Picture(caption), srcX + e.GetX() - e.GetLeft(), e.GetY() - e.GetTop()))
            << caption;
    }
};

// Spans of engine time in which each die was shown.
struct Shown {
    std::uint32_t from = 0, to = 0;
};

TEST_F(FlowEngine, TwoThrowsRollInTheSamePlacesAndTheDealWaitsForTheFourthDie) {
    for (int d = 0; d < 4; ++d) host.info.Set(92 + 4 * std::size_t(d), d + 3);  // 3, 4, 5, 6
    game->ThrowDice();
    std::array<Shown, 4> shown{};
    bool faceKept = false;
    Run(5000, [&] {
        for (int d = 0; d < 4; ++d) {
            if (!Die(d)->IsShown()) continue;
            if (!shown[std::size_t(d)].from) shown[std::size_t(d)].from = host.engine.now;
            shown[std::size_t(d)].to = host.engine.now;
        }
        // Half a second after the first die stopped spinning it still shows
        // its last frame: strip 3's ninth.
        if (shown[0].from && host.engine.now == shown[0].from + 1100) {
            const RESFRAMESTATE* st = Die(0)->State();
            faceKept = Die(0)->IsShown() && st->bFrameValid && st->x == 8 * 106 &&
                       SurfacePixel(Frame(), Die(0)->GetX(), Die(0)->GetY()) ==
                           PicturePixel(Picture("骰子3"), 8 * 106 + 53, 49);
        }
    });
    EXPECT_TRUE(faceKept);
    MJRECT r;
    game->GetDiceRect(r);
    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE(d);
        EXPECT_FALSE(Die(d)->IsShown()) << "every throw ends with the dice hidden";
        EXPECT_EQ(Die(d)->GetX(), r.left + (d % 2 ? 159 : 53));
        EXPECT_EQ(Die(d)->GetY(), r.top + 49);
        // Spin (540 ms) and the face for a second.
        EXPECT_GE(shown[std::size_t(d)].to - shown[std::size_t(d)].from, 1500u);
        EXPECT_LE(shown[std::size_t(d)].to - shown[std::size_t(d)].from, 1700u);
    }
    EXPECT_EQ(Die(1)->State()->pFirst, &game->m_diceStrips[6 + 4 - 1]) << "the second die's strip of its value";
    EXPECT_GT(shown[2].from, shown[0].to) << "the second throw after the first pair has gone";
    EXPECT_GT(shown[3].from, shown[1].to);
    const auto done = game->Of(MJ_EVENT_DICE_DONE);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_GT(done[0].at, shown[3].to);
    EXPECT_LE(done[0].at, shown[3].to + 3 * kTick);
}

TEST_F(FlowEngine, OneThrowRollsOnlyTheFirstPair) {
    host.info.Set(92, 2);
    host.info.Set(96, 6);
    host.info.Set(100, 4);  // a third value without a fourth: one throw
    game->ThrowDice();
    bool thirdShown = false, fourthShown = false;
    Run(2500, [&] {
        thirdShown |= Die(2)->IsShown();
        fourthShown |= Die(3)->IsShown();
    });
    EXPECT_FALSE(thirdShown);
    EXPECT_FALSE(fourthShown);
    ASSERT_EQ(game->Of(MJ_EVENT_DICE_DONE).size(), 1u);
    EXPECT_FALSE(Die(0)->IsShown());
    EXPECT_FALSE(Die(1)->IsShown());
}

TEST_F(FlowEngine, TheClockHandWalksOnePositionEvery100Ms) {
    game->m_bClockShown = 1;
    game->m_nClockSeconds = 12;
    game->SetClockPos(2);
    game->DrawClock();
    auto* hand = dynamic_cast<CFrameAnimEntity*>(game->GetEntity(game->m_nClockHand));
    auto* tens = dynamic_cast<CFrameAnimEntity*>(game->GetEntity(game->m_nClockTens));
    auto* units = dynamic_cast<CFrameAnimEntity*>(game->GetEntity(game->m_nClockUnits));
    CEngineEntity* dial = game->GetEntity(game->m_nClockDial);
    ASSERT_TRUE(hand && tens && units && dial);
    const MJRECT r = MJClockRect(game->GetTableScene());
    EXPECT_TRUE(dial->IsShown());
    EXPECT_EQ(dial->GetX(), r.left + 32);
    EXPECT_EQ(dial->GetY(), r.top + 32);
    EXPECT_EQ(hand->Block()->x, 2 * 56);
    EXPECT_EQ(tens->Block()->x, 1 * 8);
    EXPECT_EQ(units->Block()->x, 2 * 8);

    game->KX_MoveClockHand(2, 6);  // 1, 0, 7, 6
    std::vector<std::pair<int, std::uint32_t>> seen;
    Run(1000, [&] {
        const int pos = hand->Block()->x / 56;
        if (seen.empty() || seen.back().first != pos) seen.emplace_back(pos, host.engine.now);
    });
    ASSERT_EQ(seen.size(), 5u);
    const int expected[] = {2, 1, 0, 7, 6};
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].first, expected[i]);
    for (std::size_t i = 2; i < seen.size(); ++i) {
        EXPECT_GE(seen[i].second - seen[i - 1].second, 100u);
        EXPECT_LE(seen[i].second - seen[i - 1].second, 100u + 2 * kTick);
    }
    EXPECT_EQ(game->Of(MJ_EVENT_CLOCK_STEP).size(), 4u);
    EXPECT_EQ(game->m_nClockPos, 6);

    game->m_bClockShown = 0;
    game->DrawClock();
    EXPECT_FALSE(dial->IsShown());
    EXPECT_FALSE(hand->IsShown()) << "the hand and digits follow the dial";
}

// An event timed `ms` after another comes then, or within the frame
// interval after: the engine looks at its timers once a frame.
void ExpectAfter(std::uint32_t actual, std::uint32_t ms) {
    EXPECT_GE(actual, ms);
    EXPECT_LT(actual, ms + 40);
}

TEST_F(FlowEngine, DealAndFlowerEventsComeAtTheirCadence) {
    game->m_nPlayerCount = 4;
    host.info.Set(44, 1);  // the dealer's chair
    game->DealAnimation();
    Run(2500);
    const auto seats = game->Of(MJ_EVENT_DEAL_SEAT);
    const auto dealt = game->Of(MJ_EVENT_DEAL_DONE);
    ASSERT_EQ(seats.size(), 4u);
    ASSERT_EQ(dealt.size(), 1u);
    EXPECT_EQ(seats[0].data, game->ChairToSeat(1)) << "the dealer first";
    for (std::size_t k = 0; k < 4; ++k) ExpectAfter(seats[k].at - seats[0].at, 500 * k);
    ExpectAfter(dealt[0].at - seats[0].at, 2000);

    auto Flowers = [&](std::initializer_list<int> holders) {
        game->events.clear();
        for (auto& row : game->m_mjFlower)
            for (MJTILE& t : row) t.bInUse = 0;
        for (int seat : holders) game->m_mjFlower[std::size_t(seat)][0].bInUse = 1;
        const std::uint32_t start = host.engine.now;
        game->RevealFlowers();
        Run(1500);
        std::vector<std::uint32_t> at;
        for (const auto& e : game->Of(MJ_EVENT_FLOWER_SEAT)) at.push_back(e.at - start);
        const auto end = game->Of(MJ_EVENT_FLOWERS_DONE);
        EXPECT_EQ(end.size(), 1u);
        if (!end.empty()) at.push_back(end[0].at - start);
        return at;
    };
    const auto two = Flowers({0, 2});
    ASSERT_EQ(two.size(), 3u);
    ExpectAfter(two[1] - two[0], 300);
    ExpectAfter(two[2] - two[0], 900);
    const auto none = Flowers({});
    ASSERT_EQ(none.size(), 1u);
    ExpectAfter(none[0], two[0] + 300);  // 210006 alone, at 300 ms
}

TEST_F(FlowEngine, WallDiscardsFlowersAndCurrentTilesShowTheirPicturesAtTheirPlaces) {
    game->RestoreWall();
    MJTILE& faceUp = game->m_mjWall[40];
    faceUp.nFace = 1;
    faceUp.nId = 5;
    game->AddDiscard(3, 12);
    game->AddDiscard(1, 30);
    game->AddDiscard(0, 77);
    game->AddFlower(2, 136);
    MJTILE& current = game->m_mjCurrent[1];
    current.nId = 20;
    current.bInUse = 1;
    game->RefreshTable(100);
    Render();
    WritePng(Frame(), kTableArtefacts / "places.png");

    const MJTABLESCENE scene = game->GetTableScene();
    // Each picture's centre: region origin + place offset + half its size + 1.
    auto ExpectAt = [&](const MJTILE& place, const MJRECT& region, int w, int h) {
        CFrameAnimEntity& e = PictureAt(place);
        EXPECT_TRUE(e.IsShown());
        EXPECT_EQ(e.GetX(), region.left + place.x + w / 2 + 1);
        EXPECT_EQ(e.GetY(), region.top + place.y + h / 2 + 1);
        EXPECT_EQ(e.GetLayer(), place.nZOrder);
    };
    const MJTILE& own = game->m_mjDiscard[3][0];
    ExpectAt(own, MJDiscardAreaRect(scene, 3), 26, 36);
    ExpectShows(own, "正面中图3", CMJGame::GetTileImageIndex(12) * 26);
    const MJTILE& across = game->m_mjDiscard[0][0];
    ExpectAt(across, MJDiscardAreaRect(scene, 0), 33, 32);
    ExpectShows(across, "正面中图0", CMJGame::GetTileImageIndex(77) * 33);
    ExpectShows(game->m_mjDiscard[1][0], "正面中图1", CMJGame::GetTileImageIndex(30) * 26);
    const MJTILE& flower = game->m_mjFlower[2][0];
    ExpectAt(flower, MJFlowerAreaRect(scene, 2), 33, 32);
    ExpectShows(flower, "正面中图2", CMJGame::GetTileImageIndex(136) * 33);
    ExpectAt(current, MJCurrentTileRect(scene, 1), 54, 77);
    ExpectShows(current, "正面大图", CMJGame::GetTileImageIndex(20) * 54);
    ExpectShows(faceUp, faceUp.nSide % 2 ? "牌墙正面1" : "牌墙正面0",
                CMJGame::GetTileImageIndex(5) * (faceUp.nSide % 2 ? 17 : 22));

    int wallShown = 0, wallInUse = 0;
    for (const MJTILE& t : game->m_mjWall) {
        if (!t.bInUse) continue;
        ++wallInUse;
        wallShown += t.nObject && PictureAt(t).IsShown();
    }
    EXPECT_EQ(wallInUse, 144);
    EXPECT_EQ(wallShown, 144);
    const MJTILE& front = game->m_mjWall[0];
    ExpectShows(front, front.nSide % 2 ? "牌墙背面1" : "牌墙背面0", 0);

    // An unchanged table redraws nothing.
    const unsigned draws = game->GetTileDrawCount();
    game->RefreshTable(100);
    EXPECT_EQ(game->GetTileDrawCount(), draws);

    // Drawing from the wall takes its picture away; the cloth shows there.
    CFrameAnimEntity& frontPicture = PictureAt(front);
    const int x = frontPicture.GetX(), y = frontPicture.GetY();
    const Bgra before = SurfacePixel(Frame(), x, y);
    game->m_mjWall[0].bInUse = 0;
    game->m_mjWall[1].bInUse = 0;
    game->RefreshTable(1);
    Render();
    EXPECT_FALSE(frontPicture.IsShown());
    EXPECT_FALSE(SurfacePixel(Frame(), x, y) == before);
    EXPECT_EQ(game->GetTileDrawCount(), draws) << "the rest of the wall keeps its pictures";
}

}  // namespace

namespace {

// A game that notes the winner of every hand end it handles.
class EndsGame : public CMJGame2 {
public:
    using CMJGame2::CMJGame2;
    std::vector<int> ends;
    int GetTileCount() override { return 144; }
    int GetFlowerCount() override { return 8; }
    void OnHandEnd(MJBody record) override {
        ends.push_back(platform::ReadI32(record, 680));
        CMJGame2::OnHandEnd(record);
    }
};

class DealHold : public DrawnTable<EndsGame> {
protected:
    void SetUp() override {
        DrawnTable::SetUp();
        host.engine.now = 1000;
        Enter();
        game->m_nPlayerCount = 4;
        for (int d = 0; d < 4; ++d) host.info.Set(92 + 4 * std::size_t(d), d + 3);
    }
    static std::vector<std::uint8_t> HandEnd(int winner) {
        std::vector<std::uint8_t> record(MJ_LEN_ROUND_RECORD, 0);
        (void)platform::WriteI32(record, 680, winner);
        return record;
    }
    // The dice, the deal and the flower show, with time to spare.
    void ShowTheDeal() {
        for (int t = 0; t < 2000; ++t) Step(kTick);
    }
};

}  // namespace

// A hand end heard while the deal is shown waits for the deal. When the next
// hand begins before that deal is done (a table that starts hands by itself,
// a slow client), the kept end is handled then, once: its result still shows.
TEST_F(DealHold, AHandEndKeptDuringTheDealIsHandledOnceWhenTheDealEndsOrTheNextHandBegins) {
    game->OnTableNotify(MJN_NEW_HAND, {});
    game->OnTableNotify(MJN_HAND_RESULT, HandEnd(3));
    EXPECT_TRUE(game->ends.empty()) << "kept while the deal is shown";
    ShowTheDeal();
    EXPECT_EQ(game->ends, std::vector<int>{3}) << "handled once the deal is done";

    game->ends.clear();
    game->OnTableNotify(MJN_NEW_HAND, {});
    game->OnTableNotify(MJN_HAND_RESULT, HandEnd(1));
    EXPECT_TRUE(game->ends.empty());
    game->OnTableNotify(MJN_NEW_HAND, {});
    EXPECT_EQ(game->ends, std::vector<int>{1}) << "handled when the next hand begins first";
    ShowTheDeal();
    EXPECT_EQ(game->ends, std::vector<int>{1}) << "and not again after the next deal";
}
