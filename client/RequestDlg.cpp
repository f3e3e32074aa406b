/*
 * Builds the note's controls and passes the player's answer to the owner window. OnInitDialog
 * makes the portrait, the text and the three links; the agree and refuse links share one handler
 * that leads to OnAnswer, which accepts a single answer. Without an application the note still
 * opens, with the default portrait and an empty name.
 */
#include "client/RequestDlg.h"

#include <QPixmap>

#include <filesystem>

#include "client/DefaultPortrait.h"
#include "client/core/DpiScale.h"
#include "client/GameApp.h"
#include "client/GameMessages.h"
#include "client/HoverLink.h"
#include "client/ResSound.h"
#include "platform/Paths.h"
#include "platform/ui/QtText.h"

CRequestDlg::CRequestDlg(CGameApp* app, platform::ui::WindowId owner, int requesterId)
    : m_pApp(app), m_owner(owner), m_nRequester(requesterId) {}

namespace {

// The note's controls, laid out for 160 × 80 pixels, scale with the note.
QRect Scaled(int x, int y, int w, int h) { return QRect(ScaleDpiX(x), ScaleDpiY(y), ScaleDpiX(w), ScaleDpiY(h)); }

}  // namespace

bool CRequestDlg::OnInitDialog(int) {
    m_portrait = new QLabel(this);
    m_portrait->setGeometry(Scaled(8, 8, 32, 32));
    QPixmap picture;
    if (m_pApp) {
        // Avatar id 7 gives the portrait folder followed by "7_0.bmp".
        std::string name = m_pApp->GetPortraitDir() + std::to_string(m_pApp->GetPlayerAvatarId(m_nRequester)) +
                           "_0.bmp";
        std::filesystem::path file = platform::ResolveCase(platform::GbkToPath(name));
        std::error_code ec;
        // The error_code form reports a failure as false instead of throwing. A missing or
        // undecodable file leaves the picture null, which selects the default portrait below.
        if (std::filesystem::is_regular_file(file, ec)) picture.load(QString::fromStdString(file.string()));
    }
    m_ownPortrait = !picture.isNull();
    m_portrait->setPixmap(m_ownPortrait ? picture : MakeDefaultPortrait(32));
    m_portrait->setScaledContents(true);

    auto* request = new QLabel(platform::ui::FromGbk("请求\n看牌"), this);
    request->setTextFormat(Qt::PlainText);
    request->setGeometry(Scaled(48, 8, 40, 32));
    request->setStyleSheet("color: white");

    auto makeLink = [this](int id, ColorRef normal, ColorRef visited, ColorRef hover) {
        auto* link = new CHoverLink(this);
        link->SetDlgCtrlID(id);
        link->SetColors(normal, visited, hover);
        // Any id other than kAgreeId counts as a refusal.
        link->SetCommandHandler([this](int clicked) { OnAnswer(clicked == kAgreeId ? 1 : 0); });
        return link;
    };
    const ColorRef black = MakeRgb(0, 0, 0), white = MakeRgb(255, 255, 255);
    m_name = makeLink(kNameId, white, white, white);
    m_name->SetVisited(false);
    // Replaces the handler makeLink installed; with it, a click on the name would answer as a
    // refusal.
    m_name->SetCommandHandler({});
    m_name->SetWindowText(m_pApp ? m_pApp->GetPlayerName(m_nRequester) : std::string());
    m_name->setGeometry(Scaled(8, 44, 144, 16));
    m_agree = makeLink(kAgreeId, black, black, white);
    m_agree->SetWindowText("同意");
    m_agree->setGeometry(Scaled(92, 60, 30, 16));
    m_refuse = makeLink(kRefuseId, black, black, white);
    m_refuse->SetWindowText("拒绝");
    m_refuse->setGeometry(Scaled(124, 60, 30, 16));
    return true;
}

void CRequestDlg::OnAnswer(int agree) {
    // Further clicks while the note slides away must not post a second answer.
    if (m_answered) return;
    m_answered = true;
    PlayResSound(kAnswerSound);
    SlideAway();
    platform::ui::PostMessage(m_owner, WM_LOOKONPERMIT, static_cast<std::uint32_t>(m_nRequester),
                              static_cast<std::uint64_t>(agree));
}
