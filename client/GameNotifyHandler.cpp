#include "client/GameNotifyHandler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/DpiScale.h"
#include "client/GameApp.h"
#include "client/GameCodes.h"
#include "client/GameMessages.h"
#include "client/GamePanes.h"
#include "net/ZokLog.h"
#include "platform/ByteFields.h"

namespace {

using Span = std::span<const std::uint8_t>;

using platform::ReadI32;
using platform::ReadText;

bool Need(Span b, std::size_t n, std::uint32_t code) {
    if (b.size() >= n) return true;
    ZokLog("notification %u refused: %zu bytes, %zu needed", code, b.size(), n);
    return false;
}

}  // namespace

CGameApp* CGameNotifyHandler::App() const { return m_pApp; }

int CGameNotifyHandler::OnNotify(std::uint32_t code, Span body) {
    switch (code) {
        case GN_SCORE_UPDATE: OnScoreUpdate(body); break;
        case GN_PLAYER_QUIT: OnPlayerQuit(body); break;
        case GN_CHAT_MESSAGE: OnChatMessage(body); break;
        case GN_SYSTEM_MESSAGE: OnSystemMessage(body); break;
        case GN_PLAYER_CALLED: OnPlayerCalled(body); break;
        case GN_LOBBY_POST: OnLobbyPost(body); break;
        case GN_LOOKER_LEFT: OnLookerLeft(body); break;
        case GN_SILVER_SHORT: OnSilverShort(body); break;
        case GN_SCORE_SHORT: OnScoreShort(body); break;
        case GN_SCORE_OVER_LIMIT: OnScoreOverLimit(body); break;
        case GN_TOTAL_ROUNDS_OVER_LIMIT: OnTotalRoundsOverLimit(body); break;
        case GN_TABLE_ROUNDS_OVER_LIMIT: OnTableRoundsOverLimit(body); break;
        case GN_OUT_OF_HOURS: OnOutOfHours(body); break;
        case GN_SERVER_TEXT: OnServerText(body); break;
        case GN_GAME_OVER_LINK: OnGameOverLink(body); break;
        case GN_SEAT_UPDATE: OnSeatUpdate(body); break;
        case GN_LOOK_ON_ENDED: OnLookOnEnded(body); break;
        case GN_RANDOM_SEAT: OnRandomSeat(body); break;
        default: return 0;
    }
    return 1;
}

void CGameNotifyHandler::OnScoreUpdate(Span body) {
    if (!Need(body, 4, GN_SCORE_UPDATE)) return;
    const std::size_t room = (body.size() - 4) / 52;
    const std::size_t n = static_cast<std::size_t>(std::clamp<long long>(ReadI32(body, 0), 0, static_cast<long long>(room)));
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t e = 4 + i * 52;
        PLAYERINFO* p = App()->FindPlayer(ReadI32(body, e + 16));
        if (!p) continue;
        p->SetInt(104, ReadI32(body, e + 24));
        p->SetInt(80, ReadI32(body, e + 28));
        p->SetInt(84, ReadI32(body, e + 32));
        p->SetText(88, 16, ReadText(body, e + 36, 16));
    }
    if (IGameFrame* f = Frame(); f && f->GetPlayerView()) f->GetPlayerView()->UpdateFromScoreList(body);
}

void CGameNotifyHandler::OnPlayerQuit(Span) {
    if (IGameFrame* f = Frame()) {
        f->ClearAcceptLeave();
        if (f->GetTableView()) f->GetTableView()->StopCountdown();
    }
    App()->ShowCommStatus(nullptr, false);
    App()->CloseConnection();
}

void CGameNotifyHandler::OnChatMessage(Span body) {
    if (IGameFrame* f = Frame(); f && f->GetChatView()) f->GetChatView()->AddPlayerChat(body);
}

void CGameNotifyHandler::OnSystemMessage(Span body) {
    if (IGameFrame* f = Frame(); f && f->GetChatView()) f->GetChatView()->AddChatRecord(body);
}

