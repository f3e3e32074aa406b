/*
 * Runs the client's life from start to exit: it turns the lobby's argument into ids, opens the
 * lobby channel, starts the communication thread and connects to the server, in that order,
 * because each step uses what the one before it set up. Table records then fill the seats,
 * onlookers and level titles that the player lookups read. Lobby traffic arrives on the channel's
 * reader thread and is passed on to windows as messages. A signature request is the one exchange
 * here that spans two threads: the caller waits while the communication thread fills in the
 * answer, with a lock over the shared list.
 */
#include "client/GameApp.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>

#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "client/AvatarPixmap.h"
#include "client/core/ClientUtil.h"
#include "client/CommStatusDlg.h"
#include "client/DefaultPortrait.h"
#include "client/GameCommThread.h"
#include "client/GameConnection.h"
#include "client/GameMessages.h"
#include "client/GameMsgDlg.h"
#include "client/GameMsgDlgEx.h"
#include "client/GamePanes.h"
#include "client/core/PlatformDir.h"
#include "client/core/StartupStages.h"
#include "client/UrlCommand.h"
#include "client/UrlOpener.h"
#include "client/WaitCursor.h"
#include "net/ZokCodecFlags.h"
#include "net/ZokCrypt.h"
#include "net/ZokLog.h"
#include "platform/ByteFields.h"
#include "platform/Gbk.h"
#include "platform/KeyFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Random.h"

// POSIX leaves it to the program to declare this; SpawnDetached passes it on so that the new
// process inherits the environment.
extern char** environ;

#ifndef VARNEL_WEB_ROOT
// A definition from the build takes precedence. The closing slash is required, since GetRulesUrl
// and GetSkinPageUrl append their folder names directly.
#define VARNEL_WEB_ROOT "http://www.varnel.example/"
#endif

using namespace platform::ui;

namespace {

// Set by the constructor; the destructor clears it only if it still names the object being
// destroyed.
CGameApp* g_app = nullptr;

// A command-line field as atoi reads it; a missing field is 0.
int AtoiField(const char* s) { return s ? platform::CrtAtoi(s) : 0; }

// '\' separated GBK folder text of a path, with the closing separator.
std::string DirText(const std::filesystem::path& p) {
    std::string s = platform::PathToGbk(p);
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

// Starts a program directly, without a shell, so quotes and spaces in an argument arrive
// unchanged. One argument gives three argv entries: the path, the argument and the closing null.
// True means posix_spawn returned 0; the child is not waited for.
bool SpawnDetached(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string prog = program;
    argv.push_back(prog.data());
    // argv needs writable char pointers. The copies are complete before any pointer is taken,
    // because a growing vector would move its strings and leave the pointers dangling.
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    return ::posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
}

}  // namespace

CGameApp* CGameApp::Instance() { return g_app; }

CGameApp::CGameApp(std::string gameCode, int defaultPort, int majorVersion, int minorVersion)
    : m_nMajor(majorVersion), m_nMinor(minorVersion), m_nDefaultPort(defaultPort), m_strGameCode(std::move(gameCode)) {
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // A screen 600 pixels high counts as small, one of 601 does not. Without a QGuiApplication
        // or a primary screen the flag stays 0.
        if (QScreen* s = gui->primaryScreen()) m_bSmallScreen = s->geometry().height() < 601 ? 1 : 0;
    }
    g_app = this;
    m_lobby.SetIncoming([this](platform::LobbyPacket p) { RouteLobbyPacket(std::move(p)); });
    m_lobby.SetLog([](const std::string& line) { ZokLog("%s", line.c_str()); });
    m_lobby.SetWaiter([](const std::function<bool()>& done, std::uint32_t ms) {
        return BlockingWait(done, ms, WaitMode::ServiceSent);
    });
    // The thread id is taken here, in the constructor, so the quit is posted to the thread that
    // built the application, whichever thread reports the close.
    m_lobby.SetClosed([gui = CurrentThreadId()] {
        // The lobby is gone: the client quits without sending anything.
        if (QCoreApplication::instance()) PostCall(gui, [] { QCoreApplication::exit(0); });
    });
}

// The lobby's packet handler captures this object, so the channel is closed here, while the
// members the handler uses still exist. After ExitInstance the thread is already stopped and
// StopCommThread returns at once.
CGameApp::~CGameApp() {
    StopCommThread();
    m_lobby.Close();
    if (g_app == this) g_app = nullptr;
}

// ---- start-up and shut-down ----

