/*
 * Shows a player's request to leave, with portrait, name and reason, and sends the local player's
 * choice to the frame window. The requester and the reason must be set before the dialog is
 * initialised, because the controls are filled once at that point. Both links end in one shared
 * answer step, which lets a single reply through, slides the note away and posts the result.
 */
#include "mahjong/tarq/ui/ExitConsentDlg.h"

#include <QLabel>
#include <QPlainTextEdit>

#include "client/AvatarPixmap.h"
#include "client/DefaultPortrait.h"
#include "client/GameApp.h"
#include "client/HoverLink.h"
#include "client/ResSound.h"
#include "platform/ByteFields.h"
#include "platform/Gbk.h"
#include "platform/ui/QtText.h"

using platform::ui::FromGbk;

namespace {

constexpr ColorRef kBlack = MakeRgb(0, 0, 0);
constexpr ColorRef kWhite = MakeRgb(255, 255, 255);

}  // namespace

CExitConsentDlg::CExitConsentDlg(CGameApp& app, platform::ui::WindowId frame, QWidget* parent)
    : CSlidePopupDlg(parent), m_app(app), m_frame(frame), m_defaultPicture(MakeDefaultPortrait(32)) {}

// Takes the reason from a fixed-size byte field and reads at most kReasonBytes of it.
void CExitConsentDlg::SetReason(std::span<const std::uint8_t> field) {
    m_strReason = platform::ReadText(field, 0, kReasonBytes);
}

// Cuts to one byte less than the field, which leaves room for a terminating zero.
void CExitConsentDlg::SetReason(const std::string& text) { m_strReason = platform::GbkCut(text, kReasonBytes - 1); }

bool CExitConsentDlg::OnInitDialog(int templateId) {
    CSlidePopupDlg::OnInitDialog(templateId);
    // Dialog 163, laid out for the note's 200 × 105 pixels.
    m_picture = new QLabel(this);
    m_picture->setGeometry(8, 8, 32, 32);
    m_label = new QLabel(FromGbk("请求\r\n退出"), this);
    m_label->setGeometry(8, 44, 36, 32);
    m_name = new CHoverLink(this);
    m_name->setGeometry(48, 8, 144, 16);
    m_reasonEdit = new QPlainTextEdit(this);
    m_reasonEdit->setGeometry(48, 28, 144, 48);
    m_agree = new CHoverLink(this);
    m_agree->setGeometry(90, 82, 40, 16);
    m_refuse = new CHoverLink(this);
    m_refuse->setGeometry(146, 82, 40, 16);
    m_agree->SetWindowText("同意");
    m_agree->SetDlgCtrlID(1911);
    m_refuse->SetWindowText("拒绝");
    m_refuse->SetDlgCtrlID(1912);
    m_name->SetDlgCtrlID(1910);
    m_agree->SetCommandHandler([this](int) { OnAgree(); });
    m_refuse->SetCommandHandler([this](int) { OnRefuse(); });

    // Needs m_picture, so it runs after the controls are created.
    LoadAvatar();
    m_agree->SetColors(kBlack, kBlack, kWhite);
    m_refuse->SetColors(kBlack, kBlack, kWhite);
    m_name->SetColors(kWhite, kWhite, kWhite);
    m_name->SetVisited(false);

    m_name->SetWindowText(m_app.GetPlayerName(m_nRequester));
    m_reasonEdit->setReadOnly(true);
    m_reasonEdit->setEnabled(false);
    m_reasonEdit->setPlainText(FromGbk(m_strReason));
    // None of the controls accepts keyboard focus, so clicking a link does not move the focus into
    // the note.
    for (QWidget* w : std::initializer_list<QWidget*>{m_picture, m_label, m_name, m_reasonEdit, m_agree, m_refuse}) {
        w->setFocusPolicy(Qt::NoFocus);
    }
    return true;
}

void CExitConsentDlg::LoadAvatar() {
    auto portrait = LoadPortraitFile(m_app.GetPortraitDir(), m_app.GetPlayerAvatarId(m_nRequester));
    // Records that no portrait file could be loaded and the built-in picture stands in; that one
    // is made at 32 pixels to fill the label.
    m_bDefaultPicture = !portrait.has_value();
    m_picture->setPixmap(portrait ? *portrait : m_defaultPicture);
}

void CExitConsentDlg::OnAgree() { Answer(1); }
void CExitConsentDlg::OnRefuse() { Answer(0); }

void CExitConsentDlg::Answer(int agree) {
    if (m_bAnswered) return;  // one answer per request
    // Set before anything else happens, so a second click while the note slides away returns
    // above.
    m_bAnswered = true;
    // A widget still holding the mouse grab would keep receiving all mouse input after the note
    // has gone.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    PlayResSound(kAnswerSound);
    SlideAway();
    // Posted, not called, so the frame handles the answer later from its message queue. It carries
    // the requester's number and 1 for consent or 0 for refusal.
    platform::ui::PostMessage(m_frame, WM_EXITANSWER, static_cast<std::uint32_t>(m_nRequester),
                              static_cast<std::uint64_t>(agree));
}
