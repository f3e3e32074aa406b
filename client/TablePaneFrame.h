// CTablePaneFrame: the main frame with the table pane alone filling its
// client area. It hosts whatever game the application attaches to the pane
// and is the program's window until the product's frame with its splitter
// panes takes its place.
#pragma once

#include "client/GameFrameWnd.h"
#include "client/QVGameTableView.h"

class CTablePaneFrame : public CGameFrameWnd {
public:
    explicit CTablePaneFrame(CGameApp* app, QWidget* parent = nullptr);

    CQVGameTableView* GetTablePane() const { return m_pTable; }
    ITablePane* GetTableView() override { return m_pTable; }

private:
    CQVGameTableView* m_pTable;
};