bool CGameApp::InitInstance(std::string_view commandLine) {
    ZokLogInit("Game", 0xA001D);
    if (CSkinManager* skin = GetSkinManager()) skin->LoadSkin();
    // Must come before the steps below: the lobby window id for the channel, the server address
    // and the title of the later message boxes all come from the command line.
    if (!ParseCommandLine(commandLine)) return false;
    startup::Mark("log and skin");

    platform::KeyFileResult keys = platform::ReadKeyFile(platform::KeyFilePath());
    if (!keys.ok) {
        platform::ShowMessageBox(platform::Utf8ToGbk(keys.error), m_szTitle, platform::MessageBoxType::Ok,
                                 platform::MessageBoxIcon::Error);
        return false;
    }
    // The keys are stored before the communication thread starts, because OnSignAnswer deciphers
    // with m_lobbyKey on that thread without taking a lock.
    m_serverKey = keys.keys.server;
    m_lobbyKey = keys.keys.lobby;
    m_whitelistKey = keys.keys.whitelist;

    std::string error;
    // A failure here does not end the start-up. NotifyHall, NotifyHallWindow and GetSignature test
    // the channel themselves and return early while it is not open.
    if (!m_lobby.Open(m_nHallWnd, error)) {
        // As with a lobby window that no longer exists: nothing goes to it.
        ZokLog("lobby channel: %s", error.c_str());
    }
    // Has to run before ConnectServer, which shows its progress through this thread and hands it
    // to the connection as the receiver of its notifications.
    if (!StartCommThread()) {
        platform::ShowMessageBox("通讯线程创建失败。", m_szTitle, platform::MessageBoxType::Ok,
                                 platform::MessageBoxIcon::Error);
        return false;
    }
    startup::Mark("keys and comm thread");
    return ConnectServer();
}

int CGameApp::ExitInstance() {
    if (CSkinManager* skin = GetSkinManager()) skin->UnloadSkin();
    ZokLogTerm();
    StopCommThread();
    return 0;
}

// Reads the fields separated by '|' into the command-line members. Returns false, with those
// members untouched, when fewer than nine fields are present.
bool CGameApp::ParseCommandLine(std::string_view line) {
    std::string text(line);
    // MakeRelaunchLine puts quotes into the argument itself. With an opening quote the first and
    // last characters are dropped; a lone quote leaves an empty text, which then fails the field
    // count.
    if (!text.empty() && text.front() == '"') {
        text = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
    }
    // SplitBar takes a writable, null-terminated buffer, and a string_view offers neither.
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    std::array<char*, 30> parts{};
    int n = SplitBar(buf.data(), parts, nullptr);
    // The nine fields up to the look-on flag are mandatory. The game code serves as the box's
    // title here because m_szTitle is not read until field 10.
    if (n < 9) {
        if (platform::ShowMessageBox("该程序必须从游戏大厅中启动,是否启动游戏大厅？", m_strGameCode,
                                     platform::MessageBoxType::YesNo,
                                     platform::MessageBoxIcon::Information) == platform::MessageBoxResult::Yes) {
            StartLobby();
        }
        return false;
    }
    m_nGameId = AtoiField(parts[0]);
    m_szServerHost = platform::GbkCut(parts[1], 31);
    m_nRoomId = AtoiField(parts[2]);
    // Parsed as a signed number and stored unsigned. MakeRelaunchLine writes it back as signed, so
    // an id above 0x7FFFFFFF survives the round trip as a negative number.
    m_nHallWnd = static_cast<std::uint32_t>(AtoiField(parts[3]));
    m_nField4 = AtoiField(parts[4]);
    m_nUserId = AtoiField(parts[5]);
    m_nTableNo = AtoiField(parts[6]);
    m_nChairNo = AtoiField(parts[7]);
    m_nLookOn = AtoiField(parts[8]);
    // From here on the fields are optional, each guarded by its own index. With 12 fields, for
    // example, the title and port are read, while the three site values keep what they had.
    if (n > 9) m_nRelaunched = AtoiField(parts[9]);
    if (n > 10) m_szTitle = platform::GbkCut(parts[10], 127);
    if (n > 11) m_nServerPort = AtoiField(parts[11]);
    // Covers a missing port as well as one that reads as 0, since the member starts at 0.
    if (m_nServerPort == 0) m_nServerPort = m_nDefaultPort;
    // These three values go straight into the site record, at the offsets GetOptionBits,
    // GetOptionBits2 and GetField14 read. A table record accepted later replaces them with its
    // own.
    if (n > 12) m_site.SetInt(16, AtoiField(parts[12]));
    if (n > 13) m_site.SetInt(292, AtoiField(parts[13]));
    if (n > 14) m_site.SetInt(308, AtoiField(parts[14]));
    return true;
}

// Does nothing when no lobby path is known. The path is GBK text and is converted back to a native
// path before the spawn.
void CGameApp::StartLobby() {
    std::string exe = GetExePath();
    if (exe.empty()) return;
    SpawnDetached(platform::GbkToPath(exe).string(), {});
}

std::string CGameApp::MakeRelaunchLine() const {
    char buf[512];
    // The 15 fields must keep the order ParseCommandLine expects. The literals 0 and 1 are the
    // look-on and relaunched flags. With the host at 31 bytes, the title at 127 and 32-bit numbers
    // at their longest, the line takes 297 bytes, so the buffer holds it.
    std::snprintf(buf, sizeof buf, "\"%d|%s|%d|%d|%d|%d|%d|%d|%d|%d|%s|%d|%d|%d|%d\"", m_nGameId,
                  m_szServerHost.c_str(), m_nRoomId, static_cast<int>(m_nHallWnd), m_nField4, m_nUserId, m_nTableNo,
                  m_nChairNo, 0, 1, m_szTitle.c_str(), m_nServerPort, GetOptionBits(), GetOptionBits2(), GetField14());
    return buf;
}

