// The report-style list of the player list, the results board and the
// settlement lists. Its columns are described by one text, "caption|width|
// format|" per column (format 0 left, 1 right, 2 centred), so a pane can
// switch its whole layout with one string and then find cells by caption.
// Captions are GBK bytes. A column's format aligns its header and its cells.
// Each row's item data lives in column 0 under Qt::UserRole. UI thread only.
#pragma once

#include <QTableWidget>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One column as the column text describes it.
struct ReportColumn {
    std::string caption;  // GBK
    int width = 0;
    int format = 0;  // 0 left, 1 right, 2 centred
};

// Cuts the column text at every '|' (at most 1024 fields; a trailing '|'
// leaves one last, empty field) and takes every three fields as one column;
// fields left over are ignored. An empty or non-numeric width or format
// reads as 0; a negative width is taken as 0.
std::vector<ReportColumn> ParseReportColumns(std::string_view text);

class CReportListCtrl : public QTableWidget {
public:
    // Extended style bits kept from the list-view: grid lines, full-row select.
    static constexpr std::uint32_t kGridLines = 0x1;
    static constexpr std::uint32_t kFullRowSelect = 0x20;

    explicit CReportListCtrl(QWidget* parent = nullptr);

    void SetColumnsText(std::string_view text);
    const std::string& ColumnsText() const { return m_columnsText; }
    // Replaces every column by the columns of the stored text, in order.
    void SetColumns();
    // Index of the first column of the stored text whose caption equals
    // `caption` (ASCII letters without regard to case); -1 when none.
    // Columns inserted by other means are not found.
    int FindColumn(std::string_view caption) const;
    void AddExtendedStyle(std::uint32_t bits);
    std::uint32_t GetExtendedStyle() const { return m_extendedStyle; }
    // Deselects every row; answers the row count.
    int ClearSelection();
    // Index of the first row whose item data equals `value`; -1 when none.
    int FindItemByData(std::uintptr_t value) const;
    void DeleteAllColumns();

    // Item data of a row (0 for a row without data); setting it creates the
    // row's first cell when it has none.
    void SetItemData(int row, std::uintptr_t value);
    std::uintptr_t GetItemData(int row) const;
    // The text of a cell (GBK), creating the cell when it has none; nothing
    // for a cell outside the rows and columns.
    void SetItemText(int row, int column, std::string_view gbk);
    // How the header and every cell of a column align: by the format of the
    // column text, left for columns inserted by other means.
    Qt::Alignment ColumnAlignment(int column) const;

private:
    std::string m_columnsText;
    std::vector<Qt::Alignment> m_alignments;
    std::uint32_t m_extendedStyle = 0;
};
