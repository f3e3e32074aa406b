/*
 * Runs the pane's tab strip and its timed return to the page. Tab 0 is the page and higher tabs
 * are results: a mouse move selects the tab under it, and choosing a higher one starts the
 * rotation timer, whose ticks lead back to tab 0. OnInitialUpdate makes the page control and the
 * list, so methods that can run earlier test both pointers for null. Navigation requests arrive as
 * WM_ADVERTTEXT messages and wait in the page until ReleasePage.
 */
#include "client/web/AdvertBetView.h"

#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "client/GameApp.h"
#include "client/core/PlatformDir.h"
#include "client/ReportListCtrl.h"
#include "client/web/AdvertHtmlCtrl.h"
#include "platform/Paths.h"
#include "platform/ui/QtText.h"

namespace {

platform::Key128 WhitelistKey(CGameApp* app) { return app ? app->GetWhitelistKey() : platform::Key128{}; }

}  // namespace

CAdvertBetView::CAdvertBetView(CGameApp* app, QWidget* parent) : CGameFormView(app, kAdvertTemplate, parent) {
    setMouseTracking(true);
    // The template's placeholder of the page.
    auto* placeholder = new QWidget(this);
    // CreateFromStatic looks the placeholder up by this decimal name, so it must match the id
    // passed in OnInitialUpdate.
    placeholder->setObjectName(QString::number(kAdvertPageControl));
    m_boldFont.setBold(true);
}

CAdvertBetView::~CAdvertBetView() { StopRotationTimer(); }

void CAdvertBetView::OnInitialUpdate() {
    CGameFormView::OnInitialUpdate();
    m_page = new CAdvertHtmlCtrl(GetApp(), WhitelistKey(GetApp()));
    // Without a placeholder the page still becomes a child of the pane, so Qt destroys it along
    // with the pane.
    if (!m_page->CreateFromStatic(kAdvertPageControl, this)) m_page->setParent(this);
    // The browser starts once the table is on the screen (ReleasePage).
    m_page->HoldWebView();
    m_page->EnableAllowedList(true);
    std::string domainFile = GetAdvertDomainFile();
    if (!domainFile.empty()) m_page->SetAllowedListFile(platform::GbkToPath(domainFile));
    LoadSettings();
    m_list = new CReportListCtrl(this);
    m_list->setObjectName(QString::number(kAdvertListControl));
    m_list->AddExtendedStyle(CReportListCtrl::kGridLines | CReportListCtrl::kFullRowSelect);
    QPalette pal = m_list->palette();
    pal.setColor(QPalette::Base, ToQColor(GetListBkColor()));
    m_list->setPalette(pal);
    m_list->show();
    // Sizes that arrived before now found no page or list to place, so the layout is run once by
    // hand.
    OnSize(width(), height(), true);
}

// With height 20 and widths 60 and 70 the tabs start at 10, 80 (10 + 60 + 10) and 160 (80 + 70 +
// 10). An index past the end answers the place where the next tab would start.
int CAdvertBetView::TabStart(int index) const {
    int half = m_nTabHeight / 2;
    int x = half;
    for (int i = 0; i < index && i < static_cast<int>(m_tabWidths.size()); ++i) x += m_tabWidths[i] + half;
    return x;
}

QPolygon CAdvertBetView::TabShape(int index) const {
    int h = m_nTabHeight, x = TabStart(index), w = m_tabWidths.at(index);
    return QPolygon({QPoint(x - h / 2, h), QPoint(x, 0), QPoint(x + w, 0), QPoint(x + w + h / 2, h)});
}

// With height 20, start 10 and width 60 the right side runs (70,0), (75,10), (70,20). The next tab
// starts at 80 and its left edge runs from (70,20) to (80,0), crossing (75,10) as well, so the two
// hit shapes meet there without overlapping.
QPolygon CAdvertBetView::TabHitShape(int index) const {
    int h = m_nTabHeight, x = TabStart(index), w = m_tabWidths.at(index);
    return QPolygon(
        {QPoint(x - h / 2, h), QPoint(x, 0), QPoint(x + w, 0), QPoint(x + w + h / 4, h / 2), QPoint(x + w, h)});
}

void CAdvertBetView::AddTab(const std::string& title) {
    m_tabTitles.push_back(title);
    // Measured in the bold font because the selected tab is drawn in it; the width then stays the
    // same whichever tab is selected. The 10 pixels are spare room around the title.
    m_tabWidths.push_back(QFontMetrics(m_boldFont).horizontalAdvance(platform::ui::FromGbk(title)) + 10);
}

int CAdvertBetView::HitTestTab(const QPoint& point) {
    int count = static_cast<int>(m_tabWidths.size());
    if (count == 0) return -1;
    for (int i = 0; i < count; ++i) {
        if (i != m_nSelTab && TabHitShape(i).containsPoint(point, Qt::OddEvenFill)) return i;
    }
    // A point on no other tab answers the current selection, so leaving the strip changes nothing.
    // Only a pane without tabs answers -1.
    return m_nSelTab;
}

