/*
 * Measures and paints the items of an icon menu in place of the base style. For each item the
 * style finds the record behind the action, turns it into a plain state and passes that to
 * DrawIconMenuItem, which picks the classic or the flat look from the shared system values.
 * Measuring and painting read the same values and cell sizes, so a change to one layout has to be
 * carried into the other. Anything that is not an item of an owner-drawn menu goes to the base
 * style.
 */
#include "client/IconMenuStyle.h"

#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include <algorithm>

#include "client/IconMenu.h"

namespace {

IconMenuSystem& System() {
    // Built on first use, so its QFont is not created during static initialisation, before the
    // application exists.
    static IconMenuSystem sys;
    return sys;
}

QColor Q(ColorRef c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Rectangles here are left, top, right, bottom with right and bottom outside.
void Fill(QPainter& p, int l, int t, int r, int b, ColorRef c) {
    if (r > l && b > t) p.fillRect(QRect(l, t, r - l, b - t), Q(c));
}

void Frame(QPainter& p, int l, int t, int r, int b, ColorRef topLeft, ColorRef bottomRight) {
    if (r - l < 2 || b - t < 2) return;
    // The top and left lines stop one pixel short, so the top right and bottom left corners take
    // the bottomRight colour.
    Fill(p, l, t, r - 1, t + 1, topLeft);
    Fill(p, l, t, l + 1, b - 1, topLeft);
    Fill(p, l, b - 1, r, b, bottomRight);
    Fill(p, r - 1, t, r, b, bottomRight);
}

void Tick(QPainter& p, int x, int y, ColorRef c) {
    // Top offset of each column of the mark: three columns step down, four step back up. Each is 3
    // pixels high, so the tick fills a 7 by 7 square.
    static constexpr int kStart[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i) Fill(p, x + i, y + kStart[i], x + i + 1, y + kStart[i] + 3, c);
}

void Etched(QPainter& p, int l, int r, int y, const IconMenuSystem& sys) {
    Fill(p, l, y, r, y + 1, sys.crBtnShadow);
    Fill(p, l, y + 1, r, y + 2, sys.crBtnHighlight);
}

void Text(QPainter& p, int l, int t, int r, int b, const QString& text, ColorRef c, const IconMenuSystem& sys,
          bool bold) {
    if (text.isEmpty()) return;
    QFont f = sys.menuFont;
    if (bold) f.setWeight(QFont::Bold);
    p.setFont(f);
    p.setPen(Q(c));
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    // Text before the first tab is set left and text after the last tab right; whatever lies
    // between two tabs is not drawn. "A\tB\tC" shows A and C.
    const qsizetype first = text.indexOf(u'\t');
    if (first < 0) {
        p.drawText(QRect(l, t, r - l, b - t), flags | Qt::AlignLeft, text);
        return;
    }
    const qsizetype last = text.lastIndexOf(u'\t');
    p.drawText(QRect(l, t, r - l, b - t), flags | Qt::AlignLeft, text.left(first));
    // The right-hand part ends one picture width before the item's edge.
    const int right = r - kIconMenuPicW;
    if (right > l) p.drawText(QRect(l, t, right - l, b - t), flags | Qt::AlignRight, text.mid(last + 1));
}

// Raised look: the whole item is laid in the face colour and the highlight goes over it. The
// offset o moves the picture or check cell down to the middle of a tall item.
void DrawClassic(QPainter& p, int L, int T, int R, int B, int o, const IconMenuItemState& st,
                 const IconMenuSystem& sys) {
    constexpr int W = kIconMenuPicW, H = kIconMenuPicH;
    const ColorRef F = sys.cr3dFace;
    Fill(p, L, T, R, B, F);
    if (st.bSeparator) {
        Etched(p, L, R, T + (B - T) / 2, sys);
        return;
    }
    const bool mark = st.bHasPicture || st.bChecked;
    // With a picture or check mark the highlight starts at L + 21, just past the cell, which keeps
    // its own background.
    if (st.bSelected) Fill(p, mark ? L + W + 5 : L, T, R, B, sys.crHighlight);
    if (st.bHasPicture) {
        Fill(p, L + 1, T + o + 1, L + W + 3, T + o + H + 3, F);
        // Light above and dark below makes the picture look raised; the check box below swaps the
        // two and looks sunken.
        if (st.bSelected) Frame(p, L, T + o, L + W + 4, T + o + H + 4, sys.crBtnHighlight, sys.crBtnShadow);
        if (!st.picture.isNull()) p.drawPixmap(L + 2, T + o + 2, st.picture);
    } else if (st.bChecked) {
        const int l = L + 1, t = T + o + 2, r = L + W + 1, b = T + o + H + 2;
        Fill(p, l, t, r, b, st.bSelected ? sys.crMenu : sys.cr3dLight);
        Frame(p, l, t, r, b, sys.crBtnShadow, sys.crBtnHighlight);
        Tick(p, l + 4, t + 4, sys.crMenuText);
    }
    const int tl = L + W + 9, tt = T + 1, tb = B - 1;
    if (st.bDisabled && !st.bSelected) {
        // The light copy, one pixel right and down, must be drawn first so that the grey text
        // covers it and looks engraved.
        Text(p, tl + 1, tt + 1, R + 1, tb + 1, st.strText, sys.crBtnHighlight, sys, st.bDefault);
        Text(p, tl, tt, R, tb, st.strText, CIconMenu::kGreyText, sys, st.bDefault);
    } else {
        // A disabled item gets here only when selected; its text then takes the face colour on the
        // highlight.
        const ColorRef c = st.bDisabled ? F : st.bSelected ? sys.crHighlightText : sys.crMenuText;
        Text(p, tl, tt, R, tb, st.strText, c, sys, st.bDefault);
    }
}

void DrawFlat(QPainter& p, int L, int T, int R, int B, int o, const IconMenuItemState& st, const IconMenuSystem& sys) {
    constexpr int W = kIconMenuPicW, H = kIconMenuPicH;
    const ColorRef F = sys.cr3dFace, M = sys.crMenu, C = sys.crHighlight;
    // A disabled item is not lit in this look, even under the pointer.
    const bool selected = st.bSelected && !st.bDisabled;
    if (selected) {
        // The default highlight (10, 36, 106) lightened by 0.7 gives (181, 189, 210); the frame
        // keeps the full colour.
        Fill(p, L, T, R, B, Lighten(C, 0.7));
        Frame(p, L, T, R, B, C, C);
    } else {
        Fill(p, L, T, R, B, M);
        // The strip of 21 pixels in the face colour forms the picture column, repeated by each
        // item to run down the menu.
        Fill(p, L, T, L + W + 5, B, F);
    }
    if (st.bSeparator) {
        // The line starts where the texts do and leaves the column unbroken.
        Etched(p, L + W + 9, R, T + (B - T) / 2, sys);
        return;
    }
    if (st.bHasPicture) {
        Fill(p, L + 1, T + o + 1, L + W + 3, T + o + H + 3, selected ? Lighten(C, 0.7) : F);
        if (!st.picture.isNull()) p.drawPixmap(L + 3, T + o + 2, st.picture);
    } else if (st.bChecked) {
        const int l = L + 2, t = T + o + 2, r = L + W + 2, b = T + o + H + 3;
        Fill(p, l, t, r, b, Lighten(C, 0.85));
        Frame(p, l, t, r, b, C, C);
        Tick(p, l + 5, t + 4, sys.crMenuText);
    }
    Text(p, L + W + 9, T + 1, R, B - 1, st.strText, st.bDisabled ? CIconMenu::kGreyText : sys.crMenuText, sys,
         st.bDefault);
}

}  // namespace

const IconMenuSystem& GetIconMenuSystem() { return System(); }
void SetIconMenuSystem(const IconMenuSystem& sys) { System() = sys; }

ColorRef Lighten(ColorRef colour, double f) {
    // Written as a negation so that NaN is turned away as well.
    if (!(f > 0.0 && f <= 1.0)) return colour;
    ColorRef out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int v = static_cast<int>((colour >> shift) & 0xFF);
        // Each channel moves towards 255 by the share f: 106 at 0.7 gives 210.3, stored as 210. At
        // f = 1 the result is white.
        out |= static_cast<ColorRef>(static_cast<int>(v + f * (255 - v))) << shift;
    }
    return out;
}

