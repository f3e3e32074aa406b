/*
 * Builds formatted runs, face pictures and clickable links at the end of a text document, and
 * turns a left press on a link back into its text. AppendMarkup has ParseMarkupLine split a line
 * into segments, and AppendSegment inserts the face of a segment before its text. Link segments
 * are also stored in m_linkMap under the key that GetLinkTarget builds, so text reported by a
 * press can be looked up again. Addresses found by InsertDetectingAddresses are anchors too, but
 * they do not enter that map.
 */
#include "client/MarkupRichEdit.h"

#include <QImage>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <filesystem>

#include "platform/Paths.h"
#include "platform/ui/QtText.h"

using platform::ui::FromGbk;
using platform::ui::ToGbk;

namespace {

// The text of a link as a press reads it back: without the line ends that
// close the segment.
std::string LinkKey(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    // "shop\r\n" gives "shop"; a text made only of line ends gives the empty key.
    return std::string(text);
}

// Red is the low byte and blue the third: 0x00FF0000 gives QColor(0, 0, 255), pure blue.
QColor FromColorRef(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

CMarkupRichEdit::CMarkupRichEdit(QWidget* parent) : QTextBrowser(parent) {
    setReadOnly(true);
    // Keeps QTextBrowser from navigating to an anchor, which would replace the chat;
    // mousePressEvent handles links instead.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    // Text is only ever written through the cursor; nothing is read as HTML.
    setAcceptRichText(false);
}

// The size is in pixels, so it does not follow the screen's DPI. The copy in m_chatFont is what
// AppendSegment gives to plain segments, so this has to run before lines are appended for them to
// use it.
void CMarkupRichEdit::SetChatFont() {
    QFont f(FromGbk("宋体"));
    f.setPixelSize(12);
    f.setWeight(QFont::Normal);
    m_chatFont = f;
    setFont(f);
    document()->setDefaultFont(f);
}

// The options are read afresh for each line, so a changed size cap or link switch affects later
// lines only.
void CMarkupRichEdit::AppendMarkup(std::string_view line) {
    MarkupOptions options;
    options.sizeCap = m_nMaxFontSize;
    options.linksEnabled = m_bLinksEnabled;
    for (const MarkupSegment& s : ParseMarkupLine(line, options)) AppendSegment(s);
    // Replacing the widget's cursor also drops any selection the user had made.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    setTextCursor(end);
    ensureCursorVisible();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void CMarkupRichEdit::AppendSegment(const MarkupSegment& s) {
    // A negative number means no face. A segment may carry a face alone, so the empty-text return
    // comes after this.
    if (s.nFace >= 0) InsertFace(s.nFace);
    if (s.text.empty()) return;
    const MARKUPFORMAT& m = s.format;
    QTextCharFormat f;
    if (m.bChatFont) {
        f.setFont(m_chatFont);
        f.setFontWeight(QFont::Normal);
        f.setFontItalic(false);
        f.setFontUnderline(false);
        f.setForeground(QColor(0, 0, 0));
    } else {
        f.setFontFamilies({FromGbk(m.szFaceName)});
        // A height of 0 or below (a value that was no number) draws as small as text goes.
        f.setFontPointSize(std::max(m.nHeight, 1) / 20.0);
        f.setForeground(FromColorRef(m.crColor));
        f.setFontWeight(m.bBold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(m.bItalic);
        f.setFontUnderline(m.bUnderline);
        if (m.bLink) {
            f.setAnchor(true);
            // A link without a target of its own points to its text, which gives anchorAt
            // something to find when it is pressed.
            f.setAnchorHref(FromGbk(m.szLinkTarget.empty() ? s.text : m.szLinkTarget));
        }
    }
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    // A markup link is already an anchor; detection would replace its target with the address
    // found in its text.
    if (m_bAutoUrlDetect && !m.bLink) {
        InsertDetectingAddresses(c, FromGbk(s.text), f);
        return;
    }
    c.insertText(FromGbk(s.text), f);
    // A press reads the link back from its line, without the line's end.
    if (m.bLink) m_linkMap[LinkKey(s.text)] = m;
}

void CMarkupRichEdit::InsertDetectingAddresses(QTextCursor& cursor, const QString& text,
                                               const QTextCharFormat& format) {
    // Web addresses as the pane can open them, printable ASCII but for blanks,
    // quotes and angle brackets; a press on one opens its text.
    static const QRegularExpression kWebAddress(QStringLiteral("https?://[\\x21\\x23-\\x3B\\x3D\\x3F-\\x7E]+"),
                                                QRegularExpression::CaseInsensitiveOption);
    qsizetype at = 0;
    for (auto it = kWebAddress.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        cursor.insertText(text.mid(at, match.capturedStart() - at), format);
        QTextCharFormat link = format;
        link.setAnchor(true);
        link.setAnchorHref(match.captured());
        link.setFontUnderline(true);
        link.setForeground(QColor(0, 0, 255));
        cursor.insertText(match.captured(), link);
        at = match.capturedEnd();
    }
    // With no match this inserts the whole text in the given format.
    cursor.insertText(text.mid(at), format);
}

void CMarkupRichEdit::InsertFace(int number) {
    std::string name = m_strFacesDir + std::to_string(number) + ".bmp";
    std::filesystem::path file = platform::ResolveCase(platform::GbkToPath(name));
    std::error_code ec;
    // A missing picture file is skipped without a message, and the segment's text is still
    // inserted.
    if (!std::filesystem::is_regular_file(file, ec)) return;
    QImage image(QString::fromStdString(file.string()));
    // A picture that does not load is left out; the rest of the line still shows.
    if (image.isNull()) return;
    // Only a name inside the document, not a place to load from: the image format refers to the
    // picture by it, and addResource ties the two together.
    QUrl url(QStringLiteral("face:%1.bmp").arg(number));
    document()->addResource(QTextDocument::ImageResource, url, image);
    QTextImageFormat f;
    f.setName(url.toString());
    f.setWidth(image.width());
    f.setHeight(image.height());
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    c.insertImage(f);
}

// The map holds one entry per text, so when two links share a text the one appended last answers
// for both.
std::string CMarkupRichEdit::GetLinkTarget(std::string_view linkText, int* signedFlag) const {
    auto it = m_linkMap.find(LinkKey(linkText));
    if (it == m_linkMap.end()) return {};
    if (signedFlag) *signedFlag = it->second.bSigned;
    return it->second.szLinkTarget;
}

void CMarkupRichEdit::ClearAll() { document()->clear(); }

void CMarkupRichEdit::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || anchorAt(event->position().toPoint()).isEmpty()) {
        QTextBrowser::mousePressEvent(event);
        return;
    }
    // The link's whole run of anchor characters in its line, around the press.
    int pos = cursorForPosition(event->position().toPoint()).position();
    QTextBlock block = document()->findBlock(pos);
    std::vector<QTextFragment> frags;
    for (auto it = block.begin(); !it.atEnd(); ++it) frags.push_back(it.fragment());
    std::size_t hit = frags.size();
    // A cursor position lies between characters, and a press on the right half of a character
    // gives the position after it. Trying pos - 1 as well catches a press on the end of a link's
    // last character.
    for (int probe : {pos, pos - 1}) {
        for (std::size_t i = 0; i < frags.size() && hit == frags.size(); ++i) {
            const QTextFragment& f = frags[i];
            if (f.charFormat().isAnchor() && probe >= f.position() && probe < f.position() + f.length()) hit = i;
        }
    }
    if (hit == frags.size()) {
        QTextBrowser::mousePressEvent(event);
        return;
    }
    // One link can span several fragments, since a fragment ends where the format changes, so the
    // run is widened both ways over neighbouring anchors.
    std::size_t first = hit, last = hit;
    while (first > 0 && frags[first - 1].charFormat().isAnchor()) --first;
    while (last + 1 < frags.size() && frags[last + 1].charFormat().isAnchor()) ++last;
    QString text;
    for (std::size_t i = first; i <= last; ++i) text += frags[i].text();
    event->accept();
    // The base class does not see this press, so it starts no selection. The start is a position
    // in the whole document, not in the line.
    if (m_onLinkPress) m_onLinkPress(ToGbk(text), frags[first].position());
}
