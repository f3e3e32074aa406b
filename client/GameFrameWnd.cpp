/*
 * Runs the main window from one message switch: lobby data, timers, socket events, finished
 * notices and skin commands all arrive at its window id. A table record from the lobby starts the
 * way into the game: it is stored, the enter request goes out, and success is passed on to the
 * panes. The close button, a lobby order and a failed entry all lead to WM_CLOSE, where OnClose
 * may still ask the server and the player before DestroyFrame ends the event loop. Slow steps are
 * posted, so that the handler that triggers them can return first.
 */
#include "client/GameFrameWnd.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "client/CommStatusDlg.h"
#include "client/GameApp.h"
#include "client/GameCommThread.h"
#include "client/GameConnection.h"
#include "client/GameMsgDlg.h"
#include "client/GameNotifyHandler.h"
#include "client/SkinManager.h"
#include "client/core/StartupStages.h"
#include "client/WaitCursor.h"
#include "net/ZokLog.h"
#include "platform/ByteFields.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/ui/SkinLibrary.h"

using namespace platform::ui;

namespace {

constexpr int kFrameSkinResource = 128;
// A lobby leave order: lobby window, user id, table number, chair.
constexpr std::size_t kLeaveOrderSize = 16;

}  // namespace

CGameFrameWnd::CGameFrameWnd(CGameApp* app, QWidget* parent) : QMainWindow(parent), m_pApp(app) {
    m_window = CreateWindowId([this](Message& m) { return OnMessage(m); });
    // The title stays exactly as the application sets it.
    setWindowTitle(QString());
    m_notice = std::make_unique<CNoticeDownload>([this](const NOTICEJOB& job) {
        // Handed back through the queue, as the download thread posts it.
        PostMessage(m_window, WM_NOTICEREADY, 0, 0, std::make_shared<NOTICEJOB>(job));
    });
}

// The order matters: the timers and the download's callback both use m_window, so they are ended
// before the id is destroyed.
CGameFrameWnd::~CGameFrameWnd() {
    for (std::uint32_t id : {kLobbyTimer, kNoticeTimer, kCloseTimer, kStatsTimer}) KillFrameTimer(id);
    m_notice.reset();
    DestroyWindowId(m_window);
}

// From here on the lobby is looked for once a second; see kLobbyTimer in OnTimer.
bool CGameFrameWnd::OnCreate() {
    SkinFrame(this, m_window, kFrameSkinResource);
    SetFrameTimer(kLobbyTimer, 1000);
    return true;
}

// m_timers holds one bit per timer, set only if the timer really started; id 3 is the bit of value
// 8. Ids must therefore stay below 32.
void CGameFrameWnd::SetFrameTimer(std::uint32_t id, std::uint32_t ms) {
    if (SetTimer(m_window, id, ms)) m_timers |= 1u << id;
}

void CGameFrameWnd::KillFrameTimer(std::uint32_t id) {
    KillTimer(m_window, id);
    m_timers &= ~(1u << id);
}

bool CGameFrameWnd::IsTimerOn(std::uint32_t id) const { return (m_timers >> id) & 1u; }

// A message whose payload is missing or of another type is ignored. Only WM_COPYDATA and
// WM_GAMEENTERED pass on a handler's result; the others answer 0.
std::int64_t CGameFrameWnd::OnMessage(Message& m) {
    switch (m.message) {
        case WM_COPYDATA:
            if (auto* cd = PayloadAs<CopyDataPayload>(m)) return OnCopyData(*cd);
            return 0;
        case WM_TIMER: OnTimer(static_cast<std::uint32_t>(m.wParam)); return 0;
        case WM_CLOSE: OnClose(); return 0;
        case WM_TABLERECORD: OnTableRecord(); return 0;
        case WM_ENTERGAME: OnEnterGame(); return 0;
        case WM_GAMEENTERED: return OnGameEntered();
        case WM_ZOK_NETMSG:
            if (auto* ev = PayloadAs<NetEventPayload>(m)) OnNetEvent(*ev);
            return 0;
        case WM_NOTICEREADY:
            if (auto* job = PayloadAs<NOTICEJOB>(m)) OnNoticeDownloaded(*job);
            return 0;
        case WM_SKINMENU:
            if (auto* r = PayloadAs<QRect>(m)) OnSkinMenu(*r);
            return 0;
        case WM_SKINCOMMAND: OnSkinCommand(static_cast<int>(m.wParam)); return 0;
        // The page has opened: "正在打开..." goes now, not after its 15 s.
        case WM_URLOPENED: m_pApp->ShowCommStatus(nullptr, false); return 0;
        default: return 0;
    }
}

