#include "platform/Gbk.h"

#include <gtest/gtest.h>

namespace {

TEST(Gbk, ConvertsBothWays) {
    const std::string gbk = "\xCD\xD0\xB9\xDC ok";  // 托管 ok
    EXPECT_EQ(platform::GbkToUtf8(gbk), "\xE6\x89\x98\xE7\xAE\xA1 ok");
    EXPECT_EQ(platform::Utf8ToGbk("\xE6\x89\x98\xE7\xAE\xA1 ok"), gbk);
    EXPECT_EQ(platform::GbkToUcs4(gbk), std::u32string(U"\u6258\u7BA1 ok"));
    EXPECT_EQ("托管", gbk.substr(0, 4)) << "narrow literals are compiled to GBK";
}

TEST(Gbk, BadBytesAreReplacedNotLost) {
    EXPECT_EQ(platform::GbkToUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(platform::GbkToUtf8("ab\xCD"), "ab\xEF\xBF\xBD") << "a lead byte cut off at the end";
    EXPECT_EQ(platform::Utf8ToGbk("a\xF0\x9F\x98\x80z"), "a?z") << "an emoji GBK lacks is one '?'";
    EXPECT_EQ(platform::Utf8ToGbk("a\xC3"), "a?");
}

TEST(Gbk, CutsOnCharacterBoundaries) {
    const std::string s = "a\xCD\xD0\xB9\xDC";  // a托管
    EXPECT_EQ(platform::GbkCut(s, 2), "a");
    EXPECT_EQ(platform::GbkCut(s, 3), "a\xCD\xD0");
    EXPECT_EQ(platform::GbkCut(s, 100), s);
    EXPECT_EQ(platform::GbkCut("", 3), "");
}

}  // namespace
