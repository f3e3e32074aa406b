/*
 * Switches between an advert page and a board of the players' results. LoadSettings prepares tabs,
 * colours and rotation values; WM_GAMEENTERED then leads through OnMessage to OnGameEntered, which
 * builds the columns and rows and fills in the entry figures. Later hands come through
 * AddRoundColumn. Totals are kept by chair in m_nSeatTotals while rows are found by user id, so
 * the row order need not follow the chairs. Hands and resets that come before entry are remembered
 * and worked in when it arrives.
 */
#include "mahjong/tarq/ui/GameAdvertisingView.h"

#include <QPainter>
#include <QPixmap>
#include <QTableWidgetItem>

#include "client/GameApp.h"
#include "client/core/ClientUtil.h"
#include "client/GameMessages.h"
#include "client/ReportListCtrl.h"
#include "client/SkinManager.h"
#include "client/web/AdvertHtmlCtrl.h"
#include "mahjong/tarq/Settlement.h"
#include "mahjong/tarq/TarqGameData.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/ui/QtText.h"

namespace {

using platform::ui::FromGbk;

constexpr ColorRef kDefaultSelColor = 4947761;
constexpr ColorRef kDefaultUnselColor = 4220204;

}  // namespace

CGameAdvertisingView::CGameAdvertisingView(CGameApp* app, CTarqGameData* info, QWidget* parent)
    : CAdvertBetView(app, parent), m_pInfo(info) {}

void CGameAdvertisingView::LoadSettings() {
    m_normalFont = font();
    m_boldFont = font();
    m_boldFont.setWeight(QFont::Bold);
    SetTabHeight(24);
    AddTab("Varnel");
    AddTab("战绩榜");
    // The board is in front at the start: ShowSelected takes tab 0 as the page and every other
    // index as the list.
    m_nSelTab = 1;
    std::filesystem::path ini;
    if (GetApp()) ini = platform::GbkToPath(GetApp()->GetGameIniPath());
    m_nRotateSeconds = platform::GetPrivateProfileInt("GAMESET", "AdvertACSencond", 10, ini);
    m_nRotateCount = platform::GetPrivateProfileInt("GAMESET", "AdvertACMaxCount", 3, ini);
    auto colour = [&](const char* key, const char* skinKey, ColorRef fallback) {
        // A value of 0 counts as not set: the ini key is asked first, then the skin, then the
        // constant. Pure black can therefore not be chosen in the ini.
        auto c = static_cast<ColorRef>(platform::GetPrivateProfileInt("GAMESET", key, 0, ini));
        if (c == 0 && GetApp()) c = GetApp()->GetSkinManager()->ReadColor("CommColors", skinKey, 0);
        return ToQColor(c == 0 ? fallback : c);
    };
    m_selColor = colour("TabSelColor", "WaitBarfg", kDefaultSelColor);
    m_unselColor = colour("TabUnSelColor", "WaitBarbg", kDefaultUnselColor);
}

int CGameAdvertisingView::AvatarSize() const { return GetApp() && GetApp()->IsSmallScreen() ? 16 : 24; }

void CGameAdvertisingView::OnGameEntered(const std::string& advertUrl) {
    const bool first = !m_bEntered;
    // Has to be set before the seat loop below, because AddPlayerRow returns at once while it is
    // false.
    m_bEntered = true;
    if (m_page && !advertUrl.empty()) m_page->CFixHtmlView::NavigatePost(advertUrl);
    if (m_list) {
        m_list->SetColumnsText(kScoreColumns);
        m_list->SetColumns();
        int size = AvatarSize();
        m_list->setIconSize(QSize(size, size));
        m_list->AddExtendedStyle(CReportListCtrl::kFullRowSelect);
        // Rows are rebuilt from the seat records, so a repeated entry message leaves no old rows
        // behind.
        m_list->setRowCount(0);
        if (GetApp()) {
            for (int chair = 0; chair < static_cast<int>(kSeatCount); ++chair) AddPlayerRow(GetApp()->Seat(chair));
        }
    }
    ShowSelected();
    StartRotationTimer(m_nRotateSeconds * 1000);

    // The results the server sent at entry, then the hands that ended while
    // this message was on its way (the frame posts it; the server's
    // notifications may come first). A reset before entry leaves the
    // entry's figures out: they belonged to the table as it was.
    if (!m_pInfo) return;
    bool silver = m_pInfo->IsSilverTable();
    for (int c = 0; c < 4; ++c) {
        int total = 0, last = 0;
        if (!m_bResetBeforeEntry) {
            total = silver ? m_pInfo->GetTotalSilver(c) : m_pInfo->GetTotalPoints(c);
            last = silver ? m_pInfo->GetLastSilver(c) : m_pInfo->GetLastPoints(c);
        }
        if (first) {
            // Only the first entry adds the stored hands. With 100 from the server and hands of 8
            // and -3, the total becomes 105 and the last result -3.
            for (const ROUND& round : m_rounds) {
                total = AddClamped(total, round.nValues[c]);
                last = round.nValues[c];
            }
        }
        // AddRoundColumn goes on counting from this figure, so it is stored even when the chair
        // has no row to show it in.
        m_nSeatTotals[c] = total;
        ShowChair(c, total, last);
    }
}

