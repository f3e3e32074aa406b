// CImageButton: the flat icon button of the game client (the chat pane's face
// button, every cell of the face picker). It paints one icon centred on a
// plain background whose colour follows the state: hover or pressed, focus,
// normal. It shows no caption and carries a tooltip. The button owns its icon.
//
// Colours are 0x00BBGGRR in six slots: 0 hover/pressed background, 1 hover
// text, 2 normal background, 3 normal text, 4 focus background, 5 focus text.
// The text slots are kept like the others; no caption is painted.
//
// Hovering starts on entering or moving over the button unless the left
// button is held (a press that began elsewhere), and ends on leaving, losing
// the focus or being hidden. A double click counts as a second press.
#pragma once

#include <QAbstractButton>
#include <QIcon>

#include <array>
#include <cstdint>

#include "client/core/ClientUtil.h"

class CImageButton : public QAbstractButton {
public:
    enum Result { kOk = 0, kIconUnreadable = 1, kBadIndex = 3, kBadShift = 5 };
    static constexpr int kColorSlots = 6;

    explicit CImageButton(QWidget* parent = nullptr);

    // Loads the picture file as the icon at its own size; a file that does not
    // load gives kIconUnreadable and leaves no icon.
    int SetIcon(const QString& pictureFile);
    // Takes the icon; a null icon only clears it. An icon that has no size
    // gives kIconUnreadable and is dropped.
    int SetIcon(const QIcon& icon);
    int SetColor(std::uint8_t index, ColorRef color, bool repaint);
    int ShiftColor(std::uint8_t index, std::int16_t shift, bool repaint);
    // Every slot back to the system's button and button-text colours.
    int ResetColors(bool repaint);
    // GBK text; null changes nothing. The tip shows only while active.
    void SetTipText(const char* text, bool activate);

    ColorRef Color(int index) const { return m_colors[static_cast<std::size_t>(index)]; }
    QSize IconSize() const { return m_iconSize; }
    bool IsHovering() const { return m_hovering; }
    QString TipText() const { return m_tipText; }
    bool TipActive() const { return m_tipActive; }

    QSize sizeHint() const override;

    // Where the icon's top left lands in an item rectangle: centred, and one
    // pixel right and down while pressed.
    static QPoint IconOrigin(const QRect& item, QSize icon, bool pressed);
    // The shift actually applied to all three channels of `color`.
    static ColorRef ShiftedColor(ColorRef color, int shift);

protected:
    virtual void PaintBackground(QPainter& p, const QRect& rect);
    virtual int PaintBorder(QPainter& p, const QRect& rect);
    virtual void PaintIcon(QPainter& p, const QRect& item, bool pressed);

    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BeginHover(bool leftButtonDown);
    void EndHover();

    std::array<ColorRef, kColorSlots> m_colors{};
    QIcon m_icon;
    QSize m_iconSize;
    QString m_tipText;
    bool m_tipActive = false;
    bool m_hovering = false;
    bool m_flat = true;
    bool m_borderHook = true;
};
