// Whole hands on the drawn table: the game classes on a real engine with no
// window, the generated pictures, against the test server's robots over
// loopback. The dice, the deal, the flower show and the clock hand run on
// the engine's clock; the count-downs on a virtual clock. The client claims
// what its buttons offer (a win, then a kong or a pung on a discard) and
// lets the automatic play do the rest. The table is written as PNGs (in
// build/artefacts/table/) at the deal, mid-hand once every side has a meld,
// and at the hand's end, with
// pixels checked where a fault would show: discards, melds and opened hands
// at their places, the wall shortening as tiles are drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "mahjong/table/MJGame2.h"
#include "tests/client/QtTestApp.h"
#include "tests/mahjong/TablePictures.h"
#include "tests/mahjong/TimerHost.h"
#include "tests/mahjong/ui/LoopbackHand.h"
#include "tests/mahjong/ui/MahjongServer.h"
#include "tests/support/TempDir.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kFrameMs = 40;

class HandsGame : public CMJGame2 {
public:
    using CMJGame2::CMJGame2;
    int GetTileCount() override { return 144; }
    int GetFlowerCount() override { return 8; }
    int dealt = 0, claims = 0;
    void OnAfterDeal() override {
        CMJGame2::OnAfterDeal();
        ++dealt;
    }
};

// The picture of a place, as the test checks it.
struct Check {
    const MJTILE* place;
    MJPictureCell cell;
};

struct TablePlayer {
    MJTestApp app;
    Inbox inbox;
    TimerHost host;
    std::unique_ptr<HandsGame> game;

    TablePlayer() {
        host.resources.SetExitFunction([](int) { std::abort(); });
        host.engine.now = 1000;
        game = std::make_unique<HandsGame>(host, host.engine, host.resources);
        EnterTable(*game, 1024, 768);
    }
    ~TablePlayer() { game->Shutdown(); }

    void Enter(int chair, int port, const std::array<std::uint8_t, 16>& key) {
        app.Enter(1001, chair, port, key, inbox);
        host.userId = 1001;
        host.chairNo = chair;
        host.seatUsers = {1001, 1002, 2003, 2004};
        host.connection = &app.conn;
        host.gameRunning = 1;
    }
    void Tick() {
        host.engine.now += kFrameMs;
        game->OnFrameTimer();
    }
    // Something moves, or an engine event waits to be handed to the game.
    // The trustee indicator's colour cycle never ends while the mode is on,
    // so it alone does not count.
    bool Busy() {
        CEngineSystem& system = game->GetSystemObject();
        return system.HasPendingWork(game->m_nTrusteeCycle) || system.GetQueueSize() > 0;
    }
    // Runs the engine until nothing moves (bounded), then one frame more.
    void Settle() {
        for (int n = 0; n < 500 && Busy(); ++n) Tick();
        Tick();
    }
    const CDisplaySurface& Frame() { return *game->GetShownSurface(); }
    // What a claim window or the own turn offers, taken as a person would.
    void Claim() {
        if (game->IsOperateButtonEnabled(4)) {
            ++game->claims;
            game->OnHu();
        } else if (!game->IsSeatToDiscard(kMJLocalSeat) && game->IsOperateButtonEnabled(2)) {
            ++game->claims;
            game->OnGang();
        } else if (game->IsOperateButtonEnabled(1)) {
            ++game->claims;
            game->OnPeng();
        }
    }
    bool EverySideMelded() {
        for (int seat = 0; seat < kMJSeats; ++seat) {
            const auto& hand = game->m_mjHand[std::size_t(seat)];
            if (std::none_of(hand.begin(), hand.end(),
                             [](const MJTILE& t) { return t.bInUse && t.nMeld != kMJMeldNone; }))
                return false;
        }
        return true;
    }
    int WallInUse() {
        return int(
            std::count_if(game->m_mjWall.begin(), game->m_mjWall.end(), [](const MJTILE& t) { return t.bInUse; }));
    }
    const CFrameAnimEntity* PictureOf(const MJTILE& t) {
        return t.nObject ? game->BindingPicture(game->m_mjBind[std::size_t(t.nObject)]) : nullptr;
    }
    int WallShown() {
        int n = 0;
        for (const MJTILE& t : game->m_mjWall)
            if (const CFrameAnimEntity* e = PictureOf(t)) n += t.bInUse && e->IsShown();
        return n;
    }
    bool WallCovers(int x, int y) {
        for (const MJTILE& t : game->m_mjWall)
            if (const CFrameAnimEntity* e = PictureOf(t); e && e->IsShown() && x >= e->GetLeft() &&
                                                          x < e->GetLeft() + e->GetWidth() && y >= e->GetTop() &&
                                                          y < e->GetTop() + e->GetHeight())
                return true;
        return false;
    }
    // The rendered pixel at the centre of the place's picture against the
    // source cell's, and the picture framed from that cell.
    void ExpectShows(const Check& c) {
        ASSERT_TRUE(c.place && c.place->nObject);
        const CFrameAnimEntity* e = game->BindingPicture(game->m_mjBind[std::size_t(c.place->nObject)]);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->IsShown());
        EXPECT_EQ(e->Block()->x, c.cell.srcX) << c.cell.caption;
        EXPECT_EQ(e->GetWidth(), c.cell.width);
        RESPICTURE* pic = host.resources.GetPicture(game->PictureKey(c.cell.caption));
        ASSERT_NE(pic, nullptr);
        EXPECT_TRUE(SurfacePixel(Frame(), e->GetX(), e->GetY()) ==
                    PicturePixel(*pic, c.cell.srcX + e->GetX() - e->GetLeft(), c.cell.srcY + e->GetY() - e->GetTop()))
            << c.cell.caption << " at " << e->GetX() << "," << e->GetY();
    }
    // The laid, face-up hand place of the seat that lies over all others
    // (the highest z-order), with its laid face.
    Check TopLaidTile(int seat) {
        const MJTILE* top = nullptr;
        for (const MJTILE& t : game->m_mjHand[std::size_t(seat)])
            if (t.bInUse && !t.bStanding && t.nFace == 1 && (!top || t.nZOrder > top->nZOrder)) top = &t;
        return {top, top ? MJLaidFacePicture(top->nState, top->nId) : MJPictureCell{}};
    }
    // The seat's last discard of the first two rows (the third lies over them).
    Check LastDiscard(int seat) {
        const MJTILE* last = nullptr;
        for (int i = 0; i < 20; ++i)
            if (const MJTILE& t = game->m_mjDiscard[std::size_t(seat)][std::size_t(i)]; t.bInUse) last = &t;
        return {last, last ? MJLaidFacePicture(MJUprightState(seat), last->nId) : MJPictureCell{}};
    }
};

