/*
 * Checks the whole text after each change and restores the last accepted text and cursor when its
 * GBK form is too long.
 */
#include "mahjong/tarq/ui/GbkLimitedEdit.h"

#include <QTextCursor>

#include "platform/ui/QtText.h"

CGbkLimitedEdit::CGbkLimitedEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { OnChanged(); });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!m_reverting) m_acceptedCursor = textCursor().position();
    });
}

std::string CGbkLimitedEdit::GetGbkText() const { return platform::ui::ToGbk(toPlainText()); }

void CGbkLimitedEdit::OnChanged() {
    // setPlainText below signals a change itself and would re-enter here.
    if (m_reverting) return;
    const QString now = toPlainText();
    // With a limit of 60, thirty two-byte characters pass; one more makes 62 and is refused.
    if (m_limit == 0 || platform::ui::ToGbk(now).size() <= m_limit) {
        m_accepted = now;
        m_acceptedCursor = textCursor().position();
        return;
    }
    // Refused: back to the text before the input, the cursor where it was.
    m_reverting = true;
    setPlainText(m_accepted);
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::min(m_acceptedCursor, static_cast<int>(m_accepted.size())));
    setTextCursor(cursor);
    m_reverting = false;
}
