// The real client's window at the table, on a real X display: the chat and
// the player list filled by the server and the lobby, the player's own chat
// reaching the server, and the leave requests between the players. Input
// comes as a person's would, through the X server (xdotool); what the panes
// show is read off screenshots of the display.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Gbk.h"
#include "tests/e2e/ClientRun.h"
#include "tests/e2e/XDisplay.h"
#include "tests/support/LoopbackPort.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;

std::string Hex(const std::string& bytes) {
    std::string s;
    char b[3];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02x", c);
        s += b;
    }
    return s;
}

// The main window's panes on a screen of that size: the right-hand column
// starts after the table's width (14/18 of the screen) and a bar; the
// operation bar, the results and the player list have their fixed heights.
struct Panes {
    Rect players, chat;
    int exitX = 0, exitY = 0;  // the middle of the operation bar's leave button
    explicit Panes(Screen s) {
        // Four 50-pixel buttons with equal gaps; the bar lies below the
        // dialog bar, between 20 and 30 pixels tall.
        const int column = s.w * 14 / 18 + 5, columnWidth = s.w - column + 1;
        exitX = column + 3 * 50 + 4 * ((columnWidth - 200) / 5) + 25;
        exitY = 45;
        const int x = column + 10;
        const int listTop = 1 + (36 - 5) + 5 + (s.h / 6 + 40) + 5;
        const int listHeight = 4 * 32 + 72;
        // The rows alone, below the list's header and clear of the results
        // pane's lower edge, which is drawn otherwise while its board shows.
        players = {x, listTop + 45, s.w - x - 10, listHeight - 45};
        const int chatTop = listTop + listHeight + 5;
        chat = {x, chatTop + 5, s.w - x - 10, s.h - chatTop - 40};
    }
};

// The results pane's board: the point over its tab (the second, right of
// "Varnel", below the dialog and operation bars) and the figures of its
// rows (the total and last-hand columns, right of the 110-pixel names).
struct Board {
    int tabX = 0, tabY = 75;
    Rect figures;
    explicit Board(Screen s) {
        const int column = s.w * 14 / 18 + 5;
        tabX = column + 100;
        figures = {column + 115, 110, 145, 125};
    }
};

// Screenshots into `path` until `measure` of two shots half a second apart
// agrees, for at most `limit`: what the window shows has settled (pages and
// rows drawn). Its figure, or none.
template <class Measure>
auto SettledShot(const std::string& path, Measure measure, std::chrono::milliseconds limit)
    -> std::optional<decltype(measure(path))> {
    std::optional<decltype(measure(path))> last;
    for (const auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
        if (!Screenshot(path)) return std::nullopt;
        auto now = measure(path);
        if (last && *last == now) return now;
        last = now;
        std::this_thread::sleep_for(500ms);
    }
    return std::nullopt;
}

// Screenshots into `path` until `done` holds for one, for at most `limit`.
template <class Done>
bool ShotUntil(const std::string& path, Done done, std::chrono::milliseconds limit) {
    for (const auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
        if (Screenshot(path) && done(path)) return true;
        std::this_thread::sleep_for(250ms);
    }
    return false;
}

