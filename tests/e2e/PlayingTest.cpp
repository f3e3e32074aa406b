// The real client playing whole hands at the test server's table, on a
// real X display, against the server's robots in the other three chairs:
// once left to itself, its count-downs short, and once played with the
// mouse through the X server (xdotool). The server's record of the
// requests shows what the client did.
#include <gtest/gtest.h>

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
// 54-pixel tiles from left to right. The drawn tile stands apart at the
// right end.
std::vector<Rect> OwnTiles(const std::string& png) {
    const std::string out = Shell(kPython + " - '" + png + "' <<'EOF'\n"
                                  "import sys\n"
                                  "from PIL import Image\n"
                                  "im = Image.open(sys.argv[1]).convert('RGB')\n"
                                  "w, h = im.size\n"
                                  "right = w * 14 // 18\n"
                                  "light = lambda x, y: min(im.getpixel((x, y))) > 200\n"
                                  "y = max(range(h - 120, h), key=lambda y: sum(light(x, y) for x in range(right)))\n"
                                  "x = 0\n"
                                  "while x < right:\n"
                                  "    if not light(x, y):\n"
                                  "        x += 1\n"
                                  "        continue\n"
                                  "    start = x\n"
                                  "    while x < right and any(light(x, y + d) for d in (-3, 0, 3)):\n"
                                  "        x += 1\n"
                                  "    for k in range(max(1, round((x - start) / 54))):\n"
                                  "        print(start + 27 + 54 * k, y)\n"
                                  "EOF");
    std::vector<Rect> tiles;
    std::stringstream in(out);
    for (Rect r; in >> r.x >> r.y;) tiles.push_back(r);
    return tiles;
}

class Playing : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasXTools()) GTEST_SKIP() << "needs xdotool and Xvfb";
        ASSERT_TRUE(StartXvfb(xvfb, display));
    }

    // The server plays hands with seed 11 that start by themselves, with the
    // given count-downs (discard, claim window, extra seconds); a claim
    // window the client leaves unanswered passes after `claimSeconds`.
    void Enter(const std::string& clock, const std::string& claimSeconds) {
        ASSERT_TRUE(server.Start(keys,
                                 {"--version", "14.0", "--play", "11", "--auto-start", "1.5", "--clock", clock,
                                  "--claim-seconds", claimSeconds, "--pace", "5,0.3"},
                                 "varnel_testserver.mahjong", 400));
        ASSERT_TRUE(lobby.Start(keys, server.port, kRobotTable + ", \"lifetime\": 400", display));
        ASSERT_TRUE(WaitFor("REQUEST 200110", 30s)) << ErrText(lobby);
        screen = DisplaySize();
        ASSERT_TRUE(FindClientWindow(screen.w, screen.h, 20s)) << "the main window fills the screen";
    }

    // Reads the server's record up to the first line with `needle`, keeping
    // every line read.
    std::optional<std::string> WaitFor(const std::string& needle, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            auto line = server.peer.ReadLine(std::max(left, 1ms));
            if (!line) return std::nullopt;
            record.push_back(*line);
            if (line->find(needle) != std::string::npos) return line;
        }
        return std::nullopt;
    }

    int Count(const std::string& prefix) const {
        return static_cast<int>(std::count_if(record.begin(), record.end(),
                                              [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }

    std::string ClientLog() const { return Shell("cat " + (lobby.dir / "home/state").string() + "/Game*"); }

    std::string Record() const {
        std::string all;
        for (const auto& l : record) all += l + "\n";
        return all;
    }

    ChildProcess xvfb;
    std::string display;
    Keys keys;
    Server server;
    Lobby lobby;
    Screen screen;
    std::vector<std::string> record;
};

}  // namespace

TEST_F(Playing, LeftToItselfTheClientPlaysWholeHandsAndExpiredTurnsSwitchTrusteeOn) {
    // A discard turn of 3 s, claim windows of 1 s that the server closes
    // after 2 s when the client does not answer.
    Enter("3,1,1", "2");
    for (int hand = 1; hand <= 2; ++hand) {
        ASSERT_TRUE(WaitFor("PLAY end", 150s)) << "hand " << hand << " did not end\n" << Record() << ClientLog();
        std::this_thread::sleep_for(500ms);
        EXPECT_TRUE(Screenshot(kArtefacts + "/settlement-" + std::to_string(hand) + ".png"));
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

TEST_F(Playing, ClicksOnTheOwnHandDiscardTheTilesClicked) {
    // Long enough turns for a person: 20 s to discard, claim windows of 3 s
    // (the server's 4 s).
    Enter("20,3,2", "4");
    const std::string shot = kArtefacts + "/clicks.png";
    // In each of his turns (the client draws by itself once the claim
    // window before his turn has closed) the person points at the second
    // tile of his hand and clicks it.
    int discards = 0;
    for (int n = 0; n < 400 && discards < 3; ++n) {
        auto line = WaitFor("MJ 229000 1 head=1001", 90s);
        ASSERT_TRUE(line) << Record() << ClientLog();
        std::this_thread::sleep_for(1500ms);
        ASSERT_TRUE(Screenshot(shot));
        const std::vector<Rect> tiles = OwnTiles(shot);
        ASSERT_GE(tiles.size(), 2u) << "the own hand on " << shot;
        Shell("xdotool mousemove " + std::to_string(tiles[1].x) + " " + std::to_string(tiles[1].y - 150));
        std::this_thread::sleep_for(200ms);
        Click(tiles[1].x, tiles[1].y);
        auto discard = WaitFor("PLAY discard 2 ", 10s);
        ASSERT_TRUE(discard) << Record() << ErrText(lobby);
        EXPECT_EQ(*discard, "PLAY discard 2 held") << "the clicked tile, not the one drawn";
        ++discards;
    }
    EXPECT_EQ(discards, 3) << Record();
    EXPECT_EQ(Count("PLAY refused"), 0) << Record();
}
