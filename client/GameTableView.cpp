/*
 * Runs the pane's one-second timer and remembers its id, which is 0 while none runs.
 */
#include "client/GameTableView.h"

CGameTableView::CGameTableView(CGameApp* app, int templateId, QWidget* parent)
    : CGameFormView(app, templateId, parent) {}

void CGameTableView::StartClock() {
    if (m_nClockId != 0) platform::ui::KillTimer(GetWindowId(), static_cast<std::uint32_t>(m_nClockId));
    const int id = ClockTimerId();
    // A failed SetTimer leaves 0, so GetClockId then reports no running clock.
    m_nClockId = platform::ui::SetTimer(GetWindowId(), static_cast<std::uint32_t>(id), 1000) ? id : 0;
}

void CGameTableView::StopClock() {
    if (m_nClockId == 0) return;
    platform::ui::KillTimer(GetWindowId(), static_cast<std::uint32_t>(m_nClockId));
    m_nClockId = 0;
}
