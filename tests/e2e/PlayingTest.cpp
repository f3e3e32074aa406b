// The real client playing whole hands at the test server's table, on a
// real X display, against the server's robots in the other three chairs:
// once left to itself, its count-downs short, and once played with the
// mouse through the X server (xdotool). The server's record of the
// requests shows what the client did.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/ClientRun.h"
#include "tests/e2e/XDisplay.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;

const std::string kArtefacts = std::string(VARNEL_BINARY_DIR) + "/artefacts/playing";

// The own hand's tiles on a screenshot: the row of light tiles along the
// bottom of the table pane (the left 14/18 of the screen), as the centres of
// 54-pixel tiles from left to right, each with a digest of its face's
// pixels (equal faces, equal digests) and the point to click, mid-tile.
// The row is read just above the standing tiles' lower edge, below their
// faces' signs; the small tiles of melds and flowers stand higher and are
// left out. The drawn tile stands apart at the right end.
struct Tile {
    int x = 0, y = 0;
    std::string face;
};

std::vector<Tile> OwnTiles(const std::string& png) {
    const std::string out = Shell(kPython + " - '" + png +
                                  "' <<'EOF'\n"
                                  "import hashlib, sys\n"
                                  "from PIL import Image\n"
                                  "im = Image.open(sys.argv[1]).convert('RGB')\n"
                                  "w, h = im.size\n"
                                  "right = w * 14 // 18\n"
                                  "light = lambda x, y: min(im.getpixel((x, y))) > 200\n"
                                  "rows = {y: sum(light(x, y) for x in range(right)) for y in range(h - 120, h)}\n"
                                  "most = max(rows.values())\n"
                                  "bottom = max(y for y, n in rows.items() if n * 2 >= most)\n"
                                  "y = bottom - 6\n"
                                  "x = 0\n"
                                  "while x < right:\n"
                                  "    if not light(x, y):\n"
                                  "        x += 1\n"
                                  "        continue\n"
                                  "    start = x\n"
                                  "    while x < right and any(light(x, y + d) for d in (-3, 0, 3)):\n"
                                  "        x += 1\n"
                                  "    for k in range((x - start + 20) // 54):\n"
                                  "        cx = start + 27 + 54 * k\n"
                                  "        face = im.crop((cx - 18, bottom - 65, cx + 18, bottom - 15)).tobytes()\n"
                                  "        print(cx, bottom - 35, hashlib.md5(face).hexdigest()[:12])\n"
                                  "EOF");
    std::vector<Tile> tiles;
    std::stringstream in(out);
    for (Tile t; in >> t.x >> t.y >> t.face;) tiles.push_back(t);
    return tiles;
}

std::vector<std::string> Faces(const std::vector<Tile>& tiles) {
    std::vector<std::string> f;
    for (const Tile& t : tiles) f.push_back(t.face);
    return f;
}

// Where a picture of the program folder shows on a screenshot: the centre
// of the place inside `area` whose pixels match the cell's opaque pixels
// best, if that match is close (the game draws the picture unscaled; an
// enabled button glows, so its colours differ some from the file's: about
// 50 a pixel over the three channels, against above 100 for another
// button).
std::optional<Rect> FindPicture(const std::string& png, const std::string& picture, QRect cell, QRect area) {
    constexpr long kClose = 75;
    const QImage shot = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
    const QImage tile = QImage(QString::fromStdString(picture)).copy(cell).convertToFormat(QImage::Format_ARGB32);
    if (shot.isNull() || tile.isNull()) return std::nullopt;
    std::vector<std::pair<QPoint, QRgb>> opaque;
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            if (qAlpha(tile.pixel(x, y)) == 255) opaque.emplace_back(QPoint(x, y), tile.pixel(x, y));
    if (opaque.empty()) return std::nullopt;
    // Every 16th pixel first: most places are ruled out after a few.
    std::vector<std::pair<QPoint, QRgb>> coarse;
    for (std::size_t i = 0; i < opaque.size(); i += 16) coarse.push_back(opaque[i]);
    const auto cost = [&](int x, int y, const auto& pixels, long limit) {
        long c = 0;
        for (const auto& [p, b] : pixels) {
            const QRgb a = reinterpret_cast<const QRgb*>(shot.constScanLine(y + p.y()))[x + p.x()];
            c += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            if (c > limit) break;
        }
        return c;
    };
    area = area.intersected(QRect(0, 0, shot.width() - tile.width(), shot.height() - tile.height()));
    long best = kClose * static_cast<long>(opaque.size());
    std::optional<QPoint> at;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const long rough = kClose * static_cast<long>(coarse.size());
            if (cost(x, y, coarse, rough) > rough) continue;
            if (const long c = cost(x, y, opaque, best); c < best) best = c, at = QPoint(x, y);
        }
    if (!at) return std::nullopt;
    return Rect{at->x() + tile.width() / 2, at->y() + tile.height() / 2, tile.width(), tile.height()};
}

