/*
 * Feeds chat markup to CMarkupRichEdit and inspects the QTextDocument it builds instead of the
 * painted result. Runs flattens the document into pairs of text and format, which the tests
 * compare with the tags they appended. A tag sets the format of the text after it, and the empty
 * tag returns to the default. Links are looked up by their visible text, and faces by the number
 * that names their picture file.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>

#include <string>
#include <vector>

#include "client/MarkupRichEdit.h"
#include "platform/ui/QtText.h"
#include "tests/client/FaceFiles.h"
#include "tests/client/QtTestApp.h"
#include "tests/support/TempDir.h"

using platform::ui::FromGbk;

namespace {

struct Run {
    QString text;
    QTextCharFormat format;
};

// Every fragment of the document, in order; pictures appear as U+FFFC.
std::vector<Run> Runs(const QTextDocument& doc) {
    std::vector<Run> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // A fragment is a stretch of text with one format, so neighbours formatted alike come back
        // merged, and an empty block adds nothing.
        for (auto it = b.begin(); !it.atEnd(); ++it) out.push_back({it.fragment().text(), it.fragment().charFormat()});
    }
    return out;
}

class MarkupRichEditTest : public ::testing::Test {
protected:
    MarkupRichEditTest() : app_(TestApp()) {
        edit.SetChatFont();
        edit.SetMaxFontSize(300);
        edit.resize(300, 200);
    }
    QApplication& app_;
    TempDir dir;
    CMarkupRichEdit edit;
};

}  // namespace

TEST_F(MarkupRichEditTest, RendersEachSegmentWithItsOwnFormat) {
    edit.AppendMarkup("abc<c=255,s=400,f=黑体,e=bi>red<>plain<s=240,c=16711680,e=u>big\r\n");
    auto runs = Runs(*edit.document());
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, "abc");
    EXPECT_EQ(runs[0].format.font().pixelSize(), 12);
    EXPECT_EQ(runs[0].format.font().family(), FromGbk("宋体"));
    EXPECT_EQ(runs[1].text, "red");
    EXPECT_EQ(runs[1].format.fontFamilies().toStringList(), QStringList{FromGbk("黑体")});
    // The s value counts twentieths of a point: 400 asks for 20 points, cut to 300 / 20 = 15.
    EXPECT_DOUBLE_EQ(runs[1].format.fontPointSize(), 15.0);  // 300 twips: the cap
    // Red sits in the low byte, so 255 is red, and 16711680 (0xFF0000) further down is blue.
    EXPECT_EQ(runs[1].format.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(runs[1].format.fontWeight(), QFont::Bold);
    EXPECT_TRUE(runs[1].format.fontItalic());
    EXPECT_EQ(runs[2].text, "plain");
    EXPECT_EQ(runs[2].format.fontFamilies().toStringList(), QStringList{FromGbk("宋体")});
    EXPECT_DOUBLE_EQ(runs[2].format.fontPointSize(), 9.0);
    EXPECT_EQ(runs[2].format.foreground().color(), QColor(0, 0, 0));
    EXPECT_EQ(runs[2].format.fontWeight(), QFont::Normal);
    EXPECT_EQ(runs[3].text, "big");
    EXPECT_EQ(runs[3].format.foreground().color(), QColor(0, 0, 255));
    EXPECT_TRUE(runs[3].format.fontUnderline());
    EXPECT_FALSE(runs[3].format.isAnchor());

    // One line break per "\r\n"; text that looks like HTML stays text.
    edit.AppendMarkup("&lt;i&gt;<u\r\n");
    // Two line breaks make three blocks, the last one empty.
    EXPECT_EQ(edit.document()->blockCount(), 3);
    EXPECT_EQ(edit.document()->findBlockByNumber(1).text(), QString("&lt;i&gt;<u"));
    EXPECT_EQ(edit.toPlainText(), QString("abcredplainbig\n&lt;i&gt;<u\n"));
}

TEST_F(MarkupRichEditTest, LinksOnlyWhileEnabledAndTheLaterTextWins) {
    edit.SetLinksEnabled(false);
    edit.AppendMarkup("<e=ul,l=http://a.example/>go\r\n");
    EXPECT_FALSE(Runs(*edit.document())[0].format.isAnchor());
    // A marker value: a lookup that finds nothing must leave sign as it was.
    int sign = 7;
    EXPECT_EQ(edit.GetLinkTarget("go", &sign), "");
    EXPECT_EQ(sign, 7);

    edit.SetLinksEnabled(true);
    edit.AppendMarkup("<e=ul,l=http://first.example/>go<> <e=lp,l=http://second.example/>go\r\n");
    auto runs = Runs(*edit.document());
    bool anchored = false;
    for (const auto& r : runs) anchored |= r.format.isAnchor();
    EXPECT_TRUE(anchored);
    // Both links read "go", and the lookup has only that text to go by, so the one appended later
    // answers.
    EXPECT_EQ(edit.GetLinkTarget("go", &sign), "http://second.example/");
    EXPECT_EQ(sign, 1);

    // A press on the link reports its text and where it starts.
    std::string pressed;
    int start = -1;
    edit.SetLinkPressHandler([&](const std::string& text, int s) { pressed = text, start = s; });
    edit.AppendMarkup("<e=l,l=http://x.example/>链接文字\r\n");
    edit.show();
    QTextCursor c(edit.document());
    // End is in the empty block after the line break, so step back to the start of the link's
    // block and one character in. The caret rectangle there plus two pixels lands on the second
    // character.
    c.movePosition(QTextCursor::End);
    c.movePosition(QTextCursor::PreviousBlock);
    c.movePosition(QTextCursor::NextCharacter);
    QRect r = edit.cursorRect(c);
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, r.center() + QPoint(2, 0));
    EXPECT_EQ(pressed, "链接文字");
    // A position in the whole document, not within the line.
    EXPECT_EQ(start, c.block().position());
    int s2 = 0;
    EXPECT_EQ(edit.GetLinkTarget(pressed, &s2), "http://x.example/");
}

TEST_F(MarkupRichEditTest, FacesAreDocumentImagesAndAMissingOneIsSkipped) {
    WriteFace(dir.path(), "12.bmp", Qt::green, 20);
    // Two ways for a face to fail: 13 exists but does not decode, 99 has no file.
    dir.Write("13.bmp", "not a picture");
    edit.SetFacesDir(FolderText(dir.path()));
    edit.AppendMarkup(" 我说：<><z=12>\r\n");
    edit.AppendMarkup("<z=13>after<z=99>end\r\n");
    auto runs = Runs(*edit.document());
    ASSERT_EQ(runs.size(), 3u);  // "after" and "end" share one format
    EXPECT_EQ(runs[0].text, FromGbk(" 我说："));
    ASSERT_TRUE(runs[1].format.isImageFormat());
    QTextImageFormat image = runs[1].format.toImageFormat();
    EXPECT_EQ(image.width(), 20);
    // The picture is stored in the document under the name the image format carries, so that name
    // must find it.
    QVariant res = edit.document()->resource(QTextDocument::ImageResource, QUrl(image.name()));
    EXPECT_EQ(res.value<QImage>().pixelColor(3, 3), QColor(Qt::green));
    EXPECT_EQ(edit.document()->findBlockByNumber(1).text(), "afterend");

    edit.ClearAll();
    EXPECT_TRUE(edit.toPlainText().isEmpty());
}
