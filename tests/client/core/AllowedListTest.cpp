/*
 * Checks the allowed-host list from encoded record to host match. Records() packs encoded names
 * end to end; the tests decode those bytes from a file or from memory, and the decoded names are
 * appended to the caller's list. IsHostListed then answers for a host against such a list.
 * Encoding and decoding share kKey except where a test passes another key to Records().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/AllowedList.h"
#include "tests/support/TempDir.h"

namespace {

const platform::Key128 kKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

std::string Records(const std::vector<std::string>& names, const platform::Key128& key = kKey) {
    std::string out;
    for (const auto& n : names) {
        auto r = EncodeAllowedRecord(n, key);
        out.append(r.begin(), r.end());
    }
    return out;
}

}  // namespace

TEST(AllowedList, FileOfRecordsDecodesLowerCasedAndIgnoresAPartialRecord) {
    TempDir dir;
    // Thirty stray bytes are shorter than a record, so they add no name and do not spoil the two
    // before them.
    std::string bytes = Records({"Allowed.COM", "second.example"}) + std::string(30, 'x');
    auto file = dir.Write("domain.dat", bytes);
    std::vector<std::string> list{"kept"};
    // The result is the length of the whole list: "kept" plus the two decoded names gives 3.
    EXPECT_EQ(ReadAllowedListFile(file, kKey, list), 3);
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "allowed.com", "second.example"}));

    // The same bytes held in memory read the same.
    std::vector<std::string> fromMemory;
    EXPECT_EQ(DecodeAllowedList({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, kKey, fromMemory),
              2);
    EXPECT_EQ(fromMemory[1], "second.example");
}

// A list that ends exactly on a record decodes its last record too.
TEST(AllowedList, EveryWholeRecordDecodesWhateverFollowsIt) {
    const std::string two = Records({"a.example", "b.example"});
    struct Case {
        std::string bytes;
        int count;
    } cases[] = {
        {"", 0},
        {Records({"a.example"}), 1},
        {two, 2},
        {two + std::string(63, 'x'), 2},
        {two + Records({"c.example"}), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        std::vector<std::string> list;
        EXPECT_EQ(
            DecodeAllowedList({reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()}, kKey, list),
            c.count);
        if (c.count > 0) {
            // The expected count picks the name that must come last, so a count of 3 wants
            // "c.example".
            EXPECT_EQ(list.back(), c.count == 1 ? "a.example" : c.count == 2 ? "b.example" : "c.example");
        }
    }
}

TEST(AllowedList, MissingFileLeavesTheListAndAWrongKeyListsNothingUsable) {
    TempDir dir;
    std::vector<std::string> list{"a"};
    // A missing file answers 0 even though the list still holds its entry.
    EXPECT_EQ(ReadAllowedListFile(dir / "absent.dat", kKey, list), 0);
    EXPECT_EQ(list.size(), 1u);

    platform::Key128 other = kKey;
    other[0] ^= 0xFF;
    auto file = dir.Write("domain.dat", Records({"allowed.com"}, other));
    std::vector<std::string> decoded;
    // The result is ignored: decoding with the wrong key may still append unreadable names, and
    // only the failed match matters.
    ReadAllowedListFile(file, kKey, decoded);
    EXPECT_FALSE(IsHostListed("allowed.com", decoded));
}

TEST(AllowedList, HostRules) {
    const std::vector<std::string> list{"allowed.com", "127.0.0.1"};
    struct Case {
        const char* host;
        bool allowed;
    } cases[] = {
        {"allowed.com", true},        // whole
        {"www.allowed.com", true},    // first label dropped
        {"a.www.allowed.com", true},  // last two labels
        {"notallowed.com", false},    // two labels are compared whole
        {"allowed.com.evil.example", false},
        {"com", false},
        {"", false},
        {"127.0.0.1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(IsHostListed(c.host, list), c.allowed);
    }
    EXPECT_FALSE(IsHostListed("allowed.com", {}));
}
