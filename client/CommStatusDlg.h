// CCommStatusDlg: the small connection status window: a text over the skin's
// background with a moving wait bar. It lives on the GUI thread and hides
// itself after the given seconds. Its timers are Qt's own, so it keeps moving
// while the user-interface thread is in a blocking wait.
#pragma once

#include <QWidget>

#include <memory>
#include <string>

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
    int BarPhase() const { return m_barPhase; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QLabel* m_text = nullptr;          // control 1009
    QTimer* m_hideTimer = nullptr;     // timer 100
    QTimer* m_barTimer = nullptr;      // the wait bar's 200 ms step
    int m_barPhase = 0;
    std::unique_ptr<QPixmap> m_background;
    QColor m_barFg{46, 70, 26};
    QColor m_barBg{115, 148, 66};
};
