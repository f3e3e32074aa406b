/*
 * Divides a window into rows and columns of panes with bars between them that the user can drag.
 * Each row and column keeps a wanted size, a minimum and a current size; LayoutSplitterDimension
 * works out the current sizes from the other two, and RecalcLayout places the panes by them.
 * Painting and hit testing derive the bars from the same current sizes, so they agree with the
 * last layout. A drag changes one wanted size on release and lays everything out again.
 */
#include "client/FlatSplitterWnd.h"

#include "client/GameFormView.h"

#include <QFrame>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <climits>

namespace {

// A ColorRef holds red in its lowest byte, then green, then blue.
QColor ToQColor(ColorRef c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

ColorRef FromQColor(const QColor& c) {
    return MakeRgb(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                   static_cast<std::uint8_t>(c.blue()));
}

// A pane with its own sunken edge, or a nested splitter, is placed one pixel
// larger on each side so that its edge falls on the border.
bool HasClientEdge(const QWidget* pane) {
    if (dynamic_cast<const CFlatSplitterWnd*>(pane)) return true;
    auto frame = qobject_cast<const QFrame*>(pane);
    return frame && frame->frameShape() != QFrame::NoFrame && frame->frameShadow() == QFrame::Sunken;
}

// The start of every entry along one dimension.
std::vector<int> Starts(const std::vector<SplitterEntry>& entries, int origin) {
    // Sizes 100 and 50 from origin 1 start at 1 and at 101 plus the gap; a collapsed entry still
    // takes up its gap.
    std::vector<int> starts;
    int at = origin;
    for (const auto& e : entries) {
        starts.push_back(at);
        at += e.currentSize + CFlatSplitterWnd::kBarGap;
    }
    return starts;
}

}  // namespace

// Hands out the space from first to last. With 300 available, a gap of 6 and a first entry that
// wants 100, the first gets 100, the gap takes 6 and the last gets the remaining 194. Once the
// space is used up, all further entries get 0.
void LayoutSplitterDimension(std::span<SplitterEntry> entries, int available, int gap) {
    if (entries.empty()) return;
    int s = std::max(available, 0);
    const std::size_t n = entries.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // The zero is stored in the wanted size, so the entry stays collapsed when the window
        // grows, until a drag or a new setting gives it a size.
        if (entries[i].idealSize < entries[i].minSize) entries[i].idealSize = 0;
        entries[i].currentSize = entries[i].idealSize;
    }
    // The last entry's wanted size is not used: it asks for everything and is cut down to what is
    // left.
    entries[n - 1].currentSize = INT_MAX;
    for (std::size_t i = 0; i < n; ++i) {
        SplitterEntry& e = entries[i];
        if (s == 0) {
            e.currentSize = 0;
            continue;
        }
        // Too little is left for this entry's minimum, so it closes and its neighbour takes the
        // rest. With 110 available, a gap of 6, a first entry of 100 and a second minimum of 10, 4
        // are left: the first becomes 100 + 4 + 2 = 106, which keeps 4 pixels of the bar in view.
        // The first entry has no neighbour before it and is exempt.
        if (s < e.minSize && i > 0) {
            e.currentSize = 0;
            entries[i - 1].currentSize += s + 2;
            s = 0;
        } else if (e.currentSize != 0) {
            if (s < e.currentSize) {
                e.currentSize = s;
                s = 0;
            } else {
                s -= e.currentSize;
            }
        }
        if (i + 1 < n) {
            if (s > gap) {
                s -= gap;
            } else {
                // No room for a full gap: the entry takes the rest, then gives back gap - 2 so the
                // bar still shows. With 104 available and a gap of 6, an entry of 100 grows to 104
                // and returns to 100.
                e.currentSize += s;
                if (e.currentSize > gap - 2) e.currentSize -= gap - 2;
                s = 0;
            }
        }
    }
}

CFlatSplitterWnd::CFlatSplitterWnd(int rows, int columns, QWidget* parent)
    : QWidget(parent),
      m_rows(static_cast<std::size_t>(std::max(rows, 1))),
      m_columns(static_cast<std::size_t>(std::max(columns, 1))),
      m_panes(m_rows.size() * m_columns.size(), nullptr),
      m_barColor(FromQColor(palette().color(QPalette::Dark))) {
    // Without tracking, move events come only while a button is down, and the cursor could not
    // change over a bar.
    setMouseTracking(true);
}

