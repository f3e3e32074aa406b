/*
 * Paints a button with an optional centred icon on a background that follows its hover, press and
 * focus state. Mouse, focus and hide events end in BeginHover or EndHover, which flip one flag and
 * ask for a repaint; paintEvent then picks the colour slot from that flag. The colours start from
 * the system palette, can be set or shifted one slot at a time, and are all reset when the
 * application palette changes.
 */
#include "client/ImageButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextDocument>

#include <algorithm>

#include "platform/ui/QtText.h"

namespace {

// Channel 0 is red, the lowest byte, then green and blue.
int Channel(ColorRef c, int i) { return static_cast<int>((c >> (8 * i)) & 0xFF); }

QColor ToQColor(ColorRef c) { return QColor(Channel(c, 0), Channel(c, 1), Channel(c, 2)); }

ColorRef FromQColor(const QColor& c) {
    return MakeRgb(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                   static_cast<std::uint8_t>(c.blue()));
}

}  // namespace

CImageButton::CImageButton(QWidget* parent) : QAbstractButton(parent) {
    // Without tracking, moves arrive only while a button is held, and mouseMoveEvent could not
    // light the button.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    ResetColors(false);
    // Palette changes are announced to the application object, so eventFilter has to listen there.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    // A click takes the focus; the owner still gets clicked() as usual.
    connect(this, &QAbstractButton::clicked, this, [this] { setFocus(Qt::MouseFocusReason); });
}

int CImageButton::SetIcon(const QString& pictureFile) {
    QPixmap pix;
    if (!pix.load(pictureFile)) {
        // A file that does not load also removes the icon shown before.
        SetIcon(QIcon());
        return kIconUnreadable;
    }
    return SetIcon(QIcon(pix));
}

int CImageButton::SetIcon(const QIcon& icon) {
    // Cleared first, so an unusable icon leaves none. A null icon is a valid way to remove it and
    // answers kOk.
    m_icon = QIcon();
    m_iconSize = QSize();
    if (!icon.isNull()) {
        const auto sizes = icon.availableSizes();
        if (sizes.isEmpty() || sizes.front().isEmpty()) {
            update();
            return kIconUnreadable;
        }
        m_icon = icon;
        // Of several sizes the first listed one is used, for painting as well as for sizeHint.
        m_iconSize = sizes.front();
    }
    update();
    return kOk;
}

int CImageButton::SetColor(std::uint8_t index, ColorRef color, bool repaint) {
    if (index >= kColorSlots) return kBadIndex;
    // Drops the unused top byte, so a stored colour is just its three channels.
    m_colors[index] = color & 0xFFFFFF;
    if (repaint) update();
    return kOk;
}

ColorRef CImageButton::ShiftedColor(ColorRef color, int shift) {
    const int r = Channel(color, 0), g = Channel(color, 1), b = Channel(color, 2);
    // The shift is cut to the room of the tightest channel and applied alike to all three, which
    // keeps the differences between them. (200, 100, 50) shifted by 80 moves by 55 to (255, 155,
    // 105); by -80 it moves by -50 to (150, 50, 0).
    const int h = shift > 0 ? std::min({shift, 255 - r, 255 - g, 255 - b}) : std::max({shift, -r, -g, -b});
    return MakeRgb(static_cast<std::uint8_t>(r + h), static_cast<std::uint8_t>(g + h),
                   static_cast<std::uint8_t>(b + h));
}

int CImageButton::ShiftColor(std::uint8_t index, std::int16_t shift, bool repaint) {
    if (index >= kColorSlots) return kBadIndex;
    if (shift < -255 || shift > 255) return kBadShift;
    // Works on the current colour, so shifts add up. A cut shift is not undone by its opposite: 80
    // and then -80 turns (200, 100, 50) into (175, 75, 25).
    m_colors[index] = ShiftedColor(m_colors[index], shift);
    if (repaint) update();
    return kOk;
}

int CImageButton::ResetColors(bool repaint) {
    const QPalette system = QApplication::palette(this);
    const ColorRef face = FromQColor(system.color(QPalette::Button));
    const ColorRef text = FromQColor(system.color(QPalette::ButtonText));
    // Even slots are backgrounds and odd slots texts; PaintBackground picks among 0, 2 and 4.
    for (int i = 0; i < kColorSlots; ++i) m_colors[static_cast<std::size_t>(i)] = i % 2 == 0 ? face : text;
    if (repaint) update();
    return kOk;
}

