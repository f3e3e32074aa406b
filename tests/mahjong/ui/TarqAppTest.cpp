/*
 * Drives the application object and its two dialogs with no server behind them. The fakes count
 * calls and answer from plain fields a test sets beforehand, while the application under test runs
 * its own code between them. Network fault cases run on a manual clock, so waits cost no real time
 * and can be read back as a number. The dialog tests feed in settings or raw player records, press
 * the real buttons and read back what is shown or kept.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "client/GameMsgDlg.h"
#include "mahjong/tarq/ui/GameSetDlg.h"
#include "mahjong/tarq/ui/PlayerInfoDlg.h"
#include "platform/ByteFields.h"
#include "platform/Clock.h"
#include "platform/ui/QtText.h"
#include "tests/mahjong/ui/MahjongUiTestSupport.h"

using platform::ui::FromGbk;

namespace {

// A connection whose table resyncs answer as scripted.
class FakeConnection : public CGameConnection {
public:
    using CGameConnection::CGameConnection;
    // One answer per resync, in call order. Calls past the end fail, so an empty list makes every
    // resync fail.
    std::vector<bool> answers;
    int resyncs = 0;
    int closes = 0;
    bool ResyncTable() override {
        // The bounds check must come first, as a retry beyond the script would otherwise index
        // outside the vector.
        const bool ok = resyncs < static_cast<int>(answers.size()) && answers[static_cast<std::size_t>(resyncs)];
        ++resyncs;
        return ok;
    }
    void Close() override { ++closes; }
};

class FakeTable : public CMJGameTable {
public:
    bool playing = false;
    int restored = 0;
    bool IsPlaying() override { return playing; }
    void RestoreTable() override { ++restored; }
};

// The product's application with the fakes in place of the server and the
// table, and its messages recorded instead of shown.
class FaultApp : public CTarqApp {
public:
    explicit FaultApp(platform::Clock& clock) : CTarqApp(clock), connection(this) {}
    CGameConnection* GetConnection() override { return &connection; }
    void MsgBoxModeless(const std::string& text, int seconds, int type) override {
        // Joined into one string so that a single comparison covers text, duration and type, as in
        // "...|10|65".
        messages.push_back(text + "|" + std::to_string(seconds) + "|" + std::to_string(type));
    }
    void StopTableCountdown() override { ++countdownStops; }
    // The delayed close at once, with its delay recorded.
    void CloseWindowAfter(platform::ui::WindowId window, int seconds) override {
        closeDelays.push_back(seconds);
        // The close is posted, so a test has to pump the window before it looks for the message.
        platform::ui::PostMessage(window, platform::ui::WM_CLOSE);
    }
    std::vector<int> closeDelays;

    FakeConnection connection;
    std::vector<std::string> messages;
    int countdownStops = 0;
};

TEST(TarqApp, NetworkFaultRetriesThreeTimesThreeSecondsApart) {
    TestApp();
    struct Case {
        std::vector<bool> answers;
        int resyncs;
        // Total the manual clock advances, 3000 for each failed try. The last failure is waited
        // out too: three failures give 9000, and the fourth scripted answer, though true, is not
        // asked for.
        std::uint32_t sleptMs;
        bool restored;
    } kCases[] = {
        {{true}, 1, 0, true},
        {{false, true}, 2, 3000, true},
        {{false, false, true}, 3, 6000, true},
        {{false, false, false, true}, 3, 9000, false},
    };
    for (const Case& c : kCases) {
        // A fresh clock for each case, so that its tick count is the time slept in that case
        // alone.
        platform::ManualClock clock;
        FaultApp app(clock);
        FakeTable table;
        app.SetGameTable(&table);
        RecordingWindow main;
        app.SetMainWindow(main.id);
        app.connection.answers = c.answers;
        app.OnNetworkFault();
        main.Pump();
        EXPECT_EQ(app.connection.resyncs, c.resyncs);
        EXPECT_EQ(clock.TickCount(), c.sleptMs);
        EXPECT_EQ(table.restored, c.restored ? 1 : 0);
        EXPECT_EQ(app.countdownStops, c.restored ? 1 : 0);
        if (c.restored) {
            EXPECT_TRUE(app.messages.empty());
            EXPECT_TRUE(main.got.empty());
            EXPECT_EQ(app.connection.closes, 0);
        } else {
            // Stops the test here on a wrong count, since the next line reads the first element.
            ASSERT_EQ(app.messages.size(), 1u);
            EXPECT_EQ(app.messages[0], "您的网络出现了异常，请重新登录大厅。|10|65");
            EXPECT_EQ(app.connection.closes, 1);
            ASSERT_EQ(main.got.size(), 1u);
            EXPECT_EQ(main.got[0].message, platform::ui::WM_CLOSE);
            // ... once the player has had the message's ten seconds.
            EXPECT_EQ(app.closeDelays, std::vector<int>{10});
        }
    }
    // Without a main window the player is told and nothing is closed.
    platform::ManualClock clock;
    // With no answers scripted every resync fails, which leads to the message without a table
    // being needed.
    FaultApp lone(clock);
    lone.OnNetworkFault();
    EXPECT_EQ(lone.messages.size(), 1u);
    EXPECT_EQ(lone.connection.closes, 0);
}

TEST(TarqApp, IdentityAndTheValuesItHandsOut) {
    TestFolders folders;
    CTarqApp app;
    EXPECT_EQ(app.GetGameCode(), "Tarq");
    EXPECT_EQ(app.GetMajorVersion(), 14);
    EXPECT_EQ(app.GetMinorVersion(), 0);
    EXPECT_EQ(app.GetGameDataBuffer().size(), 5096u);
    EXPECT_EQ(app.GetListBkColor(), MakeRgb(240, 255, 255));
    EXPECT_EQ(app.GetGameInfo(), &app.GetTarqGameData());
    EXPECT_EQ(app.IsGameRunning(), 0);
    FakeTable table;
    app.SetGameTable(&table);
    // The flag changes after the table was handed over, so the 1 below shows that the table is
    // asked at the time of the call.
    table.playing = true;
    EXPECT_EQ(app.IsGameRunning(), 1);

    // Each value is set once on the application and must reach the objects it hands out.
    app.SetChairCount(3);
    app.SetRenderMode(2);
    EXPECT_EQ(app.GetSeatPlates()->GetChairCount(), 3);
    EXPECT_EQ(app.GetGameInfo()->GetChairCount(), 3);
    EXPECT_EQ(app.GetGameInfo()->GetRenderMode(), 2);
    EXPECT_EQ(app.GetRenderMode(), 2);

    // The settings steer the enter flag, silence and look-on refusal at once.
    EXPECT_EQ(app.GetEnterFlag(), 0) << "all zero until read";
    // QuickCatch is left out of the file on purpose, so that reading has to fall back to its
    // default.
    folders.dir.Write("state/Tarq.ini", "[GAMESET]\r\nSilence=1\r\nRejectKanPaiAsk=1\r\n");
    app.ReadSettings();
    EXPECT_EQ(app.GetEnterFlag(), 1) << "QuickCatch defaults to 1";
    EXPECT_EQ(app.IsSilent(), 1);
    EXPECT_EQ(app.IsRejectLookOn(), 1);
    // The values are in the order QuickCatch, Silence, RejectKanPaiAsk.
    app.SetSettings({0, 0, 1});
    EXPECT_EQ(app.GetEnterFlag(), 0);
    EXPECT_EQ(app.IsSilent(), 0);
    ASSERT_TRUE(app.WriteSettings());
    // Keys already in the file keep their place and get new values; the missing QuickCatch is
    // added at the end of the section.
    EXPECT_EQ(ReadFileText(folders.dir / "state/Tarq.ini"),
              "[GAMESET]\r\nSilence=0\r\nRejectKanPaiAsk=1\r\nQuickCatch=0\r\n");
}

TEST(GameSetDlg, ChecksShowTheValuesAndOnlyOkTakesThem) {
    TestApp();
    CGameSetDlg dlg({1, 0, 1});
    EXPECT_EQ(dlg.windowTitle(), FromGbk("设置"));
    EXPECT_TRUE(dlg.QuickCatchBox()->isChecked());
    EXPECT_FALSE(dlg.SilenceBox()->isChecked());
    EXPECT_TRUE(dlg.RejectLookOnBox()->isChecked());
    dlg.show();
    dlg.QuickCatchBox()->setChecked(false);
    dlg.SilenceBox()->setChecked(true);
    QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), IDCANCEL);
    EXPECT_EQ(dlg.GetSettings().nQuickCatch, 1) << "Cancel changes nothing";
    // OK takes each box into its own value, in every combination.
    for (int bits = 0; bits < 8; ++bits) {
        SCOPED_TRACE(bits);
        // Bit 0 is quick catch, bit 1 silence and bit 2 refusal: 5 ticks the first and the last
        // and clears silence.
        const bool quick = bits & 1, silence = bits & 2, reject = bits & 4;
        dlg.QuickCatchBox()->setChecked(quick);
        dlg.SilenceBox()->setChecked(silence);
        dlg.RejectLookOnBox()->setChecked(reject);
        dlg.show();
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), IDOK);
        EXPECT_EQ(dlg.GetSettings().nQuickCatch, quick ? 1 : 0);
        EXPECT_EQ(dlg.GetSettings().nSilence, silence ? 1 : 0);
        EXPECT_EQ(dlg.GetSettings().nRejectKanPaiAsk, reject ? 1 : 0);
    }
}

// Builds a 320-byte player record at fixed offsets, with every byte not written left at zero. The
// 3 at 120 and the 1 at 124 fit the 75.00% expected of the dialog, 3 out of 4, and the 1234 at 80
// appears as "1234两".
std::vector<std::uint8_t> PlayerRecord(int userId, const char* name, int avatar) {
    std::vector<std::uint8_t> r(320);
    platform::WriteI32(r, 0, userId);
    platform::WriteText(r, 20, 32, name);
    platform::WriteI32(r, 72, avatar);
    platform::WriteI32(r, 80, 1234);
    platform::WriteI32(r, 120, 3);
    platform::WriteI32(r, 124, 1);
    return r;
}

TEST(PlayerInfoDlg, FieldsPictureAndHiding) {
    TestFolders folders;
    CTarqApp app;
    SeatPlayers(app);
    // Portrait 21 is readable, 22 exists but cannot be decoded and 23 is never written, one for
    // each record shown below.
    folders.WritePortrait(21);
    folders.WriteBadPortrait(22);
    CPlayerInfoDlg dlg(app);
    EXPECT_EQ(dlg.windowTitle(), FromGbk("详细信息"));
    EXPECT_NE(dlg.findChild<QObject*>("skinDialogBackground"), nullptr) << "asks the skin for its background";
    dlg.SetPlayer(PlayerRecord(3001, "王五", 21));
    EXPECT_EQ(dlg.FieldText(1040), FromGbk("王五"));
    EXPECT_EQ(dlg.FieldText(1044), FromGbk("1234两"));
    EXPECT_EQ(dlg.FieldText(1053), QStringLiteral("75.00%"));
    EXPECT_EQ(dlg.FieldText(1048), QStringLiteral("0.00%"));
    EXPECT_EQ(dlg.FieldText(1054), QString());
    EXPECT_FALSE(dlg.ShowsDefaultPicture());
    // The dialog still holds the good portrait of the player before, so this also shows that an
    // old picture does not stay.
    dlg.SetPlayer(PlayerRecord(3002, "赵六", 22));
    EXPECT_TRUE(dlg.ShowsDefaultPicture()) << "a file that is no picture";
    dlg.SetPlayer(PlayerRecord(3003, "钱七", 23));
    EXPECT_TRUE(dlg.ShowsDefaultPicture()) << "no file";

    dlg.show();
    dlg.OnClose();
    EXPECT_FALSE(dlg.isVisible());
    // Shown again first, or the check after Escape would pass on a window that was already hidden.
    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    dlg.OnRefresh();  // no lobby: nothing to tell, nothing breaks
}

TEST(TarqApp, PlayerInfoOfALookerNamesTheWatchedPlayerAndReusesTheWindow) {
    TestFolders folders;
    CTarqApp app;
    // The looker's record carries only a chair number, so the watched player's name has to come
    // from the players seated here.
    SeatPlayers(app);
    PLAYERINFO looker;
    looker.Assign(PlayerRecord(4001, "看客", 0));
    looker.SetInt(148, 1);  // looks on
    looker.SetInt(144, 3);  // at chair 3
    app.ShowPlayerInfo(looker);
    CPlayerInfoDlg* first = app.GetPlayerInfoDlg();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->FieldText(1056), FromGbk("北家"));
    // The name is also written into the caller's record, in the 32 bytes at 192: ShowPlayerInfo
    // changes its argument.
    EXPECT_EQ(looker.GetText(192, 32), "北家");

    // Closing only hides the window; the same object must come back for the next player.
    first->OnClose();
    PLAYERINFO seated;
    seated.Assign(PlayerRecord(2001, "南家", 11));
    app.ShowPlayerInfo(seated);
    EXPECT_EQ(app.GetPlayerInfoDlg(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->FieldText(1040), FromGbk("南家"));
    // The reused window last showed 北家 here, so the field must be emptied for a player who watches
    // nobody.
    EXPECT_EQ(first->FieldText(1056), QString());
}

}  // namespace
