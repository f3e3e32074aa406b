/*
 * Shows a line of status text with a moving bar under it, drawn over the skin's bitmap or a plain
 * fill. ShowStatus starts the bar and, if asked, a one-shot timer that ends in HideStatus, the
 * same way out a caller can use. LoadSkin may run at any time, as it only swaps the background and
 * the bar's colours and asks for a repaint.
 */
#include "client/CommStatusDlg.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <cstdio>

#include "client/core/ClientUtil.h"
#include "client/WaitBar.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/ui/Messages.h"
#include "platform/ui/QtText.h"

CCommStatusDlg::CCommStatusDlg() {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(320, 70);
    m_text = new QLabel(this);
    m_text->setObjectName("text1009");
    m_text->setGeometry(12, 10, 296, 32);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_hideTimer = new QTimer(this);
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer, &QTimer::timeout, this, [this] { HideStatus(); });
    m_waitBar = new CWaitBar(this);
    m_waitBar->setGeometry(12, height() - 20, width() - 24, 8);
    m_waitBar->SetColors(MakeRgb(46, 70, 26), MakeRgb(115, 148, 66));
    // The window shows the state of a waited request, so its timers run
    // while the user-interface thread waits.
    platform::ui::AllowTimersDuringWait(this);
}

// The label, timer and bar are children, so Qt deletes them after this body; only the registration
// made in the constructor has to be undone here.
CCommStatusDlg::~CCommStatusDlg() { platform::ui::DisallowTimersDuringWait(this); }

void CCommStatusDlg::ShowStatus(const std::string& text, int seconds) {
    m_text->setText(platform::ui::FromGbk(text));
    // The status also goes to standard error, where a person starting the
    // client by hand sees why it ends.
    std::fprintf(stderr, "%s\n", m_text->text().toStdString().c_str());
    // A countdown left from an earlier status would close the new text too soon. With seconds at 0
    // or below none is started, and the window stays until HideStatus.
    m_hideTimer->stop();
    if (seconds > 0) m_hideTimer->start(seconds * 1000);
    show();
    raise();
    m_waitBar->Start(200);
    update();
}

void CCommStatusDlg::HideStatus() {
    m_hideTimer->stop();
    m_waitBar->Stop();
    hide();
}

QString CCommStatusDlg::Text() const { return m_text->text(); }

int CCommStatusDlg::BarPhase() const { return m_waitBar->Ticks(); }

void CCommStatusDlg::LoadSkin(const std::string& skinIni) {
    auto ini = platform::GbkToPath(skinIni);
    // Dropping the old bitmap first means a skin that names none, or one that does not load, gets
    // the plain fill instead of the previous skin's picture.
    m_background.reset();
    std::string bk = platform::GetPrivateProfileString("BitmapResource", "CommDlgBK", "", ini);
    if (!bk.empty()) {
        if (auto file = platform::ResolveUnder(ini.parent_path(), bk)) {
            auto pix = std::make_unique<QPixmap>();
            if (pix->load(QString::fromStdString(file->string()))) m_background = std::move(pix);
        }
    }
    m_waitBar->SetColors(
        ParseRGB(platform::GetPrivateProfileString("CommColors", "WaitBarfg", "", ini), MakeRgb(46, 70, 26)),
        ParseRGB(platform::GetPrivateProfileString("CommColors", "WaitBarbg", "", ini), MakeRgb(115, 148, 66)));
    update();
}

void CCommStatusDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_background) {
        // Drawing into rect() stretches the bitmap to the window, whatever its own size.
        p.drawPixmap(rect(), *m_background);
    } else {
        p.fillRect(rect(), palette().color(QPalette::Button));
    }
}