bool CFlatSplitterWnd::SetPane(int row, int column, QWidget* pane) {
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return false;
    m_panes[static_cast<std::size_t>(row * ColumnCount() + column)] = pane;
    // Qt hides a widget when it gets a new parent, so a pane added to a visible splitter has to be
    // shown again, here after it has been placed.
    if (pane) pane->setParent(this);
    RecalcLayout();
    if (pane && isVisible()) pane->show();
    return true;
}

QWidget* CFlatSplitterWnd::GetPane(int row, int column) const {
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return nullptr;
    return m_panes[static_cast<std::size_t>(row * ColumnCount() + column)];
}

void CFlatSplitterWnd::SetColumnInfo(int column, int ideal, int minimum) {
    if (column < 0 || column >= ColumnCount()) return;
    // Only stored here; the sizes on screen follow at the next RecalcLayout. Negative values count
    // as 0.
    m_columns[static_cast<std::size_t>(column)].idealSize = std::max(ideal, 0);
    m_columns[static_cast<std::size_t>(column)].minSize = std::max(minimum, 0);
}

void CFlatSplitterWnd::SetRowInfo(int row, int ideal, int minimum) {
    if (row < 0 || row >= RowCount()) return;
    m_rows[static_cast<std::size_t>(row)].idealSize = std::max(ideal, 0);
    m_rows[static_cast<std::size_t>(row)].minSize = std::max(minimum, 0);
}

int CFlatSplitterWnd::ColumnWidth(int column) const {
    if (column < 0 || column >= ColumnCount()) return -1;
    // The size from the last layout, not the wanted one.
    return m_columns[static_cast<std::size_t>(column)].currentSize;
}

int CFlatSplitterWnd::RowHeight(int row) const {
    if (row < 0 || row >= RowCount()) return -1;
    return m_rows[static_cast<std::size_t>(row)].currentSize;
}

void CFlatSplitterWnd::SetBarBitmaps(const QPixmap* vertical, const QPixmap* horizontal) {
    // Only the pointers are kept, so the bitmaps must stay alive until others, or null, are set.
    m_verticalBar = vertical;
    m_horizontalBar = horizontal;
    update();
}

QRect CFlatSplitterWnd::Inside() const { return rect().adjusted(kBorder, kBorder, -kBorder, -kBorder); }

void CFlatSplitterWnd::RecalcLayout() {
    const QRect inside = Inside();
    // Current sizes are worked out afresh from the wanted ones each time, so a column squeezed by
    // a small window regains its width when the window grows. Both dimensions must be done before
    // the starts are taken.
    LayoutSplitterDimension(m_columns, inside.width(), kBarGap);
    LayoutSplitterDimension(m_rows, inside.height(), kBarGap);
    const auto xs = Starts(m_columns, inside.left());
    const auto ys = Starts(m_rows, inside.top());
    for (int r = 0; r < RowCount(); ++r) {
        for (int c = 0; c < ColumnCount(); ++c) {
            QWidget* pane = GetPane(r, c);
            if (!pane) continue;
            QRect place(xs[static_cast<std::size_t>(c)], ys[static_cast<std::size_t>(r)],
                        m_columns[static_cast<std::size_t>(c)].currentSize,
                        m_rows[static_cast<std::size_t>(r)].currentSize);
            if (HasClientEdge(pane)) place.adjust(-1, -1, 1, 1);
            // The game's panes overlap their neighbours by one pixel.
            if (auto* form = dynamic_cast<CGameFormView*>(pane)) place = form->OnWindowPosChanging(place);
            if (pane->geometry() != place) pane->setGeometry(place);
        }
    }
    // Without a painter this draws nothing and only asks for a repaint of each bar.
    for (const QRect& bar : BarRects()) OnDrawSplitter(nullptr, kSplitBar, bar);
}

// Column bars come first, then row bars, and the mouse handlers rely on that order: with 3 columns
// and 2 rows, 0 and 1 are column bars and 2 is the row bar. The last entry has no bar after it.
std::vector<QRect> CFlatSplitterWnd::BarRects() const {
    const QRect inside = Inside();
    std::vector<QRect> bars;
    const auto xs = Starts(m_columns, inside.left());
    for (std::size_t c = 0; c + 1 < m_columns.size(); ++c)
        bars.emplace_back(xs[c] + m_columns[c].currentSize, inside.top(), kBarWidth, inside.height());
    const auto ys = Starts(m_rows, inside.top());
    for (std::size_t r = 0; r + 1 < m_rows.size(); ++r)
        bars.emplace_back(inside.left(), ys[r] + m_rows[r].currentSize, inside.width(), kBarWidth);
    return bars;
}

