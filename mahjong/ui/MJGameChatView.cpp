/*
 * Sets up the mahjong chat pane's background and face button, then turns game events into chat
 * lines. Texts about the hand come from the game information and are skipped without it, while the
 * started and look-on lines are built here from notification records.
 */
#include "mahjong/ui/MJGameChatView.h"

#include <QIcon>

#include <cstdio>

#include "client/core/GameInfo.h"
#include "client/GameMessages.h"
#include "client/MarkupRichEdit.h"
#include "mahjong/ui/MJGameApp.h"
#include "platform/ByteFields.h"
#include "platform/Paths.h"

namespace {

// A body too short for the field gives 0. A look-on record of 20 bytes, for example, has no field
// at 20, so its line reads as a refusal.
int IntAt(MJBody body, std::size_t offset) {
    return body.size() >= offset + 4 ? static_cast<int>(platform::LoadU32(body.data() + offset)) : 0;
}

}  // namespace

CMJGameChatView::CMJGameChatView(CMJGameApp* app, QWidget* parent)
    : CGameChatView(app, kTemplateId, kDisplayId, parent), m_pMJApp(app) {}

void CMJGameChatView::OnInitialUpdate() {
    CGameChatView::OnInitialUpdate();
    if (!m_pMJApp) return;
    const ColorRef c = m_pMJApp->GetListBkColor();
    QPalette p = Display()->palette();
    // Red is in the lowest byte: 16777200 is 0xFFFFF0, which gives red 240, green 255 and blue
    // 255.
    p.setColor(QPalette::Base, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    Display()->setPalette(p);
    char file[32];
    std::snprintf(file, sizeof file, "res/%d.ico", kFaceIconId);
    // The file name is appended directly, so GetExeDir has to end with a separator. The joined
    // path is GBK and is converted before Qt sees it.
    const QIcon icon(QString::fromStdString(platform::GbkToPath(m_pMJApp->GetExeDir() + file).string()));
    if (!icon.isNull()) SetFaceButtonIcon(icon);
}

std::int64_t CMJGameChatView::OnMessage(platform::ui::Message& message) {
    if (message.message != WM_GAMEENTERED) return CGameChatView::OnMessage(message);
    // The framework handles the message first, so the mahjong lines follow whatever it adds.
    const std::int64_t result = CGameChatView::OnMessage(message);
    if (CGameInfo* info = m_pMJApp ? m_pMJApp->GetGameInfo() : nullptr) {
        const std::string entered = info->GetEnteredLine();
        if (!entered.empty()) AppendLine(entered);
        if (m_pMJApp->IsGameRunning() != 0) AddNewHandLine();
    }
    return result;
}

void CMJGameChatView::AddNewHandLine() {
    if (CGameInfo* info = m_pMJApp ? m_pMJApp->GetGameInfo() : nullptr) AppendLine(info->FormatRoundSummary());
}

void CMJGameChatView::AddHandResultLine() {
    if (CGameInfo* info = m_pMJApp ? m_pMJApp->GetGameInfo() : nullptr) AppendLine(info->FormatRoundResult());
}

void CMJGameChatView::AddStartedLine(MJBody record) {
    char line[256];
    // The colour 8421504 is 0x808080, a mid grey.
    std::snprintf(line, sizeof line, "<c=%d> %s 已经开始\r\n", kStartedColour, NameOf(IntAt(record, 0)).c_str());
    AppendLine(line);
}

void CMJGameChatView::AddLookOnLine(MJBody record) {
    char line[256];
    std::snprintf(line, sizeof line, " <c=%d>%s%s%s看牌 \r\n", kLookOnColour, NameOf(IntAt(record, 0)).c_str(),
                  IntAt(record, 20) != 0 ? "允许" : "禁止", NameOf(IntAt(record, 16)).c_str());
    AppendLine(line);
}
