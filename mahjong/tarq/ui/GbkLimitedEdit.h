// A multi-line text edit that holds at most a number of GBK bytes: an input
// that would pass the limit is refused whole, so a two-byte character is
// never cut. Plain text only.
#pragma once

#include <QPlainTextEdit>

#include <cstddef>
#include <string>

class CGbkLimitedEdit : public QPlainTextEdit {
public:
    explicit CGbkLimitedEdit(QWidget* parent = nullptr);

    void SetLimitBytes(std::size_t bytes) { m_limit = bytes; }
    std::size_t LimitBytes() const { return m_limit; }
    // The text as GBK bytes.
    std::string GetGbkText() const;

private:
    void OnChanged();

    std::size_t m_limit = 0;  // 0: no limit
    QString m_accepted;
    int m_acceptedCursor = 0;
    bool m_reverting = false;
};