// The JPEG files in a folder.
std::vector<std::filesystem::path> Jpegs(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(dir, ec))
        if (f.path().extension() == ".jpg") files.push_back(f.path());
    return files;
}

class Playing : public ::testing::Test, protected OwnXServer, protected RobotTableRun {
protected:
    void SetUp() override {
        if (!HasXTools()) GTEST_SKIP() << "needs xdotool and Xvfb";
        ASSERT_TRUE(StartXvfb(xvfb, display));
    }

    // The server plays hands with the seed that start by themselves, with
    // the given count-downs (discard, claim window, extra seconds); a claim
    // window the client leaves unanswered passes after `claimSeconds`.
    void Enter(int seed, const std::string& clock, const std::string& claimSeconds) {
        ASSERT_EQ(Start(seed, clock, claimSeconds, {}, 400, display), "");
        screen = DisplaySize();
        ASSERT_TRUE(FindClientWindow(screen.w, screen.h, 20s)) << "the main window fills the screen";
    }

    // A screenshot into the run's own folder, which the test reads (another
    // run of the test may write the artefacts at the same time), kept as an
    // artefact; its path, or "" when none was taken.
    std::string Take(const std::string& name) {
        const std::string path = (lobby.dir / name).string();
        if (!Screenshot(path)) return "";
        std::error_code ec;
        std::filesystem::create_directories(kArtefacts, ec);
        std::filesystem::copy_file(path, kArtefacts + "/" + name, std::filesystem::copy_options::overwrite_existing,
                                   ec);
        return path;
    }

    Screen screen;
};

}  // namespace

TEST_F(Playing, LeftToItselfTheClientPlaysWholeHandsAndExpiredTurnsSwitchTrusteeOn) {
    // A discard turn of 3 s, claim windows of 1 s that the server closes
    // after 2 s when the client does not answer.
    Enter(11, "3,1,1", "2");
    for (int hand = 1; hand <= 2; ++hand) {
        ASSERT_TRUE(WaitFor("PLAY end", 150s)) << "hand " << hand << " did not end\n" << Record() << ClientLog();
        std::this_thread::sleep_for(500ms);
        EXPECT_FALSE(Take("settlement-" + std::to_string(hand) + ".png").empty());
    }
    // The client drew and discarded by itself, every request in its turn.
    EXPECT_GT(Count("MJ 229000 1 head=1001"), 4) << Record();
    EXPECT_EQ(Count("PLAY refused"), 0) << Record();
    EXPECT_EQ(Count("MJBAD"), 0) << Record();
    // Each of its first three turns ran out and let the drawn tile go; then
    // trustee mode chose what to keep.
    std::vector<std::string> discards;
    for (const auto& l : record)
        if (l.rfind("PLAY discard 2 ", 0) == 0) discards.push_back(l.substr(15));
    ASSERT_GE(discards.size(), 4u) << Record();
    EXPECT_EQ(std::vector<std::string>(discards.begin(), discards.begin() + 3),
              (std::vector<std::string>{"drawn", "drawn", "drawn"}));
    EXPECT_NE(std::find(discards.begin() + 3, discards.end(), "held"), discards.end()) << Record();
}