// The client's window of that size once it has stopped moving (a note
// slides into place), waiting up to `limit`.
std::optional<Rect> SettledWindow(int w, int h, std::chrono::milliseconds limit) {
    std::optional<Rect> last;
    for (const auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
        auto now = FindClientWindow(
            w, h, std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
        if (!now) return std::nullopt;
        if (last && last->x == now->x && last->y == now->y) return now;
        last = now;
        std::this_thread::sleep_for(300ms);
    }
    return std::nullopt;
}

class TableWindow : public ::testing::Test {
protected:
    // Each test has an X server of its own, so that no other test's window
    // lies over the points it clicks or takes the keys it types.
    void SetUp() override {
        if (!HasXTools()) GTEST_SKIP() << "needs xdotool and Xvfb";
        ASSERT_TRUE(StartXvfb(xvfb, display));
    }

    // Starts the server with `extra` options, the lobby and the client, and
    // waits until the client entered the game and its window is up.
    // `advertRoot`: where the results pane's page comes from; the lobby then
    // writes the platform's list of allowed sites naming its host, with the
    // client's own encoder. `table`: more fields of the lobby's table.
    void Enter(std::vector<std::string> extra, const std::string& advertRoot = "", const std::string& table = "") {
        extra.insert(extra.begin(), {"--version", "14.0"});
        ASSERT_TRUE(server.Start(keys, extra, serverModule, serverLifetime));
        std::string fields = kRobotTable + ", \"lifetime\": " + std::to_string(serverLifetime) + table;
        if (!advertRoot.empty()) {
            fields += ", \"advert_root\": \"" + advertRoot + "\", \"allowed_hosts\": [\"127.0.0.1\"], " +
                      "\"allowed_list_tool\": \"" + std::string(VARNEL_BINARY_DIR) + "/bin/varnel-allowed-list\"";
        }
        ASSERT_TRUE(lobby.Start(keys, server.port, fields, display));
        ASSERT_TRUE(server.peer.WaitFor("REQUEST 200110", 30s)) << ErrText(lobby);
        screen = DisplaySize();
        ASSERT_GT(screen.w, 0);
        ASSERT_TRUE(FindClientWindow(screen.w, screen.h, 20s)) << "the main window fills the screen";
        std::this_thread::sleep_for(1500ms);
    }

    // Closes the client through the lobby and checks that it ended well.
    void CloseThroughTheLobby() {
        lobby.peer.Write("{\"cmd\": \"close\"}");
        auto exit = lobby.peer.WaitFor("\"event\": \"exit\"", 15s);
        ASSERT_TRUE(exit);
        EXPECT_EQ(ExitCode(*exit), 0) << ErrText(lobby);
    }

    // The player in chair 0 says `text` (201210: his id, then the text from
    // byte 48), and an onlooker of the own chair arrives through the lobby.
    void ChatAndOnlooker(const std::string& text) {
        std::string said(48, '\0');
        said[0] = static_cast<char>(3000 & 0xFF), said[1] = static_cast<char>(3000 >> 8);
        said += text + std::string(1, '\0');
        server.peer.Write("push 201210 " + Hex(said));
        ASSERT_TRUE(server.peer.WaitFor("PUSHED 201210", 5s));
        lobby.peer.Write(
            "{\"cmd\": \"send\", \"code\": 4, \"player\": {\"user\": 4001, \"name\": \"watcher\", "
            "\"table\": 5, \"chair\": 2, \"lookon\": 1, \"avatar\": 3}}");
        ASSERT_TRUE(lobby.peer.WaitFor("\"event\": \"sent\"", 5s));
    }

    // Waits for the end of a hand and closes its settlement with 确定.
    void FinishHand(int number) {
        ASSERT_TRUE(server.peer.WaitFor("PLAY end", 90s)) << "hand " << number << " ends";
        auto settlement = FindClientWindow(480, 360, 30s);
        ASSERT_TRUE(settlement) << "the settlement of hand " << number << " shows";
        std::this_thread::sleep_for(500ms);
        Screenshot(std::string(VARNEL_BINARY_DIR) + "/artefacts/" + shotPrefix + "settlement-" +
                   std::to_string(number) + ".png");
        Click(settlement->x + settlement->w - 60, settlement->y + settlement->h - 25);
    }

    // The loopback web server of the advert pages; answers its root.
    std::string StartAdvertPages() {
        if (!web.Start({kPython, kTools + "/advert-server", "--lifetime", "300"})) return {};
        auto port = web.ReadLine(10s);
        if (!port || port->rfind("port ", 0) != 0) return {};
        return "http://127.0.0.1:" + port->substr(5);
    }

    std::string serverModule = "varnel_testserver.framework";
    std::string shotPrefix;  // of the artefacts' names, for runs that may go at once
    // How long the server and the lobby stay at most. A loaded machine takes
    // several times a test's usual time, and a peer that left by itself
    // would end the client under the test; both are stopped with the test.
    int serverLifetime = 300;
    ChildProcess xvfb;
    ChildProcess web;
    std::string display;
    Keys keys;
    Server server;
    Lobby lobby;
    Screen screen;
    TempDir shots;
};

}  // namespace

