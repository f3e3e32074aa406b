/*
 * Turns the server's game notifications into changes of the player records, calls on the panes and
 * closing messages. OnNotify picks a handler by code; most handlers decode the body first and drop
 * the notification if that fails. Where records change, CGameApp's copy is updated before the
 * panes are told, except that a leaving player's record is cleared last, since the panes are
 * handed that same record. The frame and its panes may be absent, so they are tested before use.
 * Notices that end the table pass their text to ShowTableEnd.
 */
#include "client/GameNotifyHandler.h"

#include <cstdio>
#include <string>

#include "client/core/DpiScale.h"
#include "client/GameApp.h"
#include "client/core/GameCodes.h"
#include "client/GameMessages.h"
#include "client/core/GameNotifyBodies.h"
#include "client/GamePanes.h"

using Span = std::span<const std::uint8_t>;
using namespace gamenotify;

CGameApp* CGameNotifyHandler::App() const { return m_pApp; }

// The result says only whether the code is known here: 1 comes back even when the handler dropped
// a body it could not decode, and 0 leaves the code to the caller.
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
    auto entries = DecodeScoreList(body);
    if (!entries) return;
    for (const ScoreEntry& e : *entries) {
        PLAYERINFO* p = App()->FindPlayer(e.userId);
        if (!p) continue;
        // The four fields adjoin in the record: silver at 80, level at 84, a title of 16 bytes
        // from 88, then the score at 104. A wrong length for the title would run into the score.
        p->SetInt(104, e.score);
        p->SetInt(80, e.silver);
        p->SetInt(84, e.level);
        p->SetText(88, 16, e.title);
    }
    if (IGameFrame* f = Frame(); f && f->GetPlayerView()) f->GetPlayerView()->UpdateFromScoreList(body);
}

// The body is not read. The leave flag and the countdown need a frame, but the connection is
// closed with or without one.
void CGameNotifyHandler::OnPlayerQuit(Span) {
    if (IGameFrame* f = Frame()) {
        f->ClearAcceptLeave();
        if (f->GetTableView()) f->GetTableView()->StopCountdown();
    }
    App()->ShowCommStatus(nullptr, false);
    App()->CloseConnection();
}

// The body goes to the chat pane undecoded; without a frame or chat pane the message is dropped.
void CGameNotifyHandler::OnChatMessage(Span body) {
    if (IGameFrame* f = Frame(); f && f->GetChatView()) f->GetChatView()->AddPlayerChat(body);
}

void CGameNotifyHandler::OnSystemMessage(Span body) {
    if (IGameFrame* f = Frame(); f && f->GetChatView()) f->GetChatView()->AddChatRecord(body);
}

void CGameNotifyHandler::OnPlayerCalled(Span body) {
    if (IGameFrame* f = Frame(); f && f->GetChatView()) f->GetChatView()->AddCallLine(body);
    // The chat line appears whoever was called, but the sound plays only when the called user is
    // this client's own.
    if (auto called = DecodeCalledUser(body); called && *called == App()->GetUserID()) App()->PlaySound(29012, 1);
}

void CGameNotifyHandler::OnLobbyPost(Span body) {
    auto value = DecodeLeadingInt(body, GN_LOBBY_POST);
    if (!value) return;
    CGameApp* app = App();
    if (!app->IsHallWindow()) return;
    // The lobby is given the frame's window, or the application's main window while there is no
    // frame. The cast keeps the bits of a negative value: -1 is posted as 0xFFFFFFFF.
    app->Lobby().Post(app->GetHallWnd(), WM_HALL_NOTICE, Frame() ? Frame()->GetWindow() : app->GetMainWindow(),
                      static_cast<std::uint32_t>(*value));
}

void CGameNotifyHandler::OnLookerLeft(Span body) {
    auto user = DecodeLeadingInt(body, GN_LOOKER_LEFT);
    if (!user) return;
    PLAYERINFO* p = App()->FindPlayer(*user);
    // A record with user 0 holds nobody, so there is no one to announce or remove.
    if (!p || p->UserId() == 0) return;
    IGameFrame* f = Frame();
    if (f && f->GetChatView()) f->GetChatView()->AddLookOnEndLine(*p);
    if (f && f->GetPlayerView()) f->GetPlayerView()->RemovePlayer(*p);
    p->Clear();
}

// Shows nothing while there is no main window. Type 65 is the information box whose Cancel button
// stays enabled.
void CGameNotifyHandler::ShowTableEnd(const std::string& text, int seconds, int extraHeight) {
    CGameApp* app = App();
    if (!app->GetMainWindow()) return;
    app->MsgBoxModeless(text, "确定", "取消", seconds, 65, extraHeight);
}

void CGameNotifyHandler::OnSilverShort(Span body) {
    auto user = DecodeLeadingInt(body, GN_SILVER_SHORT);
    if (!user) return;
    char buf[256];
    // snprintf keeps the text to 255 bytes and the closing zero, so an overlong name shortens the
    // sentence and cannot overrun buf. The handlers below build their texts the same way.
    std::snprintf(buf, sizeof buf, "%s的银子不够了，这一桌游戏结束。", App()->GetPlayerName(*user).c_str());
    ShowTableEnd(buf, 30);
}

void CGameNotifyHandler::OnScoreShort(Span body) {
    auto user = DecodeLeadingInt(body, GN_SCORE_SHORT);
    if (!user) return;
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s的积分不够了，这一桌游戏结束。", App()->GetPlayerName(*user).c_str());
    ShowTableEnd(buf, 30);
}