// The flat look needs a menu colour different from the face colour, or its picture column could
// not be seen.
bool IconMenuUsesClassicLook(const IconMenuSystem& sys) { return sys.bPalette || sys.cr3dFace == sys.crMenu; }

QSize MeasureIconMenuItem(const QString& text, bool bSeparator, const IconMenuSystem& sys) {
    if (bSeparator) return {0, sys.cyMenu / 2};
    QString plain = text;
    // A tab counts as one space, so the width covers the texts on both sides of it.
    plain.replace(u'\t', u' ');
    const int w = text.isEmpty() ? 0 : QFontMetrics(sys.menuFont).horizontalAdvance(plain);
    // A text 50 wide needs 50 + 32 + 1 = 83 pixels. The height is at least 19, the picture with
    // two pixels above and below.
    return {w + 2 * kIconMenuPicW + 1, std::max(sys.cyMenu, kIconMenuPicH + 4)};
}

void DrawIconMenuItem(QPainter& p, const QRect& rect, const IconMenuItemState& st, const IconMenuSystem& sys) {
    // QRect::right() is the last pixel inside, so the outside edges are computed from width and
    // height.
    const int L = rect.left(), T = rect.top(), R = L + rect.width(), B = T + rect.height();
    // A 25 pixel item has 6 to spare over the 19 pixel cell and moves it down by 3; a lower item
    // uses 0.
    const int o = std::max(0, (B - T - kIconMenuPicH - 4) / 2);
    p.save();
    if (IconMenuUsesClassicLook(sys)) {
        DrawClassic(p, L, T, R, B, o, st, sys);
    } else if (st.bDisabled && !rect.isEmpty()) {
        // Disabled flat items are painted apart and copied in one step.
        QImage off(rect.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined content until it is filled.
        off.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the image is drawn. The item starts at 0, 0
            // here, and o still fits because it is relative to the top.
            QPainter op(&off);
            DrawFlat(op, 0, 0, rect.width(), rect.height(), o, st, sys);
        }
        p.drawImage(rect.topLeft(), off);
    } else {
        DrawFlat(p, L, T, R, B, o, st, sys);
    }
    p.restore();
}

