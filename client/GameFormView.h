// CGameFormView: the base of every pane of the main window. A pane is a
// widget built for one dialog template of the program; it has a window id
// of the message layer, through which the frame and the application send it
// their messages (WM_GAMEENTERED, the chat lines...), and it records its last
// non-empty client size. Panes are placed one pixel further left and up and
// two pixels wider and higher than their splitter cell, so neighbouring
// panes overlap by one pixel and their borders do not double.
//
// A pane paints its own background (or lets its children cover it); nothing
// erases it first. UI thread only.
#pragma once

#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <cstdint>

#include "platform/ui/Messages.h"

class CGameApp;

class CGameFormView : public QWidget {
public:
    CGameFormView(CGameApp* app, int templateId, QWidget* parent = nullptr);
    ~CGameFormView() override;
    CGameFormView(const CGameFormView&) = delete;
    CGameFormView& operator=(const CGameFormView&) = delete;

    // Shows or hides the pane; the skin is told first when it is hidden.
    virtual void ShowPane(bool show);
    // Invalidates the whole pane and paints it at once.
    virtual void Repaint();
    virtual CGameApp* GetApp() const { return m_pApp; }
    // Builds the pane's controls once the frame has made it; empty here.
    virtual void OnInitialUpdate() {}

    // The pane's window for the message layer.
    platform::ui::WindowId GetWindowId() const { return m_window; }
    int GetTemplateId() const { return m_nTemplateId; }
    int GetLastWidth() const { return m_nLastWidth; }
    int GetLastHeight() const { return m_nLastHeight; }

    // Where a pane goes for a splitter cell: widened by one pixel on every side.
    virtual QRect OnWindowPosChanging(const QRect& cell) const { return cell.adjusted(-1, -1, 1, 1); }

protected:
    // A window message sent or posted to the pane; 0 for the ones it does not take.
    virtual std::int64_t OnMessage(platform::ui::Message& message);
    // The client size changed (Qt's resize); `changed` is true when cx and cy
    // are both non-zero and differ from the last recorded size, which they
    // then become.
    virtual void OnSize(int cx, int cy, bool changed);

    void resizeEvent(QResizeEvent* event) override;

    // For panes that draw off-screen.
    QPixmap m_memBitmap;

private:
    CGameApp* m_pApp;
    int m_nTemplateId;
    int m_nLastWidth = 0;
    int m_nLastHeight = 0;
    platform::ui::WindowId m_window = 0;
};
