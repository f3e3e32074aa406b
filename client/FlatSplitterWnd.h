// CFlatSplitterWnd: the static splitter that divides the game frame into
// panes: 5-pixel bars, a 1-pixel border and no edges around the panes. In
// drawing style 2 the bars are tiled with the skin's bar bitmaps, anchored at
// the splitter's origin. The bitmaps belong to the skin library; the frame
// sets them again whenever it applies a skin.
//
// The layout is our own, not QSplitter's: every column (and row) but the last
// keeps its ideal size, the last takes the rest, and an entry that gets less
// than its minimum gives that rest, plus 2, to the one before it. A bar can be
// dragged with the left button: on release the entry before it takes the new
// size as its ideal size.
#pragma once

#include <QPixmap>
#include <QWidget>

#include <span>
#include <vector>

#include "client/core/ClientUtil.h"

struct SplitterEntry {
    int minSize = 0;
    int idealSize = 0;
    int currentSize = 0;
};

// Sets the current sizes of one dimension for `available` pixels with `gap`
// pixels between neighbouring entries.
void LayoutSplitterDimension(std::span<SplitterEntry> entries, int available, int gap);

class CFlatSplitterWnd : public QWidget {
public:
    // What OnDrawSplitter is asked to draw.
    enum SplitType { kSplitBox = 0, kSplitBar = 1, kSplitIntersection = 2, kSplitBorder = 3 };

    CFlatSplitterWnd(int rows, int columns, QWidget* parent = nullptr);

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    // Puts `pane` into the cell (it becomes a child of the splitter). Returns
    // false for a cell outside the grid.
    bool SetPane(int row, int column, QWidget* pane);
    QWidget* GetPane(int row, int column) const;
    void SetColumnInfo(int column, int ideal, int minimum);
    void SetRowInfo(int row, int ideal, int minimum);
    // Current size after the last layout; -1 outside the grid.
    int ColumnWidth(int column) const;
    int RowHeight(int row) const;

    void SetDrawStyle(int style) {
        m_drawStyle = style;
        update();
    }
    int DrawStyle() const { return m_drawStyle; }
    void SetBarBitmaps(const QPixmap* vertical, const QPixmap* horizontal);
    void SetBarColor(ColorRef color) {
        m_barColor = color;
        update();
    }

    virtual void RecalcLayout();
    // The bars' rectangles after the last layout: between columns, then rows.
    std::vector<QRect> BarRects() const;

    static constexpr int kBarWidth = 5;  // between columns and rows
    static constexpr int kBarGap = 5;    // left for a bar in the layout
    static constexpr int kBorder = 1;    // client edge to panes

protected:
    // p null asks for the rectangle to be repainted.
    virtual void OnDrawSplitter(QPainter* p, int type, const QRect& rect);

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void DrawPlatformPart(QPainter* p, int type, const QRect& rect);
    QRect Inside() const;
    int BarAt(QPoint pos) const;

    std::vector<SplitterEntry> m_rows;
    std::vector<SplitterEntry> m_columns;
    std::vector<QWidget*> m_panes;  // row-major, children of the splitter
    int m_drawStyle = 0;
    ColorRef m_barColor;
    const QPixmap* m_verticalBar = nullptr;
    const QPixmap* m_horizontalBar = nullptr;
    int m_dragBar = -1;  // index into BarRects() while dragging
};
