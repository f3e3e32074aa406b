/*
 * Builds the settlement window once and refills it at each ShowResult. The record read from the
 * source stays in m_result, so a click on a player's row rebuilds the item side through FillResult
 * without asking the source again. Names and pictures come from the application at each fill. The
 * button, the close box and Escape all end in OnOK, which tells the source first and then hides
 * the window.
 */
#include "mahjong/tarq/ui/ResultDlg.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidgetItem>

#include <cstdio>

#include "client/core/DpiScale.h"
#include "client/GameApp.h"
#include "client/ReportListCtrl.h"
#include "platform/ui/QtText.h"

namespace {

using platform::ui::FromGbk;

// Each column becomes caption, scaled width and 0, with a bar after each: {"银子", 70} gives
// "银子|70|0|" where ScaleDpiX leaves 70 unchanged.
std::string Columns(std::initializer_list<std::pair<const char*, int>> columns) {
    std::string text;
    for (auto [caption, width] : columns) text += std::string(caption) + "|" + std::to_string(ScaleDpiX(width)) + "|0|";
    return text;
}

}  // namespace

CResultDlg::CResultDlg(CGameApp* app, ISettlementSource* source, QWidget* parent)
    : QDialog(parent), m_pApp(app), m_pSource(source) {
    setObjectName(QString::number(kResultDialogId));
    setWindowTitle(FromGbk("麻将"));
    setModal(false);
    m_playerList = new CReportListCtrl(this);
    m_playerList->setObjectName("1093");
    m_itemList = new CReportListCtrl(this);
    m_itemList->setObjectName("1092");
    m_avatar = new QLabel(this);
    m_avatar->setObjectName("1033");
    m_avatar->setFixedSize(32, 32);
    m_name = new QLabel(this);
    m_name->setObjectName("1090");
    m_summary = new QLabel(this);
    m_summary->setObjectName("1091");
    m_nextBase = new QLabel(this);
    m_nextBase->setObjectName("1096");
    // Player names are shown here. By default a QLabel guesses the format and would take a name
    // that looks like HTML as rich text; plain text shows it literally and still breaks the line
    // at \n.
    for (QLabel* l : {m_name, m_summary, m_nextBase}) l->setTextFormat(Qt::PlainText);
    m_ok = new QPushButton(FromGbk("确定"), this);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    // Rows are filled in chair order, so the clicked row is passed on as the chair.
    connect(m_playerList, &QTableWidget::cellClicked, this, [this](int row, int) { OnItemClick(row); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_playerList, 0, 0, 1, 3);
    grid->addWidget(m_avatar, 1, 0);
    grid->addWidget(m_name, 1, 1, 1, 2);
    grid->addWidget(m_itemList, 2, 0, 3, 2);
    grid->addWidget(m_summary, 2, 2);
    grid->addWidget(m_nextBase, 3, 2);
    grid->addWidget(m_ok, 4, 2);

    // OnInitDialog: the columns.
    m_playerList->SetColumnsText(Columns({{"用户名", 140}, {"银子", 70}, {"积分", 50}, {"状态", 70}}));
    m_playerList->SetColumns();
    m_itemList->SetColumnsText(Columns({{"名目", 100}, {"台，番", 75}}));
    m_itemList->SetColumns();
    resize(ScaleDpiX(480), ScaleDpiY(360));
}

void CResultDlg::ShowResult(QWidget* tableView) {
    if (tableView) {
        // Both rectangles are in screen coordinates. The frame is centred, not the client area,
        // because move() places the frame's top left corner. Without a table view the window stays
        // where it was.
        QRect view(tableView->mapToGlobal(QPoint(0, 0)), tableView->size());
        QRect r = frameGeometry();
        r.moveCenter(view.center());
        move(r.topLeft());
    }
    if (m_pApp) setWindowTitle(FromGbk(m_pApp->GetGameTitle()));
    m_playerList->AddExtendedStyle(CReportListCtrl::kFullRowSelect);
    m_itemList->AddExtendedStyle(CReportListCtrl::kFullRowSelect);
    // Read before AddPlayerRows and FillResult, which both work from m_result. Without a source a
    // default record stands in.
    m_result = m_pSource ? m_pSource->ReadSettlementRecord() : SETTLEMENT{};
    AddPlayerRows();
    // A winner of -1 is a drawn hand: there are no winner's items to list, but a click on a row
    // still goes to FillResult.
    if (m_result.nWinner == -1) {
        m_summary->setText(FromGbk("和局"));
        m_itemList->setRowCount(0);
    } else {
        FillResult(m_result.nWinner);
    }
    if (m_pSource && m_pSource->IsSilverTable()) {
        // Room enough: even at 3 bytes a character the 8 Chinese characters take 24, the line
        // break and space 2, the longest int 11 and the end 1, 38 in all.
        char text[64];
        std::snprintf(text, sizeof text, "下一局基础银：\n%d 两", m_result.nNextBaseSilver);
        m_nextBase->setText(FromGbk(text));
    } else {
        // The window is reused, so the text of an earlier hand has to go.
        m_nextBase->clear();
    }
    show();
    // show() does nothing for a window already visible; raise() brings it up in that case too.
    raise();
}

void CResultDlg::AddPlayerRows() {
    std::array<std::string, kSettlementChairs> names;
    std::array<int, kSettlementChairs> ids{};
    for (int c = 0; c < kSettlementChairs; ++c) {
        // Without an application the names stay empty and the ids 0; the rows are made all the
        // same.
        if (!m_pApp) continue;
        names[c] = m_pApp->GetSeatName(c);
        ids[c] = m_pApp->GetSeatUserID(c);
    }
    auto rows = MakeSettlementRows(m_result, names, ids);
    // Going through 0 deletes the old items with their icons. Otherwise a player without a small
    // picture could keep the icon of the one before him.
    m_playerList->setRowCount(0);
    m_playerList->setRowCount(kSettlementChairs);
    for (int c = 0; c < kSettlementChairs; ++c) {
        m_playerList->SetItemText(c, 0, rows[c].name);
        m_playerList->SetItemText(c, 1, rows[c].silver);
        m_playerList->SetItemText(c, 2, rows[c].points);
        m_playerList->SetItemText(c, 3, rows[c].status);
        if (m_pApp) {
            int index = m_pApp->GetAvatarIndex(m_pApp->Seat(c).AvatarId());
            const auto& small = m_pApp->GetAvatars16();
            // The icon sits on the item of column 0, which SetItemText has just made after the
            // rows were emptied, so this must come after the texts.
            if (index >= 0 && index < static_cast<int>(small.size())) m_playerList->item(c, 0)->setIcon(small[index]);
        }
    }
}

// Empties the whole item side before it checks the chair, so a chair out of range leaves it blank
// instead of showing the last player's items. It needs m_result from ShowResult.
void CResultDlg::FillResult(int chair) {
    m_itemList->setRowCount(0);
    m_summary->clear();
    m_avatar->clear();
    m_name->clear();
    if (chair < 0 || chair >= kSettlementChairs) return;
    if (m_pApp) {
        int index = m_pApp->GetAvatarIndex(m_pApp->Seat(chair).AvatarId());
        const auto& big = m_pApp->GetAvatars32();
        if (index >= 0 && index < static_cast<int>(big.size())) m_avatar->setPixmap(big[index]);
        m_name->setText(FromGbk(m_pApp->GetSeatName(chair)));
    }
    SettlementItems items = MakeSettlementItems(m_result, chair);
    m_itemList->setRowCount(static_cast<int>(items.rows.size()));
    for (int i = 0; i < static_cast<int>(items.rows.size()); ++i) {
        m_itemList->SetItemText(i, 0, items.rows[i].first);
        m_itemList->SetItemText(i, 1, items.rows[i].second);
    }
    // Brings the end of a long list into view. An empty list has no last item, as the row would be
    // -1.
    if (!items.rows.empty()) m_itemList->scrollToItem(m_itemList->item(m_itemList->rowCount() - 1, 0));
    m_summary->setText(FromGbk(items.summary));
}

void CResultDlg::OnItemClick(int row) {
    if (row >= 0) FillResult(row);
}

// The source is told while the window is still visible. The window is hidden and not deleted, so
// the next ShowResult can use it again.
void CResultDlg::OnOK() {
    if (m_pSource) m_pSource->OnSettlementClosed();
    hide();
}

void CResultDlg::closeEvent(QCloseEvent* event) {
    // Ignoring the event stops Qt from closing the window itself; OnOK does the hiding.
    event->ignore();
    OnOK();
}

// Replaces the base's reject(), so Escape resets the table as the button does, and QDialog's
// finished and rejected signals are not sent.
void CResultDlg::reject() { OnOK(); }
