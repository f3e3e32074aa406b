/*
 * Ties the table pane to the game, the seat plates and the results pane. The game and the plates
 * are fetched from the application at each use instead of being kept, so a missing one merely
 * skips its step. When a player comes or goes the plates are set up again as a whole, while the
 * results pane gains or loses that one row.
 */
#include "mahjong/ui/MJGameTableView2.h"

#include <QPainter>

#include "client/core/GameInfo.h"
#include "client/core/SeatPlates.h"
#include "client/web/AdvertBetView.h"
#include "mahjong/table/MJGame.h"
#include "mahjong/ui/MJGameApp.h"
#include "platform/ui/QtText.h"

CMJGameTableView2::CMJGameTableView2(CMJGameApp* app, QWidget* parent) : CQVGameTableView(app, parent), m_pMJApp(app) {
    // The engine's screen is made as soon as the pane has its size.
    SetStartHook(1);
    // During construction a virtual call reaches this class's own CreateFonts, even if a derived
    // class overrides it.
    CreateFonts();
}

void CMJGameTableView2::CreateFonts() {
    m_nameFont = QFont(platform::ui::FromGbk("楷体_GB2312"));
    // The size is given in pixels, not points, so it does not grow with the screen's DPI setting.
    m_nameFont.setPixelSize(16);
    m_nameFont.setWeight(QFont::Bold);
    m_systemFont = QFont(QStringLiteral("System"));
    m_systemFont.setPixelSize(40);
}

void CMJGameTableView2::RestartClock() {
    StopClock();
    StartClock();
}

CMJGame* CMJGameTableView2::GetGame() const { return m_pMJApp ? m_pMJApp->GetGame() : nullptr; }

CSeatPlates* CMJGameTableView2::GetSeatPlates() const { return m_pMJApp ? m_pMJApp->GetSeatPlates() : nullptr; }

void CMJGameTableView2::AddPlayerPlate(const PLAYERINFO& player) {
    if (CSeatPlates* plates = GetSeatPlates()) {
        plates->SetupSeats();
        plates->RefreshPlates();
    }
    if (m_pResults) m_pResults->AddPlayerRow(player);
}

void CMJGameTableView2::RemovePlayerPlate(const PLAYERINFO& player) {
    if (CSeatPlates* plates = GetSeatPlates()) {
        plates->SetupSeats();
        plates->RefreshPlates();
    }
    if (m_pResults) m_pResults->RemovePlayerRow(player);
}

void CMJGameTableView2::RefreshSeats() {
    if (CSeatPlates* plates = GetSeatPlates()) plates->SetupSeats();
    if (m_pResults) m_pResults->RefreshRows();
}

void CMJGameTableView2::RelayoutButtons() {
    if (CMJGame* game = GetGame()) game->LayoutSystemButtons();
}

void CMJGameTableView2::ReloadSkin() {
    // The plates reload only their dealer bitmap here; update() then schedules a repaint and does
    // not paint at once.
    if (CSeatPlates* plates = GetSeatPlates()) plates->LoadDealerBitmap();
    update();
}

void CMJGameTableView2::DrawBackgroundRect(QPainter& painter, const QRect& rect) {
    painter.fillRect(rect, palette().window());
}
