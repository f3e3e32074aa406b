// The icon menu's painting: the system colours and metrics it reads, the
// Lighten rule, and DrawIconMenuItem, which paints one item in the classic
// raised look or the flat look. Tests set the metrics to reach both looks.
// IconMenuStyle is the QProxyStyle that measures and draws the items of a
// CIconMenu's QMenu. User-interface thread only.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QProxyStyle>
#include <QString>

#include "client/core/ClientUtil.h"

class CIconMenu;

struct IconMenuSystem {
    ColorRef crMenu = MakeRgb(255, 255, 255);
    ColorRef crMenuText = MakeRgb(0, 0, 0);
    ColorRef cr3dFace = MakeRgb(212, 208, 200);
    ColorRef cr3dLight = MakeRgb(212, 208, 200);
    ColorRef crHighlight = MakeRgb(10, 36, 106);
    ColorRef crHighlightText = MakeRgb(255, 255, 255);
    ColorRef crBtnHighlight = MakeRgb(255, 255, 255);
    ColorRef crBtnShadow = MakeRgb(128, 128, 128);
    int cyMenu = 19;        // SM_CYMENU
    bool bPalette = false;  // a 256-colour (palette) display
    QFont menuFont;
};

// The current system values; SetIconMenuSystem replaces them (tests, or a
// change of system colours).
const IconMenuSystem& GetIconMenuSystem();
void SetIconMenuSystem(const IconMenuSystem& sys);

// v + f * (255 - v) per channel, truncated; f outside (0, 1] leaves it.
ColorRef Lighten(ColorRef colour, double f);

inline constexpr int kIconMenuPicW = 16;
inline constexpr int kIconMenuPicH = 15;

struct IconMenuItemState {
    QString strText;
    bool bSeparator = false;
    bool bHasPicture = false;  // SetItemImage was called, even with no picture
    QPixmap picture;           // may be null
    bool bChecked = false;
    bool bDisabled = false;
    bool bSelected = false;
    bool bDefault = false;
};

bool IconMenuUsesClassicLook(const IconMenuSystem& sys);
// Paints the item into rect (left L, top T, right L+width, bottom T+height).
void DrawIconMenuItem(QPainter& p, const QRect& rect, const IconMenuItemState& st, const IconMenuSystem& sys);
// Width and height of an item: separators 0 x cyMenu/2; others text + 2W + 1
// by max(cyMenu, H + 4).
QSize MeasureIconMenuItem(const QString& text, bool bSeparator, const IconMenuSystem& sys);

class IconMenuStyle : public QProxyStyle {
public:
    explicit IconMenuStyle(const CIconMenu& owner) : m_owner(owner) {}
    QSize sizeFromContents(ContentsType type, const QStyleOption* opt, const QSize& size,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* opt, QPainter* p,
                     const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* opt, const QWidget* widget) const override;

private:
    const CIconMenu& m_owner;
};
