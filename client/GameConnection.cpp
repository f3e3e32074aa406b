/*
 * Turns the client's actions into requests on the game-server socket, and the replies into texts,
 * results and application state. An action packs the application's ids into a body at fixed
 * offsets and passes it to Request, which either waits for the reply or only sends. Awaited
 * requests also feed the round-trip totals that ReportStats sends and resets. Connect uses the
 * proxy settings and the notify owner as they stand at that moment, so both must be set before it
 * is called.
 */
#include "client/GameConnection.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>

#include "client/GameApp.h"
#include "client/core/GameCodes.h"
#include "client/core/MachineId.h"
#include "client/WaitCursor.h"
#include "net/ZokCodecFlags.h"
#include "net/ZokLog.h"
#include "platform/ByteFields.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/ui/Messages.h"

namespace {

using platform::ReadI32;
using platform::WriteI32;
using platform::WriteText;

}  // namespace

CGameConnection::CGameConnection(CGameApp* app) : CZokSocket(nullptr, 0, 0, 0, true, ZOK_MAX_PIECE), m_pApp(app) {}

// Stops the socket while this class's own members still exist; the base destructor runs only after
// they are gone.
CGameConnection::~CGameConnection() { CZokSocket::Stop(); }

// Only stores the settings, so a connection that is already open keeps its route until the next
// Connect. Missing keys give no proxy, port 1080 and type 3.
void CGameConnection::ReadProxySettings(const std::string& iniPath) {
    auto file = platform::GbkToPath(iniPath);
    m_bNeedProxy = platform::GetPrivateProfileInt("PROXY", "Need", 0, file);
    m_nProxyPort = platform::GetPrivateProfileInt("PROXY", "Port", 1080, file);
    m_nProxyType = platform::GetPrivateProfileInt("PROXY", "Sock", 3, file);
    m_szProxyHost = platform::GbkCut(platform::GetPrivateProfileString("PROXY", "Host", "", file), 31);
    m_szProxyUser = platform::GbkCut(platform::GetPrivateProfileString("PROXY", "User", "", file), 31);
    m_szProxyPassword = platform::GbkCut(platform::GetPrivateProfileString("PROXY", "pwd", "", file), 31);
}

// The key is fetched from the application at the moment of the call, so the application must have
// it by then.
void CGameConnection::SetCipherKey() { SetCodec(m_pApp->GetServerKey().data(), 128, ZOK_CIPHER_AES, 0); }

void CGameConnection::Close() {
    // The proxy's descriptor was handed to the socket, which alone closes it.
    CZokSocket::Stop();
}

// Any earlier connection is stopped first, even if the new attempt then fails. failureKind is
// written only when the proxy step fails, so the caller must give it a starting value. Port, name
// and host are stored on success alone; after a failure they still describe the last good
// connection.
bool CGameConnection::Connect(const char* name, const char* host, int port, int* failureKind) {
    CWaitCursor wait;
    CZokSocket::Stop();
    int ok = 0;
    if (m_bNeedProxy) {
        // Without a connector the descriptor is -1, so a client that needs a proxy fails here and
        // never falls back to a direct connection.
        int fd = m_proxyConnector ? m_proxyConnector(host, port, m_nProxyType, m_szProxyHost, m_nProxyPort,
                                                     m_szProxyUser, m_szProxyPassword, 10)
                                  : -1;
        if (fd < 0) {
            if (failureKind) *failureKind = 1;
            return false;
        }
        ok = Attach(fd, m_pNotify, false, ZOK_GREETING, ZOK_GREETING_LENGTH, 10000, nullptr, 0, 5);
    } else {
        ok = CZokSocket::Connect(host, port, 10, m_pNotify, false, ZOK_GREETING, ZOK_GREETING_LENGTH, 10000);
    }
    if (ok) {
        m_nPort = port;
        m_szName = platform::GbkCut(name ? name : "", 31);
        m_szHost = platform::GbkCut(host ? host : "", 31);
    }
    return ok != 0;
}