// ---- the lobby ----

std::int64_t CGameFrameWnd::OnCopyData(const CopyDataPayload& cd) {
    const std::uint32_t code = cd.dwData;
    ZokLog("lobby code %u, %zu bytes", code, cd.data.size());
    // Other codes are dropped before any deciphering. The sender gets 0 in every case, so it
    // cannot tell whether its data was used.
    if (code != COPYDATA_TABLE_RECORD && code != COPYDATA_ONLOOKER && code != COPYDATA_LEAVE_ORDER &&
        code != COPYDATA_PLAYER_INFO && code != COPYDATA_LOBBY_DATA)
        return 0;
    std::vector<std::uint8_t> data;
    if (!m_pApp->DecipherLobbyData(cd.data, data)) {
        ZokLog("lobby code %u: payload does not decipher", code);
        return 0;
    }
    switch (code) {
        case COPYDATA_TABLE_RECORD:
            // Posted only if the record was accepted, and handled after this call has returned to
            // the lobby.
            if (m_pApp->CopyTableRecord(data)) PostMessage(m_window, WM_TABLERECORD);
            break;
        case COPYDATA_ONLOOKER: {
            // A shorter payload is ignored; of a longer one only the first kSize bytes are used.
            if (data.size() < PLAYERINFO::kSize) break;
            PLAYERINFO player;
            player.Assign(std::span<const std::uint8_t>(data).first(PLAYERINFO::kSize));
            // The first slot with user id 0 is free and takes the onlooker. When every slot is
            // taken, he is neither stored nor shown in the panes.
            for (std::size_t i = 0; i < kOnlookerCount; ++i) {
                PLAYERINFO& slot = m_pApp->Onlooker(static_cast<int>(i));
                if (slot.UserId() != 0) continue;
                slot = player;
                if (IPlayerPane* pane = GetPlayerView()) pane->AddPlayerRecord(player);
                if (IChatPane* chat = GetChatView()) chat->AddLookOnStartLine(player);
                break;
            }
            break;
        }
        case COPYDATA_LEAVE_ORDER:
            if (data.size() >= kLeaveOrderSize)
                OnLobbyLeave(std::span<const std::uint8_t>(data).first(kLeaveOrderSize));
            break;
        case COPYDATA_PLAYER_INFO:
            if (data.size() >= PLAYERINFO::kSize) {
                auto player = std::make_shared<PLAYERINFO>();
                player->Assign(std::span<const std::uint8_t>(data).first(PLAYERINFO::kSize));
                SendMessage(m_window, WM_SHOWPLAYERINFO, 0, 0, player);
            }
            break;
        case COPYDATA_LOBBY_DATA: OnLobbyData(data); break;
    }
    return 0;
}

// The caller guarantees 16 bytes. The order is followed only while leaving is accepted, for the
// player's own table, and if it names the lobby window the application knows; otherwise nothing
// happens.
void CGameFrameWnd::OnLobbyLeave(std::span<const std::uint8_t> order) {
    const auto lobbyWindow = static_cast<std::uint32_t>(platform::LoadU32(order.data()));
    const int user = static_cast<int>(platform::LoadU32(order.data() + 4));
    const int table = static_cast<int>(platform::LoadU32(order.data() + 8));
    const int chair = static_cast<int>(platform::LoadU32(order.data() + 12));
    if (m_bAcceptLeave == 0 || table != m_pApp->GetTableNo() || lobbyWindow != m_pApp->GetHallWnd()) return;
    // An onlooker sends the server no leave message, but his window still shows the text and
    // closes.
    if (m_pApp->IsLookOn() == 0) {
        if (CGameConnection* c = m_pApp->GetConnection()) c->SendLeave(user, chair);
    }
    if (ITablePane* t = GetTableView()) t->StopCountdown();
    OnPlayerExited(order);
}

