/*
 * Feeds hand-built notification bodies to CGameNotifyHandler::OnNotify and checks what comes out
 * in three places: the player and table state in the app, the calls made on the panes, and the
 * modeless boxes that open. NotifyFixture seats two players and an onlooker at table 5 before each
 * test. BodyBuilder lays out the bytes, Recorder logs the pane calls in order, and TakeBoxes reads
 * and closes the boxes. Boxes have to be taken after each notification that may open one, or they
 * would be counted with the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <string>
#include <vector>

#include "client/core/DpiScale.h"
#include "client/GameApp.h"
#include "client/GameMsgDlgEx.h"
#include "client/GameNotifyHandler.h"
#include "client/GamePanes.h"
#include "platform/ui/QtText.h"
#include "tests/client/QtTestApp.h"

using namespace platform::ui;

namespace {

struct App : CGameApp {
    App() : CGameApp("Tarq", 31169, 14, 0) {}
    // Set by a test to make the app report a running game, which holds back seat updates.
    int running = 0;
    std::vector<int> sounds;
    int IsGameRunning() override { return running; }
    void PlaySound(int id, int) override { sounds.push_back(id); }
};

// Panes and frame that write down what they are told.
struct Recorder : IChatPane, IPlayerPane, ITablePane, IGameFrame {
    // One object plays all the panes and the frame, so calls to different panes land in a single
    // list and their order across panes can be compared.
    std::vector<std::string> log;
    WindowId window = 0;
    bool withChat = true;
    void Note(const std::string& what, const PLAYERINFO* p = nullptr) {
        // A call about a player is logged with the user id, such as "remove:2001"; the others by
        // name alone.
        log.push_back(p ? what + ":" + std::to_string(p->UserId()) : what);
    }
    void AddPlayerChat(Body) override { Note("chat"); }
    void AddChatRecord(Body) override { Note("record"); }
    void AddCallLine(Body) override { Note("call"); }
    void AddLookOnStartLine(const PLAYERINFO& p) override { Note("lookOnStart", &p); }
    void AddLookOnEndLine(const PLAYERINFO& p) override { Note("lookOnEnd", &p); }
    void AddEnterTableLine(const PLAYERINFO& p) override { Note("enterLine", &p); }
    void AddLeaveTableLine(const PLAYERINFO& p) override { Note("leaveLine", &p); }
    void AddRandomTableLine() override { Note("randomLine"); }
    void UpdateFromScoreList(Body) override { Note("scores"); }
    void AddPlayerRecord(const PLAYERINFO& p) override { Note("addRecord", &p); }
    void RemovePlayer(PLAYERINFO& p) override { Note("remove", &p); }
    void AddPlayer(const PLAYERINFO& p) override { Note("addPlayer", &p); }
    void DeleteRow(const PLAYERINFO& p) override { Note("deleteRow", &p); }
    void RefreshSeated() override { Note("refreshSeated"); }
    void StopCountdown() override { Note("stopCountdown"); }
    void AddPlayerPlate(const PLAYERINFO& p) override { Note("addPlate", &p); }
    void RemovePlayerPlate(const PLAYERINFO& p) override { Note("removePlate", &p); }
    void RefreshSeats() override { Note("refreshSeats"); }
    WindowId GetWindow() const override { return window; }
    ITablePane* GetTableView() override { return this; }
    // A null chat pane is a case the handler has to cope with, switched on by clearing withChat.
    IChatPane* GetChatView() override { return withChat ? this : nullptr; }
    IPlayerPane* GetPlayerView() override { return this; }
    void ClearAcceptLeave() override { Note("clearAcceptLeave"); }
};

// A zero-filled body of fixed size with chained setters. Offsets are not checked, so a test must
// keep the whole value inside the size it asked for.
struct BodyBuilder {
    std::vector<std::uint8_t> b;
    explicit BodyBuilder(std::size_t n) : b(n, 0) {}
    BodyBuilder& Int(std::size_t off, int v) {
        // Writes the low byte first: 1001 is 0x3E9 and becomes E9 03 00 00. The cast to unsigned
        // comes before the shift, so -1 gives four FF bytes.
        for (int i = 0; i < 4; ++i) b[off + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
        return *this;
    }
    BodyBuilder& Text(std::size_t off, const std::string& t) {
        // No terminator is written; a text ends only where zero fill is left after it, which lets
        // tests send fields without a zero.
        std::copy(t.begin(), t.end(), b.begin() + static_cast<std::ptrdiff_t>(off));
        return *this;
    }
};

// These are the offsets inside PLAYERINFO. The seat entries in the notification bodies differ:
// there the chair is at 16 and the name at 36.
PLAYERINFO Player(int user, int chair, int table = 5, int lookOn = 0, const char* name = "") {
    PLAYERINFO p;
    p.SetInt(0, user);
    p.SetText(20, 32, name);
    p.SetInt(140, table);
    p.SetInt(144, chair);
    p.SetInt(148, lookOn);
    return p;
}

// The modeless boxes now open, with their texts; each is closed after reading.
std::vector<std::pair<std::string, int>> TakeBoxes() {
    std::vector<std::pair<std::string, int>> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = dynamic_cast<CGameMsgDlgEx*>(w);
        // A box that has ended but is not yet deleted is still a top-level widget, so hidden ones
        // are skipped and not reported twice.
        if (!d || !d->isVisible()) continue;
        out.emplace_back(ToGbk(d->TextControl()->text()), d->GetSeconds());
        // Cancel comes first because OK would open a box's link; where Cancel is disabled its
        // click would do nothing, and only OK ends the box.
        d->CancelButton()->isEnabled() ? d->CancelButton()->click() : d->OkButton()->click();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return out;
}

struct NotifyFixture : ::testing::Test {
    App app;
    Recorder frame;
    // Built from app, so it must stay declared after it; members are destroyed in reverse order
    // and the handler goes first.
    CGameNotifyHandler handler{app};
    WindowId main = 0;
    void SetUp() override {
        TestApp();
        // The last four fields are the own user 1001, table 5, chair 2 and 0 for not looking on;
        // they agree with the seat filled in below.
        ASSERT_TRUE(app.ParseCommandLine("7|h|3|4242|0|1001|5|2|0"));
        main = CreateWindowId([](Message&) { return std::int64_t{0}; });
        app.SetMainWindow(main);
        frame.window = main;
        handler.SetFrame(&frame);
        app.Seat(0) = Player(1002, 0, 5, 0, "东家");
        app.Seat(2) = Player(1001, 2, 5, 0, "我");
        // Slot 0 is only the place in the onlooker list; the chair being watched is 1.
        app.Onlooker(0) = Player(2001, 1, 5, 1, "看客");
    }
    void TearDown() override {
        // Ending a box posts a close to the main window, so boxes left over by a failed test are
        // ended before that window is destroyed.
        TakeBoxes();
        DestroyWindowId(main);
    }
};

}  // namespace

TEST_F(NotifyFixture, ScoresAndPlayersAndChat) {
    // A four-byte count, then entries of 52 bytes. Within an entry the user is at 16, the score at
    // 24, the silver at 28 and the level title in the last 16 bytes, from 36.
    BodyBuilder scores(4 + 52 * 2);
    scores.Int(0, 2).Int(4 + 16, 1002).Int(4 + 24, 77).Int(4 + 28, 900).Int(4 + 32, 3);
    scores.Text(4 + 36, "1234567890ABCDEF");  // 16 bytes, no zero
    // The second entry starts at 4 + 52 = 56.
    scores.Int(56 + 16, 9999);                // no such player: skipped
    handler.OnNotify(211030, scores.b);
    EXPECT_EQ(app.Seat(0).Score(), 77);
    EXPECT_EQ(app.Seat(0).Silver(), 900);
    // One of the 16 bytes is kept for the terminating zero, so 15 characters remain.
    EXPECT_EQ(app.Seat(0).LevelTitle(), "1234567890ABCDE");  // cut to its field

    // The temporary builder lives until the call returns, so the handler's view of the bytes is
    // valid only during OnNotify.
    handler.OnNotify(201210, BodyBuilder(64).b);
    handler.OnNotify(211200, BodyBuilder(64).b);
    handler.OnNotify(201200, BodyBuilder(20).Int(16, 1001).b);  // the own user is called
    handler.OnNotify(201200, BodyBuilder(20).Int(16, 1002).b);
    // Both calls write a chat line, but only the one for the own user, 1001, plays the sound.
    EXPECT_EQ(app.sounds, std::vector<int>{29012});
    handler.OnNotify(211020, BodyBuilder(4).Int(0, 2001).b);
    EXPECT_EQ(app.FindPlayer(2001), nullptr);
    handler.OnNotify(211020, BodyBuilder(4).Int(0, 2001).b);  // unknown now: nothing
    handler.OnNotify(999999, {});                             // unknown code: nothing
    std::vector<std::string> want = {"scores", "chat", "record", "call", "call", "lookOnEnd:2001", "remove:2001"};
    EXPECT_EQ(frame.log, want);

    frame.log.clear();
    frame.withChat = false;  // no chat pane: the other steps still run
    handler.OnNotify(201200, BodyBuilder(20).Int(16, 1001).b);
    EXPECT_TRUE(frame.log.empty());
    // The second sound shows that the missing chat pane skipped the line and not the whole
    // notification.
    EXPECT_EQ(app.sounds.size(), 2u);
}

TEST_F(NotifyFixture, SeatUpdatesAndLookOnEnds) {
    BodyBuilder entry(136);
    // The seat entry carries user 1003 at 0, chair 1 at 16 and the name at 36.
    entry.Int(0, 1003).Int(16, 1).Text(36, "南家");
    app.running = 1;
    handler.OnNotify(211011, entry.b);  // ignored while a game runs
    EXPECT_EQ(app.GetSeatUserID(1), 0);
    app.running = 0;
    handler.OnNotify(211011, entry.b);
    EXPECT_EQ(app.GetSeatName(1), "南家");
    handler.OnNotify(211011, BodyBuilder(136).Int(0, 5).Int(16, 8).b);  // chair outside 0-7
    handler.OnNotify(211011, BodyBuilder(136).Int(0, 5).Int(16, -1).b);
    EXPECT_EQ(app.FindPlayer(5), nullptr);
    std::vector<std::string> want = {"enterLine:1003", "addPlayer:1003", "addPlate:1003"};
    EXPECT_EQ(frame.log, want);

    // A notice for another table or chair changes nothing.
    frame.log.clear();
    // The user is at 0, the chair at 4 and the table at 28. User 2001 watches chair 1 of table 5,
    // so the first notice has the wrong table and the second the wrong chair.
    handler.OnNotify(211010, BodyBuilder(32).Int(0, 2001).Int(4, 1).Int(28, 6).b);
    handler.OnNotify(211010, BodyBuilder(32).Int(0, 2001).Int(4, 3).Int(28, 5).b);
    EXPECT_TRUE(frame.log.empty());
    EXPECT_NE(app.FindPlayer(2001), nullptr);

    // An onlooker of another chair leaves: lines and row, no box.
    handler.OnNotify(211010, BodyBuilder(32).Int(0, 2001).Int(4, 1).Int(28, 5).b);
    want = {"leaveLine:2001", "deleteRow:2001", "removePlate:2001"};
    EXPECT_EQ(frame.log, want);
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(app.FindPlayer(2001), nullptr);
}

TEST_F(NotifyFixture, TableEndingBoxesWithTheirCountDowns) {
    // Periods of 211137 have their count at 8, starts from 28 and ends from 60, each packed as
    // hours times 100 plus minutes: 1730 gives 17 and 30, and 800 shows as 8点00分. User 4444 is not
    // at the table, so that text begins without a name.
    struct Case {
        std::uint32_t code;
        std::vector<std::uint8_t> body;
        std::string text;
        int seconds;
    } cases[] = {
        {211110, BodyBuilder(4).Int(0, 1002).b, "东家的银子不够了，这一桌游戏结束。", 30},
        {211130, BodyBuilder(4).Int(0, 1002).b, "东家的积分不够了，这一桌游戏结束。", 30},
        {211132, BodyBuilder(4).Int(0, 4444).b, "的积分超出限制，这一桌游戏结束。", 30},
        {211134, BodyBuilder(16).Int(0, 1002).Int(12, 16).b, "东家的总局数超出限制(16局)，这一桌游戏结束。", 30},
        {211136, BodyBuilder(12).Int(8, 8).b, "这一桌的局数超出限制(8局)，游戏结束。", 30},
        {211137, BodyBuilder(92).Int(8, 0).b, "已超出限定时间，不能继续游戏。", 60},
        {211137, BodyBuilder(92).Int(8, 1).Int(28, 800).Int(60, 1730).b,
         "已超出限定时间，不能继续游戏。下列时间段开放：\r\n\r\n8点00分 ~ 17点30分\r\n", 60},
        {211138, BodyBuilder(20).Text(8, "服务器维护").b, "服务器维护", 60},
    };
    for (auto& c : cases) {
        handler.OnNotify(c.code, c.body);
        auto boxes = TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.code;
        // Both sides are turned into UTF-8 so that a mismatch prints readably.
        EXPECT_EQ(platform::GbkToUtf8(boxes[0].first), platform::GbkToUtf8(c.text)) << c.code;
        EXPECT_EQ(boxes[0].second, c.seconds) << c.code;
    }
    // Each opening period makes the box taller by a line; none leaves it as it is.
    for (int n : {0, 2}) {
        // Both periods are filled in on each pass; with a count of 0 they must be ignored.
        handler.OnNotify(211137, BodyBuilder(92).Int(8, n).Int(28, 800).Int(32, 1400).Int(60, 1200).Int(64, 2230).b);
        // -1 means no box was found, and cannot be mistaken for the valid result 0.
        int extra = -1;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = dynamic_cast<CGameMsgDlgEx*>(w); d && d->isVisible()) extra = d->ExtraHeight();
        }
        // A line's height is scaled first and then multiplied, so any rounding is repeated per
        // line; scaling 24 once could differ by a pixel.
        EXPECT_EQ(extra, n * ScaleDpiY(12)) << n;
        TakeBoxes();
    }

    // The own client watches chair 1 and its player leaves: the look-on ends.
    App looker;
    // Here the own user is 2001, at table 5 and chair 1, with the last field set to 1 for looking
    // on.
    ASSERT_TRUE(looker.ParseCommandLine("7|h|3|4242|0|2001|5|1|1"));
    looker.SetMainWindow(main);
    looker.Seat(1) = Player(1003, 1, 5, 0, "南家");
    CGameNotifyHandler h2(looker);
    h2.SetFrame(&frame);
    h2.OnNotify(211010, BodyBuilder(32).Int(0, 1003).Int(4, 1).Int(28, 5).b);
    // Taken while looker still exists, since the box was opened for that app.
    auto boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, std::string("南家 已经离开，旁观结束。"));
}

TEST_F(NotifyFixture, ShortAndOversizedBodiesAreSafe) {
    // Every framework code with bodies that are empty, one byte short of a
    // field, or claiming far more than came; the sanitizers watch the reads.
    const std::uint32_t codes[] = {211030, 211000, 201210, 211200, 201200, 211025, 211020, 211110, 211130,
                                   211132, 211134, 211136, 211137, 211138, 211410, 211011, 211010, 211028};
    // The claimed counts test the length checks: 0x7fffffff entries of 52 bytes do not fit in 32
    // bits, so a product of that width would wrap. The last body really holds its nine players, so
    // its length is right and only the limit of eight seats can stop it.
    std::vector<std::vector<std::uint8_t>> bodies = {
        {},
        BodyBuilder(3).b,
        BodyBuilder(15).b,
        BodyBuilder(31).b,
        BodyBuilder(63).b,
        BodyBuilder(135).b,
        BodyBuilder(8).Int(0, 0x7fffffff).b,              // score list of 2^31 entries
        BodyBuilder(12).Int(8, 1000).b,                   // 1000 opening periods
        BodyBuilder(40).Text(8, std::string(32, 'x')).b,  // texts without a zero
        BodyBuilder(64).Int(8, 1000).b,                   // a seat list of 1000 players
        BodyBuilder(64 + 136 * 9).Int(8, 9).b,            // nine seated players
    };
    for (auto code : codes) {
        for (auto& body : bodies) {
            auto copy = std::make_unique<std::uint8_t[]>(body.size() + 1);  // exact size for ASan
            std::copy(body.begin(), body.end(), copy.get());
            handler.OnNotify(code, std::span<const std::uint8_t>(copy.get(), body.size()));
            // Keeps boxes from piling up over the 18 codes times 11 bodies. The app is not reset
            // in between, so each body meets the state left by those before it.
            TakeBoxes();
        }
    }
    // The seat count is at 8 and must never exceed the eight chairs, whatever a body claimed.
    EXPECT_LE(app.GetTableInfo().GetInt(8), 8);
}

TEST_F(NotifyFixture, RandomSeatsAndTheGameOverLink) {
    // A 64-byte header, two seat entries of 136 bytes and 10 bytes more. The header has table 6 at
    // 4 and the count at 8. The second entry starts at 200 and puts user 1001 on chair 1; the
    // first keeps chair 0 from the zero fill.
    BodyBuilder tp(64 + 136 * 2 + 10);
    tp.Int(4, 6).Int(8, 2).Int(12, 1002).Int(16, 1001).Int(64, 1002).Int(64 + 136, 1001).Int(64 + 136 + 16, 1);
    struct Tail : CGameNotifyHandler {
        using CGameNotifyHandler::CGameNotifyHandler;
        // Starts at a size the body cannot give, so the check fails if the hook is not called.
        std::size_t tail = 999;
        void OnRandomSeatTail(std::span<const std::uint8_t> d) override { tail = d.size(); }
    } h(app);
    h.SetFrame(&frame);
    h.OnNotify(211028, tp.b);
    // The own client moves from table 5, chair 2 to table 6, chair 1, found by its user id in the
    // new list.
    EXPECT_EQ(app.GetTableNo(), 6);
    EXPECT_EQ(app.GetChairNo(), 1);
    // The tail is what follows the two entries: 346 - 64 - 272 = 10.
    EXPECT_EQ(h.tail, 10u);
    std::vector<std::string> want = {"randomLine", "refreshSeated", "refreshSeats"};
    EXPECT_EQ(frame.log, want);

    // Without '|' the whole text is the address and the message is empty.
    handler.OnNotify(211410, BodyBuilder(80).Text(32, "https://www.varnel.example/r").b);
    auto boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "");
    EXPECT_EQ(boxes[0].second, 60);
}