// In seconds; Request turns them into milliseconds, so GR_ENTER_GAME waits up to 30000 ms and an
// unlisted code 10000 ms.
int CGameConnection::GetRequestTimeout(std::uint32_t code) const {
    switch (code) {
        case GR_ENTER_GAME: return 30;
        case GR_CHECK_VERSION: return 15;
        case GR_REQUEST_LEAVE:
        case GR_QUERY_GAME_RUNNING: return 5;
        default: return 10;
    }
}

// Request calls this for every awaited reply. A refusal such as UR_NO_LOOKER_PLACE therefore
// reaches the caller as a text although Request itself returns true.
void CGameConnection::GetReplyText(int code, std::string& text) const {
    switch (code) {
        case UR_OBJECT_NOT_EXIST: text = "对象不存在。"; break;
        case UR_OBJECT_EXIST: text = "对象已存在。"; break;
        case UR_OPERATE_FAILED: text = "请求处理失败。"; break;
        case UR_REQUEST_UNKNOWN: text = "不支持的请求。"; break;
        case UR_AUTH_FAILED: text = "用户认证失败。"; break;
        case UR_GAME_NOT_READY: text = "游戏还没有准备好,请稍候再旁观。"; break;
        case UR_NO_LOOKER_PLACE: text = "没有空余的旁观位置。"; break;
        case UR_ENTER_FAILED_1:
        case UR_ENTER_FAILED_2:
        case UR_ENTER_FAILED_3: text = "进入游戏失败，请重新开始。"; break;
        default: break;
    }
}

