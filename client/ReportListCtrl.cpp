/*
 * Turns one column text into the table's columns and reaches rows and cells by checked index.
 * SetColumnsText only stores the text and SetColumns builds from it, while FindColumn parses the
 * stored text again at each call, so its index fits the table only once SetColumns has run. The
 * alignments SetColumns keeps are read back by the item delegate whenever a cell is drawn.
 */
#include "client/ReportListCtrl.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

#include <array>
#include <cstdlib>

#include "client/core/ClientUtil.h"
#include "platform/Gbk.h"
#include "platform/ui/QtText.h"

namespace {

constexpr std::size_t kMaxFields = 1024;

// A negative width such as -5 becomes 0.
int FieldInt(const char* field) { return std::max(platform::CrtAtoi(field), 0); }

int FieldFormat(const char* field) {
    int v = platform::CrtAtoi(field);
    return v >= 0 && v <= 2 ? v : 0;
}

Qt::Alignment AlignmentOf(int format) {
    switch (format) {
        case 1: return Qt::AlignRight | Qt::AlignVCenter;
        case 2: return Qt::AlignHCenter | Qt::AlignVCenter;
        default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QString FromGbk(const std::string& gbk) { return QString::fromStdString(platform::GbkToUtf8(gbk)); }

// Draws every cell with its column's alignment, whoever made the cell.
class ColumnFormatDelegate : public QStyledItemDelegate {
public:
    // The list is also the delegate's QObject parent, which deletes it.
    explicit ColumnFormatDelegate(CReportListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Set after the base call, which fills in the item's own alignment and would otherwise
        // overwrite this one.
        option->displayAlignment = m_list->ColumnAlignment(index.column());
    }

private:
    const CReportListCtrl* m_list;
};

}  // namespace

std::vector<ReportColumn> ParseReportColumns(std::string_view text) {
    // SplitBar takes writable characters, so it gets this copy and the caller's text stays whole.
    std::string buffer(text);
    // SplitBar works on a NUL-terminated text; an embedded NUL ends it.
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    std::vector<char*> fields(kMaxFields);
    int count = SplitBar(buffer.data(), fields, nullptr);
    std::vector<ReportColumn> columns;
    // "A|80|0|B|60|1|" gives seven fields, the last one empty: i = 0 and i = 3 make columns, and i
    // = 6 stops the loop because 8 is not below 7.
    for (int i = 0; i + 2 < count; i += 3) {
        columns.push_back({fields[i], FieldInt(fields[i + 1]), FieldFormat(fields[i + 2])});
    }
    return columns;
}

CReportListCtrl::CReportListCtrl(QWidget* parent) : QTableWidget(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    verticalHeader()->hide();
    // Widths come from the column text as they stand, narrow ones included.
    horizontalHeader()->setMinimumSectionSize(0);
    setItemDelegate(new ColumnFormatDelegate(this));
}

void CReportListCtrl::SetColumnsText(std::string_view text) { m_columnsText = std::string(text); }

void CReportListCtrl::SetColumns() {
    // Also empties m_alignments, so that entry i pushed below belongs to column i again.
    DeleteAllColumns();
    const auto columns = ParseReportColumns(m_columnsText);
    setColumnCount(static_cast<int>(columns.size()));
    for (const ReportColumn& c : columns) m_alignments.push_back(AlignmentOf(c.format));
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        auto* header = new QTableWidgetItem(FromGbk(columns[i].caption));
        header->setTextAlignment(AlignmentOf(columns[i].format));
        setHorizontalHeaderItem(i, header);
        setColumnWidth(i, columns[i].width);
    }
}

int CReportListCtrl::FindColumn(std::string_view caption) const {
    std::string wanted(caption);
    platform::GbkToLower(wanted);
    const auto columns = ParseReportColumns(m_columnsText);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        std::string have = columns[i].caption;
        platform::GbkToLower(have);
        if (have == wanted) return i;
    }
    return -1;
}

void CReportListCtrl::AddExtendedStyle(std::uint32_t bits) {
    m_extendedStyle |= bits;
    // Bits only accumulate, and the grid bit alone has an effect here; row selection is already
    // set in the constructor.
    setShowGrid((m_extendedStyle & kGridLines) != 0);
}

int CReportListCtrl::ClearSelection() {
    clearSelection();
    return rowCount();
}

int CReportListCtrl::FindItemByData(std::uintptr_t value) const {
    for (int row = 0; row < rowCount(); ++row) {
        const QTableWidgetItem* cell = item(row, 0);
        // A cell without item data reads as 0, so a search for 0 finds the first such row; a row
        // with no first cell is skipped.
        if (cell && cell->data(Qt::UserRole).toULongLong() == value) return row;
    }
    return -1;
}

void CReportListCtrl::DeleteAllColumns() {
    // Column 0 is removed each time because the rest move down. The rows stay, but their item data
    // goes with their first cells.
    for (int n = columnCount(); n > 0; --n) removeColumn(0);
    m_alignments.clear();
}

Qt::Alignment CReportListCtrl::ColumnAlignment(int column) const {
    return column >= 0 && column < static_cast<int>(m_alignments.size())
               ? m_alignments[static_cast<std::size_t>(column)]
               : AlignmentOf(0);
}

void CReportListCtrl::SetItemData(int row, std::uintptr_t value) {
    // Without a column there is no cell 0 to hold the value.
    if (row < 0 || row >= rowCount() || columnCount() == 0) return;
    QTableWidgetItem* cell = item(row, 0);
    if (!cell) {
        cell = new QTableWidgetItem;
        // The table takes ownership of the cell.
        setItem(row, 0, cell);
    }
    cell->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(value));
}

void CReportListCtrl::SetItemText(int row, int column, std::string_view gbk) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return;
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
    }
    cell->setText(platform::ui::FromGbk(gbk));
}

std::uintptr_t CReportListCtrl::GetItemData(int row) const {
    const QTableWidgetItem* cell = row >= 0 && row < rowCount() ? item(row, 0) : nullptr;
    // A stored 0 cannot be told from a missing row, cell or value.
    return cell ? static_cast<std::uintptr_t>(cell->data(Qt::UserRole).toULongLong()) : 0;
}