void CGameNotifyHandler::OnPlayerCalled(Span body) {
    if (IGameFrame* f = Frame(); f && f->GetChatView()) f->GetChatView()->AddCallLine(body);
    if (body.size() >= 20 && ReadI32(body, 16) == App()->GetUserID()) App()->PlaySound(29012, 1);
}

void CGameNotifyHandler::OnLobbyPost(Span body) {
    if (!Need(body, 4, GN_LOBBY_POST)) return;
    CGameApp* app = App();
    if (!app->IsHallWindow()) return;
    app->Lobby().Post(app->GetHallWnd(), WM_HALL_NOTICE, Frame() ? Frame()->GetWindow() : app->GetMainWindow(),
                      static_cast<std::uint32_t>(ReadI32(body, 0)));
}

void CGameNotifyHandler::OnLookerLeft(Span body) {
    if (!Need(body, 4, GN_LOOKER_LEFT)) return;
    PLAYERINFO* p = App()->FindPlayer(ReadI32(body, 0));
    if (!p || p->UserId() == 0) return;
    IGameFrame* f = Frame();
    if (f && f->GetChatView()) f->GetChatView()->AddLookOnEndLine(*p);
    if (f && f->GetPlayerView()) f->GetPlayerView()->RemovePlayer(*p);
    p->Clear();
}

void CGameNotifyHandler::ShowTableEnd(const std::string& text, int seconds, int extraHeight) {
    CGameApp* app = App();
    if (!app->GetMainWindow()) return;
    app->MsgBoxModeless(text, "确定", "取消", seconds, 65, extraHeight);
}

void CGameNotifyHandler::OnSilverShort(Span body) {
    if (!Need(body, 4, GN_SILVER_SHORT)) return;
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s的银子不够了，这一桌游戏结束。", App()->GetPlayerName(ReadI32(body, 0)).c_str());
    ShowTableEnd(buf, 30);
}

void CGameNotifyHandler::OnScoreShort(Span body) {
    if (!Need(body, 4, GN_SCORE_SHORT)) return;
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s的积分不够了，这一桌游戏结束。", App()->GetPlayerName(ReadI32(body, 0)).c_str());
    ShowTableEnd(buf, 30);
}

void CGameNotifyHandler::OnScoreOverLimit(Span body) {
    if (!Need(body, 4, GN_SCORE_OVER_LIMIT)) return;
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s的积分超出限制，这一桌游戏结束。", App()->GetPlayerName(ReadI32(body, 0)).c_str());
    ShowTableEnd(buf, 30);
}

void CGameNotifyHandler::OnTotalRoundsOverLimit(Span body) {
    if (!Need(body, 16, GN_TOTAL_ROUNDS_OVER_LIMIT)) return;
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s的总局数超出限制(%d局)，这一桌游戏结束。",
                  App()->GetPlayerName(ReadI32(body, 0)).c_str(), ReadI32(body, 12));
    ShowTableEnd(buf, 30);
}

void CGameNotifyHandler::OnTableRoundsOverLimit(Span body) {
    if (!Need(body, 12, GN_TABLE_ROUNDS_OVER_LIMIT)) return;
    char buf[256];
    std::snprintf(buf, sizeof buf, "这一桌的局数超出限制(%d局)，游戏结束。", ReadI32(body, 8));
    ShowTableEnd(buf, 30);
}

void CGameNotifyHandler::OnOutOfHours(Span body) {
    if (!Need(body, 12, GN_OUT_OF_HOURS)) return;
    // The body holds room for 8 periods; only periods whose times arrived count.
    int n = std::clamp(ReadI32(body, 8), 0, 8);
    while (n > 0 && body.size() < 60 + 4 * static_cast<std::size_t>(n)) --n;
    std::string text = "已超出限定时间，不能继续游戏。";
    if (n > 0) {
        text += "下列时间段开放：\r\n\r\n";
        for (int i = 0; i < n; ++i) {
            const int from = ReadI32(body, 28 + 4 * static_cast<std::size_t>(i));
            const int to = ReadI32(body, 60 + 4 * static_cast<std::size_t>(i));
            char line[96];
            std::snprintf(line, sizeof line, "%d点%02d分 ~ %d点%02d分\r\n", from / 100, from % 100, to / 100, to % 100);
            text += line;
        }
    }
    ShowTableEnd(text, 60, n * ScaleDpiY(12));
}

