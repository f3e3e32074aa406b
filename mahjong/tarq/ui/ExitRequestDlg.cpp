/*
 * Gives a player who wants to leave a running hand two ways out: ask the others with a typed
 * reason, or quit by force. Setup runs once, from DoModal or the first show event, and labels and
 * enables the request button by the own chair's request count. Sending hands the reason to the
 * owner's callback, raises that count, writes a chat line and closes as Cancel, so that only the
 * force button leads to IDOK.
 */
#include "mahjong/tarq/ui/ExitRequestDlg.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

#include "client/core/ChatMarkup.h"
#include "client/GameApp.h"
#include "client/GameMsgDlg.h"
#include "client/WindowUtil.h"
#include "mahjong/tarq/TarqGameData.h"
#include "mahjong/tarq/ui/GbkLimitedEdit.h"
#include "platform/ui/QtText.h"

using platform::ui::FromGbk;

namespace {

QPushButton* MakeButton(QWidget* parent, const char* text) {
    auto* b = new QPushButton(FromGbk(text), parent);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter could then
    // press one.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

}  // namespace

CExitRequestDlg::CExitRequestDlg(CGameApp& app, CTarqGameData& data, SendRequest send, QWidget* parent)
    : QDialog(parent), m_app(app), m_data(data), m_send(std::move(send)) {
    // Dialog 164.
    setWindowTitle(FromGbk("请求退出"));
    setFixedSize(330, 150);
    m_instruction = new QLabel(
        FromGbk("游戏还没结束，强退操作将扣除大量银两。输入\n理由请求其他玩家同意。（最多30个汉字，最多请求2次）"),
        this);
    m_instruction->setGeometry(12, 8, 306, 36);
    m_reason = new CGbkLimitedEdit(this);
    m_reason->setGeometry(12, 48, 306, 56);
    m_request = MakeButton(this, "请求退出");
    m_force = MakeButton(this, "强行退出");
    m_continue = MakeButton(this, "继续游戏");
    connect(m_request, &QPushButton::clicked, this, [this] { OnSendRequest(); });
    connect(m_force, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_continue, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
}

int CExitRequestDlg::DoModal() {
    OnInitDialog();
    return exec();
}

void CExitRequestDlg::showEvent(QShowEvent* event) {
    OnInitDialog();
    QDialog::showEvent(event);
}

bool CExitRequestDlg::ForcedLeavingOffered() { return m_data.GetSetting88() == 0; }

void CExitRequestDlg::OnInitDialog() {
    // DoModal calls this before exec, and the show event calls it again; the flag makes the second
    // call do nothing.
    if (m_bInitDone) return;
    m_bInitDone = true;
    const int made = m_data.GetExitRequests(m_app.GetChairNo());
    // Never below zero: 0 made leaves 2, 1 leaves 1, 2 or more leave 0. A negative count is read
    // as 0 and leaves 2.
    const int left = made >= kMaxRequests ? 0 : kMaxRequests - std::max(made, 0);
    char caption[64];
    std::snprintf(caption, sizeof caption, "请求退出(%d)", left);
    m_request->setText(FromGbk(caption));
    m_request->setEnabled(made < kMaxRequests);

    constexpr int kY = 115, kHeight = 25;
    if (!ForcedLeavingOffered()) {
        MoveWindowDpi(m_request, 62, kY, 82, kHeight, false);
        MoveWindowDpi(m_continue, 187, kY, 80, kHeight, false);
        m_force->hide();
    } else {
        MoveWindowDpi(m_request, 22, kY, 82, kHeight, false);
        MoveWindowDpi(m_force, 127, kY, 80, kHeight, false);
        MoveWindowDpi(m_continue, 227, kY, 80, kHeight, false);
    }
    m_reason->SetLimitBytes(kReasonBytes);
    m_reason->setFocus();
}

void CExitRequestDlg::OnSendRequest() {
    const int chair = m_app.GetChairNo();
    if (m_data.GetExitRequests(chair) >= kMaxRequests) return;
    const std::string reason = m_reason->GetGbkText();
    if (m_send) m_send(reason);
    // The request counts as made even when no callback was given; the callback reports no result
    // to this dialog.
    m_data.AddExitRequest(chair);

    // The chat line carries its own colour tag, so markup inside a player's name has to be
    // neutralised before it is put in.
    const std::string name = NeutraliseMarkup(m_app.GetPlayerName(m_app.GetUserID()));
    char line[160];
    std::snprintf(line, sizeof line, " <c=%d>%s请求退出 \r\n", kChatColour, name.c_str());
    m_app.AddChatLine(line);
    // As Cancel: the player stays at the table.
    done(IDCANCEL);
}

void CExitRequestDlg::OnOK() {
    if (ForcedLeavingOffered()) done(IDOK);
}

void CExitRequestDlg::keyPressEvent(QKeyEvent* event) {
    // Enter goes to the focused control alone; the dialog presses nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Returning before QDialog's handler matters, since that handler clicks the default button
        // on Enter. Other keys, Escape among them, still reach it.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
