/*
 * Keeps a table widget in step with the application's player records. Rows carry the user id as
 * item data and cells are found by id and caption, so callers need not know where either sits.
 * Columns come into being with WM_GAMEENTERED; until then AddPlayer drops what it is given, and
 * that message fills the list from the seats and onlookers. Later score notices rewrite the
 * figures of rows already there. Mouse and menu input stores the selected user's id, and the menu
 * commands act on it.
 */
#include "client/GamePlayerView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>

#include <algorithm>
#include <array>

#include "client/core/ClientUtil.h"
#include "client/core/DpiScale.h"
#include "client/GameApp.h"
#include "client/GameConnection.h"
#include "client/GameMessages.h"
#include "client/IconMenu.h"
#include "client/ReportListCtrl.h"
#include "client/RequestDlg.h"
#include "client/ResSound.h"
#include "platform/ByteFields.h"
#include "platform/ui/QtText.h"

using platform::ui::FromGbk;
using platform::ui::ToGbk;

namespace {

constexpr const char* kColumnsSilverFirst = "用户名|140|0|银子|80|0|级别|60|0|积分|60|0|旁观对象|100|0|";
constexpr const char* kColumnsDefault = "用户名|140|0|级别|60|0|积分|80|0|银子|60|0|旁观对象|100|0|";
constexpr const char* kName = "用户名";
constexpr const char* kLevel = "级别";
constexpr const char* kScore = "积分";
constexpr const char* kSilver = "银子";
constexpr const char* kWatched = "旁观对象";

constexpr std::size_t kScoreListEntry = 52;

// The format must hold exactly one %s. snprintf cuts the result at 95 bytes plus the terminator,
// so a long value is shortened rather than written past the buffer.
std::string Figure(const char* format, const std::string& value) {
    char buf[96];
    std::snprintf(buf, sizeof buf, format, value.c_str());
    return buf;
}

}  // namespace

// The list is a child widget, so Qt deletes it with the pane. CreateList and CreateFonts are
// virtual, but called from here they run this class's versions, even for a derived pane.
CGamePlayerView::CGamePlayerView(CGameApp* app, int templateId, QWidget* parent)
    : CGameFormView(app, templateId, parent), m_list(new CReportListCtrl(this)) {
    CreateList();
    CreateFonts();
}

CGamePlayerView::~CGamePlayerView() = default;

bool CGamePlayerView::CreateList() {
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->setShowGrid(false);
    m_list->AddExtendedStyle(CReportListCtrl::kFullRowSelect);
    bool small = GetApp() && GetApp()->IsSmallScreen();
    m_list->setIconSize(small ? QSize(16, 16) : QSize(32, 32));
    m_list->setContextMenuPolicy(Qt::DefaultContextMenu);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    // A click or a double click on a row makes it the selected row and user.
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int) {
        m_nSelectedRow = row;
        m_nSelectedUser = static_cast<int>(m_list->GetItemData(row));
        OnClickPlayer(row);
    });
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        m_nSelectedRow = row;
        m_nSelectedUser = static_cast<int>(m_list->GetItemData(row));
        OnDblClickPlayer(row);
    });
    return true;
}

void CGamePlayerView::CreateFonts() {
    m_normalFont = QApplication::font();
    m_boldFont = m_normalFont;
    m_boldFont.setWeight(QFont::Bold);
}

void CGamePlayerView::CreateColumns() {
    bool silverFirst = GetApp() && GetApp()->TestRoomFlag2();
    m_list->SetColumnsText(silverFirst ? kColumnsSilverFirst : kColumnsDefault);
    m_list->SetColumns();
}

void CGamePlayerView::OnSize(int cx, int cy, bool) { m_list->setGeometry(0, 0, cx, cy); }

// ---- rows ----

int CGamePlayerView::RowOfUser(int userId) const {
    // Id 0 stands for no player and matches no row. The cast through uint32 gives a key without
    // sign extension, the same as AddPlayer stores: id -1 becomes 4294967295 in both places, and
    // reading it back as int gives -1 again.
    return userId == 0 ? -1 : m_list->FindItemByData(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(userId)));
}

std::string CGamePlayerView::CellText(int row, const char* caption) const {
    int col = m_list->FindColumn(caption);
    const QTableWidgetItem* cell = row >= 0 && col >= 0 ? m_list->item(row, col) : nullptr;
    return cell ? ToGbk(cell->text()) : std::string();
}