// The message stays for 3 seconds and the close timer runs for 3000 ms, so the window closes as
// the text goes. A very long name is cut by the buffer.
void CGameFrameWnd::OnPlayerExited(std::span<const std::uint8_t> order) {
    const int chair = static_cast<int>(platform::LoadU32(order.data() + 12));
    char text[256];
    std::snprintf(text, sizeof text, "%s已经退出,游戏结束。", m_pApp->GetSeatDisplayName(chair).c_str());
    m_pApp->ShowCommStatusFor(text, 3);
    SetFrameTimer(kCloseTimer, 3000);
}

// ---- entering the game ----

void CGameFrameWnd::OnTableRecord() {
    startup::Mark("table record");
    // In seconds: 60 gives a timer of 60000 ms. The first notice is fetched after one full period,
    // not at once.
    const int period = m_pApp->GetNoticePeriod();
    // A period of 0 or less switches the notices off: it would start a
    // download on every tick.
    if (period > 0) SetFrameTimer(kNoticeTimer, static_cast<std::uint32_t>(period) * 1000u);
    m_pApp->LoadSeatAvatars();
    // Entering waits for the server's reply, up to 30 seconds, so it gets a message of its own.
    PostMessage(m_window, WM_ENTERGAME);
}

// On success the panes are told with SendMessage, so they have handled the entry before the
// statistics timer starts. On failure the reason is shown and the window closes.
void CGameFrameWnd::OnEnterGame() {
    CGameConnection* conn = m_pApp->GetConnection();
    std::string text;
    if (conn != nullptr && conn->EnterGame(text)) {
        startup::Mark("entered");
        SendMessage(m_window, WM_GAMEENTERED);
        StartStatsTimer();
        return;
    }
    m_pApp->ShowCommStatus(text.c_str(), true);
    // The condition is never true, so this always lasts the full 3000 ms and leaves time to read
    // the reason.
    BlockingWait([] { return false; }, 3000);
    PostMessage(m_window, WM_CLOSE);
}

// The panes are told in the order of m_panes. The answer of the last one is the result, or 0 if
// there are no panes.
std::int64_t CGameFrameWnd::OnGameEntered() {
    std::int64_t result = 0;
    for (WindowId pane : m_panes) result = SendMessage(pane, WM_GAMEENTERED);
    return result;
}

// ---- timers ----

void CGameFrameWnd::OnTimer(std::uint32_t id) {
    switch (id) {
        case kLobbyTimer:
            // Without its lobby the client ends straight away, with no question to the player.
            if (!m_pApp->IsHallWindow()) {
                ZokLog("the lobby is gone");
                QCoreApplication::exit(0);
            }
            break;
        case kNoticeTimer: FetchNotice(); break;
        case kCloseTimer:
            // The timer would repeat, so it is stopped at its first tick. Whether leaving is
            // accepted is tested again, as it may have changed during the 3 seconds.
            KillFrameTimer(kCloseTimer);
            if (m_bAcceptLeave != 0 && m_pApp->GetMainWindow() != 0) PostMessage(m_window, WM_CLOSE);
            break;
        case kSkinTimer:
            KillFrameTimer(kSkinTimer);
            ApplyChosenSkin();
            break;
        case kStatsTimer:
            if (CGameConnection* c = m_pApp->GetConnection()) c->ReportStats();
            break;
        default: break;
    }
}

// Replaces any running interval; 0 or less leaves the reports switched off.
void CGameFrameWnd::SetStatsTimer(int seconds) {
    KillFrameTimer(kStatsTimer);
    if (seconds > 0) SetFrameTimer(kStatsTimer, static_cast<std::uint32_t>(seconds) * 1000u);
}

// ---- the notice ----

void CGameFrameWnd::FetchNotice() {
    if (m_notice->IsBusy()) return;  // one download at a time
    NOTICEJOB job;
    job.szWebRoot = m_pApp->GetNoticeWebRoot();
    char buf[260];
    std::snprintf(buf, sizeof buf, "/notify/game/%d.txt", m_pApp->GetGameID());
    job.szPath = buf;
    // The name is put directly behind the temporary directory, which must therefore end with a
    // separator. Site 3 and game 12 give 3_12.txt, while the server path is /notify/game/12.txt.
    std::snprintf(buf, sizeof buf, "%s%d_%d.txt", m_pApp->GetTempDir().c_str(), m_pApp->GetSiteNo(),
                  m_pApp->GetGameID());
    job.szLocal = buf;
    m_notice->Start(std::move(job));
}

