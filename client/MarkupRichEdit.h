// CMarkupRichEdit: the chat display. A read-only QTextBrowser that appends
// chat markup lines (client/core/ChatMarkup.h) as runs of formatted text and face
// pictures, written only through QTextCursor, never as HTML, so nothing a
// player types can become markup of the widget. Links are kept in a map
// keyed by their exact text (less the line ends that close a segment); a
// press on a link reports that text. The view
// always follows the end of the text. UI thread only.
#pragma once

#include <QTextBrowser>

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "client/core/ChatMarkup.h"

class CMarkupRichEdit : public QTextBrowser {
public:
    explicit CMarkupRichEdit(QWidget* parent = nullptr);

    // Appends one markup line (GBK). The line brings its own line ends.
    void AppendMarkup(std::string_view line);

    void SetMaxFontSize(int twips) { m_nMaxFontSize = twips; }
    int GetMaxFontSize() const { return m_nMaxFontSize; }
    // Folder of the "z=" pictures (GBK), ending in a separator.
    void SetFacesDir(std::string_view dir) { m_strFacesDir = dir; }
    const std::string& GetFacesDir() const { return m_strFacesDir; }
    void SetLinksEnabled(bool on) { m_bLinksEnabled = on; }
    bool GetLinksEnabled() const { return m_bLinksEnabled; }
    // Automatic address detection: while it is on, web addresses in
    // appended text that is no link of its own become links to themselves.
    virtual void SetAutoURLDetect(bool on) { m_bAutoUrlDetect = on; }
    // The chat font: "宋体", 12 pixels, normal weight; the font of plain text.
    void SetChatFont();

    // The target stored for a link text (GBK), empty when the text is no
    // link; `signedFlag` is written only when the text is found.
    std::string GetLinkTarget(std::string_view linkText, int* signedFlag) const;

    // A left press on a link: the link's text (GBK) and its start position.
    void SetLinkPressHandler(std::function<void(const std::string& text, int start)> handler) {
        m_onLinkPress = std::move(handler);
    }
    // Empties the display; the link map stays.
    void ClearAll();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void AppendSegment(const MarkupSegment& segment);
    void InsertDetectingAddresses(QTextCursor& cursor, const QString& text, const QTextCharFormat& format);
    void InsertFace(int number);

    int m_nMaxFontSize = 2000;
    std::string m_strFacesDir;
    bool m_bLinksEnabled = true;
    bool m_bAutoUrlDetect = false;
    QFont m_chatFont;
    std::map<std::string, MARKUPFORMAT> m_linkMap;
    std::function<void(const std::string&, int)> m_onLinkPress;
};