class TableHands : public ::testing::Test {
protected:
    TempDir dir;
    ChildProcess server;
    std::array<std::uint8_t, 16> key{};
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(fs::is_directory(kTableProgramDir / "skins" / "Classic")) << "the assets were not generated";
        setenv("VARNEL_PROGRAM_DIR", kTableProgramDir.c_str(), 1);
        setenv("VARNEL_SYSTEM_DIR", (dir / "system").c_str(), 1);
    }
    void TearDown() override {
        server.Stop();
        unsetenv("VARNEL_SYSTEM_DIR");
        unsetenv("VARNEL_PROGRAM_DIR");
    }
    void PlayHand(int seed, bool everySideMelds, int shuffle = -1);
};

// Plays the seeded hand to its end and writes hand-<seed>-deal.png,
// hand-<seed>-melds.png (once every side has a meld) and hand-<seed>-end.png;
// `shuffle`: the seed of the server's --shuffle (-1 none).
void TableHands::PlayHand(int seed, bool everySideMelds, int shuffle) {
    std::vector<std::string> options = {
        "--seats", "1001,1002,2003,2004", "--play", std::to_string(seed), "--claim-seconds", "0.1"};
    if (shuffle >= 0) options.insert(options.end(), {"--shuffle", std::to_string(shuffle)});
    const int port = StartMahjongServer(server, key, options);
    ASSERT_NE(port, 0);
    TablePlayer me;
    me.Enter(0, port, key);
    std::string text;
    ASSERT_TRUE(me.app.conn.SendReady(text));
    ASSERT_TRUE(server.WaitFor("PLAY start 1", 10s));
    const std::string png = "hand-" + std::to_string(seed) +
                            (shuffle >= 0 ? "-shuffle-" + std::to_string(shuffle) : "");

    HandsGame& game = *me.game;
    int winner = -2;
    bool dealShot = false, midShot = false;
    int wallAtDeal = 0;
    // The centre of every wall picture at the deal, with its pixel.
    struct Spot {
        int x, y;
        Bgra pixel;
    };
    std::vector<Spot> wallSpots;
    int expiries = 0;
    for (int n = 0; n < 5000 && expiries < 200 && winner == -2; ++n) {
        if (auto msg = me.inbox.Next(me.Busy() ? 0ms : 300ms)) {
            winner = FeedNotification(game, me.host, *msg);
            if (winner == -2) me.Claim();
        } else if (me.Busy()) {
            me.Tick();
        } else {
            // The server waits on this client: its count-down runs out.
            ++expiries;
            me.host.Advance(game, (game.GetClockSeconds() + 1) * 1000L);
        }
        if (game.dealt && !dealShot) {
            dealShot = true;
            me.Settle();
            WritePng(me.Frame(), kTableArtefacts / (png + "-deal.png"));
            wallAtDeal = me.WallInUse();
            EXPECT_GT(wallAtDeal, 0);
            EXPECT_EQ(me.WallShown(), wallAtDeal) << "every wall tile has its picture";
            for (const MJTILE& t : game.m_mjWall)
                if (const CFrameAnimEntity* e = me.PictureOf(t); e && t.bInUse)
                    wallSpots.push_back({e->GetX(), e->GetY(), SurfacePixel(me.Frame(), e->GetX(), e->GetY())});
        }
        if (!midShot && me.EverySideMelded()) {
            midShot = true;
            me.Settle();
            WritePng(me.Frame(), kTableArtefacts / (png + "-melds.png"));
            for (int seat = 0; seat < kMJSeats; ++seat) {
                SCOPED_TRACE("seat " + std::to_string(seat));
                me.ExpectShows(me.TopLaidTile(seat));
                if (const Check d = me.LastDiscard(seat); d.place) me.ExpectShows(d);
            }
        }
    }
    ASSERT_NE(winner, -2) << "the hand did not end";
    me.Settle();
    WritePng(me.Frame(), kTableArtefacts / (png + "-end.png"));
    EXPECT_TRUE(dealShot);
    EXPECT_EQ(midShot, everySideMelds);
    // The hands lie open.
    for (int seat = 0; seat < kMJSeats; ++seat) {
        SCOPED_TRACE("seat " + std::to_string(seat));
        me.ExpectShows(me.TopLaidTile(seat));
    }
    // The wall shortened with every draw, and its pictures with it: where no
    // wall picture lies any more, the frame changed.
    EXPECT_LT(me.WallInUse(), wallAtDeal);
    EXPECT_EQ(me.WallShown(), me.WallInUse());
    int uncovered = 0;
    for (const Spot& spot : wallSpots) {
        if (me.WallCovers(spot.x, spot.y)) continue;
        ++uncovered;
        EXPECT_FALSE(SurfacePixel(me.Frame(), spot.x, spot.y) == spot.pixel) << spot.x << "," << spot.y;
    }
    EXPECT_GT(uncovered, 0);
    std::printf("seed %d: winner %d, %d claims, %d count-downs ran out, wall %d -> %d\n", seed, winner, game.claims,
                expiries, wallAtDeal, me.WallInUse());
    ASSERT_TRUE(server.WaitFor("PLAY end", 10s));
    EXPECT_FALSE(server.WaitFor("PLAY refused", 100ms));
    me.app.conn.Close();
    server.Stop();
}