TEST_F(TableWindow, ChatAndPlayersFillFromTheServerAndTheLobbyAndOwnChatGoesOut) {
    // The results pane's page, from a loopback web server.
    const std::string root = StartAdvertPages();
    ASSERT_FALSE(root.empty());
    Enter({}, root);
    EXPECT_TRUE(web.WaitFor("GET /advert/window/7/qv.htm", 15s)) << "the results pane asks for its page";
    const Panes panes(screen);
    // The panes before, once nothing moves in them any more: on a loaded
    // machine the page and the rows are still being drawn for a while.
    // The two shots are kept for a person to compare.
    const std::string before = std::string(VARNEL_BINARY_DIR) + "/artefacts/chat-before.png";
    const auto inkBefore = SettledShot(
        before,
        [&](const std::string& shot) {
            return std::pair{Ink(shot, panes.players), Ink(shot, panes.chat)};
        },
        30s);
    ASSERT_TRUE(inkBefore) << "the panes settle";
    const auto listBefore = inkBefore->first, chatBefore = inkBefore->second;

    ASSERT_NO_FATAL_FAILURE(ChatAndOnlooker("大家好，今天手气不错"));
    const std::string after = std::string(VARNEL_BINARY_DIR) + "/artefacts/chat-after.png";
    ShotUntil(
        after,
        [&](const std::string& shot) {
            return Ink(shot, panes.chat) > chatBefore + 50 && Ink(shot, panes.players) > listBefore + 50;
        },
        30s);
    EXPECT_GT(Ink(after, panes.chat), chatBefore + 50) << "the chat line shows";
    EXPECT_GT(Ink(after, panes.players), listBefore + 50) << "the onlooker's row shows";

    // The player types into the chat box and presses Enter: 201211 carries it.
    Click(panes.chat.x + panes.chat.w / 2, screen.h - 12);
    Shell("xdotool type --delay 20 'hello table' && xdotool key Return");
    auto chat = server.peer.WaitFor("REQUEST 201211", 10s);
    ASSERT_TRUE(chat) << ErrText(lobby);
    EXPECT_NE(chat->find(Hex("hello table")), std::string::npos) << *chat;

    // Hovering over the results pane's first tab (below the dialog and
    // operation bars) brings up its page.
    const int column = screen.w * 14 / 18 + 5;
    Shell("xdotool mousemove " + std::to_string(column + 30) + " 75");
    std::this_thread::sleep_for(1000ms);
    EXPECT_TRUE(Screenshot(std::string(VARNEL_BINARY_DIR) + "/artefacts/chat-and-players.png"));
    CloseThroughTheLobby();
}

// The client on an English desktop, as the lobby starts it, with the
// advert site unreachable: the page that its browser shows there, read
// through the browser's debugging port on loopback, is the browser's own
// page in Chinese. A screenshot of the window with its page tab shown is
// kept as build/artefacts/advert-page-unreachable-window.png.
TEST_F(TableWindow, OnAnEnglishDesktopTheUnreachableAdvertPageReadsInChinese) {
    LoopbackPort closed(LoopbackPort::kBoundOnly);
    // A free loopback port for the browser's debugging server.
    const int debugging = LoopbackPort().port();
    lobby.clientEnv = {{"LANG", "en_US.UTF-8"},
                       {"LC_ALL", "en_US.UTF-8"},
                       {"LANGUAGE", "en_US"},
                       {"QTWEBENGINE_REMOTE_DEBUGGING", "127.0.0.1:" + std::to_string(debugging)}};
    Enter({}, "http://127.0.0.1:" + std::to_string(closed.port()));
    // Over the page tab, the pane shows what its browser shows.
    const int column = screen.w * 14 / 18 + 5;
    Shell("xdotool mousemove " + std::to_string(column + 30) + " 75");

    const std::string read = kPython + " " + VARNEL_SOURCE_DIR "/tests/e2e/page_text.py " + std::to_string(debugging);
    std::string pages;
    for (const auto end = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < end;) {
        pages = platform::Utf8ToGbk(Shell(read + " 2>&1"));
        if (pages.find("ERR_CONNECTION_REFUSED") != std::string::npos) break;
        std::this_thread::sleep_for(500ms);
    }
    EXPECT_NE(pages.find("/advert/window/7/qv.htm"), std::string::npos) << platform::GbkToUtf8(pages);
    EXPECT_NE(pages.find("无法访问此网站"), std::string::npos) << platform::GbkToUtf8(pages);
    EXPECT_EQ(pages.find("This site can"), std::string::npos) << platform::GbkToUtf8(pages);
    EXPECT_TRUE(Screenshot(std::string(VARNEL_BINARY_DIR) + "/artefacts/advert-page-unreachable-window.png"));
    CloseThroughTheLobby();
}