void CAdvertBetView::DrawTabs(QPainter& painter) {
    int count = static_cast<int>(m_tabWidths.size());
    if (count == 0) return;
    painter.save();
    auto drawOne = [&](int i, const QFont& font, const QColor& fill) {
        QPolygon shape = TabShape(i);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPolygon(shape);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(TabStart(i), 0, m_tabWidths[i], m_nTabHeight), Qt::AlignCenter | Qt::TextSingleLine,
                         platform::ui::FromGbk(m_tabTitles[i]));
        painter.setBrush(Qt::NoBrush);
        // A polyline does not close itself, so the first point is added again to draw the bottom
        // edge.
        painter.drawPolyline(QPolygon(shape) << shape.first());
    };
    for (int i = 0; i < count; ++i) {
        if (i != m_nSelTab) drawOne(i, m_normalFont, m_unselColor);
    }
    // Drawn last so that the selected tab lies over its neighbours' slanted sides.
    if (m_nSelTab >= 0 && m_nSelTab < count) drawOne(m_nSelTab, m_boldFont, m_selColor);
    painter.restore();
}

void CAdvertBetView::SelectTab(int index) {
    m_nSelTab = index;
    update();
}

void CAdvertBetView::OnMouseMove(const QPoint& point) {
    int hit = HitTestTab(point);
    if (hit == m_nSelTab) return;
    SelectTab(hit);
    // Each timer start uses up one of the rotation count. With the defaults, three selections of a
    // results tab get a 5000 ms timer, and after that the tab stays until the mouse picks another.
    if (hit > 0 && m_nRotateCount > 0) {
        StartRotationTimer(m_nRotateSeconds * 1000);
        --m_nRotateCount;
    }
}

void CAdvertBetView::OnRotationTimer() {
    if (m_nSelTab <= 0) {
        StopRotationTimer();
        return;
    }
    // The timer keeps running here, so a later tick tries again once the page has loaded and the
    // mouse has left.
    if (!IsPageLoaded() || IsCursorInPane()) return;
    SelectTab(0);
    StopRotationTimer();
}

bool CAdvertBetView::IsCursorInPane() const { return rect().contains(mapFromGlobal(QCursor::pos())); }

void CAdvertBetView::ReleasePage() {
    if (m_page) m_page->ReleaseWebView();
}

bool CAdvertBetView::IsPageLoaded() const { return m_page && m_page->IsLoaded(); }

void CAdvertBetView::StartRotationTimer(int ms) {
    // A negative time becomes 0 first; cast directly, -1 would turn into 4294967295 ms.
    platform::ui::SetTimer(GetWindowId(), kRotationTimer, static_cast<std::uint32_t>(std::max(ms, 0)));
    m_bRotationTimer = true;
}

void CAdvertBetView::StopRotationTimer() {
    platform::ui::KillTimer(GetWindowId(), kRotationTimer);
    m_bRotationTimer = false;
}

void CAdvertBetView::RemovePlayerRow(const PLAYERINFO& player) {
    ResetRounds();
    if (!m_list) return;
    // Going through 32 bits keeps a negative id from being sign-extended: -1 is looked up as
    // 4294967295. The rows must store their ids in the same form.
    int row = m_list->FindItemByData(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(player.UserId())));
    if (row >= 0) m_list->removeRow(row);
}

void CAdvertBetView::RefreshRows() {
    ResetRounds();
    if (m_list) m_list->setRowCount(0);
    if (!GetApp()) return;
    // Seat records are passed on without asking whether anybody sits there; that is left to
    // AddPlayerRow.
    for (int chair = 0; chair < static_cast<int>(kSeatCount); ++chair) AddPlayerRow(GetApp()->Seat(chair));
}

std::int64_t CAdvertBetView::OnMessage(platform::ui::Message& message) {
    if (message.message == platform::ui::WM_TIMER && message.wParam == kRotationTimer) {
        OnRotationTimer();
        return 1;
    }
    if (message.message == WM_ADVERTTEXT) {
        const std::string* url = platform::ui::PayloadAs<std::string>(message);
        if (url && m_page) m_page->CFixHtmlView::NavigatePost(*url);
        return 1;
    }
    return CGameFormView::OnMessage(message);
}

void CAdvertBetView::OnSize(int cx, int cy, bool changed) {
    CGameFormView::OnSize(cx, cy, changed);
    // Page and list get the same rectangle under the tabs: a height of 300 with 20 for the tabs
    // leaves 280, and a pane lower than its tabs leaves 0.
    QRect below(0, m_nTabHeight, cx, std::max(cy - m_nTabHeight, 0));
    if (m_page) m_page->setGeometry(below);
    if (m_list) m_list->setGeometry(below);
}

void CAdvertBetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    OnDraw(painter);
}

void CAdvertBetView::OnDraw(QPainter& painter) { DrawTabs(painter); }

void CAdvertBetView::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(event->position().toPoint());
    CGameFormView::mouseMoveEvent(event);
}