void CGamePlayerView::SetCell(int row, const char* caption, const std::string& text) {
    int col = m_list->FindColumn(caption);
    if (row < 0 || col < 0) return;
    QTableWidgetItem* cell = m_list->item(row, col);
    if (!cell) {
        cell = new QTableWidgetItem;
        m_list->setItem(row, col, cell);
    }
    cell->setText(FromGbk(text));  // item text is never read as markup
    // The local user is recognised by the row's item data, so SetItemData must come before the
    // row's first SetCell, or the bold font is missed.
    bool local = GetApp() && static_cast<int>(m_list->GetItemData(row)) == GetApp()->GetUserID();
    cell->setFont(local ? m_boldFont : m_normalFont);
}

void CGamePlayerView::FillFigures(int row, const PLAYERINFO& p) {
    SetCell(row, kLevel, p.LevelTitle());
    SetCell(row, kScore, std::to_string(p.Score()));
    SetCell(row, kSilver, std::to_string(p.Silver()));
}

void CGamePlayerView::AddPlayer(const PLAYERINFO& p) {
    // Records without an id or name are skipped, so callers can pass empty seats. With no columns
    // yet nothing can be shown; WM_GAMEENTERED adds the players later.
    if (p.UserId() == 0 || p.Name().empty() || m_list->columnCount() == 0) return;
    // Removing the old row first keeps one row per id, but moves the rows below it up, so a row
    // number kept from before may now mean another player.
    if (int old = RowOfUser(p.UserId()); old >= 0) m_list->removeRow(old);
    int row = m_list->rowCount();
    m_list->insertRow(row);
    m_list->SetItemData(row, static_cast<std::uintptr_t>(static_cast<std::uint32_t>(p.UserId())));
    SetCell(row, kName, p.Name());
    CGameApp* app = GetApp();
    if (app && !p.LookOn()) {
        const auto& avatars = app->IsSmallScreen() ? app->GetAvatars16() : app->GetAvatars32();
        int index = app->GetAvatarIndex(p.AvatarId());
        int col = m_list->FindColumn(kName);
        if (index >= 0 && static_cast<std::size_t>(index) < avatars.size() && col >= 0 && m_list->item(row, col))
            m_list->item(row, col)->setIcon(QIcon(avatars[static_cast<std::size_t>(index)]));
    }
    FillFigures(row, p);
    SetCell(row, kWatched, p.LookOn() && app ? app->GetSeatName(p.Chair()) : std::string());
}

void CGamePlayerView::AddPlayerRecord(const PLAYERINFO& player) { AddPlayer(player); }

void CGamePlayerView::DeleteRow(const PLAYERINFO& player) {
    if (int row = RowOfUser(player.UserId()); row >= 0) m_list->removeRow(row);
}

// The id is needed for both the row and the set, so the record is cleared last.
void CGamePlayerView::RemovePlayer(PLAYERINFO& player) {
    DeleteRow(player);
    m_userSet.erase(player.UserId());
    player.Clear();
}

void CGamePlayerView::RefreshSeated() {
    m_list->setRowCount(0);
    if (!GetApp()) return;
    for (std::size_t i = 0; i < kSeatCount; ++i) AddPlayer(GetApp()->Seat(static_cast<int>(i)));
}

void CGamePlayerView::UpdateScores(Body body) {
    CGameApp* app = GetApp();
    if (!app) return;
    int count = std::clamp(platform::ReadI32(body, 8), 0, static_cast<int>(kSeatCount));
    for (int i = 0; i < count; ++i) {
        // The title ends at 432 + 16u, past all the other fields, so one check covers them. A body
        // of 500 bytes fills seats 0 to 4: seat 4 ends at 496, seat 5 would need 512. Later seats
        // lie further on, hence the break.
        const std::size_t u = static_cast<std::size_t>(i);
        // Every field of the seat must have arrived: the title is the last.
        if (416 + 16 * u + 16 > body.size()) break;
        PLAYERINFO& seat = app->Seat(i);
        seat.SetInt(84, platform::ReadI32(body, 384 + 4 * u));
        seat.SetText(88, 16, platform::ReadText(body, 416 + 16 * u, 16));
        // Both parts come from the server, and a plain int sum of two large ones could overflow.
        seat.SetInt(104, AddClamped(platform::ReadI32(body, 160 + 4 * u), platform::ReadI32(body, 288 + 4 * u)));
        seat.SetInt(80, AddClamped(platform::ReadI32(body, 192 + 4 * u), platform::ReadI32(body, 320 + 4 * u)));
        if (int row = RowOfUser(seat.UserId()); row >= 0) FillFigures(row, seat);
    }
}

