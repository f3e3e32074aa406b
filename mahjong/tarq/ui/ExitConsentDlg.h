// CExitConsentDlg: the note that slides up when another player asks for
// leave: his picture, his name and reason, and the links 同意 and 拒绝. An
// answer slides the note away and posts WM_EXITANSWER (requester's user id,
// 1 agree or 0 refuse) to the frame, which writes the chat line and sends
// the answer to the server. Without an answer the note slides away when its
// stay time has run out. The note never takes the focus.
#pragma once

#include <QPixmap>

#include <cstdint>
#include <span>
#include <string>

#include "client/SlidePopupDlg.h"
#include "platform/ui/Messages.h"

class CGameApp;
class CHoverLink;
class QLabel;
class QPlainTextEdit;

inline constexpr std::uint32_t WM_EXITANSWER = 0x8D20;

class CExitConsentDlg : public CSlidePopupDlg {
public:
    static constexpr int kTemplate = 163;
    static constexpr std::size_t kReasonBytes = 64;
    static constexpr int kAnswerSound = 29010;

    CExitConsentDlg(CGameApp& app, platform::ui::WindowId frame, QWidget* parent = nullptr);

    void SetRequester(int userId) { m_nRequester = userId; }
    // The reason as the request carried it: a 64-byte text field, read up to
    // its zero or its end.
    void SetReason(std::span<const std::uint8_t> field);
    void SetReason(const std::string& text);
    int GetRequester() const { return m_nRequester; }
    const std::string& GetReason() const { return m_strReason; }

    void OnAgree();
    void OnRefuse();

    // For tests: the controls of the template.
    QLabel* Picture() const { return m_picture; }                // 1908
    CHoverLink* NameLink() const { return m_name; }              // 1910
    CHoverLink* AgreeLink() const { return m_agree; }            // 1911
    CHoverLink* RefuseLink() const { return m_refuse; }          // 1912
    QPlainTextEdit* ReasonEdit() const { return m_reasonEdit; }  // 1913
    bool ShowsDefaultPicture() const { return m_bDefaultPicture; }

protected:
    bool OnInitDialog(int templateId) override;
    void LoadAvatar();

private:
    void Answer(int agree);

    CGameApp& m_app;
    platform::ui::WindowId m_frame;
    int m_nRequester = 0;
    std::string m_strReason;
    QPixmap m_defaultPicture;
    bool m_bDefaultPicture = true;
    bool m_bAnswered = false;
    QLabel* m_picture = nullptr;
    QLabel* m_label = nullptr;
    CHoverLink* m_name = nullptr;
    CHoverLink* m_agree = nullptr;
    CHoverLink* m_refuse = nullptr;
    QPlainTextEdit* m_reasonEdit = nullptr;
};
