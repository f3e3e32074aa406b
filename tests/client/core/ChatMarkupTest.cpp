#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/ChatMarkup.h"

namespace {

// One segment as a short description: text, then "tag" values that matter.
struct Want {
    std::string text;
    bool chatFont = false;
    int height = 180;
    std::uint32_t color = 0;
    std::string face = "宋体";
    int picture = -1;
};

void Check(const char* line, int cap, const std::vector<Want>& want) {
    auto got = ParseMarkupLine(line, {cap, true});
    ASSERT_EQ(got.size(), want.size()) << line;
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(std::string(line) + " segment " + std::to_string(i));
        EXPECT_EQ(got[i].text, want[i].text);
        EXPECT_EQ(got[i].format.bChatFont, want[i].chatFont);
        EXPECT_EQ(got[i].nFace, want[i].picture);
        if (!want[i].chatFont) {
            EXPECT_EQ(got[i].format.nHeight, want[i].height);
            EXPECT_EQ(got[i].format.crColor, want[i].color);
            EXPECT_EQ(got[i].format.szFaceName, want[i].face);
        }
    }
}

}  // namespace

TEST(ChatMarkup, SegmentsAndKeys) {
    Check("abc", 300, {{"abc", true}});
    Check("<c=255>red<>plain", 300, {{"red", false, 180, 255}, {"plain"}});
    // A '<' without '>' is text, in the chat font, '<' included.
    Check("a<b", 300, {{"a", true}, {"<b", true}});
    Check("x<", 300, {{"x", true}, {"<", true}});
    // The size is cut to the cap.
    Check("<s=400>x", 300, {{"x", false, 300}});
    Check("<s=400>x", 3000, {{"x", false, 400}});
    // A key counts only after '<', ',' or a blank, and only at its first occurrence.
    Check("<xs=400>x", 300, {{"x", false, 180}});
    Check("<xs=400,s=200>x", 300, {{"x", false, 180}});
    Check("< s=200>x", 300, {{"x", false, 200}});
    Check("<f=黑体,c=255>x", 300, {{"x", false, 180, 255, "黑体"}});
    Check("<c=255,f=黑体>x", 300, {{"x", false, 180, 255, "黑体"}});
    // A value that is no number reads 0.
    Check("<s=big,c=red>x", 300, {{"x", false, 0, 0}});
    // Pictures: three characters at most; a tag with nothing behind it shows only its picture.
    Check("<z=12>", 300, {{"", false, 180, 0, "宋体", 12}});
    Check("<z=1234>", 300, {{"", false, 180, 0, "宋体", 123}});
    Check("<c=5,z=7>hi", 300, {{"hi", false, 180, 5, "宋体", 7}});
    // "<>" at the end adds nothing; "<>" before text gives it every default.
    Check("hi<>", 300, {{"hi", true}});
    Check("<>x", 300, {{"x", false}});
    Check("", 300, {});
    // No format carries over.
    Check("<c=255,s=250>a<c=1>b", 300, {{"a", false, 250, 255}, {"b", false, 180, 1}});
}

TEST(ChatMarkup, EffectsLinksAndLimits) {
    int face = 0;
    MARKUPFORMAT f = ParseMarkupTag("<e=ulbixpp,l=abc>", {300, true}, face);
    EXPECT_TRUE(f.bUnderline && f.bLink && f.bBold && f.bItalic);
    EXPECT_EQ(f.bSigned, 1);
    EXPECT_EQ(f.szLinkTarget, "abc");
    EXPECT_EQ(face, -1);
    // Links only while enabled; the rest of the effects stay.
    f = ParseMarkupTag("<e=ul,l=abc>", {300, false}, face);
    EXPECT_FALSE(f.bLink);
    EXPECT_TRUE(f.bUnderline);
    EXPECT_EQ(f.bSigned, 0);
    // ',' ends font, link and effects; ">" ends the last.
    f = ParseMarkupTag("<l=http://a/b?x=1,e=b>", {300, true}, face);
    EXPECT_EQ(f.szLinkTarget, "http://a/b?x=1");
    EXPECT_TRUE(f.bBold);

    // Face names keep 31 bytes, link targets 255, never splitting a character.
    std::string face30 = "a";
    for (int i = 0; i < 20; ++i) face30 += "黑";  // 41 bytes
    f = ParseMarkupTag("<f=" + face30 + ">", {300, true}, face);
    EXPECT_EQ(f.szFaceName.size(), 31u);  // "a" and 15 characters
    std::string link = "<l=a";
    for (int i = 0; i < 200; ++i) link += "链";
    f = ParseMarkupTag(link + ">", {300, true}, face);
    EXPECT_EQ(f.szLinkTarget.size(), 255u);  // "a" and 127 characters
    f = ParseMarkupTag("<l=" + std::string(300, 'x') + ">", {300, true}, face);
    EXPECT_EQ(f.szLinkTarget.size(), 255u);

    // Huge and negative numbers stay within an int; a negative size is kept.
    f = ParseMarkupTag("<s=-40,c=99999999999999>", {300, true}, face);
    EXPECT_EQ(f.nHeight, -40);
    EXPECT_EQ(f.crColor, 0x7FFFFFFFu);
}
