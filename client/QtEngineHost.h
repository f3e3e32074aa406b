// CQtEngineHost: what the engine needs of the running program, in Qt. The
// clock is the program's tick count, the log the daily engine log, the
// cursor the table pane's, the timers the pane's frame and hover timers,
// the chat line the application's chat pane.
#pragma once

#include <QPointer>

#include "engine/EngineHost.h"

class CGameApp;
class CQVGameTableView;
class QWidget;

class CQtEngineHost : public EngineHost {
public:
    explicit CQtEngineHost(CGameApp* app) : m_pApp(app) {}

    // The pane the engine draws in; its window is the main window.
    void SetView(CQVGameTableView* view);

    std::uint32_t Milliseconds() override;
    void WriteLog(std::string_view line) override;
    std::string ProgramFolder() override;
    int ShowModalBox(std::string_view text, std::string_view caption, unsigned type) override;
    void RequestQuit() override;
    bool IsMainWindowVisible() override;
    void SetCursor(const EngineCursor& cursor) override;
    bool GetCursorPos(int& x, int& y) override;
    void SetCursorPos(int x, int y) override;
    void KillHostTimers() override;
    void AddChatLine(std::string_view line) override;

private:
    CGameApp* m_pApp;
    QPointer<CQVGameTableView> m_pView;
};
