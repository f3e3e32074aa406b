/*
 * Answers the game object's host calls by asking the application afresh, so no component pointer
 * is kept here and a replaced component is picked up at the next call. Timer and clock calls go on
 * to the table pane and do nothing without one. AnnounceStarted takes the opposite direction: it
 * builds a notification record locally and feeds it to the handler.
 */
#include "mahjong/ui/MJGameAppHost.h"

#include <QApplication>
#include <array>

#include "client/GameConnection.h"
#include "client/GameNotifyHandler.h"
#include "client/core/MachineId.h"
#include "mahjong/protocol/MJNotifyBodies.h"
#include "mahjong/ui/MJGameApp.h"
#include "mahjong/ui/MJGameTableView2.h"
#include "mahjong/ui/ScreenGrab.h"
#include "net/ZokLog.h"
#include "platform/audio/AudioPlaySound.h"
#include "platform/ByteFields.h"
#include "platform/ui/Messages.h"

int CMJGameAppHost::GetUserID() { return m_app.GetUserID(); }
int CMJGameAppHost::GetRoomID() { return m_app.GetRoomID(); }
int CMJGameAppHost::GetTableNo() { return m_app.GetTableNo(); }
// The qualified name calls the framework's own version directly, not the CSeatHost override that
// CMJGameApp declares under the same name. GetSeatUserID and GetSeatName below do likewise.
int CMJGameAppHost::GetChairNo() { return m_app.CGameApp::GetChairNo(); }
int CMJGameAppHost::IsLookOn() { return m_app.IsLookOn(); }
int CMJGameAppHost::GetSeatUserID(int chair) { return m_app.CGameApp::GetSeatUserID(chair); }
std::string CMJGameAppHost::GetSeatName(int chair) { return m_app.CGameApp::GetSeatName(chair); }

CGameInfo* CMJGameAppHost::GetGameInfo() { return m_app.GetGameInfo(); }
CSeatPlates* CMJGameAppHost::GetSeatPlates() { return m_app.GetSeatPlates(); }
IMJConnection* CMJGameAppHost::GetMJConnection() { return m_app.GetMJConnection(); }
std::span<const std::uint8_t> CMJGameAppHost::GetGameData() { return m_app.GetGameDataBuffer(); }

int CMJGameAppHost::IsSilent() { return m_app.IsSilent(); }

void CMJGameAppHost::PlaySoundFile(const std::string& path) {
    if (m_app.IsSilent()) return;
    (void)platform::sndPlaySound(path, platform::kSndAsync | platform::kSndNoDefault);
}

std::string CMJGameAppHost::GetMachineId() { return GetUniqueID(); }

// The line is passed as an argument and not as the format, so a percent sign in it is logged as it
// stands.
void CMJGameAppHost::WriteLog(const std::string& line) { ZokLog("%s", line.c_str()); }

void CMJGameAppHost::AddChatLine(const std::string& markup) { m_app.AddChatLine(markup); }

int CMJGameAppHost::SendReady(std::string& error) {
    CGameConnection* connection = m_app.GetConnection();
    if (connection == nullptr) {
        // Emptied so that the caller does not show a text left from an earlier request.
        error.clear();
        return 0;
    }
    return connection->SendReady(error) ? 1 : 0;
}

void CMJGameAppHost::AnnounceStarted(int userId, int roomId, int tableNo, int chairNo) {
    CGameNotifyHandler* handler = m_app.GetNotifyHandler();
    if (handler == nullptr) return;
    // Four 32-bit fields fill the 16 bytes: user at 0, room at 4, table at 8 and chair at 12. The
    // user id must stay at byte 0, where the chat pane's started line reads it.
    std::array<std::uint8_t, 16> record{};
    (void)platform::WriteI32(record, 0, userId);
    (void)platform::WriteI32(record, 4, roomId);
    (void)platform::WriteI32(record, 8, tableNo);
    (void)platform::WriteI32(record, 12, chairNo);
    // The handler is called directly, and the record lives on this stack frame, so it is gone once
    // AnnounceStarted returns.
    handler->OnNotify(MJN_PLAYER_STARTED, record);
}

void CMJGameAppHost::ShowMessage(const std::string& text, int type, int seconds) {
    // MsgBoxModeless takes the seconds before the type, the reverse of this method. Both are ints,
    // so the compiler would not notice a swap.
    m_app.MsgBoxModeless(text, seconds, type);
}

std::string CMJGameAppHost::GetGameIniPath() { return m_app.GetGameIniPath(); }

int CMJGameAppHost::HasGameData() { return m_app.GetPlayFlag() != 0 ? 1 : 0; }
int CMJGameAppHost::IsRandomSeatTable() { return m_app.TestGameFlag1() ? 1 : 0; }
int CMJGameAppHost::IsRelaunched() { return m_app.GetRelaunchFlag() != 0 ? 1 : 0; }
int CMJGameAppHost::IsGameRunning() { return m_app.IsGameRunning(); }

void CMJGameAppHost::SetTableTimer(int id, int ms) {
    // Negative values are dropped before the casts, which would turn -1 into 4294967295.
    if (CMJGameTableView2* pane = m_app.GetTablePane(); pane && id >= 0 && ms >= 0) {
        (void)platform::ui::SetTimer(pane->GetWindowId(), static_cast<std::uint32_t>(id),
                                     static_cast<std::uint32_t>(ms));
    }
}

void CMJGameAppHost::KillTableTimer(int id) {
    if (CMJGameTableView2* pane = m_app.GetTablePane(); pane && id >= 0) {
        (void)platform::ui::KillTimer(pane->GetWindowId(), static_cast<std::uint32_t>(id));
    }
}

void CMJGameAppHost::StartClockTimer() {
    if (CMJGameTableView2* pane = m_app.GetTablePane()) pane->RestartClock();
}

int CMJGameAppHost::IsClockTimerRunning() { return GetClockTimerId() != 0 ? 1 : 0; }

int CMJGameAppHost::GetClockTimerId() {
    const CMJGameTableView2* pane = m_app.GetTablePane();
    // A missing pane gives 0, the same answer as a stopped clock, so IsClockTimerRunning needs no
    // test of its own.
    return pane != nullptr ? pane->GetClockId() : 0;
}

void CMJGameAppHost::SaveScreenshot() {
    // The active window stands in for the screen where the screen cannot be read.
    ::SaveScreenshot(m_app.GetTempDir(), m_app.GetGameCode(), m_app.GetUserID(), m_app.Clock(),
                     QApplication::activeWindow(), [this](const std::string& line) { AddChatLine(line); });
}
