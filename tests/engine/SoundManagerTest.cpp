// The sound manager and the resource manager's sound side against a
// recording sample library and recording platform players: what is loaded
// under which name, which calls go out with which arguments, and the music
// device's command strings.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/ResourceSound.h"
#include "engine/SoundManager.h"
#include "platform/audio/AudioPlaySound.h"

namespace {

// Runs the real CSoundManager and CResourceSound against fakes that write calls down as plain
// text, so a test checks behaviour by searching logs. The resource side gets its library from a
// factory that makes a RecordingLibrary writing into a shared Calls, which also holds the switches
// for failure and for the older interface. Resource bytes come from Entries, while music commands
// and the fallback players go through Recording into a PlatformLog. Switches and prepared answers
// must be set before the call that consults them. The logs live outside the objects under test, so
// they can still be read after the library is unloaded.
struct Calls {
    // One line per recorded call: the name, then the arguments in declared order, separated by
    // spaces. Booleans come out as 0 or 1, because std::to_string takes them as int.
    std::vector<std::string> log;
    int inits = 0;
    // Init still logs its line before it reports failure, so a failed start leaves exactly one
    // line behind.
    bool initFails = false;
    bool oldInterface = false;
    bool lacksChannelPlay = false;
    std::map<std::string, std::uint32_t> files;  // path -> sample it decodes to (absent: fails)
    // Starts well above the handles the tests give to files (5 to 22), so a handle shows whether a
    // sample came from memory or from a file.
    std::uint32_t nextMemorySample = 100;
};

class RecordingLibrary final : public platform::SampleLibrary {
public:
    explicit RecordingLibrary(Calls* c) : m_c(c) {}
    // Leaves no line in the log, so probing for entry points doesn't disturb the counts. By
    // default SamplePlayEx is absent and the rest is present, which leads to play by GetChannel
    // and ChannelPlay.
    bool HasEntry(std::string_view name) const override {
        if (name == "SamplePlayEx") return m_c->oldInterface;
        if (name == "ChannelPlay") return !m_c->lacksChannelPlay;
        return true;
    }
    bool Init(int device, int frequency, std::uint32_t flags) override {
        ++m_c->inits;
        m_c->log.push_back("Init " + std::to_string(device) + " " + std::to_string(frequency) + " " +
                           std::to_string(flags));
        return !m_c->initFails;
    }
    bool Start() override { return Note("Start"); }
    bool Stop() override { return Note("Stop"); }
    bool Free() override { return Note("Free"); }
    std::uint32_t SampleLoadFile(std::string_view path, std::uint64_t offset, std::uint32_t length, int max,
                                 std::uint32_t flags) override {
        // Logged before the lookup, so a load that fails is recorded too. The handle 0 stands for
        // failure.
        m_c->log.push_back("LoadFile " + std::string(path) + " " + std::to_string(offset) + " " +
                           std::to_string(length) + " " + std::to_string(max) + " " + std::to_string(flags));
        const auto it = m_c->files.find(std::string(path));
        return it == m_c->files.end() ? 0 : it->second;
    }
    std::uint32_t SampleLoadMemory(std::span<const std::uint8_t> data, int max, std::uint32_t flags) override {
        // The sample's bytes go into the line as text, which is why the test data are readable
        // words such as "BEEP".
        m_c->log.push_back("LoadMemory " + std::string(data.begin(), data.end()) + " " + std::to_string(max) + " " +
                           std::to_string(flags));
        return m_c->nextMemorySample++;
    }
    std::uint32_t SampleGetChannel(std::uint32_t sample, bool onlyNew) override {
        m_c->log.push_back("GetChannel " + std::to_string(sample) + " " + std::to_string(onlyNew));
        // Adding 1000 keeps channels apart from samples while still showing the origin: sample 5
        // plays on channel 1005.
        return sample + 1000;
    }
    bool ChannelPlay(std::uint32_t channel, bool restart) override {
        m_c->log.push_back("ChannelPlay " + std::to_string(channel) + " " + std::to_string(restart));
        return true;
    }
    std::uint32_t SamplePlayEx(std::uint32_t sample, std::uint32_t start, int frequency, int volume, int pan,
                               int loop) override {
        m_c->log.push_back("PlayEx " + std::to_string(sample) + " " + std::to_string(start) + " " +
                           std::to_string(frequency) + " " + std::to_string(volume) + " " + std::to_string(pan) + " " +
                           std::to_string(loop));
        return 1;
    }

private:
    bool Note(const char* what) {
        m_c->log.push_back(what);
        return true;
    }
    Calls* m_c;
};

// The resource manager's entries, by name.
class Entries final : public ISoundEntrySource {
public:
    std::map<std::string, std::string> bytes;
    std::vector<std::string> asked;
    std::vector<std::uint32_t> unloaded;
    // The name is noted before the lookup, so misses can be counted as well. On a miss the span is
    // empty and key is left untouched. The key is the entry's position in the sorted map plus 7:
    // with "beep.sound" and "ding.sound" they get 7 and 8, and adding an earlier name would shift
    // them. The span points into the map's own string, so the entry must not be changed or erased
    // while it is in use.
    std::span<const std::uint8_t> GetSoundEntry(std::string_view name, std::uint32_t& key) override {
        asked.emplace_back(name);
        const auto it = bytes.find(std::string(name));
        if (it == bytes.end()) return {};
        key = static_cast<std::uint32_t>(std::distance(bytes.begin(), it)) + 7;
        return {reinterpret_cast<const std::uint8_t*>(it->second.data()), it->second.size()};
    }
    void UnloadSoundEntry(std::uint32_t key) override { unloaded.push_back(key); }
};

struct PlatformLog {
    std::vector<std::string> mci;
    std::map<std::string, std::pair<int, std::string>> answers;  // command -> result, reply
    std::vector<std::pair<std::string, std::uint32_t>> played;
    std::vector<std::pair<int, std::uint32_t>> resources;
};

// The three players keep the bare pointer, so the log must outlive the SoundPlatform made here.
SoundPlatform Recording(PlatformLog* p) {
    return {
        [p](std::string_view command, std::string& reply) {
            p->mci.emplace_back(command);
            const auto it = p->answers.find(std::string(command));
            // A command without a prepared answer succeeds with result 0 and leaves the reply as
            // the caller passed it.
            if (it == p->answers.end()) return 0;
            reply = it->second.second;
            return it->second.first;
        },
        [p](std::string_view path, std::uint32_t flags) {
            p->played.emplace_back(std::string(path), flags);
            return true;
        },
        [p](int id, std::uint32_t flags) {
            p->resources.emplace_back(id, flags);
            return true;
        },
    };
}

std::span<const std::uint8_t> FakeResource(int id, std::string_view type) {
    // Static, because the returned span must stay valid after the function ends.
    static const std::string bytes = "RIFF-29010";
    if (id != 29010 || type != "sound") return {};
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        res.SetEntrySource(&entries);
        platform::SetSoundResourceFinder(&FakeResource);
    }
    // The finder is set through a free function rather than on an object of the fixture, so
    // without this reset it would stay in place for later tests.
    void TearDown() override { platform::SetSoundResourceFinder(nullptr); }
    bool Logged(const std::string& line) const {
        return std::find(calls.log.begin(), calls.log.end(), line) != calls.log.end();
    }
    // Matches at the start of the line only, so "ChannelPlay 1022" counts "ChannelPlay 1022 1". A
    // shortened number would match too: "ChannelPlay 102" also counts channel 1022.
    int CountOf(const std::string& prefix) const {
        return static_cast<int>(std::count_if(calls.log.begin(), calls.log.end(),
                                              [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }

    // The order of these members matters: the logs are built before res and sound, which hold
    // pointers to them, and are destroyed after them.
    Calls calls;
    Entries entries;
    PlatformLog plat;
    CResourceSound res{[this] { return std::make_unique<RecordingLibrary>(&calls); }};
    CSoundManager sound{&res, Recording(&plat)};
};

TEST_F(SoundManagerTest, InitLoadsTheLibraryWithTheNewerInterface) {
    EXPECT_NE(sound.Init(), 0u);
    EXPECT_TRUE(sound.IsBassAvailable());
    EXPECT_EQ(res.GetSoundFlags(), kSoundLibraryLoaded);
    EXPECT_TRUE(Logged("Init -1 44100 0"));
    EXPECT_TRUE(Logged("Start"));

    calls.files["snd\\click.wav"] = 5;
    // The folder carries its own trailing backslash; the file's path is the folder and the name
    // simply joined.
    sound.SetSoundDir("snd\\");
    sound.PlayRelative("click.wav");
    EXPECT_TRUE(Logged("LoadFile snd\\click.wav 0 0 3 131072"));
    EXPECT_TRUE(Logged("GetChannel 5 0"));
    EXPECT_TRUE(Logged("ChannelPlay 1005 1"));

    res.UnloadBass();
    EXPECT_EQ(res.GetSoundFlags() & kSoundLibraryLoaded, 0u);
    EXPECT_EQ(res.GetSampleCount(), 0u);
    EXPECT_TRUE(Logged("Free"));
}

TEST_F(SoundManagerTest, TheOlderInterfacePlaysInOneCallAtVolumeFifty) {
    calls.oldInterface = true;
    calls.files["a.wav"] = 9;
    ASSERT_NE(sound.Init(), 0u);
    EXPECT_EQ(res.GetSoundFlags(), kSoundLibraryLoaded | kSoundOldInterface);
    sound.PlayFile("a.wav");
    // Sample 9, start 0, frequency -1, volume 50, pan -101, loop -1.
    EXPECT_TRUE(Logged("PlayEx 9 0 -1 50 -101 -1"));
    EXPECT_EQ(CountOf("ChannelPlay"), 0);
}

TEST_F(SoundManagerTest, NoLibraryMeansThePlatformPlayers) {
    struct Case {
        const char* name;
        void (*prepare)(Calls&);
    } cases[] = {
        {"initialisation fails", [](Calls& c) { c.initFails = true; }},
        {"an entry point is missing", [](Calls& c) { c.lacksChannelPlay = true; }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Fresh objects per case, so that one case's switches and log lines can't reach the next.
        Calls c;
        k.prepare(c);
        PlatformLog p;
        CResourceSound r{[&c] { return std::make_unique<RecordingLibrary>(&c); }};
        CSoundManager s{&r, Recording(&p)};
        EXPECT_EQ(s.Init(), 0u);
        EXPECT_FALSE(s.IsBassAvailable());
        EXPECT_EQ(r.GetSoundFlags(), 0u);
        s.SetSoundDir("sound\\");
        s.PlayRelative("tick.wav");
        s.PlayFile("sound\\0\\11.wav");
        s.PlaySystemSound(29010, "sound");
        ASSERT_EQ(p.played.size(), 2u);
        // The relative name goes without the sound folder, the file as given.
        EXPECT_EQ(p.played[0], (std::pair<std::string, std::uint32_t>{"tick.wav", 0x20011}));
        EXPECT_EQ(p.played[1], (std::pair<std::string, std::uint32_t>{"sound\\0\\11.wav", 0x20011}));
        ASSERT_EQ(p.resources.size(), 1u);
        EXPECT_EQ(p.resources[0], (std::pair<int, std::uint32_t>{29010, 0x40015}));
        // A missing entry point is noticed before Init is called, hence no line at all. The three
        // plays above add none in either case.
        EXPECT_EQ(c.log.size(), c.initFails ? 1u : 0u);
    }
}

TEST_F(SoundManagerTest, LoadingFollowsTheExtension) {
    ASSERT_NE(sound.Init(), 0u);
    calls.files["x\\click.WAV"] = 11;
    entries.bytes["beep.sound"] = "BEEP";
    entries.bytes["ding.sound"] = "DING";

    EXPECT_EQ(sound.GetSample("x\\click.WAV"), 11u);  // compared lower-cased
    // The extension is turned down before the library is asked, as the missing LoadFile line
    // shows.
    EXPECT_EQ(sound.GetSample("x\\tune.mid"), 0u);
    EXPECT_EQ(CountOf("LoadFile x\\tune.mid"), 0);
    // The folder is dropped for the resource lookup.
    const std::uint32_t beep = sound.GetSample("x\\beep");  // no extension: the resource "beep.sound"
    EXPECT_NE(beep, 0u);
    EXPECT_TRUE(Logged("LoadMemory BEEP 3 131072"));
    EXPECT_EQ(entries.unloaded.size(), 1u);
    // A ".sound" file that does not load falls back to the resource.
    EXPECT_NE(sound.GetSample("x\\ding.sound"), 0u);
    EXPECT_TRUE(Logged("LoadFile x\\ding.sound 0 0 3 131072"));
    EXPECT_TRUE(Logged("LoadMemory DING 3 131072"));
    // No such resource: nothing, and the next play tries again.
    EXPECT_EQ(sound.GetSample("x\\none"), 0u);
    EXPECT_EQ(sound.GetSample("x\\none"), 0u);
    EXPECT_EQ(std::count(entries.asked.begin(), entries.asked.end(), "none.sound"), 2);

    // Each name is loaded once; the map is what the engine counts.
    EXPECT_EQ(sound.GetSample("x\\beep"), beep);
    EXPECT_EQ(CountOf("LoadMemory BEEP"), 1);
    // The file's sample 11, beep and ding; the names that failed to load leave no entry in the
    // count.
    EXPECT_EQ(res.GetSampleCount(), 3u);
}

TEST_F(SoundManagerTest, OneNameFromTwoFoldersMakesTwoSamples) {
    ASSERT_NE(sound.Init(), 0u);
    calls.files["a\\hit.wav"] = 21;
    calls.files["b\\hit.wav"] = 22;
    sound.SetSoundDir("a\\");
    sound.PlayRelative("hit.wav");
    sound.SetSoundDir("b\\");
    sound.PlayRelative("hit.wav");
    sound.PlayRelative("hit.wav");
    EXPECT_EQ(res.FindSample("a\\hit.wav"), 21u);
    EXPECT_EQ(res.FindSample("b\\hit.wav"), 22u);
    // Three plays but two loads, since samples are kept under the full path and the second play
    // from "b\\" finds its sample there.
    EXPECT_EQ(CountOf("LoadFile"), 2);
    EXPECT_EQ(CountOf("ChannelPlay 1022"), 2);
}

TEST_F(SoundManagerTest, SystemSoundsLoadOnceUnderTheirResourceName) {
    ASSERT_NE(sound.Init(), 0u);
    sound.PlaySystemSound(29010, "sound");
    sound.PlaySystemSound(29010, "sound");
    EXPECT_EQ(CountOf("LoadMemory RIFF-29010"), 1);
    EXPECT_EQ(CountOf("ChannelPlay"), 2);
    // The name is built from a fixed prefix, the resource number, its type and ".sound".
    EXPECT_NE(res.FindSample("系统音效29010sound.sound"), 0u);
    sound.PlaySystemSound(29999, "sound");  // not in the program: nothing, no fallback
    EXPECT_EQ(CountOf("ChannelPlay"), 2);
    EXPECT_TRUE(plat.resources.empty());
}

TEST_F(SoundManagerTest, MusicCommandsAndTheirGuards) {
    EXPECT_EQ(sound.PlayMusic(), 0);
    EXPECT_EQ(sound.CloseMusic(), 0);
    EXPECT_TRUE(plat.mci.empty());

    sound.SetSoundDir("snd\\");
    plat.answers["status snd\\default.mp3 length"] = {0, "183000"};
    sound.OpenMusic("default.mp3");
    // The length is asked for as soon as the open succeeds.
    EXPECT_EQ(plat.mci, (std::vector<std::string>{"open snd\\default.mp3", "status snd\\default.mp3 length"}));
    EXPECT_EQ(sound.OpenMusicDevice(), 1);  // already open: nothing sent
    EXPECT_EQ(plat.mci.size(), 2u);

    // Opening another closes the first; the new one starts only when played.
    sound.OpenMusic("other.mp3");
    EXPECT_EQ(plat.mci[2], "close snd\\default.mp3");
    EXPECT_EQ(plat.mci[3], "open snd\\other.mp3");
    EXPECT_FALSE(sound.IsMusicPlaying());
    EXPECT_EQ(sound.PlayMusic(), 1);
    EXPECT_EQ(plat.mci.back(), "play snd\\other.mp3");
    // The result is 0 here as it was with nothing open, so only IsMusicOpen tells the two apart.
    EXPECT_EQ(sound.CloseMusic(), 0);
    EXPECT_FALSE(sound.IsMusicOpen());
}

TEST_F(SoundManagerTest, PollAsksEveryHundredAndFirstCallAndRestartsStoppedMusic) {
    sound.SetSoundDir("snd\\");
    sound.OpenMusic("m.mp3");
    ASSERT_EQ(sound.PlayMusic(), 1);
    plat.mci.clear();
    const std::string status = "status snd\\m.mp3 mode";
    plat.answers[status] = {0, "playing"};
    for (int i = 0; i < 100; ++i) sound.PollMusic();
    EXPECT_TRUE(plat.mci.empty());
    sound.PollMusic();
    EXPECT_EQ(plat.mci, std::vector<std::string>{status});
    EXPECT_TRUE(sound.IsMusicPlaying());

    plat.answers[status] = {0, "stopped"};
    for (int i = 0; i < 101; ++i) sound.PollMusic();
    // The log was not cleared after the first check, so the first status line is the earlier one.
    // The 101st call of this loop sends the other three.
    EXPECT_EQ(plat.mci, (std::vector<std::string>{status, status, "seek snd\\m.mp3 to start", "play snd\\m.mp3"}));
    EXPECT_TRUE(sound.IsMusicPlaying());
    // The countdown starts again after the restart.
    for (int i = 0; i < 100; ++i) sound.PollMusic();
    EXPECT_EQ(plat.mci.size(), 4u);
}

TEST_F(SoundManagerTest, MusicThatFailsToOpenIsNotReportedAsPlaying) {
    sound.SetSoundDir("snd\\");
    // Any command can be made to fail this way; a nonzero result from open leaves the music
    // closed.
    plat.answers["open snd\\broken.mp3"] = {275, ""};
    sound.OpenMusic("broken.mp3");
    EXPECT_FALSE(sound.IsMusicOpen());
    EXPECT_EQ(sound.PlayMusic(), 0);
    EXPECT_EQ(plat.mci, std::vector<std::string>{"open snd\\broken.mp3"});
    // 300 calls would cover the 101st and the 202nd, so a poll that ignored the failed open would
    // show up in the log.
    for (int i = 0; i < 300; ++i) sound.PollMusic();
    EXPECT_EQ(plat.mci.size(), 1u);
}

}  // namespace
