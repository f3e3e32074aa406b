/*
 * Checks how names written for Windows are mapped to real paths, and where the program, state,
 * system and temporary folders come from. The name tests build a small tree and look it up with
 * other case and slashes. The folder tests set environment variables first, since the platform
 * calls read their answer from them, and then inspect the modes of the folders made.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

TEST(Paths, BackslashesBecomeSlashesButNotInsideGbkCharacters) {
    EXPECT_EQ(platform::ToSlashes("pic\\tile\\a.png"), "pic/tile/a.png");
    // 0xB1 0x5C is one GBK character whose second byte is a backslash.
    EXPECT_EQ(platform::ToSlashes("a\\\xB1\x5C\\b"), "a/\xB1\x5C/b");
}

TEST(Paths, ResolvesEachComponentWithoutCase) {
    TempDir dir;
    dir.Write("Pic/Tiles/Bamboo.PNG", "x");
    // The result carries the spelling found on disk, not the caller's; below, "PIC" is corrected
    // while "new/file.txt" has no match to copy from.
    EXPECT_EQ(platform::ResolveCase(dir / "pic/TILES/bamboo.png"), dir / "Pic/Tiles/Bamboo.PNG");
    EXPECT_EQ(platform::ResolveCase(dir / "PIC/new/file.txt"), dir / "Pic/new/file.txt")
        << "the missing part stays as given";
}

TEST(Paths, ResolveUnderKeepsNamesInsideTheFolder) {
    TempDir dir;
    dir.Write("Sound/Click.wav", "x");
    auto found = platform::ResolveUnder(dir.path(), "sound\\click.WAV");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, dir / "Sound/Click.wav");

    // The name goes through PathToGbk because ResolveUnder takes GBK text, as the game's own
    // strings are.
    auto absolute = platform::ResolveUnder(dir.path(), platform::PathToGbk(dir / "SOUND/click.wav"));
    ASSERT_TRUE(absolute) << "an absolute name inside the folder is fine";
    EXPECT_EQ(*absolute, dir / "Sound/Click.wav");

    // The second name goes down one level and up two, so it ends outside the folder.
    for (const char* bad : {"..\\outside.txt", "sound/../../x", "/etc/passwd"})
        EXPECT_FALSE(platform::ResolveUnder(dir.path(), bad)) << bad;
    // Here ".." only returns to the folder itself, so it is the end point that counts and not the
    // presence of "..".
    EXPECT_TRUE(platform::ResolveUnder(dir.path(), "sound/../Sound/Click.wav"));
}

TEST(Paths, FoldersComeFromTheEnvironment) {
    TempDir dir;
    {
        ScopedEnv program("VARNEL_PROGRAM_DIR", (dir / "prog").string());
        ScopedEnv state("VARNEL_STATE_DIR", (dir / "state").string());
        ScopedEnv system("VARNEL_SYSTEM_DIR", (dir / "sys").string());
        EXPECT_EQ(platform::ProgramDir(), dir / "prog");
        EXPECT_EQ(platform::StateDir(), dir / "state");
        EXPECT_EQ(platform::SystemDir(), dir / "sys");
    }
    ScopedEnv program("VARNEL_PROGRAM_DIR", (dir / "prog").string());
    ScopedEnv state("VARNEL_STATE_DIR", "");
    // An empty value counts as unset, so the lookup moves on to XDG_CONFIG_HOME and adds "varnel".
    ScopedEnv system("VARNEL_SYSTEM_DIR", "");
    ScopedEnv xdg("XDG_CONFIG_HOME", (dir / "cfg").string());
    EXPECT_EQ(platform::SystemDir(), dir / "cfg" / "varnel");
}

TEST(Paths, TheStateFolderDefaultsToAPrivateFolderUnderXdgState) {
    TempDir dir;
    ScopedEnv state("VARNEL_STATE_DIR", "");
    {
        ScopedEnv xdg("XDG_STATE_HOME", (dir / "xdg").string());
        const fs::path expected = dir / "xdg" / "varnel" / "tarq";
        // This call also creates the folders, so it must come before the checks on the directory
        // and its modes.
        EXPECT_EQ(platform::StateDir(), expected);
        ASSERT_TRUE(fs::is_directory(expected));
        for (const fs::path& made : {dir / "xdg", dir / "xdg" / "varnel", expected}) {
            EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
        }
    }
    // With XDG_STATE_HOME empty too, the path is built from HOME and ".local/state".
    ScopedEnv xdg("XDG_STATE_HOME", "");
    ScopedEnv home("HOME", (dir / "home").string());
    fs::create_directories(dir / "home");
    // The mode becomes 0744, unlike the 0700 given to new folders, so a change to the existing
    // home folder would show.
    fs::permissions(dir / "home", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(platform::StateDir(), dir / "home" / ".local" / "state" / "varnel" / "tarq");
    EXPECT_EQ(fs::status(dir / "home").permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read)
        << "a folder that exists keeps its mode";
    EXPECT_EQ(fs::status(dir / "home" / ".local").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(Paths, TheTmpFallbackTakesOnlyAPrivateFolderOfOurs) {
    TempDir dir;
    // The expected name is the prefix, a dash and the user id, so user 1000 would get "v-1000".
    const fs::path fixed = dir / ("v-" + std::to_string(getuid()));
    EXPECT_EQ(platform::PrivateTmpFolder(dir.path(), "v"), fixed) << "made when missing";
    EXPECT_EQ(fs::status(fixed).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(platform::PrivateTmpFolder(dir.path(), "v"), fixed) << "and taken again";

    struct Case {
        const char* what;
        // Puts something unacceptable at the fixed name before the call; only the link case needs
        // the second path. The lambdas capture nothing, which lets them convert to this plain
        // function pointer.
        void (*prepare)(const fs::path& fixed, const fs::path& elsewhere);
    };
    const Case cases[] = {
        {"a link to another folder", [](const fs::path& f, const fs::path& e) { fs::create_directory_symlink(e, f); }},
        {"a folder others can write to",
         [](const fs::path& f, const fs::path&) {
             fs::create_directory(f);
             fs::permissions(f, fs::perms::all);
         }},
        {"a file", [](const fs::path& f, const fs::path&) { std::ofstream(f) << "x"; }},
    };
    for (const Case& c : cases) {
        // A new root for each case keeps the fixed name free for its prepare step.
        TempDir root;
        const fs::path planted = root / ("v-" + std::to_string(getuid()));
        fs::create_directory(root / "elsewhere");
        c.prepare(planted, root / "elsewhere");
        const fs::path got = platform::PrivateTmpFolder(root.path(), "v");
        EXPECT_NE(got, planted) << c.what;
        EXPECT_EQ(got.parent_path(), root.path()) << c.what;
        // symlink_status does not follow links, so a link to a directory would fail here where a
        // plain status would pass it.
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(got))) << c.what;
        EXPECT_EQ(fs::status(got).permissions() & fs::perms::all, fs::perms::owner_all) << c.what;
    }
}

}  // namespace
