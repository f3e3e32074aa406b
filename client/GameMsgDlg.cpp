/*
 * Lays out a fixed 320 by 140 box in the constructor; the setters then only store values until
 * DoModal runs OnInitDialog, which applies them to the controls once and starts a one-second
 * timer. A type, text, colour or extra size set after that no longer reaches the screen. Clicks,
 * the timer, Escape and the close box all end in the virtual OnOK or OnCancel, so a derived class
 * changes how the box ends by overriding those two. The enabled state of the Cancel button is the
 * shared flag that OnTick, reject and closeEvent go by.
 */
#include "client/GameMsgDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include "client/AppServices.h"
#include "client/ResSound.h"
#include "platform/ui/QtText.h"

using platform::ui::FromGbk;

CGameMsgDlg::CGameMsgDlg(IAppServices* services, QWidget* parent) : QDialog(parent), m_pServices(services) {
    // The layout of the message template: caption "游戏", icon, message,
    // seconds, OK "确定" and Cancel "取消".
    setWindowTitle(FromGbk("游戏"));
    setFixedSize(320, 140);
    m_icon = new QLabel(this);
    m_icon->setGeometry(16, 16, 32, 32);
    m_text = new QLabel(this);
    m_text->setGeometry(60, 16, 244, 48);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_secondsLabel = new QLabel(QStringLiteral("10"), this);
    m_secondsLabel->setGeometry(16, 102, 40, 20);
    m_ok = new QPushButton(FromGbk("确定"), this);
    m_ok->setGeometry(140, 100, 80, 26);
    m_cancel = new QPushButton(FromGbk("取消"), this);
    m_cancel->setGeometry(228, 100, 80, 26);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

CGameMsgDlg::~CGameMsgDlg() = default;

void CGameMsgDlg::SetButtonTexts(const std::string& ok, const std::string& cancel) {
    m_strOk = ok;
    m_strCancel = cancel;
}

void CGameMsgDlg::SetText(const std::string& text) { m_strText = text; }

// Must run before the box is shown, because Qt hides a visible window when its flags change.
void CGameMsgDlg::DisableCancel() {
    m_cancel->setEnabled(false);
    // The title bar's close box goes with Cancel.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint);
}

void CGameMsgDlg::OnInitDialog() {
    // A second pass would add the extra height and width again and start another timer.
    if (m_bInitDone) return;
    m_bInitDone = true;
    if (m_pServices && !m_pServices->GetGameTitle().empty()) {
        setWindowTitle(FromGbk(m_pServices->GetGameTitle()));
    }
    // SP_CustomBase stands for "no icon" here: a type without a case leaves the icon label empty
    // and Cancel enabled.
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
    bool cancelEnabled = true;
    switch (m_nType) {
        case 0:
            icon = QStyle::SP_MessageBoxInformation;
            cancelEnabled = false;
            break;
        case 16:
            icon = QStyle::SP_MessageBoxCritical;
            cancelEnabled = false;
            break;
        case 33: icon = QStyle::SP_MessageBoxQuestion; break;
        case 48:
            icon = QStyle::SP_MessageBoxWarning;
            cancelEnabled = false;
            break;
        case 65: icon = QStyle::SP_MessageBoxInformation; break;
        default: break;
    }
    if (icon != QStyle::SP_CustomBase) m_icon->setPixmap(style()->standardIcon(icon).pixmap(32, 32));
    if (!cancelEnabled) DisableCancel();

    m_text->setText(FromGbk(m_strText));
    QPalette pal = m_text->palette();
    pal.setColor(QPalette::WindowText, m_textColor);
    m_text->setPalette(pal);
    if (!m_strOk.empty()) m_ok->setText(FromGbk(m_strOk));
    if (!m_strCancel.empty()) m_cancel->setText(FromGbk(m_strCancel));

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { OnTick(); });
    m_timer->start();
    m_secondsLabel->setText(QString::number(m_nSeconds));

    // The text is measured only when the caller gave no extra size. If it needs 80 pixels in the
    // 48-pixel label, the extra height is 32: the box grows from 140 to 172 and the buttons move
    // from y 100 to 132.
    if (m_nExtraHeight == 0 && m_nExtraWidth == 0) {
        QFontMetrics fm(m_text->font());
        QRect need = fm.boundingRect(QRect(0, 0, m_text->width(), 0), Qt::TextWordWrap, m_text->text());
        if (need.height() > m_text->height()) m_nExtraHeight = need.height() - m_text->height();
    }
    if (m_nExtraHeight != 0) {
        setFixedSize(width(), height() + m_nExtraHeight);
        for (QWidget* w :
             {static_cast<QWidget*>(m_ok), static_cast<QWidget*>(m_cancel), static_cast<QWidget*>(m_secondsLabel)}) {
            w->move(w->x(), w->y() + m_nExtraHeight);
        }
        m_text->resize(m_text->width(), m_text->height() + m_nExtraHeight);
    }
    if (m_nExtraWidth != 0) {
        setFixedSize(width() + m_nExtraWidth, height());
        m_text->resize(m_text->width() + m_nExtraWidth, m_text->height());
        for (QWidget* w :
             {static_cast<QWidget*>(m_ok), static_cast<QWidget*>(m_cancel), static_cast<QWidget*>(m_secondsLabel)}) {
            w->move(w->x() + m_nExtraWidth, w->y());
        }
    }
    // Comes after the resizing, so OK is centred in the final width; at 320 it lands at x 120.
    if (m_bHideCancel) {
        m_cancel->hide();
        m_ok->move((width() - m_ok->width()) / 2, m_ok->y());
    }
    if (m_bFocusOk) m_ok->setFocus();
    PlayResSound(29014);
}

int CGameMsgDlg::DoModal() {
    OnInitDialog();
    int r = exec();
    if (m_timer) m_timer->stop();
    return r == IDOK ? IDOK : IDCANCEL;
}

// The count goes down before it is tested, so the tick that takes 1 to 0 presses a button at once
// and 0 is never displayed.
void CGameMsgDlg::OnTick() {
    --m_nSeconds;
    if (m_nSeconds != 0) {
        m_secondsLabel->setText(QString::number(m_nSeconds));
        return;
    }
    if (m_cancel->isEnabled()) {
        OnCancel();
    } else {
        OnOK();
    }
}

void CGameMsgDlg::OnOK() {
    if (m_timer) m_timer->stop();
    done(IDOK);
}

void CGameMsgDlg::OnCancel() {
    if (m_timer) m_timer->stop();
    done(IDCANCEL);
}

void CGameMsgDlg::reject() {
    if (m_cancel->isEnabled()) OnCancel();
}

void CGameMsgDlg::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The event is refused so that the window goes only through OnCancel, which sets the result or, in
// a derived box, does its own ending.
void CGameMsgDlg::closeEvent(QCloseEvent* e) {
    e->ignore();
    if (m_cancel->isEnabled()) OnCancel();
}