// A failed download ends here without a word; the next tick of the notice timer tries again.
void CGameFrameWnd::OnNoticeDownloaded(const NOTICEJOB& job) {
    if (job.bDone == 0) return;
    const auto path = platform::GbkToPath(job.szLocal);
    std::string text;
    {
        // The inner block closes the file before it is removed, since Windows does not delete a
        // file that this stream still holds open. A failed removal is ignored.
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (IChatPane* chat = GetChatView()) chat->AddAnnouncement(text);
}

// ---- network events ----

void CGameFrameWnd::OnNetEvent(NetEventPayload& ev) {
    m_nLastNetTick = platform::GetTickCount();
    CGameConnection* conn = m_pApp->GetConnection();
    // Events of a connection that was closed and replaced are dropped; both
    // records are freed with the payload in every case.
    if (!ev.info || !ev.message || conn == nullptr || ev.info->nConnId != conn->GetId()) return;
    const std::uint32_t code = ev.message->GetCode();
    // Both events end the connection and are handled here; they never reach the notify handler.
    if (code == ZOK_EVENT_CLOSED || code == ZOK_EVENT_ERROR) {
        OnDisconnect();
        return;
    }
    if (CGameNotifyHandler* h = m_pApp->GetNotifyHandler()) h->OnNotify(code, ev.message->body);
}

// Whether a game was running is recorded before the connection is closed, so the record describes
// the moment of the loss.
void CGameFrameWnd::OnDisconnect() {
    m_pApp->SetLostWhilePlaying(m_pApp->IsGameRunning());
    m_pApp->CloseConnection();
    std::string text;
    int extraHeight = 0;
    // Only a seated player in a running game is urged to come back and told his place; an onlooker
    // gets the plain text. The longer text needs 16 more in height.
    if (m_pApp->IsGameRunning() && m_pApp->IsLookOn() == 0) {
        char buf[512];
        std::snprintf(buf, sizeof buf, "断线了！请尽快重入房间续玩。\r\n\r\n您的位置【%s_%s】。",
                      m_pApp->GetPlaceName().c_str(), m_pApp->GetPlaceName2().c_str());
        text = buf;
        extraHeight = 16;
    } else {
        text = "与服务器连接断开。";
    }
    ZokLog("connection lost: %s", text.c_str());
    if (ITablePane* t = GetTableView()) t->StopCountdown();
    if (m_pApp->GetMainWindow() != 0) m_pApp->MsgBoxModeless(text, "确定", "取消", 30, 65, extraHeight);
}

// ---- closing ----

bool CGameFrameWnd::ConfirmExit() {
    int seconds = 5;
    // With this room flag the box only informs: leaving is refused whichever button is pressed.
    if (m_pApp->TestRoomFlag14()) {
        m_pApp->MsgBox("生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)", "确定",
                       "取消", &seconds, 0);
        return false;
    }
    // Only IDCANCEL keeps the player in the game; any other result counts as consent.
    return m_pApp->MsgBox("游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？", "确定", "取消", &seconds,
                          33) != IDCANCEL;
}

// Returns false when the window stays open. The server is asked first whether a game runs, and
// only then the player; an onlooker skips both. Once closing has begun, a further WM_CLOSE does
// nothing.
bool CGameFrameWnd::OnClose() {
    if (m_bClosing) return true;
    CGameConnection* conn = m_pApp->GetConnection();
    const int user = m_pApp->GetUserID(), chair = m_pApp->GetChairNo();
    if (m_pApp->IsLookOn() == 0 && conn != nullptr && conn->QueryGameRunning() && !ConfirmExit()) return false;
    if (conn != nullptr) {
        // With this flag the server may refuse: RequestLeave then returns true, its text is shown
        // and the window stays. Without the flag the server is merely told.
        if (m_pApp->TestGameFlag6()) {
            std::string text;
            if (conn->RequestLeave(text, user, chair)) {
                int seconds = 5;
                m_pApp->MsgBox(text, "确定", "取消", &seconds, 0);
                return false;
            }
        } else {
            conn->SendLeave(user, chair);
        }
    }
    m_bClosing = true;
    ZokLog("the window closes");
    // The lobby is notified while m_window is still a valid id.
    m_pApp->NotifyHall(m_window);
    DestroyFrame();
    return true;
}

// The communication thread is stopped first, so it relays nothing more while the window goes down.
// The widget is only hidden here; its window id lives until the destructor.
void CGameFrameWnd::DestroyFrame() {
    m_bClosing = true;
    m_pApp->StopCommThread();
    for (std::uint32_t id : {kLobbyTimer, kNoticeTimer, kCloseTimer, kStatsTimer}) KillFrameTimer(id);
    hide();
    QCoreApplication::exit(0);
}

// Qt would close the window as soon as the event is accepted. It is ignored instead, and OnClose
// decides from the posted message; only when m_bClosing is set may Qt go on.
void CGameFrameWnd::closeEvent(QCloseEvent* event) {
    // The window system's close button goes through the same flow.
    if (m_bClosing) {
        event->accept();
        return;
    }
    event->ignore();
    PostMessage(m_window, WM_CLOSE);
}

// ---- skins ----

void CGameFrameWnd::OnSkinMenu(const QRect& button) {
    CSkinManager* skins = m_pApp->GetSkinManager();
    if (skins == nullptr) return;
    const QRect frame = frameGeometry();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen != nullptr ? screen->geometry().width() : frame.right() + 1;
    // QRect::right() is the last column inside, hence the + 1: a frame at 100 with width 800 has
    // right() 899 and its edge at 900. The smaller value keeps the menu's anchor on the screen
    // when the frame reaches beyond it: edge 2000 on a screen 1920 wide gives 1920.
    const int command = skins->TrackSkinMenu(std::min(screenWidth, frame.right() + 1),
                                             frame.top() + button.bottom() + 1,
                                             GetDialogBar() != nullptr ? GetDialogBar() : this);
    // Posted, so the command runs after the menu handling has returned; 0 or less starts nothing.
    if (command > 0) PostMessage(m_window, WM_SKINCOMMAND, static_cast<std::uint64_t>(command));
}

void CGameFrameWnd::OnSkinCommand(int command) {
    CWaitCursor wait;
    CSkinManager* skins = m_pApp->GetSkinManager();
    // Tested before the skin manager, because opening the page does not need one.
    if (command == kSkinMore) {
        m_pApp->OpenUrlAsync(m_pApp->GetSkinPageUrl(), 0);
        return;
    }
    if (skins == nullptr || command < kSkinFirst || command > kSkinLast) return;
    const auto& table = skins->GetSkinTable();
    // The table is keyed from 0, so command kSkinFirst + 2 looks up key 2.
    auto it = table.find(command - kSkinFirst);
    if (it == table.end()) return;
    std::error_code ec;
    // A skin whose file has gone, or that is already in use, changes nothing, and the window is
    // not minimized.
    if (!std::filesystem::exists(platform::GbkToPath(it->second), ec) || skins->IsCurrentSkin(it->second)) return;
    showMinimized();
    skins->SetChosenPath(it->second);
    // The 1 ms timer returns to the event loop first, so the minimizing can take effect before
    // ApplyChosenSkin loads the skin.
    SetFrameTimer(kSkinTimer, 1);
}

// Second half of OnSkinCommand, run from the timer with the path stored there. The choice is saved
// first, then applied to the status dialog, the frame and the splitter.
void CGameFrameWnd::ApplyChosenSkin() {
    if (CSkinManager* skins = m_pApp->GetSkinManager()) {
        const std::string path = skins->GetChosenPath();
        skins->SaveSkinPath(path);
        if (CGameCommThread* comm = m_pApp->GetCommThread()) {
            if (CCommStatusDlg* dlg = comm->StatusDialog()) dlg->LoadSkin(path);
        }
        SkinLoad(path, 1);
        ApplySplitterSkin();
    }
    // Undoes the minimizing of OnSkinCommand, and does so even when there is no skin manager.
    showNormal();
    resize(size());
}