TEST_F(Playing, APersonDiscardsClaimsAPungSortsAndTakesAScreenshot) {
    // Long enough turns for a person: 20 s to discard, claim windows of 5 s
    // (the server's 6 s), time enough to find 碰 on a loaded machine. With
    // seed 18 a pung is offered to him soon after his first discard,
    // whichever tile that was.
    Enter(18, "20,5,2", "6");
    const Screen s = screen;
    const std::string buttons = std::string(VARNEL_BINARY_DIR) + "/bin/skins/Classic/PGCHG.png";
    // The system buttons along the bottom of the table pane, whose lower
    // left corner is the screen's.
    const int sortX = 175, shotX = 125, buttonY = s.h - 12;
    // Clicks a tile of the own hand and reads the discard the server got.
    auto discardAt = [&](std::size_t index) -> std::optional<std::string> {
        std::this_thread::sleep_for(1500ms);
        const std::string shot = Take("clicks.png");
        if (shot.empty()) return std::nullopt;
        const std::vector<Tile> tiles = OwnTiles(shot);
        if (tiles.size() <= index) return std::nullopt;
        // No move away first: the pointer may still rest where it clicked.
        Click(tiles[index].x, tiles[index].y);
        return WaitFor("PLAY discard 2 ", 10s);
    };

    // 1. In his own turn (the client draws by itself once the claim window
    // before it has closed) he clicks the second tile of his hand.
    ASSERT_TRUE(WaitFor("MJ 229000 1 head=1001", 90s)) << Record() << ClientLog();
    auto first = discardAt(1);
    ASSERT_TRUE(first) << "no discard after the click\n" << Record() << ErrText(lobby);
    EXPECT_EQ(*first, "PLAY discard 2 held") << "the clicked tile, not the one drawn";

    // 2. A robot's discard makes a pung for him: he presses 碰 on the bar.
    auto offer = WaitFor("PLAY offer 2 ", 60s);
    ASSERT_TRUE(offer) << Record();
    ASSERT_NE(std::stoi(offer->substr(13)) & 1, 0) << "a pung is offered: " << *offer;
    // 碰 is the first cell of the claim buttons' picture; the bar may show
    // a moment after the offer on a loaded machine.
    std::string shot;
    std::optional<Rect> peng;
    for (int i = 0; i < 10 && !peng; ++i) {
        std::this_thread::sleep_for(300ms);
        shot = Take("offer.png");
        ASSERT_FALSE(shot.empty());
        peng = FindPicture(shot, buttons, QRect(0, 0, 40, 40), QRect(0, s.h - 260, s.w * 14 / 18, 200));
    }
    ASSERT_TRUE(peng) << "no 碰 button on " << shot;
    Click(peng->x, peng->y);
    ASSERT_TRUE(WaitFor("PLAY meld 2 peng", 10s)) << Record() << ErrText(lobby);
    EXPECT_EQ(Count("MJ 229010 0 head=1001"), 1) << Record();
    EXPECT_EQ(Count("MJ 229025 1 head=1001"), 1) << Record();
    // The pung gives him the turn: he discards without drawing.
    const int draws = Count("MJ 229000 1 head=1001");
    auto afterPung = discardAt(5);
    ASSERT_TRUE(afterPung) << Record() << ErrText(lobby) << ClientLog();
    EXPECT_EQ(Count("MJ 229000 1 head=1001"), draws);

    // 3. In his next turn the drawn tile stands apart; 排序 sorts it in.
    ASSERT_TRUE(WaitFor("MJ 229000 1 head=1001", 60s)) << Record();
    std::this_thread::sleep_for(1500ms);
    Shell("xdotool mousemove " + std::to_string(sortX) + " " + std::to_string(buttonY));
    std::this_thread::sleep_for(300ms);
    const std::string beforeSort = Take("before-sort.png");
    ASSERT_FALSE(beforeSort.empty());
    const std::vector<std::string> before = Faces(OwnTiles(beforeSort));
    Click(sortX, buttonY);
    // The sweep crosses the hand and fades; then the same tiles stand in
    // another order.
    const auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    std::vector<std::string> after = before;
    std::string afterSort;
    for (int i = 0; i < 20 && (after == before || sorted(after) != sorted(before)); ++i) {
        std::this_thread::sleep_for(500ms);
        afterSort = Take("after-sort.png");
        ASSERT_FALSE(afterSort.empty());
        after = Faces(OwnTiles(afterSort));
    }
    EXPECT_NE(before, after) << "the hand's order changed";
    EXPECT_EQ(sorted(before), sorted(after)) << "the same tiles";

    // 4. 截图 writes the screen as a JPEG into the state folder's temp
    // folder and says so in the chat.
    const std::filesystem::path temp = lobby.dir / "home" / "state" / "temp";
    ASSERT_TRUE(Jpegs(temp).empty());
    // The chat pane: the lower part of the right-hand column.
    const Rect chat{s.w * 14 / 18 + 15, s.h / 2, s.w / 5, s.h / 2 - 40};
    const int chatBefore = Ink(afterSort, chat);
    Click(shotX, buttonY);
    std::vector<std::filesystem::path> jpegs;
    for (int i = 0; i < 50 && jpegs.empty(); ++i) {
        std::this_thread::sleep_for(200ms);
        jpegs = Jpegs(temp);
    }
    ASSERT_EQ(jpegs.size(), 1u) << "no screenshot in " << temp;
    const std::string size = Shell(kPython + " -c \"from PIL import Image; im = Image.open('" + jpegs[0].string() +
                                   "'); im.load(); print(im.format, im.size[0], im.size[1])\"");
    EXPECT_EQ(size, "JPEG " + std::to_string(s.w) + " " + std::to_string(s.h) + "\n");
    std::this_thread::sleep_for(500ms);
    const std::string said = Take("screenshot-said.png");
    ASSERT_FALSE(said.empty());
    EXPECT_GT(Ink(said, chat), chatBefore + 50) << "the chat line says where it went";
    EXPECT_EQ(Count("PLAY refused"), 0) << Record();
}

