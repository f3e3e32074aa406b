// CExitRequestDlg: 请求退出, shown while a hand is being played when the
// player wants to leave: ask the other players for leave with a reason (at
// most twice per game) or quit by force, unless the table forbids it.
// It keeps no state of its own: the requests already made from the own chair
// are counted in the game information, which only this dialog changes.
//
// Run modally; IDOK means quit by force, anything else means stay. Enter
// never presses a button.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class CGameApp;
class CGbkLimitedEdit;
class CTarqGameData;
class QLabel;
class QPushButton;

class CExitRequestDlg : public QDialog {
public:
    static constexpr int kMaxRequests = 2;
    static constexpr std::size_t kReasonBytes = 60;  // 30 Chinese characters
    static constexpr int kChatColour = 2906200;

    // Sends the leave request (400006) with the reason; not waited for.
    using SendRequest = std::function<void(const std::string& reason)>;

    CExitRequestDlg(CGameApp& app, CTarqGameData& data, SendRequest send, QWidget* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();

    // For tests: the controls of the template.
    QPushButton* ForceButton() const { return m_force; }        // 1
    QPushButton* ContinueButton() const { return m_continue; }  // 2
    QPushButton* RequestButton() const { return m_request; }    // 1914
    CGbkLimitedEdit* ReasonEdit() const { return m_reason; }    // 1915

protected:
    void OnInitDialog();
    void OnSendRequest();
    void OnOK();
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool ForcedLeavingOffered();

    CGameApp& m_app;
    CTarqGameData& m_data;
    SendRequest m_send;
    bool m_bInitDone = false;
    QPushButton* m_force = nullptr;
    QPushButton* m_continue = nullptr;
    QPushButton* m_request = nullptr;
    QLabel* m_instruction = nullptr;
    CGbkLimitedEdit* m_reason = nullptr;
};
