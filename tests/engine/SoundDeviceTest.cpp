// The sound manager on the real audio layer, each run in a child process
// with its own SDL audio driver.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/EngineSystem.h"
#include "engine/ResourceManager.h"
#include "engine/ResourceSound.h"
#include "engine/SoundManager.h"
#include "platform/audio/AudioMci.h"
#include "res/EmbeddedSounds.h"
#include "tests/engine/core/FakeEngineHost.h"
#include "tests/platform/AudioTestSupport.h"

namespace {

using namespace audiotest;

// A 150 ms tone ends quickly, so the polls must notice the stop and start it again. The first play
// and two restarts make three plays, with a "stopped" reply before each restart.
TEST(SoundDeviceTest, ShortMusicRestartsThroughThePoll) {
    TempDir dir;
    WriteFile(dir.path() / "default.wav", ToneWav(440, 150));
    const auto out = dir.path() / "out.raw";
    // The counters live in the child process, so the result comes back as its exit code, with a
    // different number for each step that can fail.
    const int rc = RunWithDriver("disk", out, [&] {
        int plays = 0, stopped = 0;
        SoundPlatform p = DefaultSoundPlatform();
        // Only the command function is replaced. It passes each command on to the real layer and
        // counts plays that succeeded, so a refused play does not end the loop early.
        p.mciSendString = [&](std::string_view command, std::string& reply) {
            const int result = platform::mciSendString(command, reply);
            if (command.rfind("play ", 0) == 0 && result == 0) ++plays;
            if (reply == "stopped") ++stopped;
            return result;
        };
        CSoundManager sound(nullptr, p);
        sound.SetSoundDir(dir.path().string() + "/");
        sound.OpenMusic("default.wav");
        if (!sound.IsMusicOpen()) return 1;
        if (sound.PlayMusic() != 1) return 2;
        // 101 polls per status query, 2 ms apart: a query about every 0.2 s.
        for (int i = 0; i < 1500 && plays < 3; ++i) {
            sound.PollMusic();
            SDL_Delay(2);
        }
        if (plays < 3 || stopped < 2) return 3;
        if (!sound.IsMusicPlaying()) return 4;
        sound.CloseMusic();
        return 0;
    });
    // The recording is worth reading only after a run that got through, hence the assertion before
    // the tone is looked for.
    ASSERT_EQ(rc, 0);
    EXPECT_GT(PowerAt(ReadLeft(out), 440), 1.0);
}

// The tone lasts 3 s, so it is still sounding when the block ends and the engine is destroyed.
// Nothing calls CloseMusic here.
TEST(SoundDeviceTest, MusicStillPlayingIsClosedWithTheEngine) {
    TempDir dir;
    WriteFile(dir.path() / "default.wav", ToneWav(440, 3000));
    const int rc = RunWithDriver("dummy", {}, [&] {
        enginetest::StateDir();
        // Declared outside the block because the name is needed for the query after the sound
        // manager is gone.
        std::string path;
        {
            enginetest::FakeEngineHost host;
            ResourceManager resources;
            CEngineSystem system(host, resources);
            CSoundManager& sound = system.GetSoundManager();
            sound.SetSoundDir(dir.path().string() + "/");
            sound.OpenMusic("default.wav");
            if (sound.PlayMusic() != 1) return 1;
            path = sound.GetMusicPath();
            std::string reply;
            // Without this check a music that never started would also be unknown afterwards, and
            // the test would prove nothing.
            if (platform::mciSendString("status " + path + " mode", reply) != 0 || reply != "playing") return 2;
        }
        // The device no longer knows the music.
        std::string reply;
        return platform::mciSendString("status " + path + " mode", reply) == platform::kMciErrInvalidDevice ? 0 : 3;
    });
    EXPECT_EQ(rc, 0);
}

TEST(SoundDeviceTest, SamplesAndSystemSoundsOnTheDummyDriver) {
    TempDir dir;
    WriteFile(dir.path() / "Click.wav", ToneWav(900, 60));
    const int rc = RunWithDriver("dummy", {}, [&] {
        res::InstallEmbeddedSounds();
        CResourceSound resources;
        CSoundManager sound(&resources);
        if (!sound.Init()) return 1;
        sound.SetSoundDir(dir.path().string() + "/");
        sound.PlayRelative("click.WAV");  // found whatever the case on disk
        sound.PlaySystemSound(29010, "sound");
        sound.PlaySystemSound(29108, "sound");
        // One sample for the file and one for each of the two system sounds.
        if (resources.GetSampleCount() != 3) return 2;
        sound.PlayRelative("missing.wav");
        // Only Click.wav was written to the directory, so neither this path nor the name before it
        // exists. Failed loads must leave the count at 3.
        sound.PlayFile(dir.path().string() + "/not-a-sound.ogg");
        if (resources.GetSampleCount() != 3) return 3;
        // A music that cannot be opened is a failure, not a playing music.
        sound.OpenMusic("missing.mp3");
        if (sound.IsMusicOpen() || sound.PlayMusic() != 0) return 4;
        return 0;
    });
    EXPECT_EQ(rc, 0);
}

TEST(SoundDeviceTest, TheEnginesSoundSideFallsBackToTheResourceManagersEntries) {
    TempDir dir;
    WriteFile(dir.path() / "Beep.wav", ToneWav(700, 60));
    const int rc = RunWithDriver("dummy", {}, [&] {
        // Set before the manager is created, and inside the child, so the other tests keep their
        // environment.
        setenv("VARNEL_PROGRAM_DIR", dir.path().c_str(), 1);
        ResourceManager manager;
        manager.AddResource("Beep.wav", "beep", ".sound", false, false);
        CSoundManager sound(&manager.GetSound());
        if (!sound.Init()) return 1;
        // The temporary directory has no "sound" folder, so the sample can only come from the
        // entry added above.
        sound.SetSoundDir("sound/");
        sound.PlayRelative("beep");  // no extension: the entry "beep.sound"
        if (manager.GetSound().GetSampleCount() != 1) return 2;
        // The sample is kept under the sound directory plus the requested name, not under the name
        // of the file it came from.
        if (!manager.GetSound().FindSample("sound/beep")) return 3;
        // The flag must be seen set first, or finding it cleared after the release would say
        // nothing.
        if (!(manager.GetSoundFlags() & kSoundLibraryLoaded)) return 6;
        manager.AddRef();
        // The manager is a local object and is still queried below, so this call must empty it
        // without deleting it.
        manager.Release();  // unloads the library with everything else
        if (manager.GetSoundFlags() & kSoundLibraryLoaded) return 4;
        return manager.GetSound().GetSampleCount() == 0 ? 0 : 5;
    });
    EXPECT_EQ(rc, 0);
}

// Init reports 0 here, and every later call must still return normally: samples, system sounds,
// music and the poll with no music open.
TEST(SoundDeviceTest, WithoutAnyDeviceEverythingGoesOn) {
    const int rc = RunWithDriver("no-such-driver", {}, [] {
        res::InstallEmbeddedSounds();
        CResourceSound resources;
        CSoundManager sound(&resources);
        if (sound.Init() != 0 || sound.IsBassAvailable()) return 1;
        sound.SetSoundDir("sound/");
        sound.PlayRelative("click.wav");
        sound.PlayFile("sound/click.wav");
        sound.PlaySystemSound(29010, "sound");
        sound.OpenMusic("default.mp3");
        if (sound.IsMusicOpen() || sound.PlayMusic() != 0) return 2;
        sound.PollMusic();
        return 0;
    });
    EXPECT_EQ(rc, 0);
}

}  // namespace
