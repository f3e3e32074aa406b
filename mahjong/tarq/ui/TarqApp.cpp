/*
 * Starts and ends the product's client and ties its parts together. The constructor wires the
 * connection, the engine's host and the game; InitInstance reads the settings, starts the base
 * class and then has the main window made. CreateMainWindow registers the frame with the parts
 * that need it, and the destructor takes it back from the notification handler before deleting it.
 * Settings live in memory while the program runs and reach the file in ExitInstance.
 */
#include "mahjong/tarq/ui/TarqApp.h"

#include <QGuiApplication>
#include <QScreen>

#include "client/EngineTableGame.h"
#include "client/GameMsgDlg.h"
#include "client/QtEngineHost.h"
#include "client/core/StartupStages.h"
#include "engine/ResourceManager.h"
#include "platform/Gbk.h"
#include "mahjong/tarq/ui/GameSetDlg.h"
#include "mahjong/ui/MJGamePlayerView.h"
#include "mahjong/ui/MJGameTableView2.h"
#include "mahjong/tarq/ui/MainFrame.h"
#include "mahjong/tarq/ui/PlayerInfoDlg.h"
#include "net/ProxySocket.h"
#include "net/ZokLog.h"
#include "platform/Paths.h"
#include "platform/ui/Messages.h"

namespace {

// The watched player's name takes bytes 192 to 223 of the player record.
constexpr std::size_t kWatchedNameAt = 192;
constexpr std::size_t kWatchedNameSize = 32;

}  // namespace

// Members are made in the order of their declaration in the class, not of this list. m_game
// dereferences the host and the resources, so both must stay declared above it.
CTarqApp::CTarqApp(platform::Clock& clock)
    : CMJGameApp("Tarq", 31169, 14, 0, clock),
      m_connection(this, [this] { OnNetworkFault(); }),
      m_notify(*this),
      m_gameData(*this),
      m_resources(std::make_unique<ResourceManager>()),
      m_engineHost(std::make_unique<CQtEngineHost>(this)),
      m_game(GetGameHost(), *m_engineHost, *m_resources),
      m_seatPlates(*this) {
    // The connector gives back a connected socket, or -1 when the proxy could not be passed.
    m_connection.SetProxyConnector([](const std::string& host, int port, int type, const std::string& proxyHost,
                                      int proxyPort, const std::string& user, const std::string& password,
                                      int timeoutSec) {
        // While the proxy answers, the thread goes on painting: the status
        // window's text and wait bar stay alive.
        const auto pump = [] {
            // The condition is never true, so each wait runs to its limit. When a blocking wait is
            // already running, no second one is nested in it.
            if (!platform::ui::IsInBlockingWait()) platform::ui::BlockingWait([] { return false; }, 10);
            return true;
        };
        CSyncProxySocket proxy;
        if (!proxy.ConnectWithTimeout(host.c_str(), port, type, proxyHost.c_str(), proxyPort, user.c_str(),
                                      password.c_str(), timeoutSec, pump)) {
            return -1;
        }
        // Detach hands the socket to the caller; the local proxy object ends here and must not
        // take it along.
        return proxy.Detach();
    });
}

CTarqApp::~CTarqApp() {
    // The frame goes first; nothing may reach its panes afterwards.
    m_notify.SetPanes(nullptr);
    m_notify.SetFrame(nullptr);
    // The window may be a child of the frame. The QPointer turns null if Qt has deleted it
    // already, and deleting null does nothing.
    delete m_pPlayerInfo.data();
    // Done here by hand, while all the members the frame may reach are still alive.
    m_frame.reset();
}

bool CTarqApp::InitInstance(std::string_view commandLine) {
    // Read before the base class starts, so that GetEnterFlag, IsSilent and IsRejectLookOn already
    // answer from the file.
    ReadSettings();
    SetChairCount(4);
    if (!CMJGameApp::InitInstance(commandLine)) return false;
    return CreateMainWindow();
}