void CGameApp::Relaunch() {
    m_nRelaunched = 1;
    m_nLookOn = 0;
    RelaunchWithArgs(MakeRelaunchLine());
}

void CGameApp::RelaunchWithArgs(const std::string& argument) {
    // On Linux this link names the running executable, whatever the current folder or argv[0]. If
    // it cannot be read, nothing is started. The argument travels as a single argv entry, its
    // quotes included, and ParseCommandLine removes them.
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) SpawnDetached(self.string(), {argument});
}

// Connects and then compares versions. Either failure is shown for three seconds and reported to
// the lobby with value 0 before false is returned; without a connection object there is no report.
bool CGameApp::ConnectServer() {
    ShowCommStatus("正在连接游戏服务器......", true);
    CGameConnection* conn = GetConnection();
    if (!conn) return false;
    // Proxy, cipher key and notification thread are set before Connect, so that they are in place
    // for the first traffic.
    conn->ReadProxySettings(GetHallIniPath());
    conn->SetCipherKey();
    conn->SetNotifyThread(m_commThread.get());
    int failure = 0;
    if (!conn->Connect("", m_szServerHost.c_str(), m_nServerPort, &failure)) {
        char text[160];
        // Connect reports its reason through this variable: 1 selects the proxy message, any other
        // value the general one.
        if (failure == 1) {
            std::snprintf(text, sizeof text, "无法连接代理服务器【%s】，请检查设置是否正确。",
                          conn->GetProxyHost().c_str());
        } else {
            std::snprintf(text, sizeof text, "%s", "无法连接游戏服务器，请稍后再试。");
        }
        ShowCommStatus(text, true);
        // The condition is constantly false, so this wait runs its full 3000 ms and gives the user
        // time to read the message before the program ends.
        BlockingWait([] { return false; }, 3000);
        NotifyHall(0);
        return false;
    }
    startup::Mark("connected");
    std::string text;
    int major = 0, minor = 0;
    // On failure the text it filled in is what the user sees. The two numbers are not used here.
    if (!conn->CheckVersion(text, major, minor)) {
        ShowCommStatus(text.c_str(), true);
        BlockingWait([] { return false; }, 3000);
        NotifyHall(0);
        return false;
    }
    ZokLog("version %d.%d matches the server", m_nMajor, m_nMinor);
    startup::Mark("version checked");
    ShowCommStatus(nullptr, false);
    return true;
}

void CGameApp::CloseConnection() {
    if (CGameConnection* c = GetConnection()) c->Close();
}

int CGameApp::IsGameRunning() {
    ITablePane* table = m_pMainFrame ? m_pMainFrame->GetTableView() : nullptr;
    return table && table->GetClockId() != 0 ? 1 : 0;
}

void CGameApp::StopTableCountdown() {
    if (ITablePane* table = m_pMainFrame ? m_pMainFrame->GetTableView() : nullptr) table->StopCountdown();
}

// The leave message needs an open connection, so it goes out before the close. The count-down is
// stopped even when there is no connection.
void CGameApp::LeaveTable() {
    if (CGameConnection* c = GetConnection()) c->SendLeave(m_nUserId, m_nChairNo);
    StopTableCountdown();
    CloseConnection();
}

// ---- players ----

PLAYERINFO* CGameApp::FindPlayer(int userId) {
    // A user id of 0 marks an empty seat for LoadSeatAvatars, so a lookup of 0 can return such a
    // seat instead of null. The pointer refers to the member arrays, whose contents the next table
    // record overwrites.
    for (auto& p : m_seats) {
        if (p.UserId() == userId) return &p;
    }
    for (auto& p : m_onlookers) {
        if (p.UserId() == userId) return &p;
    }
    return nullptr;
}

std::string CGameApp::GetPlayerName(int userId) {
    PLAYERINFO* p = FindPlayer(userId);
    return p ? p->Name() : std::string();
}

std::string CGameApp::GetPlayerDisplayName(int userId) {
    PLAYERINFO* p = FindPlayer(userId);
    return p ? p->DisplayName() : std::string();
}

// A chair outside the table gives 0 rather than an error, so m_nChairNo may be passed even while
// it holds its initial -1.
int CGameApp::GetSeatUserID(int chair) const {
    return chair >= 0 && chair < static_cast<int>(kSeatCount) ? m_seats[static_cast<std::size_t>(chair)].UserId() : 0;
}

std::string CGameApp::GetSeatName(int chair) const {
    return chair >= 0 && chair < static_cast<int>(kSeatCount) ? m_seats[static_cast<std::size_t>(chair)].Name()
                                                              : std::string();
}

std::string CGameApp::GetSeatDisplayName(int chair) const {
    return chair >= 0 && chair < static_cast<int>(kSeatCount) ? m_seats[static_cast<std::size_t>(chair)].DisplayName()
                                                              : std::string();
}

// Returns -1 for an unknown user, because 0 is a valid chair.
int CGameApp::GetPlayerChair(int userId) {
    PLAYERINFO* p = FindPlayer(userId);
    return p ? p->Chair() : -1;
}

int CGameApp::GetPlayerAvatarId(int userId) {
    PLAYERINFO* p = FindPlayer(userId);
    return p ? p->AvatarId() : 0;
}