void CFlatSplitterWnd::DrawPlatformPart(QPainter* p, int type, const QRect& rect) {
    if (!p) {
        update(rect);
        return;
    }
    if (type == kSplitBar) {
        p->fillRect(rect, ToQColor(m_barColor));
    } else if (type == kSplitBorder) {
        p->setPen(ToQColor(m_barColor));
        // The outline reaches one pixel past the rectangle it is given on the right and bottom,
        // hence the smaller one.
        p->drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

void CFlatSplitterWnd::OnDrawSplitter(QPainter* p, int type, const QRect& rect) {
    if (m_drawStyle != 2) {
        DrawPlatformPart(p, type, rect);
        return;
    }
    // Style 2 leaves out the pane borders and lays a bitmap over the bars. The plain colour goes
    // on first, so it remains when no usable bitmap is set.
    if (type == kSplitBorder && p) return;
    DrawPlatformPart(p, type, rect);
    if (type != kSplitBar || !p || rect.isEmpty()) return;
    // Wider than high takes the horizontal bitmap; square or taller the vertical.
    const QPixmap* tile = rect.width() > rect.height() ? m_horizontalBar : m_verticalBar;
    if (!tile || tile->isNull() || tile->width() <= 0 || tile->height() <= 0) return;
    // The offset ties the pattern to the window's corner, not the bar's, so it does not shift when
    // a bar moves: a bar at x 130 with a tile 32 wide begins at tile column 2.
    p->drawTiledPixmap(rect, *tile, QPoint(rect.x() % tile->width(), rect.y() % tile->height()));
}

void CFlatSplitterWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (const QRect& bar : BarRects()) OnDrawSplitter(&p, kSplitBar, bar);
    const QRect inside = Inside();
    const auto xs = Starts(m_columns, inside.left());
    const auto ys = Starts(m_rows, inside.top());
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            QRect pane(xs[c], ys[r], m_columns[c].currentSize, m_rows[r].currentSize);
            // Drawn one pixel outside the pane, on the ring that panes with their own edge are
            // enlarged to cover.
            OnDrawSplitter(&p, kSplitBorder, pane.adjusted(-1, -1, 1, 1));
        }
    }
}

void CFlatSplitterWnd::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    RecalcLayout();
}

int CFlatSplitterWnd::BarAt(QPoint pos) const {
    const auto bars = BarRects();
    // Where a column bar and a row bar cross, the column bar wins because it comes first.
    for (std::size_t i = 0; i < bars.size(); ++i)
        if (bars[i].contains(pos)) return static_cast<int>(i);
    return -1;
}

void CFlatSplitterWnd::mousePressEvent(QMouseEvent* e) {
    // Any other button, or a press off the bars, clears the drag and goes to the base class.
    m_dragBar = e->button() == Qt::LeftButton ? BarAt(e->position().toPoint()) : -1;
    if (m_dragBar < 0) QWidget::mousePressEvent(e);
}

void CFlatSplitterWnd::mouseMoveEvent(QMouseEvent* e) {
    // During a drag the cursor keeps its shape and no pane moves; the new size is taken on
    // release.
    if (m_dragBar < 0) {
        const int bar = BarAt(e->position().toPoint());
        if (bar < 0) {
            unsetCursor();
        } else {
            setCursor(bar < ColumnCount() - 1 ? Qt::SplitHCursor : Qt::SplitVCursor);
        }
    }
    QWidget::mouseMoveEvent(e);
}

void CFlatSplitterWnd::mouseReleaseEvent(QMouseEvent* e) {
    if (m_dragBar < 0 || e->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    const int bar = m_dragBar;
    m_dragBar = -1;
    const QPoint pos = e->position().toPoint();
    const QRect inside = Inside();
    const int columnBars = ColumnCount() - 1;
    if (bar < columnBars) {
        const auto xs = Starts(m_columns, inside.left());
        auto& entry = m_columns[static_cast<std::size_t>(bar)];
        // The wanted size is the distance from the column's start to the pointer, at least 0. If
        // it is below the column's minimum, the layout closes the column: a start of 1, a release
        // at 31 and a minimum of 50 give 30, and so 0.
        entry.idealSize = std::max(pos.x() - xs[static_cast<std::size_t>(bar)], 0);
    } else {
        const auto ys = Starts(m_rows, inside.top());
        // Row bars are numbered after the column bars, so their count is taken off to get the row.
        auto& entry = m_rows[static_cast<std::size_t>(bar - columnBars)];
        entry.idealSize = std::max(pos.y() - ys[static_cast<std::size_t>(bar - columnBars)], 0);
    }
    RecalcLayout();
}
