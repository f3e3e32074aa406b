/*
 * Takes the two leave codes out of the notification stream and leaves the other codes to the base
 * class. Each handler decodes its body, drops it silently if that fails, and writes a coloured
 * chat line.
 */
#include "mahjong/tarq/ui/TarqNotify.h"

#include <cstdio>

#include "client/core/ChatMarkup.h"
#include "client/core/GameInfo.h"
#include "mahjong/table/MJGame2.h"
#include "mahjong/ui/MJGameApp.h"

namespace {

constexpr int kExitLineColor = 2906200;

}  // namespace

int CTarqNotify::OnNotify(std::uint32_t code, std::span<const std::uint8_t> body) {
    switch (code) {
        case MJN_EXIT_REQUEST: OnExitRequest(body); return 0;
        case MJN_EXIT_ANSWER: OnExitAnswer(body); return 0;
        default: return CMJNotifyHandler::OnNotify(code, body);
    }
}

void CTarqNotify::OnHandResult(MJBody body) {
    // Stored before the game is told, because the settlement the game then shows reads the hand
    // from the game information.
    if (CGameInfo* info = MJApp().GetGameInfo()) info->CopyRoundRecord(body);
    Panes().UpdateScores(body);
    Panes().AddHandResultLine();
    Panes().StopCountdown();
    ToGame(MJN_HAND_RESULT, body);
}

void CTarqNotify::OnExitRequest(MJBody body) {
    const auto note = MJDecodeExitRequest(body);
    if (!note) return;
    Panes().ShowExitConsent(note->nUserId, note->reason);
    // The line carries a colour tag of its own, so markup inside a name is neutralised first.
    // snprintf cuts an overlong line at 255 bytes.
    const std::string name = NeutraliseMarkup(MJApp().GetPlayerName(note->nUserId));
    char line[256];
    std::snprintf(line, sizeof line, " <c=%d>%s请求退出 \r\n", kExitLineColor, name.c_str());
    MJApp().AddChatLine(line);
}

void CTarqNotify::OnExitAnswer(MJBody body) {
    const auto note = MJDecodeExitAnswer(body);
    if (!note) return;
    const std::string who = NeutraliseMarkup(MJApp().GetPlayerName(note->nUserId));
    const std::string requester = NeutraliseMarkup(MJApp().GetPlayerName(note->nRequester));
    char line[256];
    std::snprintf(line, sizeof line, " <c=%d>%s%s%s的退出请求 \r\n", kExitLineColor, who.c_str(),
                  note->bAgreed ? "答应" : "拒绝", requester.c_str());
    MJApp().AddChatLine(line);
}