TEST_F(TableWindow, AskingToLeaveARobotGrantsItAndTheClientLeaves) {
    Enter({"--running", "1", "--robot-leave", "agree"});
    // Leaving during a game opens the request dialog; its request button.
    const Panes panes(screen);
    Click(panes.exitX, panes.exitY);
    auto dialog = FindClientWindow(330, 150, 15s);
    ASSERT_TRUE(dialog)
        << Shell("cat " + (lobby.dir / "home/state").string() + "/Game*")
        << Shell("for w in $(xdotool search --onlyvisible --class tarq); do xdotool getwindowgeometry $w; done");
    Click(dialog->x + 70, dialog->y + 127);
    auto asked = server.peer.WaitFor("LEAVE 1001 2 1", 10s);
    ASSERT_TRUE(asked) << ErrText(lobby);
    ASSERT_TRUE(server.peer.WaitFor("LEAVEGRANTED 1001", 10s));
    // The client stayed; once granted, closing again needs no question.
    std::this_thread::sleep_for(500ms);
    Click(panes.exitX, panes.exitY);
    auto status = lobby.peer.WaitFor("\"status\"", 15s);
    ASSERT_TRUE(status) << ErrText(lobby);
    auto exit = lobby.peer.WaitFor("\"event\": \"exit\"", 15s);
    ASSERT_TRUE(exit);
    EXPECT_EQ(ExitCode(*exit), 0) << ErrText(lobby);
}

TEST_F(TableWindow, ARobotAsksToLeaveAndTheConsentNoteAnswers) {
    Enter({"--running", "1"});
    server.peer.Write("robot-leave 0 back soon");
    ASSERT_TRUE(server.peer.WaitFor("LEAVE 3000 0 1", 5s));
    // The note slides up at the bottom right; its 同意 link.
    auto note = SettledWindow(200, 105, 30s);
    ASSERT_TRUE(note)
        << Shell("cat " + (lobby.dir / "home/state").string() + "/Game*")
        << Shell("for w in $(xdotool search --onlyvisible --class tarq); do xdotool getwindowgeometry $w; done");
    Click(note->x + 110, note->y + 90);
    auto answer = server.peer.WaitFor("LEAVEANSWER 1001 3000 1", 10s);
    EXPECT_TRUE(answer) << ErrText(lobby);
    CloseThroughTheLobby();
}

// A session at the table with every pane filled: the advert page from a
// loopback web server, a chat line and an onlooker, and hands played to
// their end against the server's robots, after which the results board
// carries the rounds. The screenshots of the whole window are kept.
TEST_F(TableWindow, HandsPlayedAtTheTableFillEveryPane) {
    const std::string root = StartAdvertPages();
    ASSERT_FALSE(root.empty());
    // Hands that start by themselves, with count-downs of a second: the
    // client left to itself plays its turns when they run out.
    serverModule = "varnel_testserver.mahjong";
    Enter({"--play", "11", "--auto-start", "1.5", "--clock", "1,1,1", "--claim-seconds", "2", "--pace", "5,0.3"}, root);
    ASSERT_TRUE(web.WaitFor("GET /advert/window/7/qv.htm", 15s)) << "the results pane asks for its page";

    ASSERT_NO_FATAL_FAILURE(ChatAndOnlooker("开局了，各位好运"));

    // The results board before any hand: hovering over its tab shows it.
    const Board board(screen);
    Shell("xdotool mousemove " + std::to_string(board.tabX) + " " + std::to_string(board.tabY));
    const std::string before = (shots / "board-before.png").string();
    const auto figuresBefore = SettledShot(
        before, [&](const std::string& shot) { return Ink(shot, board.figures); }, 30s);
    ASSERT_TRUE(figuresBefore) << "the board settles";

    for (int hand = 1; hand <= 2; ++hand) ASSERT_NO_FATAL_FAILURE(FinishHand(hand));

    // The third hand under way, and the board again, now with the rounds'
    // totals and last results.
    ASSERT_TRUE(server.peer.WaitFor("PLAY start 3", 15s));
    std::this_thread::sleep_for(8000ms);
    Shell("xdotool mousemove " + std::to_string(board.tabX) + " " + std::to_string(board.tabY));
    std::this_thread::sleep_for(1000ms);
    const std::string after = std::string(VARNEL_BINARY_DIR) + "/artefacts/whole-window.png";
    ShotUntil(
        after, [&](const std::string& shot) { return Ink(shot, board.figures) != *figuresBefore; }, 30s);
    EXPECT_NE(Ink(after, board.figures), *figuresBefore) << "the board shows the rounds";
    // Away from the pane, the pane goes back to its page.
    Shell("xdotool mousemove 200 200");
    std::this_thread::sleep_for(11000ms);
    EXPECT_TRUE(Screenshot(std::string(VARNEL_BINARY_DIR) + "/artefacts/whole-window-advert.png"));
    CloseThroughTheLobby();
}

