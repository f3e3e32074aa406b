// The player's input on the drawn table: the pointer moved and clicked
// through the engine's mouse calls, the pictures checked where the engine
// shows them (positions, layers, frames in the shown buffer) while the fake
// clock runs the flights, the joker mark, the replacement tile's wait and
// the sort sweep; the drag with the right button; the music and skin style
// switches; the screenshot button reaching the application; the table's
// sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "engine/ParticleEntity.h"
#include "engine/ResourceManager.h"
#include "platform/audio/AudioPlaySound.h"
#include "platform/Profile.h"
#include "tests/mahjong/DrawnTable.h"
#include "tests/mahjong/ProductRulesGame.h"
#include "tests/mahjong/RecordingConnection.h"
#include "tests/mahjong/TileIds.h"
#include "tests/support/TempDir.h"

namespace {

class PlayGame : public ProductRulesGame {
public:
    using ProductRulesGame::ProductRulesGame;
    std::vector<std::pair<int, int>> sounds;
    void PlayTableSound(int sound, int flags) override { sounds.emplace_back(sound, flags); }
    int Sounds(int sound) const {
        return int(std::count_if(sounds.begin(), sounds.end(), [&](const auto& s) { return s.first == sound; }));
    }
};

class ScreenshotHost : public FakeMJHost {
public:
    int screenshots = 0;
    void SaveScreenshot() override { ++screenshots; }
};

class TablePlay : public DrawnTable<PlayGame> {
protected:
    // Thirteen tiles in places 1-13, unsorted, and the table drawn.
    void DealHand() {
        DealLocal(kHand);
        game->UpdateHand(kMJLocalSeat);
        Step();
    }
    CFrameAnimEntity& Place(int place) {
        CFrameAnimEntity* e = PictureOf(kMJLocalSeat, place);
        EXPECT_NE(e, nullptr) << place;
        return *e;
    }
    // The own turn with a drawn tile in place 0.
    void DrawnTurn(int tile) {
        auto& p0 = game->m_mjHand[kMJLocalSeat][0];
        p0.nId = tile;
        p0.bInUse = p0.bStanding = 1;
        p0.nFace = 1;
        game->SetClockPos(6);
        game->UpdateHand(kMJLocalSeat);
        Step();
    }
    CEngineEntity& Fly() { return *game->GetEntity(game->m_nFlyEntity); }
    // Frames until the flying picture has landed and its end event was
    // handled (at most two seconds).
    int Land() {
        int frames = 0;
        while (Fly().IsShown() && frames < 50) Step(), ++frames;
        return frames;
    }
    static std::uint32_t Pixel(const CDisplaySurface& s, int x, int y) {
        const std::uint8_t* p = s.Pixels() + std::size_t(y) * s.Stride() + std::size_t(x) * 4;
        return p[0] | p[1] << 8 | p[2] << 16;
    }