// An unknown user yields 0, as in the two lookups below, so callers need not test for presence
// first.
int CGameApp::IsFriend(int userId) {
    PLAYERINFO* p = FindPlayer(userId);
    return p ? p->Friend() : 0;
}

int CGameApp::IsUnwelcome(int userId) {
    PLAYERINFO* p = FindPlayer(userId);
    return p ? p->Unwelcome() : 0;
}

int CGameApp::IsAcquaintance(int userId) {
    PLAYERINFO* p = FindPlayer(userId);
    return p ? p->Acquaintance() : 0;
}

std::string CGameApp::GetLevelTitle(int levelIndex) const {
    auto it = m_levelTitles.find(levelIndex);
    return it == m_levelTitles.end() ? std::string() : it->second;
}

// The payload holds the site record, the table record, n players, m onlookers and, if the site
// asks for it, the list of level titles. All sizes are checked on local copies first, so a refused
// record leaves the members unchanged.
bool CGameApp::CopyTableRecord(std::span<const std::uint8_t> payload) {
    constexpr std::size_t head = HALLSITEINFO::kSize + HALLTABLEINFO::kSize;
    if (payload.size() < head) {
        ZokLog("table record refused: %zu bytes", payload.size());
        return false;
    }
    HALLTABLEINFO table;
    table.Assign(payload.subspan(HALLSITEINFO::kSize, HALLTABLEINFO::kSize));
    // These counts decide the size required: 4 players and 2 onlookers need the head plus 6 player
    // records. Negative counts are rejected before the cast to size_t, which would turn them into
    // huge values.
    const int n = table.GetInt(8), m = table.GetInt(12);
    HALLSITEINFO site;
    site.Assign(payload.first(HALLSITEINFO::kSize));
    const bool names = site.GetInt(320) != 0;
    // A record whose counts exceed the tables, or that is shorter than its
    // counts need, is refused as a whole.
    if (n < 0 || m < 0 || n > static_cast<int>(kSeatCount) || m > static_cast<int>(kOnlookerCount) ||
        payload.size() < head + (static_cast<std::size_t>(n) + static_cast<std::size_t>(m)) * PLAYERINFO::kSize +
                             (names ? kNameListSize : 0)) {
        ZokLog("table record refused: %zu bytes for %d seats and %d onlookers", payload.size(), n, m);
        return false;
    }
    m_site = site;
    m_table = table;
    std::size_t at = head;
    for (int i = 0; i < n; ++i, at += PLAYERINFO::kSize) {
        PLAYERINFO p;
        p.Assign(payload.subspan(at, PLAYERINFO::kSize));
        int chair = p.Chair();
        // A player is stored by the chair in the record, not by position: a first record with
        // chair 3 lands in seat 3. A skipped record still moves the offset on, since that happens
        // in the loop header.
        if (chair < 0 || chair >= static_cast<int>(kSeatCount)) continue;  // not a seat
        m_seats[static_cast<std::size_t>(chair)] = p;
    }
    for (int i = 0; i < m; ++i, at += PLAYERINFO::kSize) {
        m_onlookers[static_cast<std::size_t>(i)].Assign(payload.subspan(at, PLAYERINFO::kSize));
    }
    if (names) {
        auto list = payload.subspan(at, kNameListSize);
        // The list may fill its whole field without a terminator, so the length search is bounded
        // by the field size.
        std::string text(reinterpret_cast<const char*>(list.data()),
                         ::strnlen(reinterpret_cast<const char*>(list.data()), list.size()));
        std::size_t start = 0;
        // Position in the list is the level index, and an empty part ends it: "A|B||C" stores A as
        // 0 and B as 1, and C is not reached.
        for (int i = 0; i < 60; ++i) {
            std::size_t bar = text.find('|', start);
            std::string part = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            if (part.empty()) break;
            // A level title is at most 15 bytes in a player record.
            m_levelTitles[i] = platform::GbkCut(part, 15);
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
    }
    // False here differs from the refusals above: the record has been stored, but the user is not
    // in it, or the chair or look-on flag disagrees with the command line.
    PLAYERINFO* own = FindPlayer(m_nUserId);
    return own && own->LookOn() == m_nLookOn && own->Chair() == m_nChairNo;
}

// Takes a record with the table number at 4, the player count at 8, user ids from 12 and whole
// entries from 64. Anything shorter than 64 bytes is ignored. The count is limited to the seats
// and to the entries that really arrived.
void CGameApp::SetTablePlayers(std::span<const std::uint8_t> rec) {
    if (rec.size() < 64) return;
    auto get = [&](std::size_t off) { return platform::ReadI32(rec, off); };
    int n = std::clamp(get(8), 0, static_cast<int>(kSeatCount));
    // Only whole entries that arrived are taken.
    n = std::min<int>(n, static_cast<int>((rec.size() - 64) / PLAYERENTRY::kSize));
    // The user's chair is the position of his id in the list. If the id is absent, the chair stays
    // as it was.
    for (int i = 0; i < n; ++i) {
        if (get(12 + 4 * static_cast<std::size_t>(i)) == m_nUserId) {
            m_nChairNo = i;
            break;
        }
    }
    m_nTableNo = get(4);
    m_table.SetInt(0, m_nTableNo);
    m_table.SetInt(8, n);
    // All seats are emptied first, so that those beyond n do not keep players from the previous
    // list.
    for (auto& s : m_seats) s.Clear();
    for (int i = 0; i < n; ++i) {
        PLAYERENTRY e;
        e.Assign(rec.subspan(64 + static_cast<std::size_t>(i) * PLAYERENTRY::kSize, PLAYERENTRY::kSize));
        PlayerFromEntry(m_seats[static_cast<std::size_t>(i)], e);
    }
}

namespace {

// The fields a table entry shares with a player record: the player
// record's offset, then the entry's.
struct SharedField {
    std::size_t player;
    std::size_t entry;
};
// Both converters walk this one table, so a pair added here is copied in both directions. {68,
// 20}, for example, links the player's offset 68 with the entry's 20.
constexpr SharedField kSharedInts[] = {
    {0, 0},   {4, 4},   {8, 8},    {140, 12}, {144, 16},  {68, 20},   {72, 24},   {116, 28},  {76, 32},
    {80, 84}, {84, 88}, {104, 92}, {112, 96}, {120, 100}, {124, 104}, {128, 108}, {132, 112}, {136, 116},
};
struct SharedText {
    std::size_t player;
    std::size_t entry;
    std::size_t size;
};
constexpr SharedText kSharedTexts[] = {{20, 36, 32}, {52, 68, 16}};

}  // namespace

// Fills a player from a table entry. Besides the shared fields it derives two that an entry lacks:
// the level title, looked up by the entry's value at 88, and the value at 108. The title is empty
// if no list of titles has supplied that index.
void CGameApp::PlayerFromEntry(PLAYERINFO& p, const PLAYERENTRY& e) {
    for (const auto& f : kSharedInts) p.SetInt(f.player, e.GetInt(f.entry));
    for (const auto& t : kSharedTexts) p.SetText(t.player, t.size, e.GetText(t.entry, t.size));
    p.SetText(88, 16, GetLevelTitle(e.GetInt(88)));
    // Whole division: 150 gives 2. The undivided value is kept too, since the shared fields copy
    // it to the player's offset 136.
    p.SetInt(108, e.GetInt(116) / 60);
}

// The derived title and quotient are not written back; the values they come from return through
// the shared pairs {84, 88} and {136, 116}.
void CGameApp::EntryFromPlayer(PLAYERENTRY& e, const PLAYERINFO& p) {
    for (const auto& f : kSharedInts) e.SetInt(f.entry, p.GetInt(f.player));
    for (const auto& t : kSharedTexts) e.SetText(t.entry, t.size, p.GetText(t.player, t.size));
}

// ---- paths and addresses ----

std::string CGameApp::GetExeDir() const { return DirText(platform::ProgramDir()); }

// The folder is created on demand at each call. The result of that is ignored, so the returned
// path is no proof that the folder exists.
std::string CGameApp::GetTempDir() const {
    auto dir = platform::StateDir() / "temp";
    (void)platform::EnsureDir(dir);
    return DirText(dir);
}

std::string CGameApp::GetGameIniPath() const { return DirText(platform::StateDir()) + m_strGameCode + ".ini"; }

std::string CGameApp::GetSkinSetting() const {
    return platform::GetPrivateProfileString("SKIN", "Path", "", platform::GbkToPath(GetGameIniPath()));
}

std::string CGameApp::GetUserDataPath() const {
    return GetPlatformDir() + "users\\" + std::to_string(m_nUserId) + ".dat";
}

std::string CGameApp::GetHallIniPath() const { return GetPlatformDir() + "ZavuRize.ini"; }

std::string CGameApp::GetPortraitDir() const { return GetPlatformDir() + "Share\\Image\\portrait\\"; }

std::string CGameApp::GetWebRoot() { return VARNEL_WEB_ROOT; }

std::string CGameApp::GetRulesUrl() const { return GetWebRoot() + "rules/" + m_strGameCode + ".html"; }

std::string CGameApp::GetSkinPageUrl() const { return GetWebRoot() + "skin/" + m_strGameCode + "/"; }

// An address in the game's ini file overrides the built one; a value of blanks alone counts as
// absent after trimming.
std::string CGameApp::GetAdvertUrl() const {
    std::string v = platform::GetPrivateProfileString("ADVERT", "WWW3", "", platform::GbkToPath(GetGameIniPath()));
    TrimSpaces(v);
    if (!v.empty()) return v;
    char buf[160];
    // The slash after the root is added here, unlike with GetWebRoot, which brings its own. For
    // game 7 the address ends in /advert/window/7/qv.htm.
    std::snprintf(buf, sizeof buf, "%s/advert/window/%d/qv.htm", GetAdvertWebRoot().c_str(), m_nGameId);
    return buf;
}

// Compares whole host names, so a longer host that merely contains a platform host does not match.
// An address without a host is refused first; otherwise it would equal a root whose host is empty
// too.
bool CGameApp::IsPlatformUrl(std::string_view url) const {
    std::string host = UrlHost(url);
    if (host.empty()) return false;
    for (std::string root : {GetWebRoot(), GetAdvertWebRoot(), GetNoticeWebRoot()}) {
        // Works on the loop's own copy, giving a root stored without a scheme the form UrlHost is
        // also given for full addresses.
        EnsureUrlScheme(root);
        if (UrlHost(root) == host) return true;
    }
    return false;
}

// With a flag of 0 the address is returned as it is. The host is checked before the signature is
// requested, which also spares other addresses a wait of up to six seconds.
std::string CGameApp::AppendSignedQuery(const std::string& url, int signFlag) {
    if (!signFlag) return url;
    if (!IsPlatformUrl(url)) {
        // The signature is the user's: it goes only to the platform's hosts.
        ZokLog("no signature for a link to another host");
        return url;
    }
    std::string query = "uid=" + std::to_string(m_nUserId) + "&sign=" + GetSignature();
    return AppendUrlQuery(url, query);
}

// ---- the lobby ----

bool CGameApp::IsHallWindow() const { return m_lobby.IsOpen(); }

HALLSTATUS CGameApp::MakeHallStatus(std::uint64_t value) const {
    HALLSTATUS s;
    // The record holds the low 32 bits of the value; NotifyHall passes the full value separately
    // as the message parameter.
    s.SetInt(0, static_cast<int>(value));
    s.SetInt(4, m_nUserId);
    s.SetInt(8, m_nTableNo);
    s.SetInt(12, m_nChairNo);
    // The required major and minor versions lie apart in the record, at 16 and 32. Both are 0
    // until SetRequiredVersion is called.
    s.SetInt(16, m_nReqMajor);
    s.SetInt(20, m_nLookOn);
    s.SetInt(24, m_nLostWhilePlaying);
    s.SetInt(28, m_nGameId);
    s.SetInt(32, m_nReqMinor);
    return s;
}

std::int64_t CGameApp::NotifyHallWindow(WindowId mainWindow) {
    // The communication thread is told of the main window even when there is no lobby to notify.
    if (m_commThread) PostThreadMessage(m_commThread->ThreadId(), WM_COMM_SETWND, mainWindow);
    if (!IsHallWindow()) return 0;
    auto r = m_lobby.Send(m_nHallWnd, WM_HALL_FRAMEREADY, mainWindow, static_cast<std::uint64_t>(m_nTableNo), 0, {},
                          5000);
    // No reply gives 0, the same as a closed channel, so callers cannot tell these from a lobby
    // that answered 0.
    return r ? static_cast<std::int64_t>(*r) : 0;
}

// The loss of a running game shows twice: in the record at offset 24 and in the choice of the
// copy-data code.
void CGameApp::NotifyHall(std::uint64_t value) {
    if (!IsHallWindow()) return;
    HALLSTATUS s = MakeHallStatus(value);
    (void)m_lobby.Send(m_nHallWnd, WM_COPYDATA, value, 0,
                       m_nLostWhilePlaying ? COPYDATA_HALL_STATUS_LOST : COPYDATA_HALL_STATUS, s.Bytes(), 5000);
}

void CGameApp::RouteLobbyPacket(platform::LobbyPacket p) {
    // On the channel's reader thread. Messages go to the window they name;
    // a send is answered once its window has handled it. The lobby sends
    // nothing but WM_COPYDATA: the client's own messages carry records that
    // only the client makes, so they are never taken from outside.
    if (p.message != WM_COPYDATA) {
        // A refused send is still answered, with 0, because its sender is waiting for a reply; a
        // post expects none.
        ZokLog("lobby message 0x%X refused", p.message);
        if (p.kind == platform::kLobbySend) m_lobby.Reply(p.sequence, 0);
        return;
    }
    // The data moves into a shared object because the message may be handled after this function
    // has returned.
    auto cd = std::make_shared<CopyDataPayload>();
    cd->dwData = p.dwData;
    cd->data = std::move(p.payload);
    Payload payload = std::move(cd);
    if (p.kind == platform::kLobbyPost) {
        PostMessage(p.target, p.message, p.wParam, p.lParam, std::move(payload));
        return;
    }
    // Copied out for the callback, which can run after the packet is gone. Each send gets one
    // reply: from the callback once the message is handled, or from the line below if it could not
    // be delivered.
    const std::uint32_t seq = p.sequence;
    if (!SendMessageCallback(p.target, p.message, p.wParam, p.lParam, std::move(payload),
                             [this, seq](std::int64_t r) { m_lobby.Reply(seq, static_cast<std::uint64_t>(r)); })) {
        m_lobby.Reply(seq, 0);
    }
}

// Runs the transform twice with the same key and flags: the first pass has no output buffer and
// yields the length, the second writes. 128 is the key length in bits, matching the 16-byte key.
// The output counts only when true is returned.
bool CGameApp::DecipherLobbyData(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) const {
    CZokCrypt crypt;
    std::size_t length = 0;
    if (!crypt.Transform(m_lobbyKey.data(), 128, in.data(), in.size(), nullptr, length,
                         ZOK_CIPHER_AES | ZOK_FLAG_DECODE)) {
        return false;
    }
    // The buffer is as long as the transform writes, which is more than the input.
    out.assign(length, 0);
    return crypt.Transform(m_lobbyKey.data(), 128, in.data(), in.size(), out.data(), length,
                           ZOK_CIPHER_AES | ZOK_FLAG_DECODE) != 0;
}

std::string CGameApp::GetSignature() {
    if (!IsHallWindow() || !m_commThread) return {};
    CWaitCursor wait;
    // The list owns the request from here until the application ends, so the raw pointer stays
    // valid without the lock, and an answer that comes after the time limit still finds a live
    // record.
    auto req = std::make_unique<SIGNREQUEST>();
    req->nUserId = m_nUserId;
    SIGNREQUEST* r = req.get();
    {
        std::lock_guard lock(m_signLock);
        // Draws again until the token is nonzero and unlike that of every earlier request, since
        // OnSignAnswer matches by token alone and ignores 0. Without random bytes no request is
        // made.
        do {
            std::array<std::uint8_t, 4> b{};
            if (!platform::SecureRandomBytes(b)) return {};
            r->nToken = platform::LoadU32(b.data());
        } while (r->nToken == 0 || std::any_of(m_signRequests.begin(), m_signRequests.end(),
                                               [&](const auto& x) { return x->nToken == r->nToken; }));
        m_signRequests.push_back(std::move(req));
    }
    // Sent after the request is in the list, so that even an immediate answer finds it. The answer
    // is directed to the communication thread's window, which lets it be handled while this thread
    // waits.
    m_lobby.Post(m_nHallWnd, WM_HALL_SIGN, m_commThread->StatusWindow(), r->nToken);
    // The lock is not held during the wait; OnSignAnswer needs it to deliver the answer.
    bool answered = BlockingWait([r] { return r->bEvent.load(); }, 6000);
    if (!answered) return {};
    std::lock_guard lock(m_signLock);
    return r->text;
}

// Accepts an answer that deciphers to at least the record size, with the user id at 0, the text at
// 8 and the token at 268.
void CGameApp::OnSignAnswer(const std::vector<std::uint8_t>& enciphered) {
    std::vector<std::uint8_t> plain;
    if (!DecipherLobbyData(enciphered, plain) || plain.size() < kSignAnswerSize) {
        ZokLog("signature answer refused: %zu bytes", enciphered.size());
        return;
    }
    ByteRecord<kSignAnswerSize> rec;
    rec.Assign(plain);
    const auto token = static_cast<std::uint32_t>(rec.GetInt(268));
    std::lock_guard lock(m_signLock);
    for (auto& req : m_signRequests) {
        if (req->nToken != token || token == 0) continue;
        // If the user id differs, the text stays empty but the event is still set, so the caller
        // gets an empty signature at once instead of waiting out the limit.
        if (rec.GetInt(0) == req->nUserId) req->text = platform::GbkCut(rec.GetText(8, kSignTextSize), 255);
        req->bEvent = true;
        return;
    }
    ZokLog("signature answer for an unknown request ignored");
}

// ---- the communication thread ----

bool CGameApp::StartCommThread() {
    // A second call keeps the running thread. The new one is stored only after it has started, so
    // a non-null m_commThread means that Start succeeded.
    if (m_commThread) return true;
    auto t = std::make_unique<CGameCommThread>([this](const std::vector<std::uint8_t>& d) { OnSignAnswer(d); });
    if (!t->Start()) return false;
    // The status window takes the look of the skin the manager accepted.
    if (CSkinManager* skin = GetSkinManager(); skin && skin->HasSkin() && t->StatusDialog()) {
        t->StatusDialog()->LoadSkin(skin->GetSkinPath());
    }
    m_commThread = std::move(t);
    return true;
}

void CGameApp::StopCommThread() {
    if (!m_commThread) return;
    m_commThread->Stop();
    // The move leaves m_commThread null, by which the status and signature functions see that no
    // thread is available.
    m_stoppedCommThreads.push_back(std::move(m_commThread));
}

void CGameApp::ShowCommStatus(const char* text, bool show) {
    if (!m_commThread) return;
    Payload p;
    // Hiding, or a null text, sends the message without a payload.
    if (show && text) p = std::make_shared<StatusPayload>(StatusPayload{text});
    PostThreadMessage(m_commThread->ThreadId(), WM_COMM_STATUS, 0, 0, std::move(p));
}

// The duration travels in the last message parameter, where ShowCommStatus sends 0. True means
// that the message was posted.
bool CGameApp::ShowCommStatusFor(const char* text, int seconds) {
    if (!m_commThread || !text) return false;
    return PostThreadMessage(m_commThread->ThreadId(), WM_COMM_STATUS, 0, static_cast<std::uint64_t>(seconds),
                             std::make_shared<StatusPayload>(StatusPayload{text}));
}

// ---- user-interface services ----

int CGameApp::MsgBox(const std::string& text, const std::string& ok, const std::string& cancel, int* seconds, int type,
                     int extraHeight, int extraWidth, int hideCancel, int focusOk) {
    CGameMsgDlg dlg(this);
    dlg.SetButtonTexts(ok, cancel);
    dlg.SetText(text);
    // In and out: the caller's seconds set the dialog's count and receive what it holds after
    // closing. Null leaves the dialog's own setting.
    if (seconds) dlg.SetSeconds(*seconds);
    dlg.SetType(type);
    dlg.SetExtraHeight(extraHeight);
    dlg.SetExtraWidth(extraWidth);
    dlg.SetHideCancel(hideCancel);
    dlg.SetFocusOk(focusOk);
    int r = dlg.DoModal();
    if (seconds) *seconds = dlg.GetSeconds();
    return r;
}

void CGameApp::MsgBoxModeless(const std::string& text, const std::string& ok, const std::string& cancel, int seconds,
                              int type, int extraHeight, int extraWidth, int hideCancel, int focusOk) {
    MsgBoxModelessUrl(text, ok, cancel, {}, 0, seconds, type, extraHeight, extraWidth, hideCancel, focusOk);
}

void CGameApp::MsgBoxModelessUrl(const std::string& text, const std::string& ok, const std::string& cancel,
                                 const std::string& url, int signFlag, int seconds, int type, int extraHeight,
                                 int extraWidth, int hideCancel, int focusOk) {
    auto* dlg = new CGameMsgDlgEx(this);  // deletes itself
    dlg->SetButtonTexts(ok, cancel);
    dlg->SetText(text);
    dlg->SetUrl(url, signFlag);
    dlg->SetSeconds(seconds);
    dlg->SetType(type);
    dlg->SetExtraHeight(extraHeight);
    dlg->SetExtraWidth(extraWidth);
    dlg->SetHideCancel(hideCancel);
    dlg->SetFocusOk(focusOk);
    // Comes after all settings, and the pointer is not used afterwards, because the dialog decides
    // when it is deleted.
    dlg->Create();
}

void CGameApp::AddChatLine(const std::string& markup) {
    // Without a chat window the line is dropped, not kept for later.
    if (m_chatWindow) SendMessage(m_chatWindow, WM_ADDCHATLINE, 0, 0, std::make_shared<std::string>(markup));
}

void CGameApp::OpenUrlAsync(const std::string& url, int signFlag) {
    CWaitCursor wait;
    std::string shown = "正在打开" + platform::GbkCut(url, 32) + "...";
    ShowCommStatusFor(shown.c_str(), 15);
    // The signature is fetched here, before the opening is queued, so this call can block for up
    // to six seconds when the flag is set.
    std::string full = AppendSignedQuery(url, signFlag);
    WindowId main = m_mainWindow;
    // Captures copies instead of this, so the queued call does not depend on the application
    // object.
    auto open = [full, main] {
        OpenWebUrl(full);
        PostMessage(main, WM_URLOPENED, 0, 0, std::make_shared<std::string>(full));
    };
    // Posting to the current thread lets the caller return before the address is opened. Without a
    // Qt application there is no event loop to run the call, so it runs directly.
    if (QCoreApplication::instance()) {
        PostCall(CurrentThreadId(), open);
    } else {
        open();
    }
}

// ---- avatars and voices ----

void CGameApp::LoadAvatar(int avatarId) {
    // An avatar is loaded once; one without a portrait file is remembered with its default
    // picture, so the file is not looked for again.
    if (m_avatarMap.count(avatarId)) return;
    QPixmap big;
    if (auto portrait = LoadPortraitFile(GetPortraitDir(), avatarId)) {
        big = portrait->scaled(32, 32);
        // Makes the pixels of exactly this colour transparent. Qt's default scaling above does not
        // blend pixels, so the colour is still exact here; smooth scaling is left to the 16-pixel
        // copy, made after the mask.
        big.setMask(big.createMaskFromColor(QColor(0, 128, 128)));
    } else {
        big = MakeDefaultPortrait(32);
    }
    m_avatars32.push_back(big);
    m_avatars16.push_back(big.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // Both picture lists grow together, so one index serves both sizes; the first avatar gets 0.
    m_avatarMap[avatarId] = static_cast<int>(m_avatars32.size()) - 1;
}

int CGameApp::GetAvatarIndex(int avatarId) const {
    auto it = m_avatarMap.find(avatarId);
    return it == m_avatarMap.end() ? -1 : it->second;
}

void CGameApp::LoadSeatAvatars() {
    for (auto& s : m_seats) {
        // Empty seats are skipped. Onlookers are not covered here, and GetAvatarIndex gives -1 for
        // an avatar not yet loaded.
        if (s.UserId() != 0) LoadAvatar(s.AvatarId());
    }
}

void CGameApp::ListVoiceFolders(std::vector<std::string>& list0, std::vector<std::string>& list1) {
    auto dir = platform::ResolveProgramFile("Sound");
    if (!dir) return;
    std::error_code ec;
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(*dir, ec)) {
        if (e.is_directory(ec)) names.push_back(platform::PathToGbk(e.path().filename()));
    }
    // A directory is read in no particular order, so sorting gives the lists a stable one.
    std::sort(names.begin(), names.end());
    for (auto& n : names) {
        if (n.empty()) continue;
        // The first character picks the list: "0a" goes to the first, "1b" to the second, "2c" to
        // neither. Names are appended to whatever the caller's lists already hold.
        if (n[0] == '0') list0.push_back(n);
        if (n[0] == '1') list1.push_back(n);
    }
}