void CImageButton::SetTipText(const char* text, bool activate) {
    // Null leaves the tip as it is. With activate false the text is stored but no tooltip shows.
    if (!text) return;
    m_tipText = platform::ui::FromGbk(text);
    m_tipActive = activate;
    // Names and remarks are shown as they stand, never as rich text.
    setToolTip(activate ? Qt::convertFromPlainText(m_tipText, Qt::WhiteSpaceNormal) : QString());
}

// Two pixels are left on each side of the icon; with no icon the button asks for 24 by 24.
QSize CImageButton::sizeHint() const { return m_iconSize.isValid() ? m_iconSize + QSize(4, 4) : QSize(24, 24); }

QPoint CImageButton::IconOrigin(const QRect& item, QSize icon, bool pressed) {
    // A 16 pixel icon in a 24 pixel button starts at 4, or at 5 while pressed. An icon larger than
    // the button gets a negative offset and spills over on both sides.
    QPoint at(item.left() + (item.width() - icon.width()) / 2, item.top() + (item.height() - icon.height()) / 2);
    if (pressed) at += QPoint(1, 1);
    return at;
}

void CImageButton::PaintBackground(QPainter& p, const QRect& rect) {
    int slot = 2;
    // Hover or press wins over focus, so a focused button still lights up.
    if (m_hovering || isDown()) {
        slot = 0;
    } else if (hasFocus()) {
        slot = 4;
    }
    p.fillRect(rect, ToQColor(m_colors[static_cast<std::size_t>(slot)]));
}

int CImageButton::PaintBorder(QPainter&, const QRect&) { return 0; }

void CImageButton::PaintIcon(QPainter& p, const QRect& item, bool pressed) {
    const QPoint at = IconOrigin(item, m_iconSize, pressed);
    const QIcon::Mode mode = !isEnabled() ? QIcon::Disabled : QIcon::Normal;
    const QPixmap pix = m_icon.pixmap(m_iconSize, 1.0, mode);
    p.drawPixmap(at, pix);
}

void CImageButton::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0) return;
    QPainter p(this);
    const QRect item = rect();
    const bool pressed = isDown();
    // The background fills the whole button, so it has to come before the border and the icon.
    PaintBackground(p, item);
    if (m_borderHook && (pressed || m_hovering)) PaintBorder(p, item);
    if (!m_icon.isNull()) PaintIcon(p, item, pressed);
}

void CImageButton::BeginHover(bool leftButtonDown) {
    // A press that began elsewhere and drags over the button leaves it unlit.
    if (leftButtonDown && !m_hovering) return;
    // With m_flat off the hover flag is never raised, and only a press or the focus changes the
    // background.
    if (!m_flat || m_hovering) return;
    m_hovering = true;
    update();
}

void CImageButton::EndHover() {
    if (m_flat && m_hovering) {
        m_hovering = false;
        update();
    }
}

void CImageButton::enterEvent(QEnterEvent* e) {
    QAbstractButton::enterEvent(e);
    BeginHover(QApplication::mouseButtons() & Qt::LeftButton);
}

void CImageButton::leaveEvent(QEvent* e) {
    QAbstractButton::leaveEvent(e);
    EndHover();
}

void CImageButton::mouseMoveEvent(QMouseEvent* e) {
    QAbstractButton::mouseMoveEvent(e);
    if (rect().contains(e->position().toPoint())) {
        // When a held press is dragged off and back, the hover flag stays off until the left
        // button is up; meanwhile isDown() alone can light the background.
        BeginHover(e->buttons() & Qt::LeftButton);
    } else {
        EndHover();
    }
}

void CImageButton::mouseDoubleClickEvent(QMouseEvent* e) {
    // A quick second click is a second click.
    mousePressEvent(e);
}

void CImageButton::focusOutEvent(QFocusEvent* e) {
    QAbstractButton::focusOutEvent(e);
    // Losing the focus also ends the hover, even with the pointer still inside; the next move over
    // the button lights it again.
    EndHover();
}

void CImageButton::hideEvent(QHideEvent* e) {
    QAbstractButton::hideEvent(e);
    // Clears the flag in case no leave event comes, so the button is not still lit when shown
    // again.
    EndHover();
}

bool CImageButton::eventFilter(QObject* watched, QEvent* e) {
    // A change of the system colours, which the application hears of,
    // replaces the owner's colours too; a palette given to the button or its
    // parent does not.
    if (watched == QCoreApplication::instance() && e->type() == QEvent::ApplicationPaletteChange) ResetColors(true);
    // The event is passed on and not consumed, so other receivers get the palette change too.
    return QAbstractButton::eventFilter(watched, e);
}
