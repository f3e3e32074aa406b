// CCommStatusDlg: the small connection status window: a text over the skin's
// background with a moving wait bar. It lives on the GUI thread and hides
// itself after the given seconds. It registers its timers to run during a
// blocking wait, so it keeps moving while the user-interface thread waits.
#pragma once

#include <QWidget>

#include <memory>
#include <string>

class CWaitBar;
class QLabel;
class QTimer;

class CCommStatusDlg : public QWidget {
public:
    CCommStatusDlg();
    ~CCommStatusDlg() override;

    // GBK text; seconds > 0 hides the dialog after that many seconds.
    void ShowStatus(const std::string& text, int seconds);
    void HideStatus();
    // Loads the skin's background and wait-bar colours (GBK skin.ini path).
    void LoadSkin(const std::string& skinIni);
    QString Text() const;
    // Wait-bar ticks since the skin colours were last set.
    int BarPhase() const;
    CWaitBar* WaitBar() const { return m_waitBar; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QLabel* m_text = nullptr;       // control 1009
    QTimer* m_hideTimer = nullptr;  // timer 100
    CWaitBar* m_waitBar = nullptr;  // control 1008
    std::unique_ptr<QPixmap> m_background;
};