QSize IconMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* opt, const QSize& size,
                                      const QWidget* widget) const {
    const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(opt);
    if (type == CT_MenuItem && mi && m_owner.IsOwnerDrawn()) {
        // QMenu drops items of zero width; the menu is as wide as its widest
        // item anyway, so a separator asks for one pixel.
        return MeasureIconMenuItem(mi->text, mi->menuItemType == QStyleOptionMenuItem::Separator, GetIconMenuSystem())
            .expandedTo(QSize(1, 0));
    }
    return QProxyStyle::sizeFromContents(type, opt, size, widget);
}

void IconMenuStyle::drawControl(ControlElement element, const QStyleOption* opt, QPainter* p,
                                const QWidget* widget) const {
    const auto* menu = qobject_cast<const QMenu*>(widget);
    const CIconMenuData* data = nullptr;
    // The style option does not carry the action, so it is looked up by the middle of the item's
    // rectangle.
    if (element == CE_MenuItem && menu && m_owner.IsOwnerDrawn())
        data = m_owner.FindData(menu->actionAt(opt->rect.center()));
    if (!data) {
        QProxyStyle::drawControl(element, opt, p, widget);
        return;
    }
    IconMenuItemState st;
    st.strText = data->strText;
    st.bSeparator = data->command == 0 && !(data->nFlags & MF_POPUP);
    st.bHasPicture = data->bHasPicture;
    st.picture = data->picture;
    // Read from the action, not from nFlags, because Qt toggles a checkable action when it is
    // chosen.
    st.bChecked = data->action && data->action->isChecked();
    st.bDisabled = !(opt->state & State_Enabled);
    st.bSelected = (opt->state & State_Selected) != 0;
    // Command 0 stands for no default item, so separators must not match it.
    st.bDefault = data->command != 0 && data->command == m_owner.GetDefaultItem();
    DrawIconMenuItem(*p, opt->rect, st, GetIconMenuSystem());
}

int IconMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* opt, const QWidget* widget) const {
    switch (metric) {
        case PM_MenuPanelWidth:
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuDesktopFrameWidth:
            // Without margins the items reach the menu's edges, and the picture column and
            // highlight run the full width.
            if (m_owner.IsOwnerDrawn()) return 0;
            break;
        default: break;
    }
    return QProxyStyle::pixelMetric(metric, opt, widget);
}
