// The real client's window at the table, on a real X display: the chat and
// the player list filled by the server and the lobby, the player's own chat
// reaching the server, and the leave requests between the players. Input
// comes as a person's would, through the X server (xdotool); what the panes
// show is read off screenshots of the display.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "tests/e2e/ClientRun.h"
#include "tests/e2e/XDisplay.h"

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
        players = {x, listTop + 20, s.w - x - 10, listHeight - 40};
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

// The table pane's own buttons, in the engine's display (the table pane,
// from the window's top left): start in the middle at 6/7 of the height,
// trustee at the bottom right.
struct TableButtons {
    int startX = 0, startY = 0, trusteeX = 0, trusteeY = 0;
    explicit TableButtons(Screen s) {
        const int w = s.w * 14 / 18, top = 25, h = s.h - top;
        startX = w / 2, startY = top + h * 6 / 7;
        trusteeX = w - 25, trusteeY = top + h - 12;
    }
};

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
        std::string fields = kRobotTable + table;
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

    // One hand from the start button to the settlement closed: the player
    // starts, hands his play to the trustee, and the hand runs to its end.
    void PlayHand(int number) {
        const TableButtons buttons(screen);
        Click(buttons.startX, buttons.startY);
        ASSERT_TRUE(server.peer.WaitFor("PLAY start " + std::to_string(number), 20s)) << "hand " << number << " starts";
        std::this_thread::sleep_for(2000ms);  // the deal and the dice
        Click(buttons.trusteeX, buttons.trusteeY);
        ASSERT_TRUE(server.peer.WaitFor("PLAY end", 150s)) << "hand " << number << " ends";
        // The settlement over the table; its 确定 closes it.
        auto settlement = FindClientWindow(480, 360, 15s);
        ASSERT_TRUE(settlement) << "the settlement shows";
        std::this_thread::sleep_for(500ms);
        Screenshot(std::string(VARNEL_BINARY_DIR) + "/artefacts/settlement-" + std::to_string(number) + ".png");
        Click(settlement->x + settlement->w - 60, settlement->y + settlement->h - 25);
        std::this_thread::sleep_for(1000ms);
    }

    // The loopback web server of the advert pages; answers its root.
    std::string StartAdvertPages() {
        if (!web.Start({kPython, kTools + "/advert-server", "--lifetime", "300"})) return {};
        auto port = web.ReadLine(10s);
        if (!port || port->rfind("port ", 0) != 0) return {};
        return "http://127.0.0.1:" + port->substr(5);
    }

    std::string serverModule = "varnel_testserver.framework";
    int serverLifetime = 40;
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
    const std::string before = (shots / "before.png").string();
    ASSERT_TRUE(Screenshot(before));
    const int listBefore = Ink(before, panes.players), chatBefore = Ink(before, panes.chat);

    // A player says something (201210: his id, then the text from byte 48).
    std::string said(48, '\0');
    said[0] = static_cast<char>(3000 & 0xFF), said[1] = static_cast<char>(3000 >> 8);
    said += std::string("大家好，今天手气不错") + std::string(1, '\0');
    server.peer.Write("push 201210 " + Hex(said));
    ASSERT_TRUE(server.peer.WaitFor("PUSHED 201210", 5s));
    // An onlooker arrives through the lobby.
    lobby.peer.Write("{\"cmd\": \"send\", \"code\": 4, \"player\": {\"user\": 4001, \"name\": \"watcher\", "
                     "\"table\": 5, \"chair\": 2, \"lookon\": 1, \"avatar\": 3}}");
    ASSERT_TRUE(lobby.peer.WaitFor("\"event\": \"sent\"", 5s));
    std::this_thread::sleep_for(1000ms);
    const std::string after = (shots / "after.png").string();
    ASSERT_TRUE(Screenshot(after));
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
    EXPECT_TRUE(Screenshot(std::string(VARNEL_BINARY_DIR) + "/artefacts/whole-window.png"));
    CloseThroughTheLobby();
}

TEST_F(TableWindow, AskingToLeaveARobotGrantsItAndTheClientLeaves) {
    Enter({"--running", "1", "--robot-leave", "agree"});
    // Leaving during a game opens the request dialog; its request button.
    const Panes panes(screen);
    Click(panes.exitX, panes.exitY);
    auto dialog = FindClientWindow(330, 150, 15s);
    ASSERT_TRUE(dialog) << Shell("cat " + (lobby.dir / "home/state").string() + "/Game*") << Shell("for w in $(xdotool search --onlyvisible --class tarq); do xdotool getwindowgeometry $w; done");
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
    auto note = FindClientWindow(200, 105, 10s);
    ASSERT_TRUE(note) << Shell("cat " + (lobby.dir / "home/state").string() + "/Game*") << Shell("for w in $(xdotool search --onlyvisible --class tarq); do xdotool getwindowgeometry $w; done");
    std::this_thread::sleep_for(300ms);
    note = FindClientWindow(200, 105, 2s);
    ASSERT_TRUE(note);
    Click(note->x + 110, note->y + 90);
    auto answer = server.peer.WaitFor("LEAVEANSWER 1001 3000 1", 10s);
    EXPECT_TRUE(answer) << ErrText(lobby);
    CloseThroughTheLobby();
}