int CTarqApp::ExitInstance() {
    // A failed save is only logged; the exit goes on.
    if (!WriteSettings()) ZokLog("settings not saved to %s", GetGameIniPath().c_str());
    return CMJGameApp::ExitInstance();
}

bool CTarqApp::CreateMainWindow() {
    m_frame = std::make_unique<CMainFrame>(this);
    CMainFrame& frame = *m_frame;
    if (!frame.OnCreate()) return false;
    startup::Mark("frame and panes made");
    // From here on the window and the table pane exist, as OnCreate has succeeded. They are handed
    // round before the panes get their first update.
    SetMainWindow(frame.GetWindow());
    SetMainFrame(&frame);
    SetMainWidget(&frame);
    m_engineHost->SetView(frame.GetTablePane());
    GetNotifyHandler()->SetFrame(&frame);
    frame.setWindowTitle(QString::fromUtf8(platform::GbkToUtf8(GetGameTitle())));
    // Raised above the other windows once, to come to the front.
    frame.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    frame.setWindowFlag(Qt::WindowStaysOnTopHint, false);
    // Maximised; the size is set too, for a desktop without a window manager.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) frame.setGeometry(screen->availableGeometry());
    // Changing a window flag hides the window in Qt, so showing it has to come after both changes
    // above.
    frame.showMaximized();
    startup::Mark("frame shown");
    frame.InitialUpdatePanes();
    startup::Mark("panes updated");
    frame.activateWindow();
    // The lobby learns of the window only now, when the panes have had their first update.
    NotifyHallWindow(frame.GetWindow());
    startup::Mark("lobby told");
    return true;
}

ITableGame* CTarqApp::GetTableGame() {
    if (!m_tableGame) m_tableGame = std::make_unique<CEngineTableGame>(m_game);
    return m_tableGame.get();
}

CMJGameTableView2* CTarqApp::GetTablePane() { return m_frame ? m_frame->GetTablePane() : nullptr; }

void CTarqApp::PlacePlayerInfo(QWidget& dialog) {
    if (!m_frame || !m_frame->GetPlayerPane() || !m_frame->GetTablePane()) return;
    const QPoint players = m_frame->GetPlayerPane()->mapToGlobal(QPoint(0, 0));
    const QPoint table = m_frame->GetTablePane()->mapToGlobal(QPoint(0, 0));
    // With the player pane at x = 1000 and a frame 300 wide, the left edge goes to 1000 - 5 - 300
    // = 695.
    dialog.move(players.x() - 5 - dialog.frameGeometry().width(), table.y());
}

void CTarqApp::ReadSettings() { m_settings = TarqSettings::Read(platform::GbkToPath(GetGameIniPath())); }

bool CTarqApp::WriteSettings() { return m_settings.Write(platform::GbkToPath(GetGameIniPath())); }

int CTarqApp::RunSettingsDialog(TarqSettings& settings) {
    CGameSetDlg dlg(settings, m_pMainWidget);
    const int result = dlg.DoModal();
    // Only OK writes to the argument; after any other answer it is unchanged.
    if (result == IDOK) settings = dlg.GetSettings();
    return result;
}

void CTarqApp::ShowSettings() {
    // The dialog works on a copy, so cancelling leaves m_settings alone. OK changes memory only;
    // the file follows at ExitInstance.
    TarqSettings chosen = m_settings;
    if (RunSettingsDialog(chosen) == IDOK) m_settings = chosen;
}

void CTarqApp::ShowPlayerInfo(PLAYERINFO& player) {
    // Must come before SetPlayer, which copies the bytes. The record is the caller's own, so he
    // sees the changed name too.
    if (player.LookOn()) player.SetText(kWatchedNameAt, kWatchedNameSize, GetSeatName(player.Chair()));
    if (!m_pPlayerInfo) m_pPlayerInfo = new CPlayerInfoDlg(*this, m_pMainWidget);
    PlacePlayerInfo(*m_pPlayerInfo);
    m_pPlayerInfo->SetPlayer(player.Bytes());
    // A window that is already visible gets no repaint from show(), so it is asked for here.
    m_pPlayerInfo->update();
    m_pPlayerInfo->show();
}
