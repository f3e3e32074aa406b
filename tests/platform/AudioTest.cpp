// The audio layer on real SDL drivers: the disk driver writes what was
// mixed, so the tests read back the sound itself.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMci.h"
#include "platform/audio/AudioPlaySound.h"
#include "platform/audio/AudioSampleLibrary.h"
#include "tests/platform/AudioTestSupport.h"

namespace {

using namespace audiotest;
using platform::kSampleOverridePos;

TEST(AudioDiskTest, SampleOf440HzReachesTheOutput) {
    TempDir dir;
    const auto out = dir.path() / "out.raw";
    // Each step in the callback that fails returns its own number, so a failing check on rc tells
    // which step it was. The other tests here follow the same scheme.
    const int rc = RunWithDriver("disk", out, [&] {
        auto lib = platform::MakeSdlSampleLibrary();
        if (!lib->Init(-1, 44100, 0)) return 1;
        const auto wav = ToneWav(440, 300);
        // The 3 is the number of playbacks the sample may have at once; a result of 0 means that
        // nothing was loaded.
        const std::uint32_t sample = lib->SampleLoadMemory(wav, 3, kSampleOverridePos);
        if (!sample) return 2;
        // Read before playback starts, so that the wait measures how far the output grows from
        // here and not what was written earlier.
        const std::uintmax_t from = OutputBytes(out);
        if (!lib->ChannelPlay(lib->SampleGetChannel(sample, false), true)) return 3;
        if (!WaitForOutput(out, from, 500)) return 4;
        lib->Free();
        return 0;
    });
    ASSERT_EQ(rc, 0);
    const auto left = ReadLeft(out);
    // A quarter of a second is 11025 samples, which is less than the 13230 samples of a 300 ms
    // tone, so a complete recording clears this bound.
    ASSERT_GT(left.size(), 44100u / 4);
    // 1000 Hz is not in the tone and serves as the reference: noise would show similar power at
    // both frequencies, a clean tone does not.
    EXPECT_GT(PowerAt(left, 440), 100 * PowerAt(left, 1000));
    EXPECT_GT(PeakOf(left), 4000);
}

TEST(AudioDiskTest, FourQuickPlaysOfOneSampleSoundAtMostThreeVoices) {
    TempDir dir;
    const auto out = dir.path() / "out.raw";
    const int rc = RunWithDriver("disk", out, [&] {
        auto lib = platform::MakeSdlSampleLibrary();
        if (!lib->Init(-1, 44100, 0)) return 1;
        // A constant level makes voices countable, because overlapping ones add up: one gives
        // 3000, three give 9000 and four would give 12000.
        const auto wav = LevelWav(3000, 400);
        const std::uint32_t over = lib->SampleLoadMemory(wav, 3, kSampleOverridePos);
        // The same sound is loaded a second time without the flag, so that the two ways of
        // treating a fourth playback can be compared.
        const std::uint32_t plain = lib->SampleLoadMemory(wav, 3, 0);
        // With the override flag the fourth play has to succeed as well, by taking over one of the
        // three voices. The code 10 + i names the play that failed.
        for (int i = 0; i < 4; ++i)
            if (!lib->ChannelPlay(lib->SampleGetChannel(over, false), true)) return 10 + i;
        // Without the override flag a fourth playback cannot be had.
        for (int i = 0; i < 3; ++i) lib->ChannelPlay(lib->SampleGetChannel(plain, false), true);
        // The three playbacks just started last 400 ms, so they still occupy the sample's voices
        // and no channel is left to hand out.
        if (lib->SampleGetChannel(plain, false) != 0) return 2;
        lib->Stop();
        // The position is read between Stop and the second round, so the wait below covers the
        // four new plays.
        const std::uintmax_t from = OutputBytes(out);
        for (int i = 0; i < 4; ++i) lib->ChannelPlay(lib->SampleGetChannel(over, false), true);
        if (!WaitForOutput(out, from, 600)) return 3;
        lib->Free();
        return 0;
    });
    ASSERT_EQ(rc, 0);
    const auto left = ReadLeft(out);
    ASSERT_FALSE(left.empty());
    // Three voices of 3000 at once, never four.
    EXPECT_LE(PeakOf(left), 3 * 3000 + 2);
    // The upper bound alone would also hold for silence or a single voice; this one proves that
    // three really overlapped. The margin of 2 leaves room for rounding in the mixer.
    EXPECT_GE(PeakOf(left), 3 * 3000 - 2);
}

TEST(AudioDiskTest, NoStopFlagDropsASecondSoundWhileOnePlays) {
    TempDir dir;
    const auto out = dir.path() / "out.raw";
    const int rc = RunWithDriver("disk", out, [&] {
        const auto first = ToneWav(440, 400), second = ToneWav(1000, 400);
        // Async makes the call return while the sound still plays, which is what gives NoStop
        // something to protect.
        const auto flags = platform::kSndAsync | platform::kSndNoStop | platform::kSndMemory;
        const std::uintmax_t from = OutputBytes(out);
        if (!platform::sndPlaySoundMemory(first, flags)) return 1;
        // Here success is the failure: the second sound must be refused, and the check after it
        // makes sure that the refusal did not end the first one.
        if (platform::sndPlaySoundMemory(second, flags)) return 2;
        if (!platform::IsPlayerBusy()) return 3;
        if (!WaitForOutput(out, from, 600)) return 4;
        return 0;
    });
    ASSERT_EQ(rc, 0);
    const auto left = ReadLeft(out);
    // The return value alone would not show that the refused sound stayed out of the mix; the
    // missing 1000 Hz does.
    EXPECT_GT(PowerAt(left, 440), 100 * PowerAt(left, 1000));
}

TEST(AudioDiskTest, SynchronousPlayWaitsAndANewSoundReplacesTheOld) {
    TempDir dir;
    const auto out = dir.path() / "out.raw";
    const int rc = RunWithDriver("disk", out, [] {
        const Uint32 start = SDL_GetTicks();
        if (!platform::sndPlaySoundMemory(ToneWav(440, 200), platform::kSndSync)) return 1;
        // A synchronous call may return only after the 200 ms sound is over. The limit of 150
        // leaves 50 ms of slack, while a call that returned at once would fall far below it.
        if (SDL_GetTicks() - start < 150 || platform::IsPlayerBusy()) return 2;
        // Lasts 2000 ms, so it is certainly unfinished when the next call replaces it. Without
        // NoStop that call must succeed.
        if (!platform::sndPlaySoundMemory(ToneWav(440, 2000), platform::kSndAsync)) return 3;
        if (!platform::sndPlaySoundMemory(ToneWav(1000, 300), platform::kSndAsync)) return 4;
        // A bound for a busy machine only: what proves the replacement is
        // the output below.
        for (int i = 0; i < 6000 && platform::IsPlayerBusy(); ++i) SDL_Delay(10);
        // Still being busy after 6000 waits of 10 ms, a minute in all, counts as a failure.
        return platform::IsPlayerBusy() ? 5 : 0;
    });
    ASSERT_EQ(rc, 0);
    // From the first 10 ms in which the 1000 Hz tone leads, the output holds
    // no more of the 440 Hz one: the long sound stopped when the new one
    // began, and nothing of it came back after the new one ended.
    const auto left = ReadLeft(out);
    // 10 ms at 44100 samples per second. That holds 10 full waves of 1000 Hz and more than 4 of
    // 440 Hz, enough to tell the tones apart.
    constexpr std::size_t kWindow = 441;
    // The end of the recording stands for "not found" and is checked after the loop.
    std::size_t onset = left.size();
    for (std::size_t at = 0; at + kWindow <= left.size(); at += kWindow) {
        const std::vector<double> w(left.begin() + std::ptrdiff_t(at), left.begin() + std::ptrdiff_t(at + kWindow));
        // The peak has to be checked too, since in a silent window the comparison of the two
        // powers would mean nothing.
        if (PeakOf(w) > 2000 && PowerAt(w, 1000) > PowerAt(w, 440)) {
            onset = at;
            break;
        }
    }
    ASSERT_LT(onset, left.size()) << "the 1000 Hz sound never played";
    // Holds the synchronous tone and whatever was heard of the long one before it was replaced.
    const std::vector<double> before(left.begin(), left.begin() + std::ptrdiff_t(onset));
    EXPECT_GT(PowerAt(before, 440), 100 * PowerAt(before, 1000)) << "the 440 Hz sounds played first";
    // Leaves out the onset window itself, because the change may fall inside it and the end of the
    // 440 Hz tone would spoil the comparison. The loop made sure that this whole window lies
    // within the recording.
    const std::vector<double> after(left.begin() + std::ptrdiff_t(onset + kWindow), left.end());
    // At least 4410 samples, or 100 ms of the 300 ms sound, so that the last comparison rests on
    // enough material.
    ASSERT_GT(after.size(), 44100u / 10);
    EXPECT_GT(PowerAt(after, 1000), 100 * PowerAt(after, 440));
}

TEST(AudioDiskTest, MusicPlaysOnceAndCanBeRewoundAndPlayedAgain) {
    TempDir dir;
    const auto music = dir.path() / "Tune.wav";
    WriteFile(music, ToneWav(440, 200));
    const int rc = RunWithDriver("disk", dir.path() / "out.raw", [&] {
        std::string reply;
        // The commands address the tune by its full file name; no alias is set, so each one has to
        // repeat it.
        const std::string name = music.string();
        if (platform::mciSendString("open " + name, reply) != 0) return 1;
        if (platform::mciSendString("status " + name + " length", reply) != 0) return 2;
        // The length is reported in milliseconds as text. With a tolerance of 5, a reply of 195
        // passes and 194 does not.
        if (std::abs(std::atoi(reply.c_str()) - 200) > 5) return 3;
        // Opening alone must not start the tune.
        platform::mciSendString("status " + name + " mode", reply);
        if (reply != "stopped") return 4;
        if (platform::mciSendString("play " + name, reply) != 0) return 5;
        platform::mciSendString("status " + name + " mode", reply);
        if (reply != "playing") return 6;
        // The driver plays at the pace a loaded machine allows: the bound
        // only tells a tune that ends from one that plays on.
        for (int i = 0; i < 6000 && reply == "playing"; ++i) {
            SDL_Delay(10);
            platform::mciSendString("status " + name + " mode", reply);
        }
        // Also reached when the loop runs out of tries; the reply is then still "playing" and the
        // test fails here.
        if (reply != "stopped") return 7;
        // The tune now stands at its end, so it is rewound before the second play.
        if (platform::mciSendString("seek " + name + " to start", reply) != 0) return 8;
        if (platform::mciSendString("play " + name, reply) != 0) return 9;
        platform::mciSendString("status " + name + " mode", reply);
        if (reply != "playing") return 10;
        if (platform::mciSendString("close " + name, reply) != 0) return 11;
        // After the close the name is no longer known, so asking for its mode has to give an error
        // instead of "stopped".
        if (platform::mciSendString("status " + name + " mode", reply) != platform::kMciErrInvalidDevice) return 12;
        return 0;
    });
    EXPECT_EQ(rc, 0);
}

TEST(AudioDiskTest, OggFromSoxPlaysAsSampleAndAsMusic) {
    TempDir dir;
    const auto ogg = dir.path() / "tone.ogg";
    // Creates 0.3 seconds of a 440 Hz sine. The quotes keep a path with spaces in one piece.
    const std::string make = "sox -q -n -r 44100 -c 1 '" + ogg.string() + "' synth 0.3 sine 440 vol 0.3 2>/dev/null";
    // A machine without sox, or with one that lacks OGG support, skips the test instead of failing
    // it. The file is looked for as well as the exit code.
    if (std::system(make.c_str()) != 0 || !std::filesystem::exists(ogg)) GTEST_SKIP() << "sox cannot write OGG here";
    const auto out = dir.path() / "out.raw";
    const int rc = RunWithDriver("disk", out, [&] {
        auto lib = platform::MakeSdlSampleLibrary();
        if (!lib->Init(-1, 44100, 0)) return 1;
        const std::uint32_t sample = lib->SampleLoadFile(ogg.string(), 0, 0, 3, kSampleOverridePos);
        const std::uintmax_t from = OutputBytes(out);
        if (!sample || !lib->ChannelPlay(lib->SampleGetChannel(sample, false), true)) return 2;
        if (!WaitForOutput(out, from, 400)) return 5;
        std::string reply;
        // As music the file is only opened and measured, not played, so the tone in the recording
        // comes from the sample alone.
        if (platform::mciSendString("open " + ogg.string(), reply) != 0) return 3;
        platform::mciSendString("status " + ogg.string() + " length", reply);
        // The tolerance is 20 ms here, against 5 for the WAV tune: 280 passes, 279 does not.
        if (std::abs(std::atoi(reply.c_str()) - 300) > 20) return 4;
        platform::mciSendString("close " + ogg.string(), reply);
        lib->Free();
        return 0;
    });
    ASSERT_EQ(rc, 0);
    const auto left = ReadLeft(out);
    EXPECT_GT(PowerAt(left, 440), 100 * PowerAt(left, 1000));
}

TEST(AudioDeviceTest, DummyDriverAndNoDeviceBothGoOn) {
    TempDir dir;
    const auto file = dir.path() / "click.wav";
    WriteFile(file, ToneWav(800, 50));
    // No output file is given, so this part can judge only the return values: each call has to
    // succeed although nothing is heard.
    const int dummy = RunWithDriver("dummy", {}, [&] {
        auto lib = platform::MakeSdlSampleLibrary();
        if (!lib->Init(-1, 44100, 0)) return 1;
        const std::uint32_t s = lib->SampleLoadFile(file.string(), 0, 0, 3, kSampleOverridePos);
        if (!s || !lib->ChannelPlay(lib->SampleGetChannel(s, false), true)) return 2;
        if (!platform::sndPlaySound(file.string(), platform::kSndAsync)) return 3;
        std::string reply;
        if (platform::mciSendString("open " + file.string(), reply) != 0) return 4;
        if (platform::mciSendString("play " + file.string(), reply) != 0) return 5;
        platform::mciSendString("close " + file.string(), reply);
        lib->Free();
        return 0;
    });
    EXPECT_EQ(dummy, 0);

    // SDL cannot open a driver of this name, which stands in for a machine without sound. The
    // checks are turned round: each call must report failure in its own way and return normally.
    const int none = RunWithDriver("no-such-driver", {}, [&] {
        auto lib = platform::MakeSdlSampleLibrary();
        if (lib->Init(-1, 44100, 0)) return 1;
        if (lib->SampleLoadFile(file.string(), 0, 0, 3, 0) != 0) return 2;
        // No sample was loaded, so 1 is a handle that belongs to nothing; neither the lookup nor
        // the play may trip over it.
        if (lib->ChannelPlay(lib->SampleGetChannel(1, false), true)) return 3;
        if (platform::sndPlaySound(file.string(), platform::kSndAsync)) return 4;
        if (platform::PlaySound(29010, platform::kSndResource | platform::kSndAsync)) return 5;
        std::string reply;
        if (platform::mciSendString("open " + file.string(), reply) == 0) return 6;
        if (platform::AcquireAudio()) return 7;
        return 0;
    });
    EXPECT_EQ(none, 0);
}

TEST(AudioDeviceTest, BadSoundFilesLoadAsNothing) {
    TempDir dir;
    const auto wav = ToneWav(500, 100);
    // A plain WAV header takes 44 bytes, so 30 bytes break off inside it and no sound data
    // follows.
    WriteFile(dir.path() / "cut.wav", std::vector<std::uint8_t>(wav.begin(), wav.begin() + 30));
    // Half of the file keeps the header, but the header now promises more data than there is.
    WriteFile(dir.path() / "half.wav", std::vector<std::uint8_t>(wav.begin(), wav.begin() + wav.size() / 2));
    const std::string text = "this is no sound at all\n";
    // The same text is stored under two extensions, one for the sample and sound calls and one for
    // the music commands.
    WriteFile(dir.path() / "text.wav", std::vector<std::uint8_t>(text.begin(), text.end()));
    WriteFile(dir.path() / "text.mp3", std::vector<std::uint8_t>(text.begin(), text.end()));
    const int rc = RunWithDriver("dummy", {}, [&] {
        auto lib = platform::MakeSdlSampleLibrary();
        if (!lib->Init(-1, 44100, 0)) return 1;
        const auto p = [&](const char* name) { return (dir.path() / name).string(); };
        if (lib->SampleLoadFile(p("missing.wav"), 0, 0, 3, 0) != 0) return 2;
        if (lib->SampleLoadFile(p("cut.wav"), 0, 0, 3, 0) != 0) return 3;
        if (lib->SampleLoadFile(p("text.wav"), 0, 0, 3, 0) != 0) return 4;
        // A sound whose data ends early plays what it has, or nothing.
        const std::uint32_t half = lib->SampleLoadFile(p("half.wav"), 0, 0, 3, 0);
        // The result is deliberately not checked, as both outcomes are allowed; the calls only
        // have to return.
        if (half) lib->ChannelPlay(lib->SampleGetChannel(half, false), true);
        if (lib->SampleLoadMemory({}, 3, 0) != 0) return 5;
        if (platform::sndPlaySound(p("missing.wav"), platform::kSndAsync)) return 6;
        if (platform::sndPlaySound(p("text.wav"), platform::kSndAsync)) return 7;
        std::string reply;
        if (platform::mciSendString("open " + p("text.mp3"), reply) == 0) return 8;
        // The failed open must not leave a device behind that could be played.
        if (platform::mciSendString("play " + p("text.mp3"), reply) == 0) return 9;
        // A missing file has to be told apart by its own error code, while for unreadable content
        // above any error will do.
        if (platform::mciSendString("open " + p("missing.mp3"), reply) != platform::kMciErrFileNotFound) return 10;
        lib->Free();
        return 0;
    });
    EXPECT_EQ(rc, 0);
}

}  // namespace
