/*
 * Exercises the skin manager against program and state folders made for each test, with skin.ini
 * files written on the spot. A start reads the saved path, repairs it if it is unusable, loads
 * that skin into the skin library and fills the table of skins. The tests then read values, build
 * and run the skin menu and load icons, and compare the manager's path with both the library's and
 * the saved one. The skin folders object must exist before the application or manager, because it
 * sets the environment that says where the folders are.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "client/GameApp.h"
#include "client/SkinManager.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/ui/QtText.h"
#include "platform/ui/SkinLibrary.h"
#include "tests/client/QtTestApp.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Gives the tests an application with fixed constructor arguments, from which they take the skin
// manager.
struct App : CGameApp {
    App() : CGameApp("Tarq", 31169, 14, 0) {}
};

// A program folder and a state folder of the test's own, with skins
// written into the program folder.
class SkinFolders {
public:
    // Both variables point into dir_, which therefore has to be declared before them: members are
    // initialised in the order of declaration, not in the order written here.
    SkinFolders()
        : program_("VARNEL_PROGRAM_DIR", (dir_ / "program").string()),
          state_("VARNEL_STATE_DIR", (dir_ / "state").string()) {
        fs::create_directories(dir_ / "state");
        fs::create_directories(dir_ / "program");
    }
    // The library's current skin outlives the test's manager; without this, the next test would
    // start with a skin from a folder of this one. The body runs before the members go, so dir_
    // still exists here.
    ~SkinFolders() { platform::ui::SkinRemove(); }

    // Writes skins/<name>/skin.ini and answers its path as the manager
    // keeps it (GBK, '/').
    std::string Skin(const std::string& name, const std::string& ini) const {
        return platform::PathToGbk(dir_.Write("program/skins/" + name + "/skin.ini", ini));
    }
    std::string GameIni() const { return ReadFileText(dir_ / "state/Tarq.ini"); }
    // Reads the saved path from the state folder's ini file itself, not through the manager, and
    // answers an empty string if there is none.
    std::string Setting() const {
        return platform::GetPrivateProfileString("SKIN", "Path", "", dir_ / "state/Tarq.ini");
    }
    // Replaces the whole ini file, so no other setting survives this call.
    void SetSetting(const std::string& path) const { dir_.Write("state/Tarq.ini", "[SKIN]\r\nPath=" + path + "\r\n"); }
    const TempDir& dir() const { return dir_; }

private:
    // Must stay above the two variables that are built from it. Destruction runs the other way
    // round, so the environment is restored before the folder object goes.
    TempDir dir_;
    ScopedEnv program_, state_;
};

// The ASSERT only leaves this helper, not the test that called it; the failure is still recorded.
// With no format, Qt goes by the file's extension.
void SavePicture(const fs::path& file, QColor colour, const char* format = nullptr) {
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(colour);
    ASSERT_TRUE(img.save(QString::fromStdString(file.string()), format)) << file;
}

}  // namespace

// Each case writes one saved path, starts the manager and compares four things: the path it holds,
// the path the library holds, the path in the ini file and the table of skins.
TEST(SkinManager, StartTakesAUsableSettingOrRepairsItToSkinOne) {
    TestApp();
    SkinFolders f;
    const std::string one = f.Skin("skin1", "[SKIN]\r\nName=one\r\n");
    const std::string two = f.Skin("skin2", "[SKIN]\r\nName=two\r\n");
    f.dir().Write("outside/skin.ini", "[SKIN]\r\nName=planted\r\n");
    const std::string outside = platform::PathToGbk(f.dir() / "outside/skin.ini");
    const std::string program = platform::PathToGbk(f.dir() / "program");
    // A relative path that names skin2's skin.ini from the folder the test
    // runs in, so that only its being relative can refuse it.
    const fs::path relative = fs::relative(f.dir() / "program/skins/skin2/skin.ini");
    ASSERT_TRUE(relative.is_relative()) << relative;
    // Proves that the path does lead to a file, so a refusal cannot come from the file being
    // absent.
    ASSERT_TRUE(fs::is_regular_file(relative)) << relative;

    // The setting is the player's own: a skin.ini anywhere is taken.
    struct Case {
        // Names the case in each failure message.
        const char* what;
        std::string setting;  // empty: no ini file at all
        std::string expected;
        const char* name;
        int index;  // in the skin table, -1 for a skin outside it
    } cases[] = {
        {"no setting", "", one, "one", 0},
        {"a file that is gone", program + "/skins/skin3/skin.ini", one, "one", 0},
        {"a file outside the skins folder", outside, outside, "planted", -1},
        {"a path that climbs out of the skins folder", program + "/skins/../../outside/skin.ini", outside, "planted",
         -1},
        {"a relative path", platform::PathToGbk(relative), one, "one", 0},
        {"backslashes and another letter case", program + "\\SKINS\\Skin2\\SKIN.INI", two, "two", 1},
        {"the second skin", two, two, "two", 1},
    };
    for (const Case& c : cases) {
        // The case before may have left or repaired a setting, which would otherwise decide this
        // one.
        fs::remove(f.dir() / "state/Tarq.ini");
        if (!c.setting.empty()) f.SetSetting(c.setting);
        // A new application for each case, so no path or table is carried over from the last.
        App app;
        CSkinManager& skin = *app.GetSkinManager();
        EXPECT_EQ(skin.LoadSkin(), 1) << c.what;
        EXPECT_EQ(skin.GetSkinPath(), c.expected) << c.what;
        EXPECT_EQ(platform::ui::SkinCurrentPath(), c.expected) << c.what;
        // A repaired setting is written back; a usable one stays as it was.
        EXPECT_EQ(f.Setting(), c.expected == one ? one : c.setting) << c.what;
        EXPECT_EQ(skin.GetSkinName(skin.GetSkinPath()), c.name) << c.what;
        ASSERT_EQ(skin.GetSkinTable().size(), 2u) << c.what;
        EXPECT_EQ(skin.GetSkinTable().at(0), one);
        EXPECT_EQ(skin.GetSkinTable().at(1), two);
        // A skin outside the skins folder can be current without being in the table, hence -1 for
        // it while the table still has its two entries.
        EXPECT_EQ(skin.FindSkinIndex(), c.index) << c.what;
        skin.UnloadSkin();
        EXPECT_FALSE(skin.HasSkin());
        EXPECT_EQ(platform::ui::SkinCurrentPath(), "");
    }
}

// Takes the manager through three states in turn: no skin at all, a current file full of noise,
// and a current file that has been deleted. The same defaults must come back in each.
TEST(SkinManager, WithoutAUsableSkinEveryKeyAnswersItsDefault) {
    TestApp();
    SkinFolders f;
    // A setting that names no file and no skin1: the client runs without a skin.
    f.SetSetting(platform::PathToGbk(f.dir() / "outside/skin.ini"));
    // Two folders the listing has to skip: this one has no skin.ini, and in the next that name
    // belongs to a directory.
    f.dir().Write("program/skins/empty/readme.txt", "no skin here");
    fs::create_directories(f.dir() / "program/skins/folder/skin.ini");  // a folder, not a file

    App app;
    CSkinManager& skin = *app.GetSkinManager();
    EXPECT_EQ(skin.LoadSkin(), 0);
    EXPECT_FALSE(skin.HasSkin());
    EXPECT_EQ(platform::ui::SkinCurrentPath(), "");
    EXPECT_TRUE(skin.GetSkinTable().empty());

    // Run once for each state; the text says in a failure which state it was.
    auto expectDefaults = [&](const char* what) {
        EXPECT_EQ(skin.GetAdvertLeft(), 3) << what;
        EXPECT_EQ(skin.GetAdvertTop(), 3) << what;
        EXPECT_EQ(skin.GetButtonWidth(), 0) << what;
        EXPECT_EQ(skin.GetButtonHeight(), 0) << what;
        EXPECT_EQ(skin.GetDlgBarBkLeftWidth(), 0) << what;
        EXPECT_EQ(skin.GetSplitterWidth(), 8) << what;
        EXPECT_EQ(skin.GetSplitterHeight(), 6) << what;
        // The fallback colour is the caller's own argument, not one the manager keeps.
        EXPECT_EQ(skin.ReadColor("CommColors", "WaitBarfg", MakeRgb(46, 70, 26)), MakeRgb(46, 70, 26)) << what;
        std::array<ColorRef, 4> frame = {MakeRgb(0, 0, 0), MakeRgb(128, 128, 128), MakeRgb(212, 208, 200),
                                         MakeRgb(255, 255, 255)};
        EXPECT_EQ(skin.GetFrameColors(), frame) << what;
    };
    expectDefaults("no skin");
    EXPECT_EQ(skin.GetSkinDir(), "");
    EXPECT_EQ(skin.GetSkinBitmapPath("OperateBK"), "");
    // The menu then offers only "更多皮肤...".
    std::vector<SkinMenuEntry> menu = skin.BuildSkinMenu();
    // With no skins there is no separator either, only the one entry.
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].nCommand, 20000);
    EXPECT_EQ(menu[0].strText, "更多皮肤...");

    // A skin.ini of random bytes, and one removed while it is current.
    std::string noise;
    // Fixed, not random: the bytes start 13, 252. As 7919 is odd, 256 steps in a row go through
    // each byte value once, so the 4096 bytes hold each of them 16 times, zero and line ends
    // included.
    for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 7919 + 13) % 256);
    const std::string garbled = f.Skin("skin1", noise);
    // Makes the file current without a load, so the reads that follow go to it.
    skin.SaveSkinPath(garbled);
    expectDefaults("random bytes");
    // The name given to a skin whose file yields none, used again once the file is gone.
    EXPECT_EQ(skin.GetSkinName(garbled), "方案");
    fs::remove(platform::GbkToPath(garbled));
    expectDefaults("file removed");
    EXPECT_EQ(skin.GetSkinName(garbled), "方案");
    EXPECT_TRUE(skin.LoadSkinIcon(garbled).isNull());
}

// One file holds good values, missing keys and short or padded ones, so that each reading rule
// shows in a single result.
TEST(SkinManager, KeysAreReadAfreshFromAGbkSkinIniWithCrlf) {
    TestApp();
    SkinFolders f;
    const std::string ini = f.Skin("skin1",
                                   "[SKIN]\r\nName=  春天的皮肤  \r\n"
                                   "[DLGBAR]\r\nAdvertLeft=7\r\nAdvertTop=-2\r\nBTNWidth=60\r\nBTNHeight=40\r\n"
                                   "[SPLITTER]\r\nVerWidth=5\r\n"
                                   "[FRAMECOLOR]\r\nLeftIn= 1  2 3 \r\nLeftOut=4 5 6\r\nRightOut=255\r\n"
                                   "[BitmapResource]\r\nDlgBarBKLeftWidth=12\r\nOperateBK= 操作.bmp \r\n"
                                   "Escape=..\\..\\..\\outside\\x.bmp\r\n"
                                   "[JPGResource]\r\nBack=back.jpg\r\n"
                                   "[CommColors]\r\nWaitBarfg=10 20\r\n");
    App app;
    CSkinManager& skin = *app.GetSkinManager();
    ASSERT_EQ(skin.LoadSkin(), 1);
    // The skin's folder with a closing '/', as the manager puts it in front of bitmap names.
    const std::string dir = platform::PathToGbk(f.dir() / "program/skins/skin1") + "/";

    // The blanks around the name in the file are dropped.
    EXPECT_EQ(skin.GetSkinName(ini), "春天的皮肤");
    EXPECT_EQ(skin.GetAdvertLeft(), 7);
    // A negative number is kept and not replaced by the default of 3.
    EXPECT_EQ(skin.GetAdvertTop(), -2);
    EXPECT_EQ(skin.GetButtonWidth(), 60);
    EXPECT_EQ(skin.GetButtonHeight(), 40);
    EXPECT_EQ(skin.GetSplitterWidth(), 5);
    // The section has only VerWidth, so the height stays at its default of 6.
    EXPECT_EQ(skin.GetSplitterHeight(), 6);
    EXPECT_EQ(skin.GetDlgBarBkLeftWidth(), 12);
    // The first two come from LeftIn and LeftOut, with the extra blanks in LeftIn skipped. The
    // last two equal the defaults.
    std::array<ColorRef, 4> frame = {MakeRgb(1, 2, 3), MakeRgb(4, 5, 6), MakeRgb(212, 208, 200),
                                     MakeRgb(255, 255, 255)};
    EXPECT_EQ(skin.GetFrameColors(), frame);
    // The file gives only "10 20"; the missing third part repeats the last number read, which
    // makes 10, 20, 20.
    EXPECT_EQ(skin.ReadColor("CommColors", "WaitBarfg", 0), MakeRgb(10, 20, 20));
    EXPECT_EQ(skin.ReadColor("CommColors", "WaitBarbg", MakeRgb(115, 148, 66)), MakeRgb(115, 148, 66));

    EXPECT_EQ(skin.GetSkinDir(), dir);
    EXPECT_EQ(skin.GetSkinBitmapPath("OperateBK"), dir + "操作.bmp");
    // A key that is absent answers the bare folder, not an empty string, so a caller cannot take a
    // non-empty answer as proof of a file.
    EXPECT_EQ(skin.GetSkinBitmapPath("Missing"), dir);
    EXPECT_EQ(skin.GetSkinBitmapPath("Escape"), dir);  // would leave the skin's folder
    EXPECT_EQ(skin.GetJpgResource("Back"), dir + "back.jpg");
    // OperateBK is listed under BitmapResource only, and the two lookups do not share their
    // sections.
    EXPECT_EQ(skin.GetJpgResource("OperateBK"), dir);

    // Nothing is cached: an edited file is seen on the next call.
    f.Skin("skin1", "[DLGBAR]\r\nBTNWidth=72\r\n");
    EXPECT_EQ(skin.GetButtonWidth(), 72);
    // The rewritten file no longer has AdvertLeft, so the default 3 replaces the earlier 7.
    EXPECT_EQ(skin.GetAdvertLeft(), 3);
    EXPECT_EQ(skin.GetSkinName(ini), "方案");
}

// The order of the table fixes both the menu's order and its command numbers, so it is checked
// first and the menu after it.
TEST(SkinManager, MenuListsSkinsInFolderOrderAndChecksTheCurrentOne) {
    TestApp();
    SkinFolders f;
    // Listed as on NTFS, by the upper-cased name: alpha, Beta, skin1.
    const std::string beta = f.Skin("Beta", "[SKIN]\r\nName=蓝色\r\n");
    // Has no Name, so the menu must show the fallback name for it.
    const std::string alpha = f.Skin("alpha", "[SKIN]\r\n");
    const std::string one = f.Skin("skin1", "[SKIN]\r\nName=经典\r\n");
    f.SetSetting(beta);

    App app;
    CSkinManager& skin = *app.GetSkinManager();
    ASSERT_EQ(skin.LoadSkin(), 1);
    ASSERT_EQ(skin.GetSkinTable().size(), 3u);
    EXPECT_EQ(skin.GetSkinTable().at(0), alpha);
    EXPECT_EQ(skin.GetSkinTable().at(1), beta);
    EXPECT_EQ(skin.GetSkinTable().at(2), one);

    // The current path differs from the listed one in letter case only.
    std::string shouting = beta;
    // Raises ASCII letters only, 'a' (97) to 'A' (65), byte by byte.
    for (char& c : shouting) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    skin.SaveSkinPath(shouting);
    EXPECT_TRUE(skin.IsCurrentSkin(beta));
    EXPECT_FALSE(skin.IsCurrentSkin(alpha));
    // Found by the same comparison without regard to case, at beta's place in the table.
    EXPECT_EQ(skin.FindSkinIndex(), 1);

    QWidget owner;
    std::vector<SkinMenuEntry> seen;
    int seenX = 0, seenY = 0;
    QWidget* seenOwner = nullptr;
    // Takes the place of the popup menu, so nothing opens and the test sees exactly what would be
    // shown. The entries are copied because the span is only a view of the caller's list.
    skin.SetMenuTracker([&](std::span<const SkinMenuEntry> entries, int x, int y, QWidget* w) {
        seen.assign(entries.begin(), entries.end());
        seenX = x, seenY = y, seenOwner = w;
        return 20003;
    });
    // The tracker's answer is passed on unchanged, as are the position and the owner.
    EXPECT_EQ(skin.TrackSkinMenu(640, 30, &owner), 20003);
    EXPECT_EQ(seenX, 640);
    EXPECT_EQ(seenY, 30);
    EXPECT_EQ(seenOwner, &owner);
    // Commands are 20001 plus the place in the table, so Beta at index 1 has 20002. The separator
    // has 0 and the closing entry 20000.
    struct Want {
        int command;
        std::string text;
        bool checked;
    } want[] = {
        {20001, "方案", false}, {20002, "蓝色", true},         {20003, "经典", false},
        {0, "", false},         {20000, "更多皮肤...", false},
    };
    // Checked before the loop, which indexes want by the size of seen.
    ASSERT_EQ(seen.size(), std::size(want));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].nCommand, want[i].command) << i;
        EXPECT_EQ(seen[i].strText, want[i].text) << i;
        EXPECT_EQ(seen[i].bChecked, want[i].checked) << i;
    }
}

TEST(SkinManager, SixtyFiveSkinsAreAllListed) {
    TestApp();
    SkinFolders f;
    // Names run from skin1001 to skin1065, all of one length, so the order by name is also the
    // order by number.
    for (int i = 1; i <= 65; ++i) f.Skin("skin" + std::to_string(1000 + i), "[SKIN]\r\n");
    // A manager without an application or a current skin; listing needs neither.
    CSkinManager skin;
    skin.EnumSkins();
    ASSERT_EQ(skin.GetSkinTable().size(), 65u);
    std::vector<SkinMenuEntry> menu = skin.BuildSkinMenu();
    // 65 skins, one separator and the closing entry.
    ASSERT_EQ(menu.size(), 67u);
    EXPECT_EQ(menu[64].nCommand, 20065);  // listed; the frame takes only up to 20064
    EXPECT_EQ(menu[65].nCommand, 0);
}

// Runs the real popup. TrackSkinMenu blocks until the menu closes, so what the user would do is
// put on a timer beforehand and happens inside the menu's own event loop.
TEST(SkinManager, PlainMenuOpensRightAlignedAndAnswersTheChosenCommand) {
    TestApp();
    SkinFolders f;
    f.Skin("skin1", "[SKIN]\r\nName=经典\r\n");
    f.Skin("skin2", "[SKIN]\r\nName=蓝色\r\n");
    App app;
    CSkinManager& skin = *app.GetSkinManager();
    ASSERT_EQ(skin.LoadSkin(), 1);

    QWidget owner;
    owner.resize(200, 100);
    owner.show();
    // Filled while the menu is open and checked after it has closed.
    struct Seen {
        QRect geometry;
        QStringList texts;
        bool checked = false;
    } seen;
    auto pick = [&](int command) {
        // The command is captured by value: pick has returned by the time the timer fires, and a
        // reference to its parameter would dangle.
        QTimer::singleShot(50, [&, command] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            seen.geometry = menu->geometry();
            for (QAction* a : menu->actions()) {
                seen.texts << a->text();
                // skin1 is the current skin and has command 20001, so its entry must carry the
                // check mark.
                if (a->data().toInt() == 20001) seen.checked = a->isChecked();
            }
            // A second pass, so that the texts of all entries are collected before the menu is
            // closed by a choice.
            for (QAction* a : menu->actions()) {
                if (command > 0 && a->data().toInt() == command) {
                    menu->setActiveAction(a);
                    // Return triggers the active entry, which ends the menu with that entry's
                    // command.
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
            // Reached for -1, which matches no entry; closing without a choice is what makes
            // TrackSkinMenu answer 0.
            menu->close();
        });
    };
    // A fallback that ends the menu if the pick above failed, so the test never hangs.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });

    pick(20002);
    // The pick comes after 50 ms, so the guard's 3 seconds run out during the menu only if the
    // pick did not end it.
    guard.start(3000);
    EXPECT_EQ(skin.TrackSkinMenu(500, 120, &owner), 20002);
    // QRect::right() is the last pixel inside, one less than the edge. The menu's right edge lies
    // at the x given, its top at the y.
    EXPECT_EQ(seen.geometry.right() + 1, 500);
    EXPECT_EQ(seen.geometry.top(), 120);
    // The texts pile up across picks, so this check has to come before the second one. The empty
    // string is the separator.
    EXPECT_EQ(seen.texts, (QStringList{platform::ui::FromGbk("经典"), platform::ui::FromGbk("蓝色"), QString(),
                                       platform::ui::FromGbk("更多皮肤...")}));
    EXPECT_TRUE(seen.checked);

    pick(-1);  // dismissed
    // Starting the timer again gives the second menu its own full 3 seconds.
    guard.start(3000);
    EXPECT_EQ(skin.TrackSkinMenu(500, 120, &owner), 0);
}

// Tries one good icon, one file that is no image and one folder that does not exist; the last two
// must give a null icon.
TEST(SkinManager, SkinIconLoadsFromTheSkinFolder) {
    TestApp();
    SkinFolders f;
    const std::string one = f.Skin("skin1", "[SKIN]\r\n");
    const std::string two = f.Skin("skin2", "[SKIN]\r\n");
    // Saved with a capital S, so the icon has to be found under that spelling too.
    SavePicture(f.dir() / "program/skins/skin1/Skin.ico", Qt::green, "ICO");
    f.dir().Write("program/skins/skin2/skin.ico", "not an icon");
    CSkinManager skin;
    QIcon icon = skin.LoadSkinIcon(one);
    ASSERT_FALSE(icon.isNull());
    ASSERT_FALSE(icon.availableSizes().isEmpty());
    EXPECT_EQ(icon.availableSizes().front(), QSize(32, 32));
    // A pixel from inside the picture shows that its content was read, not just its size.
    EXPECT_EQ(icon.pixmap(32, 32).toImage().pixelColor(5, 5), QColor(Qt::green));
    EXPECT_TRUE(skin.LoadSkinIcon(two).isNull());
    EXPECT_TRUE(skin.LoadSkinIcon(platform::PathToGbk(f.dir() / "program/skins/none/skin.ini")).isNull());
}

// Follows the skin through the application's own start and exit instead of calling LoadSkin
// directly.
TEST(SkinManager, ApplicationLoadsTheSkinAtStartAndUnloadsItAtExit) {
    TestApp();
    SkinFolders f;
    const std::string one = f.Skin("skin1", "[SKIN]\r\nName=经典\r\n");
    // Answers at once, so a message shown by the failing start cannot wait for a click.
    platform::SetMessageBoxHandler([](auto, auto, auto, auto) { return platform::MessageBoxResult::Ok; });
    App app;
    // The start stops later for want of keys; the skin is loaded before that.
    EXPECT_FALSE(app.InitInstance("7|127.0.0.1|3|4242|0|1001|5|2|0"));
    EXPECT_EQ(app.GetSkinManager()->GetSkinPath(), one);
    EXPECT_EQ(platform::ui::SkinCurrentPath(), one);
    // There was no ini file before the start, so this path was written by it.
    EXPECT_EQ(f.Setting(), one);
    app.ExitInstance();
    EXPECT_FALSE(app.GetSkinManager()->HasSkin());
    EXPECT_EQ(platform::ui::SkinCurrentPath(), "");
    // The handler is shared by the whole process and must not stay for later tests.
    platform::SetMessageBoxHandler({});
}
