// CGameMsgDlg: the client's modal message box: an icon picked by the type,
// the text, OK and Cancel with settable captions, and a visible count-down
// that presses a button by itself at zero (Cancel when it is enabled,
// otherwise OK). Types: 0 information, 16 stop, 48 warning (Cancel disabled);
// 33 question, 65 information, any other no icon (Cancel enabled).
// While Cancel is disabled, Escape and the close box do nothing.
#pragma once

#include <QColor>
#include <QDialog>

#include <string>

class QLabel;
class QPushButton;
class QTimer;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

class IAppServices;

class CGameMsgDlg : public QDialog {
public:
    // The box takes its caption from the services' game title; without
    // services it keeps the template's.
    explicit CGameMsgDlg(IAppServices* services = nullptr, QWidget* parent = nullptr);
    ~CGameMsgDlg() override;

    void SetButtonTexts(const std::string& ok, const std::string& cancel);
    void SetText(const std::string& text);
    virtual void SetSeconds(int seconds) { m_nSeconds = seconds; }
    void SetType(int type) { m_nType = type; }
    void SetExtraHeight(int h) { m_nExtraHeight = h; }
    void SetExtraWidth(int w) { m_nExtraWidth = w; }
    void SetHideCancel(int v) { m_bHideCancel = v; }
    void SetFocusOk(int v) { m_bFocusOk = v; }
    void SetTextColor(QColor c) { m_textColor = c; }
    int GetSeconds() const { return m_nSeconds; }

    // Shows the box modal; IDOK or IDCANCEL.
    int DoModal();

    // For tests: the controls of the template.
    QLabel* TextControl() const { return m_text; }
    QLabel* SecondsControl() const { return m_secondsLabel; }
    QLabel* IconControl() const { return m_icon; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    int ExtraHeight() const { return m_nExtraHeight; }

protected:
    // Builds the box from the members (the dialog's initialisation).
    void OnInitDialog();
    void DisableCancel();
    virtual void OnOK();
    virtual void OnCancel();
    void OnTick();
    void reject() override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    IAppServices* m_pServices;
    std::string m_strOk, m_strCancel, m_strText;
    int m_bFocusOk = 0;
    int m_bHideCancel = 0;
    int m_nExtraHeight = 0;
    int m_nExtraWidth = 0;
    int m_nSeconds = 10;
    QColor m_textColor{Qt::black};
    QTimer* m_timer = nullptr;
    int m_nType = 0;
    bool m_bInitDone = false;

    QLabel* m_icon = nullptr;          // 1012
    QLabel* m_text = nullptr;          // 1010
    QLabel* m_secondsLabel = nullptr;  // 1011
    QPushButton* m_ok = nullptr;       // 1
    QPushButton* m_cancel = nullptr;   // 2
};
