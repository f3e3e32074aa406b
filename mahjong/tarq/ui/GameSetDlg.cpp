/*
 * Edits a copy of the settings through three check boxes. The constructor fills the boxes from the
 * copy, and only OK writes them back, so after Cancel the copy still holds what the caller passed
 * in.
 */
#include "mahjong/tarq/ui/GameSetDlg.h"

#include <QCheckBox>
#include <QPushButton>

#include "client/GameMsgDlg.h"
#include "platform/ui/QtText.h"

using platform::ui::FromGbk;

CGameSetDlg::CGameSetDlg(const TarqSettings& settings, QWidget* parent) : QDialog(parent), m_settings(settings) {
    // Dialog 145.
    setWindowTitle(FromGbk("设置"));
    setFixedSize(380, 140);
    m_quickCatch = new QCheckBox(FromGbk("快速抓牌（可能会泄漏牌张信息，高手之间打牌慎用）"), this);
    m_quickCatch->setGeometry(16, 14, 350, 22);
    m_silence = new QCheckBox(FromGbk("打牌时保持安静"), this);
    m_silence->setGeometry(16, 40, 350, 22);
    m_rejectLookOn = new QCheckBox(FromGbk("不接受看牌请求"), this);
    m_rejectLookOn->setGeometry(16, 66, 350, 22);
    m_ok = new QPushButton(FromGbk("确定"), this);
    m_ok->setGeometry(196, 102, 80, 26);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(FromGbk("取消"), this);
    m_cancel->setGeometry(284, 102, 80, 26);
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    // Must come after the boxes are created, since it sets their check states directly.
    OnInitDialog();
}

int CGameSetDlg::DoModal() { return exec(); }

void CGameSetDlg::OnInitDialog() {
    m_quickCatch->setChecked(m_settings.nQuickCatch != 0);
    m_silence->setChecked(m_settings.nSilence != 0);
    m_rejectLookOn->setChecked(m_settings.nRejectKanPaiAsk != 0);
}

void CGameSetDlg::OnOK() {
    // Any non-zero setting shows as ticked, but OK stores exactly 1 or 0, so a 2 comes back as 1.
    // Other fields of the settings pass through unchanged.
    m_settings.nQuickCatch = m_quickCatch->isChecked() ? 1 : 0;
    m_settings.nSilence = m_silence->isChecked() ? 1 : 0;
    m_settings.nRejectKanPaiAsk = m_rejectLookOn->isChecked() ? 1 : 0;
    done(IDOK);
}