    static constexpr std::array<int, 13> kHand = {Suit(2, 9), Suit(0, 1), Suit(1, 5), Suit(0, 7), Suit(2, 2),
                                                  Suit(1, 1), Suit(0, 3), Suit(2, 6), Suit(1, 8), Suit(0, 5),
                                                  Suit(1, 3), Suit(2, 4), Suit(0, 9)};
    RecordingConnection conn;
};

TEST_F(TablePlay, TheOwnTileRisesUnderThePointerAndSinksWhenItLeaves) {
    Enter();
    DealHand();
    CFrameAnimEntity& five = Place(5);
    const int x = five.GetX(), normal = game->GetNormalY(), raised = game->GetRaisedY();
    ASSERT_EQ(five.GetY(), normal);
    ASSERT_EQ(raised, normal - 10);
    // Just above the resting tile the cloth shows, until the tile rises into it.
    const int above = normal - game->GetOwnTileHeight() / 2 - 5;
    const std::uint32_t cloth = Pixel(Step(), x, above);

    Move(x, normal);
    EXPECT_EQ(five.GetY(), raised);
    EXPECT_EQ(host.engine.cursor.systemId, kCursorHand);
    EXPECT_NE(Pixel(Step(), x, above), cloth);
    // Over the next tile: the first sinks, the next rises.
    CFrameAnimEntity& six = Place(6);
    Move(six.GetX(), normal);
    EXPECT_EQ(five.GetY(), normal);
    EXPECT_EQ(six.GetY(), raised);
    Move(x, normal - 300);
    EXPECT_EQ(six.GetY(), normal);
    EXPECT_EQ(host.engine.cursor.systemId, kCursorArrow);
    EXPECT_EQ(Pixel(Step(), x, above), cloth);
    EXPECT_EQ(game->Sounds(29100), 4);

    // A locked tile stays down; a tile picked in a choice stays up, also
    // when the hand is drawn again.
    game->m_mjHand[kMJLocalSeat][7].bLocked = 1;
    game->m_mjHand[kMJLocalSeat][8].bRaised = 1;
    game->UpdateHand(kMJLocalSeat);
    Step();
    Move(Place(7).GetX(), normal);
    EXPECT_EQ(Place(7).GetY(), normal);
    EXPECT_EQ(Place(8).GetY(), raised);
    Move(Place(8).GetX(), raised);
    Move(x, normal - 300);
    EXPECT_EQ(Place(8).GetY(), raised);
}

TEST_F(TablePlay, AnOnlookersTileOnlyBrightens) {
    host.lookOn = 1;
    Enter();
    DealHand();
    CFrameAnimEntity& five = Place(5);
    const int y = five.GetY();
    Move(five.GetX(), y);
    EXPECT_DOUBLE_EQ(five.GetAlpha(), 0.8);
    EXPECT_EQ(five.GetY(), y);
    Move(five.GetX(), y - 300);
    EXPECT_DOUBLE_EQ(five.GetAlpha(), 1.0);
    EXPECT_EQ(game->Sounds(29100), 1);
}

TEST_F(TablePlay, AClickedTileFliesToTheCurrentTileAndLandsThere) {
    Enter();
    host.connection = &conn;
    DealHand();
    DrawnTurn(Suit(0, 2));
    CFrameAnimEntity& four = Place(4);
    const int tile = game->m_mjHand[kMJLocalSeat][4].nId;
    const int x = four.GetX(), y = four.GetY();

    // Refused: nothing flies, the tile stays.
    conn.replyCode = 229450;
    Move(x, y);
    Click();
    ASSERT_EQ(conn.sent.size(), 1u);
    EXPECT_FALSE(Fly().IsShown());
    EXPECT_TRUE(four.IsShown());

    conn.replyCode = 10;
    Click();
    ASSERT_EQ(conn.sent.size(), 2u);
    EXPECT_EQ(conn.sent.back().code, MJ_REQ_DISCARD);
    EXPECT_FALSE(four.IsShown());
    ASSERT_TRUE(Fly().IsShown());
    EXPECT_EQ(Fly().GetLayer(), 1800);
    auto* fly = dynamic_cast<CFrameAnimEntity*>(&Fly());
    EXPECT_EQ(fly->Block()->x, CMJGame::GetTileImageIndex(tile) * game->GetOwnTileWidth());
    EXPECT_EQ(game->Sounds(29103), 1);

    const MJRECT to = MJCurrentTileRect(game->GetTableScene(), kMJLocalSeat);
    std::vector<std::pair<int, int>> path;
    for (int i = 0; i < 50 && Fly().IsShown(); ++i) {
        path.emplace_back(Fly().GetX(), Fly().GetY());
        Step();
    }
    EXPECT_FALSE(Fly().IsShown());
    ASSERT_GE(path.size(), 4u);
    EXPECT_LE(path.size(), 12u);
    EXPECT_EQ(path.back(), std::make_pair((to.left + to.right) / 2, (to.top + to.bottom) / 2));
    EXPECT_EQ(game->m_mjCurrent[kMJLocalSeat].nId, tile);
    // The hand closed up under the flight: thirteen tiles shown, none the discard.
    int shown = 0;
    for (int p = 0; p < kMJConcealed; ++p) {
        const MJTILE& t = game->m_mjHand[kMJLocalSeat][std::size_t(p)];
        if (!t.bInUse) continue;
        EXPECT_NE(t.nId, tile);
        CFrameAnimEntity* e = PictureOf(kMJLocalSeat, p);
        shown += e && e->IsShown();
    }
    EXPECT_EQ(shown, 13);
}

// The hand closes up under a pointer that does not move: the next click
// there discards the tile that now stands under it, as a person sees it,
// and that tile rises as if the pointer had just entered it.
TEST_F(TablePlay, AClickUnderAStillPointerTakesTheTileLaidOutThere) {
    Enter();
    host.connection = &conn;
    DealHand();
    DrawnTurn(Suit(0, 2));
    const int x = Place(4).GetX(), y = Place(4).GetY();
    const int normal = game->GetNormalY(), raised = game->GetRaisedY();
    Move(x, y);
    Click();
    ASSERT_EQ(conn.sent.size(), 1u);
    Land();

    DrawnTurn(Suit(1, 7));
    auto& hand = game->m_mjHand[kMJLocalSeat];
    // Find the place whose picture now stands under the pointer.
    int under = -1;
    for (int p = 0; p < kMJConcealed; ++p)
        if (CFrameAnimEntity* e = PictureOf(kMJLocalSeat, p); e && e->IsShown() && e->GetX() == x) under = p;
    ASSERT_GE(under, 1);
    const int tile = hand[std::size_t(under)].nId;
    EXPECT_EQ(Place(under).GetY(), raised);
    EXPECT_EQ(Place(under == 1 ? 2 : 1).GetY(), normal);
    Click();
    ASSERT_EQ(conn.sent.size(), 2u) << "the click reached no tile";
    Land();
    EXPECT_EQ(game->m_mjCurrent[kMJLocalSeat].nId, tile);
    for (int p = 0; p < kMJConcealed; ++p)
        if (hand[std::size_t(p)].bInUse) {
            EXPECT_NE(hand[std::size_t(p)].nId, tile);
        }
}

TEST_F(TablePlay, TheDrawnJokerFliesInAndIsMarkedForASecond) {
    Enter();
    host.connection = &conn;
    const int joker = Suit(0, 9, 2);
    host.info.Set(136, Suit(0, 9));
    DealHand();
    game->SetClockPos(6);
    game->m_mjWall[20].bInUse = 1;
    conn.reply.words = {0, joker, 20, 0};
    game->DrawTile();
    const MJTILE& p0 = game->m_mjHand[kMJLocalSeat][0];
    int ox = 0, oy = 0;
    game->GetHandOrigin(kMJLocalSeat, ox, oy);
    const int x = ox + p0.x + game->GetOwnTileWidth() / 2, y = oy + p0.y + game->GetOwnTileHeight() / 2;
    ASSERT_TRUE(Fly().IsShown());
    EXPECT_EQ(std::make_pair(Fly().GetX(), Fly().GetY()), std::make_pair(x - 10, y - 10));
    EXPECT_EQ(dynamic_cast<CFrameAnimEntity*>(&Fly())->Block()->nPictureKey, game->PictureKey("财神"));
    EXPECT_LE(Land(), 7);

    CFrameAnimEntity* drawn = PictureOf(kMJLocalSeat, 0);
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(drawn->IsShown());
    CEngineEntity* mark = game->GetEntity(game->m_nJokerMark);
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->IsShown());
    EXPECT_EQ(std::make_pair(mark->GetX(), mark->GetY()), std::make_pair(x, y));
    EXPECT_GT(mark->GetLayer(), drawn->GetLayer());
    EXPECT_EQ(p0.bJokerMark, 1);
    Step(900);
    EXPECT_TRUE(mark->IsShown());
    for (int i = 0; i < 5; ++i) Step(100);
    EXPECT_FALSE(mark->IsShown());
    EXPECT_EQ(p0.bJokerMark, 0);
}

