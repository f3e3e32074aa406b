/*
 * Plays sound resources by id into a raw output file and tells from the recorded frequencies which
 * one was heard. An unknown id must start nothing, and a second sound must not cut off the first.
 */
#include "client/ResSound.h"

#include <gtest/gtest.h>

#include "platform/audio/AudioPlaySound.h"
#include "tests/platform/AudioTestSupport.h"

namespace {

using namespace audiotest;

// Two resources: 29000 a 440 Hz tone, 29001 a 1000 Hz tone.
std::span<const std::uint8_t> TwoTones(int id, std::string_view) {
    // Static, because the returned span only refers to this data.
    static const auto low = ToneWav(440, 400), high = ToneWav(1000, 400);
    if (id == 29000) return low;
    if (id == 29001) return high;
    return {};
}

TEST(ResSound, PlaysResourcesWithoutInterruptingAndIgnoresUnknownIds) {
    TempDir dir;
    const auto out = dir.path() / "out.raw";
    const int rc = RunWithDriver("disk", out, [&] {
        platform::SetSoundResourceFinder(TwoTones);
        PlayResSound(12345);
        if (platform::IsPlayerBusy()) return 1;
        const std::uintmax_t from = OutputBytes(out);
        PlayResSound(29000);
        if (!platform::IsPlayerBusy()) return 2;
        PlayResSound(29001);  // dropped: the first still plays
        if (!WaitForOutput(out, from, 600)) return 3;
        return 0;
    });
    ASSERT_EQ(rc, 0);
    const auto left = ReadLeft(out);
    // The 1000 Hz tone must be nearly absent, as its request came while 440 Hz was playing.
    EXPECT_GT(PowerAt(left, 440), 100 * PowerAt(left, 1000));
}

}  // namespace