// True means that the exchange worked, not that the server agreed: after an awaited request the
// caller must still compare replyCode. With wait false, true means only that the send succeeded,
// and replyCode and replyBody stay untouched. On failure replyCode is 1031 without a connection
// and 1030 after a time-out; any other send failure leaves the caller's value.
bool CGameConnection::Request(std::string& text, std::uint32_t code, std::span<const std::uint8_t> body, int& replyCode,
                              std::vector<std::uint8_t>* replyBody, bool wait) {
    CWaitCursor cursor;
    if (!IsConnected()) {
        replyCode = 1031;
        text = "与服务器连接断开。";
        return false;
    }
    ZOKCONNINFO info;
    info.hSocket = GetSocket();
    info.nMsgId = 0;
    info.bNeedReply = wait ? 1 : 0;
    ZOKMSG request;
    request.SetCode(code);
    request.body.assign(body.begin(), body.end());
    const int timeoutMs = GetRequestTimeout(code) * 1000;
    const std::uint32_t start = platform::GetTickCount();
    ZOKMSG reply;
    int timedOut = 0;
    int ok = 0;
    if (wait) {
        // The socket waits on its own; the user-interface thread meanwhile
        // only repaints (no input, none of the client's own messages).
        auto job = std::async(std::launch::async, [&] {
            // Runs on another thread and uses this function's locals by reference, so they must
            // outlive it; job.get() below waits for its end.
            return SendRequest(info, request, &reply, &timedOut, timeoutMs, 0, 0, true, nullptr, 0);
        });
        // The limit lies 5000 ms beyond the socket's own, so the socket normally times out first
        // and sets timedOut: 15000 against 20000 ms for GR_CHECK_VERSION. Should this wait end
        // earlier, job.get() still blocks until the request is over.
        platform::ui::BlockingWait([&] { return job.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                   static_cast<std::uint32_t>(timeoutMs) + 5000);
        ok = job.get();
    } else {
        ok = SendRequest(info, request, nullptr, &timedOut, timeoutMs, 0, 0, true, nullptr, 0);
    }
    if (!ok) {
        if (timedOut) {
            replyCode = 1030;
            text = "请求处理超时。";
        } else {
            text = "请求发送失败。";
        }
        return false;
    }
    if (wait) {
        // Unsigned subtraction stays right when the tick counter wraps: start 0xFFFFFFF0 and now
        // 0x10 give 32 ms. Failed requests returned above, so only answered ones are counted.
        const std::uint32_t elapsed = platform::GetTickCount() - start;
        m_nTotalMs += static_cast<int>(elapsed);
        ++m_nTimedCount;
        m_nLongestMs = std::max(m_nLongestMs, elapsed);
        replyCode = static_cast<int>(reply.GetCode());
        if (replyBody) *replyBody = std::move(reply.body);
        GetReplyText(replyCode, text);
    }
    return true;
}

// User, room, table and chair fill the first 16 bytes and the rest stays zero. CallPlayer and
// Request201180 enlarge this body and write their own fields from offset 32.
std::vector<std::uint8_t> CGameConnection::MakeHead32() const {
    std::vector<std::uint8_t> b(32, 0);
    WriteI32(b, 0, m_pApp->GetUserID());
    WriteI32(b, 4, m_pApp->GetRoomID());
    WriteI32(b, 8, m_pApp->GetTableNo());
    WriteI32(b, 12, m_pApp->GetChairNo());
    return b;
}

// Returns true only when both numbers match exactly. With own version 3.5, a server at 4.0 sets
// requiredMajor to 4 and one at 3.7 sets requiredMinor to 7; 3.2 or 2.9 sets neither and gives the
// text about a running update. The texts from Request go into a local, so each failed exchange
// shows the same busy message.
bool CGameConnection::CheckVersion(std::string& text, int& requiredMajor, int& requiredMinor) {
    int code = 0;
    std::vector<std::uint8_t> reply;
    std::string t;
    // Both version numbers must have come.
    if (!Request(t, GR_CHECK_VERSION, {}, code, &reply, true) || reply.size() < 8) {
        text = "服务器繁忙，请稍候再试。";
        return false;
    }
    const int M = ReadI32(reply, 0), m = ReadI32(reply, 4);
    const int ownMajor = m_pApp->GetMajorVersion(), ownMinor = m_pApp->GetMinorVersion();
    if (M == ownMajor && m == ownMinor) return true;
    if (M > ownMajor) {
        text = "您的游戏程序太旧了,必须下载新的程序才能玩游戏。";
        requiredMajor = M;
        // The setter takes both numbers, so the one that is not affected is read back and passed
        // in again.
        m_pApp->SetRequiredVersion(M, m_pApp->GetRequiredMinor());
    } else if (M == ownMajor && m > ownMinor) {
        text = "您的游戏程序需要更新。";
        requiredMinor = m;
        m_pApp->SetRequiredVersion(m_pApp->GetRequiredMajor(), m);
    } else {
        // The server's version is older, by its major or its minor number.
        text = "服务正在更新中，请稍候再试。";
    }
    return false;
}

// Needs the player's own record. Without it the result is false and the record stays as Clear left
// it, which EnterGame detects by a zero at offset 0.
bool CGameConnection::FillEnterInfo(ENTERGAMEINFO& info) {
    info.Clear();
    PLAYERINFO* own = m_pApp->FindPlayer(m_pApp->GetUserID());
    if (!own) return false;
    info.SetInt(0, own->GetInt(0));
    info.SetInt(4, own->GetInt(4));
    info.SetInt(8, m_pApp->GetGameID());
    info.SetInt(12, m_pApp->GetRoomID());
    info.SetInt(16, m_pApp->GetTableNo());
    info.SetInt(20, m_pApp->GetChairNo());
    info.SetText(24, 32, GetUniqueID());
    info.SetInt(56, m_pApp->IsLookOn());
    info.SetInt(72, m_pApp->GetEnterFlag());
    info.SetInt(88, m_pApp->GetEnterParam());
    return true;
}

bool CGameConnection::GetMySummary(PLAYERENTRY& entry) {
    entry.Clear();
    PLAYERINFO* own = m_pApp->FindPlayer(m_pApp->GetUserID());
    if (!own) return false;
    m_pApp->EntryFromPlayer(entry, *own);
    return true;
}

// Empty data changes nothing. Data shorter than the buffer overwrites only its front: 100 bytes in
// a buffer of 400 leave the last 300 as they were.
void CGameConnection::CopyGameData(std::span<const std::uint8_t> data) {
    if (data.empty()) return;
    auto buffer = m_pApp->GetGameDataBuffer();
    if (data.size() > buffer.size()) {
        ZokLog("game data of %zu bytes cut to %zu", data.size(), buffer.size());
        data = data.first(buffer.size());
    }
    std::copy(data.begin(), data.end(), buffer.begin());
}

// The results of the two fill calls are not looked at; a zero user field stands for a missing own
// record. Success needs both a reply and the code UR_GAME_ENTERED, otherwise text may carry the
// reason for the player.
bool CGameConnection::EnterGame(std::string& text) {
    ENTERGAMEINFO info;
    PLAYERENTRY entry;
    FillEnterInfo(info);
    GetMySummary(entry);
    if (info.GetInt(0) == 0) {
        text = "对象不存在。";
        return false;
    }
    std::vector<std::uint8_t> body(info.Bytes().begin(), info.Bytes().end());
    // The summary follows directly behind the enter record, so the body's length depends on this
    // flag.
    if (m_pApp->TestGameFlag6()) body.insert(body.end(), entry.Bytes().begin(), entry.Bytes().end());
    int code = 0;
    std::vector<std::uint8_t> reply;
    if (!Request(text, GR_ENTER_GAME, body, code, &reply, true) || code != UR_GAME_ENTERED) return false;
    if (!reply.empty()) {
        // The flag becomes 1 only for a seated player who received game data. An onlooker gets the
        // data too, but with flag 0.
        m_pApp->SetPlayFlag(m_pApp->IsLookOn() ? 0 : 1);
        CopyGameData(reply);
    } else {
        m_pApp->SetPlayFlag(0);
    }
    return true;
}

// False also covers a failed request, so OnClose in the frame does not ask for confirmation when
// the server cannot be reached. The option bits are taken from any reply of at least 4 bytes,
// whatever its code.
bool CGameConnection::QueryGameRunning() {
    std::string text;
    int code = 0;
    std::vector<std::uint8_t> reply;
    auto head = MakeHead32();
    if (!Request(text, GR_QUERY_GAME_RUNNING, head, code, &reply, true)) return false;
    if (reply.size() >= 4) m_pApp->SetOptionBits(ReadI32(reply, 0));
    return code == UR_GAME_RUNNING;
}

// The game data buffer changes only on UR_TABLE_DATA with a non-empty body; every other outcome
// leaves it alone.
bool CGameConnection::ResyncTable() {
    std::string text;
    int code = 0;
    std::vector<std::uint8_t> reply;
    auto head = MakeHead32();
    if (!Request(text, GR_RESYNC_TABLE, head, code, &reply, true) || code != UR_TABLE_DATA || reply.empty())
        return false;
    CopyGameData(reply);
    return true;
}

bool CGameConnection::SendReady(std::string& text) {
    text.clear();
    int code = 0;
    auto head = MakeHead32();
    return Request(text, GR_SEND_READY, head, code, nullptr, false);
}

// Offsets 0 and 12 name who leaves, 24 and 28 who reports it. Offset 16 is 1 when the two differ:
// with own id 7, a call for user 9 writes 9 at 0, 1 at 16 and 7 at 28. Bytes 64 to 95 stay zero.
std::vector<std::uint8_t> CGameConnection::MakeLeaveBody(int userId, int chair) const {
    std::vector<std::uint8_t> b(96, 0);
    WriteI32(b, 0, userId);
    WriteI32(b, 4, m_pApp->GetRoomID());
    WriteI32(b, 8, m_pApp->GetTableNo());
    WriteI32(b, 12, chair);
    WriteI32(b, 16, userId != m_pApp->GetUserID() ? 1 : 0);
    WriteI32(b, 20, m_pApp->GetTableNo());
    WriteI32(b, 24, m_pApp->GetChairNo());
    WriteI32(b, 28, m_pApp->GetUserID());
    WriteText(b, 32, 32, GetUniqueID());
    return b;
}

// Tells the server without waiting, so a refusal cannot come back here; RequestLeave is the form
// that asks.
bool CGameConnection::SendLeave(int userId, int chair) {
    std::string text;
    int code = 0;
    auto body = MakeLeaveBody(userId, chair);
    return Request(text, GR_SEND_LEAVE, body, code, nullptr, false);
}

// True means that the player must stay, and text says why. False lets the leave go ahead, and is
// also the result of a time-out or a lost connection.
bool CGameConnection::RequestLeave(std::string& text, int userId, int chair) {
    int code = 0;
    std::vector<std::uint8_t> reply;
    auto body = MakeLeaveBody(userId, chair);
    if (!Request(text, GR_REQUEST_LEAVE, body, code, &reply, true)) return false;
    if (code == UR_LEAVE_REFUSED) {
        text = "生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)";
        return true;
    }
    if (code == UR_LEAVE_RANDOM_WAIT) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "系统已经为您分配了随机桌位，\r\n\r\n必须再等 %d 秒钟才能离开。",
                      ReadI32(reply, 0));
        text = buf;
        return true;
    }
    return false;
}