TEST_F(TablePlay, AFlowersReplacementTileComesAfterItsWait) {
    Enter();
    host.connection = &conn;
    DealHand();
    DrawnTurn(Flower(2));
    game->m_mjWall[30].bInUse = 1;
    conn.reply.words = {0, Suit(1, 6), 30, 0};
    ASSERT_EQ(game->DeclareFlower(0), 1);
    EXPECT_FALSE(game->m_mjHand[kMJLocalSeat][0].bInUse);
    Step(100);
    EXPECT_FALSE(game->m_mjHand[kMJLocalSeat][0].bInUse);
    EXPECT_TRUE(game->m_mjWall[30].bInUse);
    // 200 ms from the wait's first frame, and one more for its event.
    int frames = 0;
    while (!game->m_mjHand[kMJLocalSeat][0].bInUse && frames < 20) Step(40), ++frames;
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 7);
    EXPECT_TRUE(game->m_mjHand[kMJLocalSeat][0].bInUse);
    EXPECT_EQ(game->m_mjHand[kMJLocalSeat][0].nId, Suit(1, 6));
    EXPECT_FALSE(game->m_mjWall[30].bInUse);
    ASSERT_NE(PictureOf(kMJLocalSeat, 0), nullptr);
}

TEST_F(TablePlay, TheSortSweepRunsOnceThenSortsAndFades) {
    Enter();
    DealHand();
    CEngineEntity& hand = *game->GetEntity(game->m_nSortHand);
    const MJRECT area = MJHandAreaRect(game->GetTableScene(), kMJLocalSeat);
    const auto& places = game->m_mjHand[kMJLocalSeat];

    EngineData none;
    game->OnGameEvent(210032, none, 0);
    EXPECT_TRUE(hand.IsShown());
    EXPECT_EQ(hand.GetWidth(), 3 * game->GetOwnTileWidth());
    EXPECT_EQ(hand.GetX(), area.left + places[13].x + game->GetOwnTileWidth());
    for (std::uint32_t id : game->m_nSortSparks) {
        auto* spark = dynamic_cast<CParticleEntity*>(game->GetEntity(id));
        ASSERT_NE(spark, nullptr);
        EXPECT_EQ(spark->Data()->nRemaining, 52u);
        EXPECT_TRUE(spark->IsEmitterRunning());
    }
    Step();
    // Pressed again while it runs: nothing.
    const int x = hand.GetX();
    game->OnGameEvent(210032, none, 0);
    EXPECT_EQ(hand.GetX(), x);
    EXPECT_EQ(game->Sounds(29108), 1);

    auto ids = [&] {
        std::vector<int> out;
        for (int p = 1; p <= 13; ++p) out.push_back(places[std::size_t(p)].nId);
        return out;
    };
    const std::vector<int> dealt = ids();
    int frames = 0;
    for (; frames < 60 && hand.GetAlpha() == 1.0; ++frames) {
        EXPECT_EQ(ids(), dealt) << "sorted before the sweep arrived";
        Step();
    }
    EXPECT_EQ(hand.GetX(), area.left + places[0].x);
    const std::vector<int> swept = ids();
    EXPECT_NE(swept, dealt);
    game->SortHand(kMJLocalSeat, 1, 13);
    EXPECT_EQ(ids(), swept) << "not in sorted order";
    // Each place shows its new tile.
    for (int p = 1; p <= 13; ++p)
        EXPECT_EQ(PictureOf(kMJLocalSeat, p)->Block()->x,
                  CMJGame::GetTileImageIndex(places[std::size_t(p)].nId) * game->GetOwnTileWidth());
    for (int i = 0; i < 40 && hand.GetAlpha() > 0; ++i) Step();
    EXPECT_DOUBLE_EQ(hand.GetAlpha(), 0.0);

    // During a choice nothing sweeps.
    game->SetChoiceState(3);
    game->OnGameEvent(210032, none, 0);
    EXPECT_EQ(game->Sounds(29108), 1);
}