void CGameAdvertisingView::AddPlayerRow(const PLAYERINFO& player) {
    // Before game entry the list has no columns yet: the seat record stays
    // with the application, and entry makes the rows from the seat records.
    if (!m_list || !m_bEntered || player.UserId() == 0 || player.Name().empty()) return;
    // The cast through 32 unsigned bits keeps a negative id from being sign-extended in a 64-bit
    // key. ShowChair must build its key in the same way to find the row.
    auto data = static_cast<std::uintptr_t>(static_cast<std::uint32_t>(player.UserId()));
    // One row per user id: a player already listed loses his old row and is appended at the end
    // with zero figures.
    if (int old = m_list->FindItemByData(data); old >= 0) m_list->removeRow(old);
    int row = m_list->rowCount();
    m_list->insertRow(row);
    m_list->SetItemText(row, 0, player.Name());
    m_list->SetItemText(row, 1, "0");
    m_list->SetItemText(row, 2, "0");
    m_list->SetItemData(row, data);
    if (GetApp()) {
        int index = GetApp()->GetAvatarIndex(player.AvatarId());
        const auto& avatars = AvatarSize() == 16 ? GetApp()->GetAvatars16() : GetApp()->GetAvatars32();
        QTableWidgetItem* cell = m_list->item(row, 0);
        // An avatar index outside the list leaves the name without an icon; the row itself stays.
        if (cell && index >= 0 && index < static_cast<int>(avatars.size())) {
            cell->setIcon(avatars[index].scaled(AvatarSize(), AvatarSize()));
        }
    }
}

void CGameAdvertisingView::ShowChair(int chair, int total, int last) {
    if (!m_list || !GetApp()) return;
    int userId = GetApp()->GetSeatUserID(chair);
    // An empty seat, or a player without a row, is passed over silently; the caller has already
    // stored the total.
    if (userId == 0) return;
    int row = m_list->FindItemByData(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(userId)));
    if (row < 0) return;
    m_list->SetItemText(row, 1, std::to_string(total));
    m_list->SetItemText(row, 2, std::to_string(last));
}

void CGameAdvertisingView::AddRoundColumn() {
    // Without game data or before the first hand number there is no result to read.
    if (!m_pInfo || m_pInfo->GetRoundNumber() <= 0) return;
    SETTLEMENT s = ReadSettlement(m_pInfo->GetRoundRecord(), {});
    const auto& values = m_pInfo->IsSilverTable() ? s.nSilver : s.nPoints;
    ROUND round;
    round.nRound = m_pInfo->GetRoundNumber();
    for (int c = 0; c < 4; ++c) {
        // Total and hand result share one unit, silver or points, chosen by the table's kind. A
        // total of 20 and a hand of -5 show as 15 and -5.
        m_nSeatTotals[c] = AddClamped(m_nSeatTotals[c], values[c]);
        round.nValues[c] = values[c];
        ShowChair(c, m_nSeatTotals[c], values[c]);
    }
    // Kept so that OnGameEntered can add hands that ended before the board was set up.
    m_rounds.push_back(round);
}

void CGameAdvertisingView::ResetRounds() {
    m_nSeatTotals = {};
    m_rounds.clear();
    // Tells OnGameEntered to start from zero instead of the server's figures; with the list of
    // hands cleared as well, only hands after the reset count.
    if (!m_bEntered) m_bResetBeforeEntry = true;
    if (!m_list) return;
    while (m_list->columnCount() > 3) m_list->removeColumn(3);
    // The players keep their rows; only their figures go back to zero.
    for (int row = 0; row < m_list->rowCount(); ++row) {
        m_list->SetItemText(row, 1, "0");
        m_list->SetItemText(row, 2, "0");
    }
}

void CGameAdvertisingView::ShowSelected() {
    bool board = m_nSelTab != 0;
    if (m_list) m_list->setVisible(board);
    if (m_page) m_page->setVisible(!board);
}

void CGameAdvertisingView::OnDraw(QPainter& painter) {
    QPixmap buffer(size());
    buffer.fill(palette().color(QPalette::Window));
    {
        // This painter must end before the buffer is drawn to the widget, hence the inner block.
        // Drawing into the buffer first brings strip and tabs to the screen in one step.
        QPainter p(&buffer);
        p.fillRect(QRect(0, 0, width(), GetTabHeight()), ToQColor(kTabStripColor));
        DrawTabs(p);
    }
    painter.drawPixmap(0, 0, buffer);
    // Repeated at each paint, so that the visible pane follows the tab selected by then.
    ShowSelected();
}

std::int64_t CGameAdvertisingView::OnMessage(platform::ui::Message& message) {
    if (message.message == WM_GAMEENTERED) {
        const std::string* url = platform::ui::PayloadAs<std::string>(message);
        // A message without a string payload gives an empty address: the page is not navigated,
        // but the board is still set up.
        OnGameEntered(url ? *url : std::string());
        return 1;
    }
    return CAdvertBetView::OnMessage(message);
}