// The text field covers bytes 48 to 109; the rest of the 128 bytes stays zero.
std::vector<std::uint8_t> CGameConnection::MakeChatBody(const std::string& text) const {
    std::vector<std::uint8_t> b(128, 0);
    WriteI32(b, 0, m_pApp->GetUserID());
    WriteI32(b, 4, m_pApp->GetRoomID());
    WriteI32(b, 8, m_pApp->GetTableNo());
    WriteI32(b, 12, m_pApp->GetChairNo());
    WriteText(b, 16, 32, GetUniqueID());
    // At most 61 bytes, cut on a character boundary.
    WriteText(b, 48, 62, text);
    return b;
}

bool CGameConnection::SendChatCode(std::uint32_t code, const std::string& text) {
    std::string t;
    int reply = 0;
    auto body = MakeChatBody(text);
    return Request(t, code, body, reply, nullptr, false);
}

bool CGameConnection::SendChat(const std::string& text) { return SendChatCode(GR_SEND_CHAT, text); }

bool CGameConnection::SendChat2(const std::string& text) { return SendChatCode(GR_SEND_CHAT2, text); }

bool CGameConnection::CallPlayer(int userId) {
    auto body = MakeHead32();
    body.resize(40, 0);
    WriteI32(body, 32, userId);
    int chair = -1;
    // Looks up the seat of the called player; -1 is sent when he has none. Id 0 is excluded so
    // that it cannot match a seat whose id is 0.
    for (int c = 0; c < static_cast<int>(kSeatCount); ++c) {
        if (m_pApp->GetSeatUserID(c) == userId && userId != 0) {
            chair = c;
            break;
        }
    }
    WriteI32(body, 36, chair);
    std::string t;
    int code = 0;
    return Request(t, GR_CALL_PLAYER, body, code, nullptr, false);
}

bool CGameConnection::Request201180(int value) {
    auto body = MakeHead32();
    body.resize(36, 0);
    WriteI32(body, 32, value);
    std::string t;
    int code = 0;
    return Request(t, GR_REQUEST_201180, body, code, nullptr, false);
}

// Sends mean and longest round trip since the last report, each capped at 60000 ms: a total of 900
// over 3 requests gives 300. With no timed request both are 0, which also avoids dividing by zero.
// The totals are reset before the send, and as the report itself is not awaited it never counts in
// them.
bool CGameConnection::ReportStats() {
    int mean = m_nTimedCount > 0 ? m_nTotalMs / m_nTimedCount : 0;
    unsigned longest = m_nTimedCount > 0 ? m_nLongestMs : 0;
    mean = std::min(mean, 60000);
    longest = std::min(longest, 60000u);
    m_nTotalMs = 0;
    m_nTimedCount = 0;
    m_nLongestMs = 0;
    std::vector<std::uint8_t> body(16, 0);
    WriteI32(body, 0, m_pApp->GetUserID());
    WriteI32(body, 4, mean);
    WriteI32(body, 8, static_cast<int>(longest));
    std::string t;
    int code = 0;
    return Request(t, GR_REPORT_STATS, body, code, nullptr, false);
}