// Seed 2 ends in a win with a meld on every side, among them the local
// player's own claims; seed 8 is a drawn hand that uses up the wall. Each
// again with the server's table notices shuffled among the hand's (seeds
// 1 to 5), which must change nothing that is drawn.
TEST_F(TableHands, SeededHandsAreDrawnFromTheDealToTheEnd) {
    const std::vector<std::tuple<int, bool, int>> runs = {{2, true, -1}, {8, false, -1}, {2, true, 1}, {8, false, 2},
                                                          {2, true, 3},  {2, true, 4},   {8, false, 5}};
    for (const auto& [seed, everySideMelds, shuffle] : runs) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", shuffle " + std::to_string(shuffle));
        PlayHand(seed, everySideMelds, shuffle);
    }
}

// The robots move while the dice roll and the tiles are dealt: the local
// player, third to move, hears two discards and their count-downs' end
// before the deal has been shown. Those moves wait for the deal, so his
// turn comes, he draws while the sort after the deal still sweeps, and the
// tile his expired turn discards is the one he drew. (Handled at once, the
// count-down's end was lost before the clock ran and the hand stood still;
// a sweep that sorted from the drawn place at its end took the drawn tile
// into the hand.)
TEST_F(TableHands, MovesDuringTheDealLeaveTheDrawnTileForTheExpiredTurn) {
    // How fast the client answers decides some robots' claims, so a hand may
    // end before the local player's first discard; those hands tell nothing.
    int checked = 0;
    for (int seed : {3, 4, 5, 6, 7, 9, 10}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const int port = StartMahjongServer(server, key, {"--play", std::to_string(seed), "--claim-seconds", "0.1"});
        ASSERT_NE(port, 0);
        TablePlayer me;
        me.Enter(2, port, key);  // chair 2 of seats 1000,1002,1001,1004
        std::string text;
        ASSERT_TRUE(me.app.conn.SendReady(text));
        ASSERT_TRUE(server.WaitFor("PLAY start 1", 10s));
        HandsGame& game = *me.game;
        std::string discard;
        bool ended = false;
        int expiries = 0;  // a hand that stands still runs out of them
        for (int n = 0; n < 5000 && expiries < 40 && discard.empty() && !ended; ++n) {
            if (auto msg = me.inbox.Next(me.Busy() ? 0ms : 300ms)) {
                ended = FeedNotification(game, me.host, *msg) != -2;
            } else if (me.Busy()) {
                me.Tick();
            } else {
                ++expiries;
                me.host.Advance(game, (game.GetClockSeconds() + 1) * 1000L);
            }
            while (auto line = server.ReadLine(2ms))
                if (line->rfind("PLAY discard 2 ", 0) == 0) discard = *line;
        }
        if (!ended) {
            ++checked;
            EXPECT_EQ(discard, "PLAY discard 2 drawn");
        }
        me.app.conn.Close();
        server.Stop();
    }
    EXPECT_GE(checked, 3);
}

}  // namespace
