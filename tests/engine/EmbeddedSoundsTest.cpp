/*
 * Checks that the sounds built into the program are distinct WAVE data found by id, and that the
 * platform's sound lookup returns them once they are installed.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/audio/AudioPlaySound.h"
#include "res/EmbeddedSounds.h"

namespace {

TEST(EmbeddedSoundsTest, EveryIdHoldsItsOwnWave) {
    std::set<std::string> distinct;
    std::vector<int> ids;
    for (int id = 29000; id <= 29015; ++id) ids.push_back(id);
    for (int id = 29100; id <= 29108; ++id) ids.push_back(id);
    for (int id : ids) {
        const auto bytes = res::FindEmbeddedSound(id);
        // Longer than the usual 44-byte WAVE header, which also makes the 12-byte read below
        // valid.
        ASSERT_GT(bytes.size(), 44u) << id;
        const std::string head(bytes.begin(), bytes.begin() + 12);
        EXPECT_EQ(head.substr(0, 4), "RIFF") << id;
        EXPECT_EQ(head.substr(8, 4), "WAVE") << id;
        distinct.emplace(bytes.begin(), bytes.end());
    }
    // 16 ids from 29000 and 9 from 29100; two with equal bytes would shrink the set.
    EXPECT_EQ(distinct.size(), 25u);
    EXPECT_TRUE(res::FindEmbeddedSound(29016).empty());
    EXPECT_TRUE(res::FindEmbeddedSound(29099).empty());
    EXPECT_TRUE(res::FindEmbeddedSound(29109).empty());
}

TEST(EmbeddedSoundsTest, InstalledAsTheProgramsSoundResources) {
    EXPECT_EQ(res::FindEmbeddedResource(29010, "SOUND").size(), res::FindEmbeddedSound(29010).size());
    EXPECT_TRUE(res::FindEmbeddedResource(29010, "WAVE").empty());
    res::InstallEmbeddedSounds();
    // Equal pointers mean the lookup hands out the embedded bytes themselves, not a copy.
    EXPECT_EQ(platform::FindSoundResource(29107, "sound").data(), res::FindEmbeddedSound(29107).data());
    platform::SetSoundResourceFinder(nullptr);
    EXPECT_TRUE(platform::FindSoundResource(29107, "sound").empty());
}

}  // namespace