// The seats come from the server alone, straight behind the enter reply:
// the lobby names only the own player, the server tells all four seats
// (names and figures) in the same write as its reply, before the client
// has handled anything after it. Each player then has his row in the
// player list and on the results board.
TEST_F(TableWindow, SeatsToldRightBehindTheEnterReplyFillThePlayerListAndTheBoard) {
    serverModule = "varnel_testserver.mahjong";
    // Hands are played (the board starts from the table's own figures), but
    // none starts before the player is ready.
    Enter({"--play", "1", "--names", "east,south,me,north"}, "",
          ", \"players\": [{\"user\": 1001, \"name\": \"me\", \"table\": 5, \"chair\": 2}]");
    const Panes panes(screen);
    // The rows' text, right of the avatars.
    const Rect list{panes.players.x + 40, panes.players.y, panes.players.w - 40, panes.players.h};
    const std::string shot = std::string(VARNEL_BINARY_DIR) + "/artefacts/seats-from-the-server.png";
    std::vector<int> rows;
    ShotUntil(
        shot, [&](const std::string& png) { return (rows = InkLines(png, list)).size() >= 4; }, 20s);
    EXPECT_EQ(rows.size(), 4u) << "rows of the player list on " << shot;
    // The board, shown by hovering over its tab: the names, right of the avatars.
    const Board board(screen);
    Shell("xdotool mousemove " + std::to_string(board.tabX) + " " + std::to_string(board.tabY));
    const Rect names{board.figures.x - 87, board.figures.y - 5, 80, board.figures.h};
    const std::string boardShot = std::string(VARNEL_BINARY_DIR) + "/artefacts/seats-on-the-board.png";
    std::vector<int> boardRows;
    ShotUntil(
        boardShot, [&](const std::string& png) { return (boardRows = InkLines(png, names)).size() >= 4; }, 20s);
    EXPECT_EQ(boardRows.size(), 4u) << "rows of the results board on " << boardShot;
    EXPECT_EQ(ErrText(lobby).find("runtime error"), std::string::npos) << ErrText(lobby);
    CloseThroughTheLobby();
}

// Once the settlement is closed the table waits for the next hand: the
// last hand's tiles, its joker frame, the info panel and the clock are gone
// and the table looks as it did when the player sat down.
TEST_F(TableWindow, ClosingTheSettlementLeavesTheTableAsItWasBeforeTheHand) {
    serverModule = "varnel_testserver.mahjong";
    shotPrefix = "closed-";
    // The next hand starts 20 s after the last, time enough to close the
    // settlement and look at the table.
    Enter({"--play", "11", "--auto-start", "20", "--clock", "1,1,1", "--claim-seconds", "2", "--pace", "5,0.3",
           "--names", "east,south,me,north"});
    const std::string artefacts = std::string(VARNEL_BINARY_DIR) + "/artefacts/";
    const std::string before = artefacts + "table-before-the-hand.png", closed = artefacts + "settlement-closed.png";
    ASSERT_TRUE(Screenshot(before));
    ASSERT_NO_FATAL_FAILURE(FinishHand(1));
    // The table inside the name plates, whose colour tells who is ready,
    // and the corner of the joker frame, which covers some 9000 pixels
    // (the info panel some 6000).
    const Rect inside{40, 60, screen.w * 14 / 18 - 80, screen.h - 120}, corner{0, 20, 200, 120};
    int differing = -1;
    auto settled = [&](const std::string& png) {
        differing = DifferingPixels(before, png, inside) + DifferingPixels(before, png, corner);
        return differing < 200;
    };
    ShotUntil(closed, settled, 10s);
    EXPECT_GE(differing, 0);
    EXPECT_LT(differing, 200) << "the table after the settlement, " << closed << ", against " << before;
    CloseThroughTheLobby();
}

// The number after `"key": ` in a line of the lobby's record, or -1.
long long JsonNumber(const std::string& line, const std::string& key) {
    const auto at = line.find("\"" + key + "\": ");
    return at == std::string::npos ? -1 : std::stoll(line.substr(at + key.size() + 4));
}

