// CGameMsgDlgEx: the message box shown modeless. Its OK button can open a web
// address (with the lobby's signature when asked); Enter and Space press OK;
// however it ends, it asks the main window to close (WM_CLOSE) and deletes
// itself, so it is used for messages after which the client ends.
#pragma once

#include "client/GameMsgDlg.h"

class CGameMsgDlgEx : public CGameMsgDlg {
public:
    // OK signs its link through the services, and every end asks their main
    // window to close; without services the link is opened as it stands.
    explicit CGameMsgDlgEx(IAppServices* services = nullptr);
    ~CGameMsgDlgEx() override;

    // Values not above 0 keep the default 10.
    void SetSeconds(int seconds) override {
        if (seconds > 0) m_nSeconds = seconds;
    }
    void SetUrl(const std::string& url, int signFlag) {
        m_strUrl = url;
        m_bSign = signFlag;
    }
    // Builds and shows the box, centred on the main window.
    void Create();

protected:
    void OnOK() override;
    void OnCancel() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Destroy();

    std::string m_strUrl;
    int m_bSign = 0;
    bool m_bDestroyed = false;
};