namespace {

// The first hand's wall stacked so that its dealer holds a finished hand
// in his fourteen tiles: pungs of the bamboo 1, 3, 5 and 7 and a pair of
// 9s, one suit and nothing claimed. The deal gives the dealer the first
// take of each round of four and the fifty-third.
std::string DealerHoldsAFinishedHand() {
    const int bamboo = 36;  // the first id of the suit; a copy is 9 ids on
    std::string stack;
    int take = 0;
    for (int value : {1, 3, 5, 7, 9})
        for (int copy = 0; copy < (value == 9 ? 2 : 3); ++copy, take += 4)
            stack += std::to_string(take) + ":" + std::to_string(bamboo + 9 * copy + value - 1) + ";";
    return stack;
}

// The settlement dialog, 480 x 360, once it shows; its parts as a person
// sees them: the rows of the player list across the top (right of their
// avatars), the rows of the item list below it on the left, the summary
// beside it.
struct Settlement {
    Rect window, players, items, summary;
};

std::optional<Settlement> FindSettlement(std::chrono::milliseconds limit) {
    auto w = FindClientWindow(480, 360, limit);
    if (!w) return std::nullopt;
    return Settlement{
        *w, {w->x + 30, w->y + 33, 220, 130}, {w->x + 15, w->y + 236, 220, 108}, {w->x + 272, w->y + 210, 200, 110}};
}

}  // namespace

// The player's own hand wins: the settlement lists its 台 and 番 items and
// the summary reads "总共…台(…番)" and what he won.
TEST_F(Playing, AWinnerSeesTheItemsOfHisHandInTheSettlement) {
    ASSERT_EQ(Start(1, "20,5,2", "6", {"--dealer", "2", "--stack", DealerHoldsAFinishedHand()}, 200, display), "");
    screen = DisplaySize();
    const std::string buttons = std::string(VARNEL_BINARY_DIR) + "/bin/skins/Classic/PGCHG.png";
    // 胡 is the fourth cell of the claim buttons' picture; it shows once the
    // deal is over.
    std::optional<Rect> hu;
    std::string shot = (lobby.dir / "win-offered.png").string();
    for (int i = 0; i < 60 && !hu; ++i) {
        std::this_thread::sleep_for(500ms);
        ASSERT_TRUE(Screenshot(shot));
        hu = FindPicture(shot, buttons, QRect(120, 0, 40, 40), QRect(0, screen.h - 260, screen.w * 14 / 18, 200));
    }
    ASSERT_TRUE(hu) << "no 胡 button on " << shot << "\n" << Record();
    Click(hu->x, hu->y);
    ASSERT_TRUE(WaitFor("PLAY end winner=2", 15s)) << Record() << ErrText(lobby);
    auto dlg = FindSettlement(15s);
    ASSERT_TRUE(dlg) << "the settlement shows\n" << Record() << ErrText(lobby);
    std::this_thread::sleep_for(1000ms);
    const std::string png = Take("settlement-won.png");
    ASSERT_FALSE(png.empty());
    // 底数 and its 总计, a blank row, then the 番 (the list scrolls on to
    // the other three and their 总计).
    EXPECT_GE(InkLines(png, dlg->items).size(), 3u) << png;
    EXPECT_GT(Ink(png, dlg->summary), 100) << png;
}

// Another player's hand wins at once: the player's settlement shows the
// winner's items, and a click on his own row what he lost.
TEST_F(Playing, ALoserSeesTheWinnersItemsAndWhatHePaid) {
    ASSERT_EQ(Start(1, "20,5,2", "6", {"--dealer", "0", "--stack", DealerHoldsAFinishedHand()}, 200, display), "");
    ASSERT_TRUE(WaitFor("PLAY end winner=0", 30s)) << Record();
    auto dlg = FindSettlement(30s);
    ASSERT_TRUE(dlg) << "the settlement shows\n" << Record() << ErrText(lobby);
    std::this_thread::sleep_for(1000ms);
    const std::string png = Take("settlement-lost.png");
    ASSERT_FALSE(png.empty());
    EXPECT_GE(InkLines(png, dlg->items).size(), 3u) << png;
    const int winnerSummary = Ink(png, dlg->summary);
    // The rows of the player list are the chairs 0 to 3; his is the third.
    const std::vector<int> rows = InkLines(png, dlg->players);
    ASSERT_EQ(rows.size(), 4u) << png;
    Click(dlg->players.x + 40, rows[2]);
    std::this_thread::sleep_for(1000ms);
    const std::string own = Take("settlement-lost-own-row.png");
    ASSERT_FALSE(own.empty());
    EXPECT_TRUE(InkLines(own, dlg->items).empty()) << "a loser has no items: " << own;
    EXPECT_NE(Ink(own, dlg->summary), winnerSummary) << own;
}
