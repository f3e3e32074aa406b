/*
 * Create runs the base class's initialisation, adds a key filter and shows the box without
 * blocking, so the outcome is acted on here and not returned to a caller. OnOK and OnCancel
 * replace the base versions and lead to Destroy, which deletes the object; it must therefore be
 * allocated with new and not used after it ends.
 */
#include "client/GameMsgDlgEx.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "client/AppServices.h"
#include "client/UrlOpener.h"
#include "platform/ui/Messages.h"

namespace {

// Presses OK on Enter or Space before any control of the box sees the key.
class KeyToOk : public QObject {
public:
    KeyToOk(QObject* parent, std::function<void()> ok) : QObject(parent), m_ok(std::move(ok)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) {
            m_ok();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_ok;
};

}  // namespace

CGameMsgDlgEx::CGameMsgDlgEx(IAppServices* services) : CGameMsgDlg(services, nullptr) {
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CGameMsgDlgEx::~CGameMsgDlgEx() = default;

void CGameMsgDlgEx::Create() {
    OnInitDialog();
    auto* filter = new KeyToOk(this, [this] { OnOK(); });
    // A key goes first to the control with the focus, so the buttons need the filter too;
    // otherwise Space on a focused Cancel would cancel.
    for (QObject* o : std::initializer_list<QObject*>{this, m_ok, m_cancel}) o->installEventFilter(filter);
    setModal(false);
    show();
    // Centred on the main window, or on the screen while there is none.
    QWidget* main = QApplication::activeWindow();
    // After show() the active window may be this box itself, which is no use for centring.
    QRect area = main && main != this ? main->geometry()
                                      : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768));
    move(area.center() - rect().center());
}

void CGameMsgDlgEx::OnOK() {
    // The object lives on until the deferred deletion runs, and the flag keeps a late click or key
    // from opening the link twice.
    if (m_bDestroyed) return;
    if (m_timer) m_timer->stop();
    if (!m_strUrl.empty()) {
        OpenWebUrl(m_pServices ? m_pServices->AppendSignedQuery(m_strUrl, m_bSign) : m_strUrl);
    }
    Destroy();
}

void CGameMsgDlgEx::OnCancel() {
    if (m_bDestroyed) return;
    if (m_timer) m_timer->stop();
    Destroy();
}

void CGameMsgDlgEx::keyPressEvent(QKeyEvent* e) { CGameMsgDlg::keyPressEvent(e); }

void CGameMsgDlgEx::Destroy() {
    m_bDestroyed = true;
    hide();
    // Every end of a modeless box asks the main window to close.
    if (m_pServices && platform::ui::IsWindow(m_pServices->GetMainWindow())) {
        platform::ui::PostMessage(m_pServices->GetMainWindow(), platform::ui::WM_CLOSE);
    }
    // Deletion is deferred because this runs inside a signal of a button or the timer, or inside
    // the key filter, all of which belong to the box.
    deleteLater();
}
