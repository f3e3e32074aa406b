/*
 * Checks a report-style table whose columns come from one '|'-separated GBK string. The text is
 * stored first and turned into header columns by a second call, and the tests keep the two apart:
 * column lookup reads the stored text, while the column count follows the header. Further tests
 * cover rows found by a number attached to them, selection, style flags and the alignment of
 * cells. That last one draws the table and measures where the dark pixels fall, so it depends on
 * the widget really being painted.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>

#include <string>

#include "client/ReportListCtrl.h"
#include "tests/client/QtTestApp.h"

namespace {

// What one header column must look like once the text has been applied; the alignment is the one
// its format number stands for.
struct ExpectedColumn {
    const char* caption;
    int width;
    Qt::Alignment align;
};

}  // namespace

// A column is three fields, caption|width|format, each closed by its own '|'. Formats 0, 1 and 2
// give left, right and centre, and the malformed rows show that an unknown format such as 7 falls
// back to left and a width of -5 to 0.
TEST(ReportListCtrl, ColumnTextBecomesHeaderColumns) {
    TestApp();
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    const auto centre = Qt::AlignHCenter | Qt::AlignVCenter;
    struct Case {
        const char* text;
        std::vector<ExpectedColumn> columns;
    } cases[] = {
        {"a|10|0|b|20|2|", {{"a", 10, left}, {"b", 20, centre}}},
        {"a|10|0|b|20|", {{"a", 10, left}, {"b", 20, left}}},  // empty format reads 0
        {"a|10|0|b|20", {{"a", 10, left}}},                    // incomplete group dropped
        {"", {}},
        {"x||1|", {{"x", 0, right}}},                             // empty width reads 0
        {"x|wide|7|y|-5|1|", {{"x", 0, left}, {"y", 0, right}}},  // malformed numbers
        {"|||", {{"", 0, left}}},
    };
    // One list serves all the cases, so SetColumns must replace the earlier columns and not add to
    // them: the third case goes from two columns down to one.
    CReportListCtrl list;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        list.SetColumnsText(c.text);
        list.SetColumns();
        ASSERT_EQ(list.columnCount(), static_cast<int>(c.columns.size()));
        for (int i = 0; i < list.columnCount(); ++i) {
            const QTableWidgetItem* header = list.horizontalHeaderItem(i);
            ASSERT_NE(header, nullptr);
            EXPECT_EQ(header->text().toStdString(), c.columns[i].caption);
            EXPECT_EQ(list.columnWidth(i), c.columns[i].width);
            // The header item's alignment is turned back into Qt flags so that it compares with
            // the expected combination.
            EXPECT_EQ(Qt::Alignment(header->textAlignment()), c.columns[i].align);
        }
    }
}

TEST(ReportListCtrl, GbkCaptionsAndTheFieldLimit) {
    TestApp();
    CReportListCtrl list;
    list.SetColumnsText("用户名|140|0|级别|60|0|");
    list.SetColumns();
    ASSERT_EQ(list.columnCount(), 2);
    EXPECT_EQ(list.horizontalHeaderItem(0)->text(), QString::fromUtf8(u8"用户名"));
    EXPECT_EQ(list.FindColumn("级别"), 1);

    // 400 groups are 1200 fields: only the first 1024 are read, 341 columns.
    std::string many;
    // Three fields a group: 1024 / 3 is 341 whole groups with one field left over, so c0 to c340
    // survive and c341 is gone.
    for (int i = 0; i < 400; ++i) many += "c" + std::to_string(i) + "|1|0|";
    list.SetColumnsText(many);
    list.SetColumns();
    EXPECT_EQ(list.columnCount(), 341);
    EXPECT_EQ(list.FindColumn("c340"), 340);
    EXPECT_EQ(list.FindColumn("c341"), -1);

    // The limit counts fields, not bytes: a single caption of 100000 characters comes through
    // whole and can be looked up.
    const std::string longCaption(100000, 'q');
    list.SetColumnsText(longCaption + "|5|0|");
    list.SetColumns();
    ASSERT_EQ(list.columnCount(), 1);
    EXPECT_EQ(list.horizontalHeaderItem(0)->text().size(), 100000);
    EXPECT_EQ(list.FindColumn(longCaption), 0);
}

// Lookup ignores ASCII letter case, takes the first match and answers -1 for an empty or unknown
// name.
TEST(ReportListCtrl, FindColumnUsesTheStoredTextOnly) {
    TestApp();
    CReportListCtrl list;
    list.SetColumnsText("Name|80|0|b|20|2|B|30|0|");
    list.SetColumns();
    EXPECT_EQ(list.FindColumn("B"), 1);  // case ignored, first of two
    EXPECT_EQ(list.FindColumn("NAME"), 0);
    EXPECT_EQ(list.FindColumn("missing"), -1);
    EXPECT_EQ(list.FindColumn(""), -1);

    // A column added by other means is in the header but not found.
    list.insertColumn(list.columnCount());
    // The table takes ownership of the item, so the test does not delete it.
    list.setHorizontalHeaderItem(list.columnCount() - 1, new QTableWidgetItem("round1"));
    EXPECT_EQ(list.FindColumn("round1"), -1);

    // Case folding leaves double-byte characters alone: the trail byte of
    // GBK 0xB2 0x41 is an 'A' that must not match one with 'a'.
    list.SetColumnsText("\xB2\x41|10|0|");
    EXPECT_EQ(list.FindColumn("\xB2\x41"), 0);
    EXPECT_EQ(list.FindColumn("\xB2\x61"), -1);

    // Only the stored text counts, whether or not SetColumns ran.
    list.SetColumnsText("zz|1|0|");
    EXPECT_EQ(list.FindColumn("ZZ"), 0);
    // Still the three columns of the first SetColumns plus the inserted one: storing a new text
    // leaves the header alone until SetColumns runs.
    EXPECT_EQ(list.columnCount(), 4);
    list.DeleteAllColumns();
    EXPECT_EQ(list.columnCount(), 0);
}

TEST(ReportListCtrl, RowsByItemDataSelectionAndStyle) {
    TestApp();
    CReportListCtrl list;
    // An empty table has no match even for 0, the value GetItemData gives for a row that does not
    // exist.
    EXPECT_EQ(list.FindItemByData(0), -1);
    EXPECT_EQ(list.FindItemByData(7), -1);

    list.SetColumnsText("a|10|0|b|10|0|");
    list.SetColumns();
    list.setRowCount(3);
    list.SetItemData(0, 7);
    list.SetItemData(1, 42);
    list.SetItemData(2, 42);
    list.SetItemData(5, 9);  // no such row: ignored
    // Rows 1 and 2 both carry 42; the search runs from the top, so the lower index wins.
    EXPECT_EQ(list.FindItemByData(42), 1);
    EXPECT_EQ(list.FindItemByData(7), 0);
    EXPECT_EQ(list.FindItemByData(9), -1);
    EXPECT_EQ(list.GetItemData(2), 42u);
    EXPECT_EQ(list.GetItemData(-1), 0u);

    list.selectRow(2);
    EXPECT_FALSE(list.selectedItems().isEmpty());
    // The answer is 3, the number of rows in the table, although only one of them was selected.
    EXPECT_EQ(list.ClearSelection(), 3);
    EXPECT_TRUE(list.selectedItems().isEmpty());

    EXPECT_FALSE(list.showGrid());
    list.AddExtendedStyle(CReportListCtrl::kFullRowSelect);
    list.AddExtendedStyle(CReportListCtrl::kGridLines);
    // Styles add up: the second call keeps the flag set by the first. The grid, off at the start,
    // is shown once kGridLines is among them.
    EXPECT_EQ(list.GetExtendedStyle(), CReportListCtrl::kGridLines | CReportListCtrl::kFullRowSelect);
    EXPECT_TRUE(list.showGrid());
}

// A column's format aligns its cells as well as its header, also cells that
// a pane made itself.
TEST(ReportListCtrl, CellsFollowTheirColumnsFormat) {
    TestApp();
    CReportListCtrl list;
    list.SetColumnsText("l|90|0|c|90|2|r|90|1|");
    list.SetColumns();
    list.setRowCount(2);
    // Row 0 gets its cells through the list's own method, while the cell below is a plain item set
    // directly, the case where the list has no chance to align it on creation.
    for (int col = 0; col < 3; ++col) list.SetItemText(0, col, "88");
    list.setItem(1, 1, new QTableWidgetItem("88"));
    list.resize(300, 120);
    list.show();
    // The viewport is grabbed, not the whole list, because visualRect answers in viewport
    // coordinates. Three columns of 90 pixels fit in the width of 300, so no cell is cut off.
    const QImage shot = list.viewport()->grab().toImage();
    // The horizontal extent of the text's ink within a cell.
    auto ink = [&](int row, int col) {
        const QRect cell = list.visualRect(list.model()->index(row, col));
        // Both stay -1 when the cell holds no dark pixel, which the caller checks before it uses
        // them.
        int first = -1, last = -1;
        for (int x = cell.left(); x <= cell.right(); ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                if (qGray(shot.pixel(x, y)) < 128) {
                    // Pixel columns are scanned from left to right, so the first hit fixes the
                    // left edge and each later one moves the right edge. One dark pixel settles a
                    // column.
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return std::tuple{cell, first, last};
    };
    for (int row : {0, 1}) {
        auto [cell, first, last] = ink(row, 1);
        ASSERT_GE(first, 0) << "row " << row;
        EXPECT_LE(std::abs((first + last) / 2 - cell.center().x()), 3) << "row " << row << " is centred";
    }
    auto [left, lFirst, lLast] = ink(0, 0);
    EXPECT_LE(lFirst - left.left(), 10);
    auto [right, rFirst, rLast] = ink(0, 2);
    EXPECT_LE(right.right() - rLast, 10);
    // The cell is 90 pixels wide, so more than 40 empty ones on the left rule out text that merely
    // fills the cell.
    EXPECT_GT(rFirst - right.left(), 40);
}
