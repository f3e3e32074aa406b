/*
 * Drives the application object without a server or a lobby. A command line of fields split by
 * bars fixes the user, table and chair, and a binary table record is then stored and compared with
 * them, which is why most tests parse a line first. Later tests read names, chairs and signed
 * addresses back from that state. The message box handler and the environment variables belong to
 * the whole process, so a test that sets one puts it back at its end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "client/GameApp.h"
#include "client/GamePanes.h"
#include "client/GameTableView.h"
#include "platform/MessageBox.h"
#include "tests/client/QtTestApp.h"
#include "tests/support/TempDir.h"

namespace {

struct App : CGameApp {
    // 31169 is the port that GetServerPort returns when the command line gives none or 0.
    App() : CGameApp("Tarq", 31169, 14, 0) {}
};

// Writes the fields the tests need at their byte offsets: user id at 0, name at 20, tag at 52,
// chair at 144 and the looking-on flag at 148.
PLAYERINFO Player(int user, int chair, int lookOn = 0, const char* name = "", const char* tag = "") {
    PLAYERINFO p;
    p.SetInt(0, user);
    p.SetText(20, 32, name);
    p.SetText(52, 16, tag);
    p.SetInt(144, chair);
    p.SetInt(148, lookOn);
    return p;
}

// A table payload: site, table, seats, onlookers and, when given, the name list.
std::vector<std::uint8_t> Payload(const std::vector<PLAYERINFO>& seats, const std::vector<PLAYERINFO>& lookers,
                                  const std::string* names = nullptr, std::optional<int> seatCount = {}) {
    HALLSITEINFO site;
    site.SetInt(12, 3);
    site.SetText(20, 64, "东区");
    // A nonzero value here announces the 360-byte list of level names that follows the last player
    // record.
    site.SetInt(320, names ? 1 : 0);
    HALLTABLEINFO table;
    table.SetInt(0, 5);
    // seatCount lets a test write a count that disagrees with the records that follow, as damaged
    // data would.
    table.SetInt(8, seatCount.value_or(static_cast<int>(seats.size())));
    table.SetInt(12, static_cast<int>(lookers.size()));
    std::vector<std::uint8_t> out(site.Bytes().begin(), site.Bytes().end());
    out.insert(out.end(), table.Bytes().begin(), table.Bytes().end());
    for (auto& p : seats) out.insert(out.end(), p.Bytes().begin(), p.Bytes().end());
    for (auto& p : lookers) out.insert(out.end(), p.Bytes().begin(), p.Bytes().end());
    if (names) {
        ByteRecord<360> list;
        list.SetText(0, 360, *names);
        out.insert(out.end(), list.Bytes().begin(), list.Bytes().end());
    }
    return out;
}

// A main frame whose table pane is the framework's own, with its stops counted.
struct ClockPane : CGameTableView {
    explicit ClockPane(CGameApp* app) : CGameTableView(app, 140) {}
    int stops = 0;
    void StopCountdown() override {
        // Counts the call and still stops the clock, since IsGameRunning is read from that clock
        // afterwards.
        ++stops;
        StopClock();
    }
};

// Offers a table pane and nothing else. The null chat and player panes show that leaving the table
// works without them.
struct TableFrame : IGameFrame {
    explicit TableFrame(CGameApp* app) : pane(app) {}
    ClockPane pane;
    platform::ui::WindowId GetWindow() const override { return 0; }
    ITablePane* GetTableView() override { return &pane; }
    IChatPane* GetChatView() override { return nullptr; }
    IPlayerPane* GetPlayerView() override { return nullptr; }
    void ClearAcceptLeave() override {}
};

}  // namespace

TEST(GameApp, CommandLineFields) {
    // Nine fields are enough, and the title, port and option bits come later. In the second line
    // the surrounding quotes are dropped and port 0 falls back to 31169. In the third, " 2345x" is
    // read as 2345, past the space and up to the letter. In the fourth, a host of 40 characters is
    // cut to its first 31.
    struct Case {
        const char* line;
        bool ok;
        int port;
        const char* title;
        int roomBits, gameBits;
        const char* host;
    } cases[] = {
        {"7|127.0.0.1|3|4242|9|1001|5|2|0", true, 31169, "", 0, 0, "127.0.0.1"},
        {"\"7|h|3|4242|9|1001|5|2|0|1|桌|0|16384|64|77\"", true, 31169, "桌", 16384, 64, "h"},
        {"7|h|3|4242|9|1001|5|2|0|0|t| 2345x|1|2|3", true, 2345, "t", 1, 2, "h"},
        {"7|0123456789012345678901234567890123456789|3|4242|9|1001|5|2|0", true, 31169, "", 0, 0,
         "0123456789012345678901234567890"},
    };
    for (const Case& c : cases) {
        // A new object for each line, so that a title or port from a longer line cannot show up in
        // the check of a shorter one.
        App app;
        ASSERT_EQ(app.ParseCommandLine(c.line), c.ok) << c.line;
        EXPECT_EQ(app.GetGameID(), 7);
        EXPECT_EQ(app.GetServerHost(), c.host);
        EXPECT_EQ(app.GetHallWnd(), 4242u);
        EXPECT_EQ(app.GetField4(), 9);
        EXPECT_EQ(app.GetUserID(), 1001);
        EXPECT_EQ(app.GetTableNo(), 5);
        EXPECT_EQ(app.GetChairNo(), 2);
        EXPECT_EQ(app.GetServerPort(), c.port) << c.line;
        EXPECT_EQ(app.GetGameTitle(), std::string(c.title));
        EXPECT_EQ(app.GetOptionBits(), c.roomBits);
        EXPECT_EQ(app.GetOptionBits2(), c.gameBits);
    }
    // Fewer than nine fields: the question, and the lobby is started only on Yes.
    std::string asked;
    // The handler writes to a local variable by reference, so it has to be removed before this
    // test returns.
    platform::SetMessageBoxHandler(
        [&](std::string_view text, std::string_view, platform::MessageBoxType type, platform::MessageBoxIcon icon) {
            asked = std::string(text);
            EXPECT_EQ(type, platform::MessageBoxType::YesNo);
            EXPECT_EQ(icon, platform::MessageBoxIcon::Information);
            return platform::MessageBoxResult::No;
        });
    App app;
    // Eight fields, one too few. The table number 5 in the line is not taken over, and -1 still
    // stands.
    EXPECT_FALSE(app.ParseCommandLine("7|h|3|4242|9|1001|5|2"));
    EXPECT_EQ(asked, "该程序必须从游戏大厅中启动,是否启动游戏大厅？");
    EXPECT_EQ(app.GetTableNo(), -1);
    platform::SetMessageBoxHandler({});
}

TEST(GameApp, TableRecordIsStoredAndAcceptedOnlyWhenItAgrees) {
    App app;
    ASSERT_TRUE(app.ParseCommandLine("7|h|3|4242|0|1001|5|2|0"));
    std::string names = "新手|学徒||大师";
    // The own user 1001 sits at chair 2 and plays, just as the command line says, so the record is
    // accepted.
    auto good = Payload({Player(1002, 0), Player(1001, 2, 0, "我", "VIP")}, {Player(2001, 1, 1)}, &names);
    EXPECT_TRUE(app.CopyTableRecord(good));
    EXPECT_EQ(app.GetSiteNo(), 3);
    EXPECT_EQ(app.GetPlaceName(), "东区");
    EXPECT_EQ(app.GetSeatUserID(2), 1001);
    EXPECT_EQ(app.GetSeatUserID(0), 1002);
    // The tag goes in square brackets after the name. Without a tag there are no brackets, as the
    // lookup test below shows.
    EXPECT_EQ(app.GetPlayerDisplayName(1001), "我[VIP]");
    // Onlookers are searched too: 2001 is in no seat and is found with the chair it watches.
    EXPECT_EQ(app.GetPlayerChair(2001), 1);
    EXPECT_EQ(app.GetLevelTitle(0), "新手");
    EXPECT_EQ(app.GetLevelTitle(1), "学徒");
    EXPECT_EQ(app.GetLevelTitle(3), "");  // reading stops at the empty third part

    // The own record's chair differs from the command line: stored, not accepted.
    App other;
    ASSERT_TRUE(other.ParseCommandLine("7|h|3|4242|0|1001|5|2|0"));
    // The result tells whether the record agrees with the command line, not whether it was stored.
    // The next check finds the user at chair 3.
    EXPECT_FALSE(other.CopyTableRecord(Payload({Player(1001, 3)}, {})));
    EXPECT_EQ(other.GetSeatUserID(3), 1001);
    // Looking on while the command line says playing: not accepted either.
    App looker;
    ASSERT_TRUE(looker.ParseCommandLine("7|h|3|4242|0|1001|5|2|0"));
    EXPECT_FALSE(looker.CopyTableRecord(Payload({}, {Player(1001, 2, 1)})));
}

TEST(GameApp, BadTableRecordsAreRefusedOrSkipped) {
    App app;
    ASSERT_TRUE(app.ParseCommandLine("7|h|3|4242|0|1001|5|2|0"));
    auto good = Payload({Player(1001, 2)}, {});
    // The counts are checked against fixed limits as well as against the length. Nine seats exceed
    // the eight chairs and 65 onlookers exceed the room, although both payloads carry all their
    // records. The expression -1 - 0x7fffffff is the lowest int, a count that could pass a plain
    // upper limit or upset a size calculation. Taking one byte off the end tests the exact length.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } refused[] = {
        {"shorter than the two headers", std::vector<std::uint8_t>(good.begin(), good.begin() + 600)},
        {"shorter than its counts", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"nine seats", Payload(std::vector<PLAYERINFO>(9, Player(1001, 2)), {})},
        {"a negative seat count", Payload({Player(1001, 2)}, {}, nullptr, -1 - 0x7fffffff)},
        {"65 onlookers", Payload({Player(1001, 2)}, std::vector<PLAYERINFO>(65, Player(3, 0, 1)))},
    };
    for (auto& c : refused) {
        App fresh;
        ASSERT_TRUE(fresh.ParseCommandLine("7|h|3|4242|0|1001|5|2|0"));
        EXPECT_FALSE(fresh.CopyTableRecord(c.bytes)) << c.what;
        // Unlike a record that merely disagrees, a malformed one must leave the object untouched,
        // so the checks have to come before the first copy.
        EXPECT_EQ(fresh.FindPlayer(1001), nullptr) << c.what << ": nothing was stored";
    }
    // A seat record whose chair lies outside 0 to 7 is skipped; the rest counts.
    auto odd = Payload({Player(9999, 8), Player(8888, -1), Player(1001, 2)}, {});
    // The two skipped seats do not spoil the result, because the own record still matches.
    EXPECT_TRUE(app.CopyTableRecord(odd));
    EXPECT_EQ(app.FindPlayer(9999), nullptr);
    EXPECT_EQ(app.FindPlayer(8888), nullptr);
}

TEST(GameApp, LookupsPreferSeatsAndLowerChairs) {
    App app;
    ASSERT_TRUE(app.ParseCommandLine("7|h|3|4242|0|1001|5|2|0"));
    PLAYERINFO a = Player(50, 1, 0, "seat1"), b = Player(50, 4, 0, "seat4"), c = Player(50, 0, 1, "looker");
    // Chair 4 comes before chair 1 in the payload and the onlooker has chair 0, so neither arrival
    // order nor the lowest chair overall can explain the answer "seat1". The record is refused
    // because user 1001 is not in it, yet its players are stored.
    ASSERT_FALSE(app.CopyTableRecord(Payload({b, a}, {c})));
    EXPECT_EQ(app.GetPlayerName(50), "seat1");
    EXPECT_EQ(app.GetPlayerDisplayName(50), "seat1");
    // An unknown user gives chair -1 and an empty name, not an error.
    EXPECT_EQ(app.GetPlayerChair(77), -1);
    EXPECT_EQ(app.GetPlayerName(77), "");
}

TEST(GameApp, EntriesAndPlayersConvert) {
    App app;
    // The entry holds the same data as PLAYERINFO at other offsets: chair at 16, name at 36, tag
    // at 68, silver at 84 and playing time in seconds at 116.
    PLAYERENTRY e;
    e.SetInt(0, 42);
    e.SetInt(16, 3);
    e.SetText(36, 32, "张三");
    e.SetText(68, 16, "");
    e.SetInt(84, 1234);
    e.SetInt(116, 119);
    PLAYERINFO p;
    app.PlayerFromEntry(p, e);
    EXPECT_EQ(p.UserId(), 42);
    EXPECT_EQ(p.Chair(), 3);
    EXPECT_EQ(p.Name(), "张三");
    EXPECT_EQ(p.Silver(), 1234);
    EXPECT_EQ(p.Minutes(), 1);  // 119 seconds
    PLAYERENTRY back;
    app.EntryFromPlayer(back, p);
    // The comparison covers the seconds at offset 116. They come back as 119, so the conversion
    // keeps them whole and the rounding to 1 minute happens on reading.
    EXPECT_TRUE(std::equal(back.Bytes().begin(), back.Bytes().begin() + 120, e.Bytes().begin()));

    // TABLEPLAYERS from the server: counts beyond 8, or beyond what came, are cut.
    std::vector<std::uint8_t> tp(64 + 136 * 2, 0);
    auto put = [&](std::size_t off, int v) {
        // Writes the integer with its lowest byte first.
        for (int i = 0; i < 4; ++i) tp[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    ASSERT_TRUE(app.ParseCommandLine("7|h|3|4242|0|1001|5|2|0"));
    put(4, 9);
    // The count claims 1000 entries where the bytes hold two, so 2 must come out below.
    put(8, 1000);
    put(12, 77);
    put(16, 1001);
    put(64, 77);
    put(64 + 136, 1001);
    app.SetTablePlayers(tp);
    EXPECT_EQ(app.GetTableNo(), 9);
    // Table 9 and chair 1 replace the 5 and 2 of the command line. The entry for 1001 is zero
    // apart from its id, so the chair comes from its position in the list.
    EXPECT_EQ(app.GetChairNo(), 1);
    EXPECT_EQ(app.GetSeatUserID(1), 1001);
    EXPECT_EQ(app.GetTableInfo().GetInt(8), 2);
}

TEST(GameApp, SignedQueriesGoOnlyToThePlatformsHosts) {
    App app;
    ASSERT_TRUE(app.ParseCommandLine("7|h|3|4242|0|1001|5|2|0"));
    std::string root = CGameApp::GetWebRoot();
    // No lobby: the signature is empty, and the query is still appended.
    EXPECT_EQ(app.AppendSignedQuery(root + "a.htm", 1), root + "a.htm?uid=1001&sign=");
    // An address that already has a query is continued with "&", others with "?". The 0 in the
    // next call switches the addition off.
    EXPECT_EQ(app.AppendSignedQuery(root + "a.htm?x=1", 1), root + "a.htm?x=1&uid=1001&sign=");
    EXPECT_EQ(app.AppendSignedQuery(root + "a.htm", 0), root + "a.htm");
    EXPECT_EQ(app.AppendSignedQuery("http://elsewhere.example/a.htm", 1), "http://elsewhere.example/a.htm");
    EXPECT_EQ(app.AppendSignedQuery("file:///etc/passwd", 1), "file:///etc/passwd");
    // Hosts that only look like the platform's: a browser goes to the other one.
    std::string host = root.substr(root.find("//") + 2);
    // Drops the closing slash of the root, leaving the bare host name to build the lookalikes
    // from.
    host.pop_back();
    for (std::string url :
         {"http://elsewhere.example\\@" + host + "/a.htm", "http://elsewhere.example#@" + host + "/a.htm",
          "http://" + host + "@elsewhere.example/", "http://" + host + ".elsewhere.example/"}) {
        // The platform's name appears in each of these as user information, a fragment or a prefix
        // of a longer name. The decision must therefore rest on the host a browser would contact,
        // not on a search in the text.
        EXPECT_EQ(app.AppendSignedQuery(url, 1), url);
    }
}

TEST(GameApp, HallStatusGoesNowhereWithoutALobby) {
    App app;
    ASSERT_TRUE(app.ParseCommandLine("7|h|3|4242|0|1001|5|2|0"));
    // The lobby window 4242 is just a number from the command line, and no such window exists
    // here.
    EXPECT_FALSE(app.IsHallWindow());
    app.NotifyHall(0);  // nothing to send to, nothing waits
    EXPECT_EQ(app.GetSignature(), "");
}

TEST(GameApp, RelaunchLineAndAMissingKeyFile) {
    App app;
    ASSERT_TRUE(app.ParseCommandLine("7|h|3|4242|9|1001|5|2|1|0|桌|2345|1|64|8"));
    // The line is put in quotes and its fields are copied, except that the ninth becomes 0 and the
    // tenth becomes 1, whatever they were before.
    EXPECT_EQ(app.MakeRelaunchLine(), "\"7|h|3|4242|9|1001|5|2|0|1|桌|2345|1|64|8\"");

    // Without keys the start stops with a clear message and nothing connects.
    TempDir state;
    // Points the state folder at an empty directory, so keys.ini cannot be found whatever the
    // machine has installed.
    setenv("VARNEL_STATE_DIR", state.path().c_str(), 1);
    std::string shown;
    platform::SetMessageBoxHandler(
        [&](std::string_view text, std::string_view, platform::MessageBoxType, platform::MessageBoxIcon) {
            shown = std::string(text);
            return platform::MessageBoxResult::Ok;
        });
    App starting;
    EXPECT_FALSE(starting.InitInstance("7|127.0.0.1|3|4242|0|1001|5|2|0"));
    EXPECT_NE(shown.find("keys.ini"), std::string::npos) << shown;
    EXPECT_EQ(starting.GetCommThread(), nullptr);
    // Shutting down must work after a start that stopped before the communication thread was made.
    starting.ExitInstance();
    platform::SetMessageBoxHandler({});
    unsetenv("VARNEL_STATE_DIR");
}

TEST(GameApp, YesStartsTheLobbyNamedInTheSharedSettings) {
    TempDir dir;
    auto marker = dir / "started";
    // The lobby is a small shell script that leaves a file behind, which proves that the program
    // was really run. It needs the execute permission set next.
    auto lobby = dir.Write("platform/lobby", "#!/bin/sh\ntouch '" + marker.string() + "'\n");
    ::chmod(lobby.c_str(), 0700);
    dir.Write("system/qsfm.ini", "[SYSTEM]\r\nExePath=" + lobby.string() + "\r\n");
    setenv("VARNEL_SYSTEM_DIR", (dir / "system").c_str(), 1);
    platform::SetMessageBoxHandler([](auto, auto, auto, auto) { return platform::MessageBoxResult::Yes; });
    App app;
    // Yes starts the lobby, but this process still gets false.
    EXPECT_FALSE(app.ParseCommandLine(""));
    // The script runs as a process of its own, so its file is waited for, 200 times 10 ms or about
    // two seconds.
    for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i) usleep(10000);
    EXPECT_TRUE(std::filesystem::exists(marker));
    platform::SetMessageBoxHandler({});
    unsetenv("VARNEL_SYSTEM_DIR");
}

// A game runs while the table pane's clock does; leaving the table stops it.
TEST(GameApp, TheTablePanesClockIsTheGameRunningAndLeavingStopsIt) {
    TestApp();
    App app;
    EXPECT_EQ(app.IsGameRunning(), 0);  // no main frame yet
    // Without a main frame there is no pane to stop. The count of 1 below comes from the second
    // call alone.
    app.LeaveTable();
    TableFrame frame(&app);
    app.SetMainFrame(&frame);
    EXPECT_EQ(app.IsGameRunning(), 0);
    frame.pane.StartClock();
    EXPECT_EQ(app.IsGameRunning(), 1);
    app.LeaveTable();
    EXPECT_EQ(frame.pane.stops, 1);
    EXPECT_EQ(app.IsGameRunning(), 0);
    // The frame is destroyed before the app, being declared later, so the app must drop its
    // pointer first.
    app.SetMainFrame(nullptr);
}