// The server says the network broke (229405): the lobby hears at once that
// the client is gone, one HALLSTATUS with the frame's window and no second
// "frame ready"; a plain box says why, and once it is answered the client
// ends without a word more to the lobby.
TEST_F(TableWindow, ABrokenNetworkTellsTheLobbyTheClientIsGoneAndEnds) {
    Enter({});
    auto ready = lobby.peer.WaitFor("\"message\": 37125", 10s);
    ASSERT_TRUE(ready) << ErrText(lobby);
    const long long frame = JsonNumber(*ready, "wParam");
    ASSERT_GT(frame, 0) << *ready;
    server.peer.Write("push 229405");
    ASSERT_TRUE(server.peer.WaitFor("PUSHED 229405", 5s));

    std::vector<std::string> after;  // what the lobby hears from here on
    std::string exit;
    for (const auto end = std::chrono::steady_clock::now() + 60s;
         exit.empty() && std::chrono::steady_clock::now() < end;) {
        while (auto line = lobby.peer.ReadLine(200ms)) {
            after.push_back(*line);
            if (line->find("\"event\": \"exit\"") != std::string::npos) exit = *line;
        }
        const bool told = std::any_of(after.begin(), after.end(),
                                      [](const std::string& l) { return l.find("\"status\"") != std::string::npos; });
        if (!exit.empty() || !told) continue;
        // The box, the client's only other window, is answered with Return.
        std::stringstream ids(Shell("xdotool search --onlyvisible --class tarq 2>/dev/null"));
        for (std::string id; std::getline(ids, id);) {
            const std::string g = Shell("xdotool getwindowgeometry --shell " + id);
            int w = 0, h = 0;
            if (std::sscanf(g.c_str(), "WINDOW=%*d\nX=%*d\nY=%*d\nWIDTH=%d\nHEIGHT=%d", &w, &h) != 2) continue;
            if (w >= screen.w - 5 && h >= screen.h - 5) continue;
            Screenshot(std::string(VARNEL_BINARY_DIR) + "/artefacts/network-broken.png");
            Shell("xdotool windowfocus --sync " + id + " key Return");
        }
    }
    ASSERT_FALSE(exit.empty()) << "the client did not end\n" << ErrText(lobby);
    std::vector<std::string> statuses, frames;
    for (const auto& l : after) {
        if (l.find("\"status\"") != std::string::npos) statuses.push_back(l);
        if (l.find("\"message\": 37125") != std::string::npos) frames.push_back(l);
    }
    ASSERT_EQ(statuses.size(), 1u) << ErrText(lobby);
    EXPECT_EQ(JsonNumber(statuses[0], "dwData"), 2) << statuses[0];
    EXPECT_EQ(JsonNumber(statuses[0], "wParam"), frame) << statuses[0];
    EXPECT_TRUE(frames.empty()) << frames.front();
    EXPECT_EQ(ExitCode(exit), 0) << exit;
}

// Hands at the table while the server's notices (seats, chat, records,
// scores, starts) come early, late, in bursts and between the hand's
// messages, and robots leave and sit down between hands: the client plays
// on, shows each settlement and leaves cleanly. With the last seed the
// server also tells the others' draws with -1 where the tile would be.
class ShuffledTable : public TableWindow, public ::testing::WithParamInterface<int> {};

TEST_P(ShuffledTable, HandsArePlayedWhateverOrderTheTablesNoticesComeIn) {
    serverModule = "varnel_testserver.mahjong";
    shotPrefix = "shuffle-" + std::to_string(GetParam()) + "-";
    std::vector<std::string> options = {"--play",  "11",    "--auto-start",    "1.5",
                                        "--clock", "1,1,1", "--claim-seconds", "2",
                                        "--pace",  "5,0.3", "--shuffle",       std::to_string(GetParam()),
                                        "--churn", "1",     "--names",         "east,south,me,north"};
    if (GetParam() == 5) options.insert(options.end(), {"--hidden-draw-id", "-1"});
    Enter(options);
    ASSERT_NO_FATAL_FAILURE(ChatAndOnlooker("洗牌了，各位好运"));
    for (int hand = 1; hand <= 2; ++hand) ASSERT_NO_FATAL_FAILURE(FinishHand(hand));
    ASSERT_TRUE(server.peer.WaitFor("PLAY start 3", 15s));
    EXPECT_EQ(ErrText(lobby).find("runtime error"), std::string::npos) << ErrText(lobby);
    CloseThroughTheLobby();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Seeds, ShuffledTable, ::testing::Values(1, 2, 3, 4, 5));
// clang-format on
