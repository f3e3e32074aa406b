/*
 * Ties a pane's message-layer window id to the life of its widget and passes resizes on to OnSize.
 */
#include "client/GameFormView.h"

#include <QResizeEvent>

#include "platform/ui/SkinLibrary.h"

CGameFormView::CGameFormView(CGameApp* app, int templateId, QWidget* parent)
    : QWidget(parent), m_pApp(app), m_nTemplateId(templateId) {
    m_window = platform::ui::CreateWindowId([this](platform::ui::Message& m) { return OnMessage(m); });
}

CGameFormView::~CGameFormView() { platform::ui::DestroyWindowId(m_window); }

void CGameFormView::ShowPane(bool show) {
    if (!show) platform::ui::SkinWindowHidden(this);
    setVisible(show);
}

void CGameFormView::Repaint() {
    update();
    repaint();
}

std::int64_t CGameFormView::OnMessage(platform::ui::Message&) { return 0; }

void CGameFormView::OnSize(int, int, bool) {}

void CGameFormView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    int cx = event->size().width(), cy = event->size().height();
    // An empty size leaves the record alone: after 300x200, a collapse to 0x0 and a return to
    // 300x200 both report changed as false.
    bool changed = cx != 0 && cy != 0 && (cx != m_nLastWidth || cy != m_nLastHeight);
    if (changed) m_nLastWidth = cx, m_nLastHeight = cy;
    OnSize(cx, cy, changed);
}