void CGamePlayerView::UpdateFromScoreList(Body body) {
    CGameApp* app = GetApp();
    if (!app || body.size() < 4) return;
    // Integer division counts whole entries: 108 bytes hold (108 - 4) / 52 = 2, so a claimed count
    // of 5 becomes 2, and a negative one becomes 0.
    std::size_t arrived = (body.size() - 4) / kScoreListEntry;
    std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(platform::ReadI32(body, 0), 0)),
                                              arrived);
    for (std::size_t i = 0; i < count; ++i) {
        // Only the user id is taken from the entry; the figures come from the application's own
        // record, so that record must be updated before this call. Entry 1 has its id at byte 4 +
        // 52 + 16 = 72.
        const PLAYERINFO* p = app->FindPlayer(platform::ReadI32(body, 4 + i * kScoreListEntry + 16));
        if (!p) continue;
        if (int row = RowOfUser(p->UserId()); row >= 0) FillFigures(row, *p);
    }
}

// ---- clicks and the menu ----

void CGamePlayerView::OnClickPlayer(int row) {
    if (!GetApp() || row < 0 || row >= m_list->rowCount()) return;
    platform::ui::SendMessage(GetApp()->GetChatWindow(), WM_SETCHATINPUT, 0, 0,
                              std::make_shared<std::string>(CellText(row, kName) + ","));
}

void CGamePlayerView::OnDblClickPlayer(int row) {
    CGameApp* app = GetApp();
    if (!app || row < 0 || row >= m_list->rowCount()) return;
    app->Lobby().Post(app->GetHallWnd(), WM_HALL_PLAYERINFO, app->GetMainWindow(),
                      static_cast<std::uint32_t>(static_cast<int>(m_list->GetItemData(row))));
}

// The result is never null, but it may lack the sub-menu or the player's texts when menu 130 fails
// to load or there is no application, so callers check GetSubMenu(0) first.
std::unique_ptr<CIconMenu> CGamePlayerView::BuildContextMenu(int row) {
    auto menu = std::make_unique<CIconMenu>();
    CGameApp* app = GetApp();
    if (!menu->LoadMenu(130) || !app) return menu;
    CIconMenu* sub = menu->GetSubMenu(0);
    if (!sub) return menu;
    int user = static_cast<int>(m_list->GetItemData(row));
    const PLAYERINFO* p = app->FindPlayer(user);
    // Menus read '&' as the mark of a shortcut letter; a name shows as it is.
    std::string display;
    // Going byte by byte works for GBK, whose second bytes start at 0x40, above '&' (0x26). A name
    // A&B becomes A&&B and shows as A&B.
    for (char c : app->GetPlayerDisplayName(user)) display += c == '&' ? std::string("&&") : std::string(1, c);
    sub->SetItemImage(display.c_str(), kCmdName, app->GetAvatars16(), p ? app->GetAvatarIndex(p->AvatarId()) : -1);
    // Takes the silver item out and inserts it anew at the level item, as in the silver-first
    // columns. This has to precede the SetItemText calls, which replace the bare caption with the
    // amount.
    if (app->TestRoomFlag2()) {
        sub->RemoveMenu(kCmdSilver, 0);
        sub->InsertItem(kCmdLevel, 0, kCmdSilver, "银子");
    }
    sub->SetItemText(kCmdLevel, Figure("级别：%s", CellText(row, kLevel)), 0);
    sub->SetItemText(kCmdScore, Figure("积分：%s分", CellText(row, kScore)), 0);
    sub->SetItemText(kCmdSilver, Figure("银子：%s两", CellText(row, kSilver)), 0);
    bool onlooker = p && p->LookOn();
    if (user == app->GetUserID() || app->IsLookOn() || onlooker) sub->EnableMenuItem(kCmdCall, MF_GRAYED);
    sub->SetDefaultItem(kCmdDetails);
    OnPrepareContextMenu(row, sub);
    return menu;
}

// OnCommand works on m_nSelectedUser, not on row, so the caller must set the selected user first,
// as OnContextMenu does. A command of 0 means nothing was chosen.
void CGamePlayerView::ShowContextMenu(int row, QPoint globalPos) {
    std::unique_ptr<CIconMenu> menu = BuildContextMenu(row);
    CIconMenu* sub = menu->GetSubMenu(0);
    if (!sub) return;
    int command = sub->TrackPopupMenu(globalPos.x(), globalPos.y(), this, false);
    menu->DestroyMenu();
    if (command) OnCommand(command);
}

