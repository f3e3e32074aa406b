/*
 * Draws a text label as a clickable link and hands clicks to the owner's handler. Setters and
 * mouse events change the stored colours and the hover and visited flags, then go through
 * UpdateLook, which puts the one colour picked by CurrentTextColor into the label's palette.
 * Subclass fills in the link text, cursor and tooltip that the owner left unset, at the latest
 * when the control is first shown.
 */
#include "client/HoverLink.h"

#include <QMouseEvent>
#include <QPalette>
#include <QTextDocument>

#include "platform/Gbk.h"

namespace {

QString FromGbk(std::string_view gbk) { return QString::fromStdString(platform::GbkToUtf8(gbk)); }

// Qt shows a tooltip that looks like markup as rich text; a player's name
// must show as it stands, so such a text is escaped.
QString PlainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    return "<p style='white-space:pre'>" + text.toHtmlEscaped() + "</p>";
}

}  // namespace

CHoverLink::CHoverLink(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);  // names of players are shown as they are
    setAutoFillBackground(false);
    setAttribute(Qt::WA_Hover, true);
    UpdateLook();
}

void CHoverLink::SetWindowText(std::string_view gbk) { setText(FromGbk(gbk)); }

void CHoverLink::SetLinkText(std::string_view gbk) {
    m_linkText = std::string(gbk);
    // Before Subclass has run only the text is stored; Subclass builds the tooltip then.
    if (m_subclassed) setToolTip(PlainToolTip(m_linkText.empty() ? text() : FromGbk(m_linkText)));
}

void CHoverLink::SetColors(ColorRef normal, ColorRef visited, ColorRef hover) {
    m_normal = normal;
    m_visited = visited;
    m_hover = hover;
    UpdateLook();
}

void CHoverLink::SetOverCursor(std::optional<QCursor> cursor) {
    m_cursor = std::move(cursor);
    // Set even for an empty cursor, so Subclass does not put the hand over an explicit choice of
    // none.
    m_cursorSet = true;
    if (m_cursor) setCursor(*m_cursor);
    else unsetCursor();
}

void CHoverLink::SetVisited(bool visited) {
    m_isVisited = visited;
    UpdateLook();
}

void CHoverLink::Subclass() {
    if (m_subclassed) return;
    m_subclassed = true;
    // The text is copied once: a later SetWindowText changes the label but not the tooltip.
    if (m_linkText.empty()) m_linkText = platform::Utf8ToGbk(text().toStdString());
    setFont(QFont(font()));
    if (!m_cursorSet) SetOverCursor(QCursor(Qt::PointingHandCursor));
    setToolTip(PlainToolTip(FromGbk(m_linkText)));
}

QColor CHoverLink::CurrentTextColor() const {
    if (m_hovering) {
        // The marker must be tested before the channels are split, or 0xFFFFFFFF would come out as
        // white.
        if (m_hover == kSystemHighlight) return palette().color(QPalette::Highlight);
        return QColor(m_hover & 0xFF, (m_hover >> 8) & 0xFF, (m_hover >> 16) & 0xFF);
    }
    const ColorRef c = m_isVisited ? m_visited : m_normal;
    // The lowest byte is red: 0x00EE0000 gives red 0, green 0, blue 238.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void CHoverLink::UpdateLook() {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, CurrentTextColor());
    setPalette(pal);
    update();
}

void CHoverLink::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    if (!m_hovering) {
        m_hovering = true;
        UpdateLook();
        repaint();
    }
}

void CHoverLink::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    if (m_hovering) {
        m_hovering = false;
        UpdateLook();
        repaint();
    }
}

void CHoverLink::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // The release also arrives when the pointer has been dragged off the label; the position test
    // drops that click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onCommand) {
        m_onCommand(m_id);
    }
}

void CHoverLink::showEvent(QShowEvent* event) {
    Subclass();
    QLabel::showEvent(event);
}