TEST_F(TablePlay, DraggingWithTheRightButtonMovesTheTileAlongTheRow) {
    Enter();
    DealHand();
    const auto& places = game->m_mjHand[kMJLocalSeat];
    const int last = places[13].nId, first = places[1].nId;
    CFrameAnimEntity& thirteen = Place(13);
    const int y = thirteen.GetY();
    Move(thirteen.GetX(), y);
    game->OnRButtonDown(0, 0, 0);
    Step();
    EXPECT_EQ(thirteen.GetLayer(), 2900);
    // The picture follows the pointer along the row; its height stays.
    const int target = Place(1).GetX();
    for (int x = thirteen.GetX(); x < target; x = std::min(target, x + 60)) Move(x + 1, y);
    Move(target, y);
    EXPECT_EQ(thirteen.GetX(), target);
    const int sounds = game->Sounds(29100);
    game->OnRButtonUp(0, 0, 0);
    Step();
    EXPECT_EQ(places[1].nId, last);
    EXPECT_EQ(places[2].nId, first);
    // The drop's own sound; then the still pointer leaves the dragged
    // picture and enters the tile laid out under it, which rises.
    EXPECT_EQ(game->Sounds(29100), sounds + 3);
    EXPECT_EQ(Place(1).GetY(), game->GetRaisedY());
    // Every place's picture at its own column again, showing its new tile.
    for (int p = 1; p <= 13; ++p) {
        CFrameAnimEntity* e = PictureOf(kMJLocalSeat, p);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Block()->x, CMJGame::GetTileImageIndex(places[std::size_t(p)].nId) * game->GetOwnTileWidth());
    }
}