void CGameNotifyHandler::OnServerText(Span body) {
    if (!Need(body, 8, GN_SERVER_TEXT)) return;
    ShowTableEnd(ReadText(body, 8), 60);
}

void CGameNotifyHandler::OnGameOverLink(Span body) {
    CGameApp* app = App();
    if (CGameConnection* c = app->GetConnection()) {
        (void)c;
        app->CloseConnection();
    }
    std::string text = ReadText(body, 32);
    std::string message, url;
    if (auto bar = text.find('|'); bar != std::string::npos) {
        message = text.substr(0, bar);
        url = text.substr(bar + 1);
    } else {
        url = text;
    }
    if (!app->GetMainWindow()) return;
    app->MsgBoxModelessUrl(message, "查看成绩", "退出", url, 1, 60, 65);
}

void CGameNotifyHandler::OnSeatUpdate(Span body) {
    if (!Need(body, PLAYERENTRY::kSize, GN_SEAT_UPDATE)) return;
    CGameApp* app = App();
    if (app->IsGameRunning()) return;
    PLAYERENTRY e;
    e.Assign(body);
    const int chair = e.Chair();
    if (chair < 0 || chair >= static_cast<int>(kSeatCount)) {
        ZokLog("seat update for chair %d ignored", chair);
        return;
    }
    PLAYERINFO& seat = app->Seat(chair);
    seat.Clear();
    app->PlayerFromEntry(seat, e);
    app->LoadAvatar(seat.AvatarId());
    if (IGameFrame* f = Frame()) {
        if (f->GetChatView()) f->GetChatView()->AddEnterTableLine(seat);
        if (f->GetPlayerView()) f->GetPlayerView()->AddPlayer(seat);
        if (f->GetTableView()) f->GetTableView()->AddPlayerPlate(seat);
    }
}

void CGameNotifyHandler::OnLookOnEnded(Span body) {
    if (!Need(body, 32, GN_LOOK_ON_ENDED)) return;
    CGameApp* app = App();
    if (app->IsGameRunning()) return;
    const int user = ReadI32(body, 0), chair = ReadI32(body, 4), table = ReadI32(body, 28);
    PLAYERINFO* p = app->FindPlayer(user);
    if (!p || user == 0 || p->TableNo() != table || p->Chair() != chair) return;
    if (IGameFrame* f = Frame()) {
        if (f->GetChatView()) f->GetChatView()->AddLeaveTableLine(*p);
        if (f->GetPlayerView()) f->GetPlayerView()->DeleteRow(*p);
        if (f->GetTableView()) f->GetTableView()->RemovePlayerPlate(*p);
    }
    if (app->IsLookOn() && app->GetChairNo() == chair) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s 已经离开，旁观结束。", app->GetSeatDisplayName(chair).c_str());
        ShowTableEnd(buf, 30);
    }
    p->Clear();
}

void CGameNotifyHandler::OnRandomSeat(Span body) {
    if (!Need(body, 64, GN_RANDOM_SEAT)) return;
    CGameApp* app = App();
    app->SetTablePlayers(body);
    app->LoadSeatAvatars();
    if (IGameFrame* f = Frame()) {
        if (f->GetChatView()) f->GetChatView()->AddRandomTableLine();
        if (f->GetPlayerView()) f->GetPlayerView()->RefreshSeated();
        if (f->GetTableView()) f->GetTableView()->RefreshSeats();
    }
    const std::size_t fit = (body.size() - 64) / PLAYERENTRY::kSize;
    const std::size_t n = std::min<std::size_t>(fit, static_cast<std::size_t>(std::clamp(ReadI32(body, 8), 0, 8)));
    OnRandomSeatTail(body.subspan(64 + PLAYERENTRY::kSize * n));
}
