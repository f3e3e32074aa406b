/*
 * Makes the table pane the frame's central widget and registers its window id.
 */
#include "client/TablePaneFrame.h"

CTablePaneFrame::CTablePaneFrame(CGameApp* app, QWidget* parent)
    : CGameFrameWnd(app, parent), m_pTable(new CQVGameTableView(app, this)) {
    setCentralWidget(m_pTable);
    AddPaneWindow(m_pTable->GetWindowId());
}