void CGameNotifyHandler::OnScoreOverLimit(Span body) {
    auto user = DecodeLeadingInt(body, GN_SCORE_OVER_LIMIT);
    if (!user) return;
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s的积分超出限制，这一桌游戏结束。", App()->GetPlayerName(*user).c_str());
    ShowTableEnd(buf, 30);
}

// The body supplies both the player and the round limit, and the limit is printed in the brackets;
// the table's own limit below names no player.
void CGameNotifyHandler::OnTotalRoundsOverLimit(Span body) {
    auto limit = DecodeTotalRoundsOverLimit(body);
    if (!limit) return;
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s的总局数超出限制(%d局)，这一桌游戏结束。",
                  App()->GetPlayerName(limit->userId).c_str(), limit->rounds);
    ShowTableEnd(buf, 30);
}

void CGameNotifyHandler::OnTableRoundsOverLimit(Span body) {
    auto rounds = DecodeTableRoundsOverLimit(body);
    if (!rounds) return;
    char buf[256];
    std::snprintf(buf, sizeof buf, "这一桌的局数超出限制(%d局)，游戏结束。", *rounds);
    ShowTableEnd(buf, 30);
}

void CGameNotifyHandler::OnOutOfHours(Span body) {
    auto periods = DecodeOutOfHours(body);
    if (!periods) return;
    // The box is made taller by one scaled line of 12 for each period listed, so three periods add
    // three times ScaleDpiY(12).
    ShowTableEnd(OutOfHoursText(*periods), 60, static_cast<int>(periods->size()) * ScaleDpiY(12));
}

void CGameNotifyHandler::OnServerText(Span body) {
    if (auto text = DecodeServerText(body)) ShowTableEnd(*text, 60);
}

// The connection is closed before the body is decoded or the main window is tested, so it goes
// even when no message can be shown. Unlike the other decoders, this one gives no failure to test
// for.
void CGameNotifyHandler::OnGameOverLink(Span body) {
    CGameApp* app = App();
    if (CGameConnection* c = app->GetConnection()) {
        (void)c;
        app->CloseConnection();
    }
    const GameOverLink link = DecodeGameOverLink(body);
    if (!app->GetMainWindow()) return;
    app->MsgBoxModelessUrl(link.message, "查看成绩", "退出", link.url, 1, 60, 65);
}

void CGameNotifyHandler::OnSeatUpdate(Span body) {
    auto entry = DecodeSeatUpdate(body);
    if (!entry) return;
    CGameApp* app = App();
    // Seats are left alone once the game runs; a late seat update is ignored.
    if (app->IsGameRunning()) return;
    PLAYERINFO& seat = app->Seat(entry->Chair());
    // Cleared first so that nothing of the chair's previous player remains under the new entry.
    seat.Clear();
    app->PlayerFromEntry(seat, *entry);
    app->LoadAvatar(seat.AvatarId());
    if (IGameFrame* f = Frame()) {
        if (f->GetChatView()) f->GetChatView()->AddEnterTableLine(seat);
        if (f->GetPlayerView()) f->GetPlayerView()->AddPlayer(seat);
        if (f->GetTableView()) f->GetTableView()->AddPlayerPlate(seat);
    }
}

void CGameNotifyHandler::OnLookOnEnded(Span body) {
    auto ended = DecodeLookOnEnded(body);
    if (!ended) return;
    CGameApp* app = App();
    if (app->IsGameRunning()) return;
    const int user = ended->userId, chair = ended->chair, table = ended->table;
    PLAYERINFO* p = app->FindPlayer(user);
    // The record must still match the notice in table and chair. If the notice says chair 2 and
    // the player now sits at chair 3, it is out of date and changes nothing.
    if (!p || user == 0 || p->TableNo() != table || p->Chair() != chair) return;
    if (IGameFrame* f = Frame()) {
        if (f->GetChatView()) f->GetChatView()->AddLeaveTableLine(*p);
        if (f->GetPlayerView()) f->GetPlayerView()->DeleteRow(*p);
        if (f->GetTableView()) f->GetTableView()->RemovePlayerPlate(*p);
    }
    // Only an onlooker who was watching this very chair has nothing left to watch. The text is
    // built before the record is cleared below, while it still holds the player.
    if (app->IsLookOn() && app->GetChairNo() == chair) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s 已经离开，旁观结束。", app->GetSeatDisplayName(chair).c_str());
        ShowTableEnd(buf, 30);
    }
    p->Clear();
}

// The tail is decoded first, so a body without a readable one leaves the seats as they were. The
// whole body then replaces the table's players, the avatars are loaded, the panes refresh from the
// new seats, and the tail is handled last, when all of that is in place.
void CGameNotifyHandler::OnRandomSeat(Span body) {
    auto tail = DecodeRandomSeatTail(body);
    if (!tail) return;
    CGameApp* app = App();
    app->SetTablePlayers(body);
    app->LoadSeatAvatars();
    if (IGameFrame* f = Frame()) {
        if (f->GetChatView()) f->GetChatView()->AddRandomTableLine();
        if (f->GetPlayerView()) f->GetPlayerView()->RefreshSeated();
        if (f->GetTableView()) f->GetTableView()->RefreshSeats();
    }
    OnRandomSeatTail(*tail);
}