TEST_F(TablePlay, MusicAndTheSkinStyleSwitch) {
    TempDir dir;
    host.iniFile = dir.path() / "Tarq.ini";
    ASSERT_TRUE(platform::WritePrivateProfileString("SKIN", "Style0", "Classic", host.iniFile));
    ASSERT_TRUE(platform::WritePrivateProfileString("SKIN", "Style1", "", host.iniFile));
    ASSERT_TRUE(platform::WritePrivateProfileString("SKIN", "Style2", "Ocean", host.iniFile));
    Enter();
    DealHand();

    EngineData none;
    game->OnGameEvent(210030, none, 0);
    CSoundManager& sound = game->GetSoundManager();
    EXPECT_EQ(game->IsMusicOn(), 1);
    EXPECT_TRUE(sound.IsMusicPlaying());
    EXPECT_NE(sound.GetMusicPath().find("sound/Classic/default.mp3"), std::string::npos);
    game->OnGameEvent(210030, none, 0);
    EXPECT_EQ(game->IsMusicOn(), 0);
    EXPECT_FALSE(sound.IsMusicOpen());

    // The empty style is passed over; the tiles and the cloth take Ocean's pictures.
    const std::uint32_t clothBefore = Pixel(Step(), 600, 300);
    game->OnGameEvent(210031, none, 0);
    EXPECT_EQ(game->m_strStyle, "Ocean");
    EXPECT_EQ(game->m_nStyleIndex, 2);
    const CDisplaySurface& frame = Step();
    EXPECT_NE(Pixel(frame, 600, 300), clothBefore);
    CFrameAnimEntity& five = Place(5);
    RESPICTURE* ocean = host.resources.GetPicture(game->PictureKey("正面大图"));
    ASSERT_NE(ocean, nullptr);
    EXPECT_EQ(five.Block()->pPicture, ocean);
    EXPECT_TRUE(five.IsShown());
    // Every picture object holds the picture now registered under its key.
    for (const auto& [id, entity] : game->GetSystemObject().Entities()) {
        auto* picture = dynamic_cast<CFrameAnimEntity*>(entity.get());
        if (picture && picture->Block() && picture->Block()->nPictureKey) {
            EXPECT_EQ(picture->Block()->pPicture, host.resources.GetPicture(picture->Block()->nPictureKey)) << id;
        }
    }
    game->OnGameEvent(210031, none, 0);
    EXPECT_EQ(game->m_strStyle, "Classic");
}

TEST_F(TablePlay, WithoutStylesInTheIniTheSkinButtonSwitchesBetweenTheShippedOnes) {
    TempDir dir;
    host.iniFile = dir.path() / "Tarq.ini";
    ASSERT_TRUE(platform::WritePrivateProfileString("GAMESET", "Music", "0", host.iniFile));
    Enter();
    DealHand();
    EXPECT_EQ(game->m_strStyle, "Classic");
    // Spots of bare cloth in the corners of the table.
    const std::pair<int, int> spots[] = {{15, 15}, {1008, 15}, {15, 600}, {1008, 600}};
    std::vector<std::uint32_t> before;
    const CDisplaySurface& classic = Step();
    for (const auto& [x, y] : spots) before.push_back(Pixel(classic, x, y));
    EngineData none;
    game->OnGameEvent(210031, none, 0);
    EXPECT_EQ(game->m_strStyle, "Ocean");
    const CDisplaySurface& ocean = Step();
    for (std::size_t i = 0; i < std::size(spots); ++i)
        EXPECT_NE(Pixel(ocean, spots[i].first, spots[i].second), before[i]) << "the whole cloth changes: " << i;
    game->OnGameEvent(210031, none, 0);
    EXPECT_EQ(game->m_strStyle, "Classic");
}

TEST(TableButtons, TheScreenshotButtonReachesTheApplication) {
    ScreenshotHost host;
    PlayGame game(host, host.engine, host.resources);
    game.m_nTrustee = 2;
    EngineData none;
    game.OnGameEvent(210037, none, 0);
    EXPECT_EQ(host.screenshots, 1);
    EXPECT_EQ(game.m_nTrustee, 0u);
}

// The program's sounds asked for, by id.
std::vector<int> g_soundsAsked;
std::span<const std::uint8_t> NoteSound(int id, std::string_view) {
    g_soundsAsked.push_back(id);
    return {};
}

TEST(TableButtons, TableSoundsAreTheProgramsOwnUnlessSilenced) {
    FakeMJHost host;
    CMJGame2 game(host, host.engine, host.resources);
    platform::SetSoundResourceFinder(&NoteSound);
    host.silent = 1;
    game.PlayTableSound(29100, 17);
    host.silent = 0;
    game.PlayTableSound(29103, 1);
    platform::SetSoundResourceFinder(nullptr);
    EXPECT_EQ(g_soundsAsked, std::vector<int>{29103});
}

}  // namespace
