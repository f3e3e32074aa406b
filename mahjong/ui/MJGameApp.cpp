/*
 * Copies the table's settings into the game components, answers the seat and screen questions
 * asked of the application, and recovers the table after a failed request. The components come
 * from getters that may return null, so they are fetched and tested at the point of use. The chair
 * count and table parameters are not kept here, so a component made later does not get them from
 * these setters. Questions about the table go through m_pTable, which is also what OnNetworkFault
 * uses to rebuild the table.
 */
#include "mahjong/ui/MJGameApp.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <chrono>

#include "client/GameConnection.h"
#include "client/core/GameInfo.h"
#include "client/core/SeatPlates.h"
#include "mahjong/table/MJGame2.h"
#include "platform/audio/AudioPlaySound.h"
#include "platform/ui/Messages.h"

namespace {

// The render mode of the engine-drawn game, copied into every component at start.
constexpr int kGameRenderMode = 2;
constexpr int kResyncTries = 3;
constexpr std::uint32_t kResyncPauseMs = 3000;

// Null when there is no application object or only a QCoreApplication, since primaryScreen needs a
// GUI application. The screen width and height then read as 0.
QScreen* PrimaryScreen() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}

}  // namespace

CMJGameApp::CMJGameApp(std::string gameCode, int defaultPort, int majorVersion, int minorVersion,
                       platform::Clock& clock)
    : CGameApp(std::move(gameCode), defaultPort, majorVersion, minorVersion), m_clock(clock) {}

bool CMJGameApp::InitInstance(std::string_view commandLine) {
    // The mode is set before the framework's start-up, so code run by that start-up already finds
    // it in the components.
    SetRenderMode(kGameRenderMode);
    return CGameApp::InitInstance(commandLine);
}

void CMJGameApp::SetChairCount(int count) {
    if (CSeatPlates* plates = GetSeatPlates()) plates->SetChairCount(count);
    if (CMJGame* game = GetGame()) game->m_nPlayerCount = count;
    if (CGameInfo* info = GetGameInfo()) info->SetChairCount(count);
}

void CMJGameApp::SetTableParam2(int value) {
    if (CSeatPlates* plates = GetSeatPlates()) plates->SetTableParam2(value);
    if (CMJGame* game = GetGame()) game->m_nTableParam2 = value;
    if (CGameInfo* info = GetGameInfo()) info->SetTableParam2(value);
}

void CMJGameApp::SetTableParam3(int value) {
    if (CSeatPlates* plates = GetSeatPlates()) plates->SetTableParam3(value);
    if (CMJGame* game = GetGame()) game->m_nTableParam3 = value;
    if (CGameInfo* info = GetGameInfo()) info->SetTableParam3(value);
}

// Unlike the table values, the mode is also kept here, for GetRenderMode. The game object is not
// written.
void CMJGameApp::SetRenderMode(int mode) {
    if (CSeatPlates* plates = GetSeatPlates()) plates->SetRenderMode(mode);
    if (CGameInfo* info = GetGameInfo()) info->SetRenderMode(mode);
    m_nRenderMode = mode;
}

int CMJGameApp::IsGameRunning() { return m_pTable->IsPlaying() ? 1 : 0; }

// A game that is missing or not a CMJGame2 counts as not playing.
bool CMJGameApp::GameTable::IsPlaying() {
    const auto* game = dynamic_cast<const CMJGame2*>(m_app.GetGame());
    return game != nullptr && game->m_bPlaying != 0;
}

void CMJGameApp::GameTable::RestoreTable() {
    auto* game = dynamic_cast<CMJGame2*>(m_app.GetGame());
    if (game == nullptr) return;
    // The order matters: the old table is cleared before the rebuild, and the redraw comes last so
    // that it shows the rebuilt state.
    game->ClearTable();
    game->ResyncTable();
    game->RefreshTable(MJ_REFRESH_ALL);
}

void CMJGameApp::PlaySound(int soundId, int flags) {
    if (IsSilent()) return;
    (void)platform::PlaySound(soundId,
                              static_cast<std::uint32_t>(flags) | platform::kSndMemory | platform::kSndNoDefault);
}

void CMJGameApp::MsgBoxModeless(const std::string& text, int seconds, int type) {
    CGameApp::MsgBoxModeless(text, "确定", "取消", seconds, type);
}

void CMJGameApp::OnNetworkFault() {
    // A failing request inside the recovery must not start another one.
    if (m_bInFault) return;
    // Stays set during the retries and their pauses, and is cleared on both ways out so that a
    // later fault can start a new recovery.
    m_bInFault = true;
    CGameConnection* connection = GetConnection();
    for (int attempt = 0; attempt < kResyncTries; ++attempt) {
        if (connection != nullptr && connection->ResyncTable()) {
            // The countdown belongs to the table as it was before the fault, so it stops before
            // the rebuild.
            StopTableCountdown();
            m_pTable->RestoreTable();
            m_bInFault = false;
            return;
        }
        // The pause follows each failed try, the last included: three failures take at least 3 x
        // 3000 ms = 9 s on the clock before the message appears. A missing connection goes through
        // the same pauses.
        m_clock.Sleep(kResyncPauseMs);
    }
    // The player reads the message for its ten seconds before the window
    // closes; the connection closes at once, so nothing else happens meanwhile.
    constexpr int kMessageSeconds = 10;
    MsgBoxModeless("您的网络出现了异常，请重新登录大厅。", kMessageSeconds, 65);
    // Without a main window only the message is shown, and the connection is left as it is.
    if (platform::ui::WindowId main = GetMainWindow()) {
        CloseConnection();
        CloseWindowAfter(main, kMessageSeconds);
    }
    m_bInFault = false;
}

void CMJGameApp::CloseWindowAfter(platform::ui::WindowId window, int seconds) {
    // The lambda holds the window id by value and nothing of this object, so it does not depend on
    // the application still existing when it fires.
    QTimer::singleShot(std::chrono::seconds(seconds),
                       [window] { platform::ui::PostMessage(window, platform::ui::WM_CLOSE); });
}

void CMJGameApp::DrawNamePlate(int side) {
    if (auto* game = dynamic_cast<CMJGame2*>(GetGame())) game->DrawNamePlate(side);
}

int CMJGameApp::GetSeatVoiceSet(int chair) {
    // Valid chairs run from 0 to kSeatCount - 1; the test keeps other numbers from reaching Seat.
    if (chair < 0 || chair >= static_cast<int>(kSeatCount)) return 0;
    return Seat(chair).VoiceSet();
}

int CMJGameApp::GetScreenWidth() {
    QScreen* screen = PrimaryScreen();
    return screen ? screen->geometry().width() : 0;
}

int CMJGameApp::GetScreenHeight() {
    QScreen* screen = PrimaryScreen();
    return screen ? screen->geometry().height() : 0;
}