void CGamePlayerView::OnContextMenu(QPoint globalPos, bool fromKeyboard) {
    int row = -1;
    if (fromKeyboard) {
        QList<QTableWidgetItem*> selected = m_list->selectedItems();
        if (selected.isEmpty()) return;
        row = selected.front()->row();
        m_nSelectedRow = row;
        // At the centre of the row's picture.
        int col = std::max(m_list->FindColumn(kName), 0);
        QRect cell = m_list->visualRect(m_list->model()->index(row, col));
        QSize icon = m_list->iconSize();
        QPoint centre(cell.left() + icon.width() / 2 + 2, cell.center().y());
        globalPos = m_list->viewport()->mapToGlobal(centre);
    } else {
        QPoint inList = m_list->mapFromGlobal(globalPos);
        if (!m_list->rect().contains(inList)) {
            m_list->ClearSelection();
            return;
        }
        // rowAt expects viewport coordinates, which differ from the list's by the header.
        QPoint inView = m_list->viewport()->mapFromGlobal(globalPos);
        if (!m_list->viewport()->rect().contains(inView)) return;  // the header or a scroll bar
        row = m_list->rowAt(inView.y());
        if (row < 0) return;
        m_nSelectedRow = row;
    }
    m_nSelectedUser = static_cast<int>(m_list->GetItemData(row));
    ShowContextMenu(row, globalPos);
}

bool CGamePlayerView::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_list || watched == m_list->viewport()) && event->type() == QEvent::ContextMenu) {
        auto* e = static_cast<QContextMenuEvent*>(event);
        OnContextMenu(e->globalPos(), e->reason() == QContextMenuEvent::Keyboard);
        return true;
    }
    return CGameFormView::eventFilter(watched, event);
}

void CGamePlayerView::OnCommand(int command) {
    CGameApp* app = GetApp();
    if (!app) return;
    // The player may have left since the selection was made, and updates move rows, so the check
    // goes by id and not by m_nSelectedRow.
    bool hasRow = RowOfUser(m_nSelectedUser) >= 0;
    switch (command) {
        case kCmdName:
            if (hasRow)
                platform::ui::SendMessage(app->GetChatWindow(), WM_SETCHATINPUT, 0, 0,
                                          std::make_shared<std::string>(app->GetPlayerName(m_nSelectedUser) + ","));
            break;
        case kCmdDetails:
            if (hasRow)
                app->Lobby().Post(app->GetHallWnd(), WM_HALL_PLAYERINFO, app->GetMainWindow(),
                                  static_cast<std::uint32_t>(m_nSelectedUser));
            break;
        case kCmdCall: CallSelected(); break;
        default: break;
    }
}

void CGamePlayerView::CallSelected() {
    CGameApp* app = GetApp();
    if (!app || !app->FindPlayer(m_nSelectedUser)) return;
    if (CGameConnection* c = app->GetConnection()) (void)c->CallPlayer(m_nSelectedUser);
    PlayResSound(kCallSound);
    // The record is built here, so the call line does not wait for a notice from the server. Six
    // ints fill bytes 0 to 23; bytes 24 to 39 stay zero. AddCallLine gets a view of this array,
    // valid only during the call.
    std::array<std::uint8_t, 40> record{};
    (void)platform::WriteI32(record, 0, app->GetUserID());
    (void)platform::WriteI32(record, 4, app->GetRoomID());
    (void)platform::WriteI32(record, 8, app->GetTableNo());
    (void)platform::WriteI32(record, 12, app->GetChairNo());
    (void)platform::WriteI32(record, 16, m_nSelectedUser);
    (void)platform::WriteI32(record, 20, app->GetPlayerChair(m_nSelectedUser));
    if (m_pFrame && m_pFrame->GetChatView()) m_pFrame->GetChatView()->AddCallLine(record);
}

// ---- the request note ----

void CGamePlayerView::ShowRequestPopup(int requesterId) {
    QRect frame = window()->frameGeometry();
    PlayResSound(kRequestSound);
    auto* dlg = new CRequestDlg(GetApp(), GetWindowId(), requesterId);
    const ColorRef teal = MakeRgb(0, 128, 128);
    dlg->SetEndColor(teal);
    dlg->SetStartColor(teal);
    int w = ScaleDpiX(160), h = ScaleDpiY(80);
    dlg->SetSize(w, h);
    dlg->SetLeft(frame.x() + frame.width() - w - ScaleDpiX(10));
    dlg->MoveUp(dlg->RestingBottom() - (frame.y() + frame.height() - ScaleDpiY(10)));
    dlg->SetStayTime(30);
    dlg->Popup(CRequestDlg::kTemplateId, window());
}

std::int64_t CGamePlayerView::OnMessage(platform::ui::Message& m) {
    if (m.message != WM_GAMEENTERED) return CGameFormView::OnMessage(m);
    // Columns must exist before the first AddPlayer, which otherwise drops the player. Clearing
    // the rows means a repeated message starts from an empty list.
    CreateColumns();
    m_list->setRowCount(0);
    if (CGameApp* app = GetApp()) {
        for (std::size_t i = 0; i < kSeatCount; ++i) AddPlayer(app->Seat(static_cast<int>(i)));
        for (std::size_t i = 0; i < kOnlookerCount; ++i) AddPlayer(app->Onlooker(static_cast<int>(i)));
    }
    return 0;
}
