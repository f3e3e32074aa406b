// A static text that looks and behaves like a link: its text changes colour
// while the mouse is over it, it shows a hand cursor and a tooltip. It opens
// nothing itself; a click is reported to its owner with the control's id,
// as a command from a child control. Colours are 0x00BBGGRR; texts GBK.
#pragma once

#include <QCursor>
#include <QLabel>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/ClientUtil.h"

class CHoverLink : public QLabel {
public:
    // As the hover colour: the system highlight colour.
    static constexpr ColorRef kSystemHighlight = 0xFFFFFFFF;

    explicit CHoverLink(QWidget* parent = nullptr);

    void SetWindowText(std::string_view gbk);
    // The tooltip text; empty means the window text.
    void SetLinkText(std::string_view gbk);
    void SetDlgCtrlID(int id) { m_id = id; }
    int GetDlgCtrlID() const { return m_id; }
    // The owner's command handler, called with the id on a click.
    void SetCommandHandler(std::function<void(int id)> handler) { m_onCommand = std::move(handler); }

    void SetColors(ColorRef normal, ColorRef visited, ColorRef hover = kSystemHighlight);
    // The cursor shown over the link; none leaves the parent's cursor.
    void SetOverCursor(std::optional<QCursor> cursor);
    void SetVisited(bool visited);

    // Takes over the control: the window text as link text when none is
    // set, a copy of the font, the hand cursor when none is set, the
    // tooltip. Runs by itself when the control is first shown.
    void Subclass();

    bool IsHovering() const { return m_hovering; }
    QColor CurrentTextColor() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void UpdateLook();

    ColorRef m_normal = MakeRgb(0, 0, 238);
    ColorRef m_visited = MakeRgb(85, 26, 139);
    ColorRef m_hover = kSystemHighlight;
    bool m_hovering = false;
    bool m_isVisited = false;
    bool m_subclassed = false;
    bool m_cursorSet = false;  // SetOverCursor was called (with a cursor or none)
    std::optional<QCursor> m_cursor;
    std::string m_linkText;
    int m_id = 0;
    std::function<void(int)> m_onCommand;
};
