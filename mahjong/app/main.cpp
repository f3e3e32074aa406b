// tarq: the client program. The lobby starts it with one argument, the
// '|'-separated command line. It reads its settings, connects to the game
// server (directly or through the lobby's proxy), checks its version and, on
// a failure, shows why for three seconds, tells the lobby and ends.
#include <QApplication>
#include <QScreen>

#include <array>
#include <string>

#include "client/DpiScale.h"
#include "client/GameApp.h"
#include "client/GameConnection.h"
#include "client/GameNotifyHandler.h"
#include "client/web/WebEngineSetup.h"
#include "net/ProxySocket.h"
#include "platform/ui/QtMessageBox.h"
#include "res/EmbeddedSounds.h"

namespace {

// The start-up application of this program: the framework's application
// with the game's code name, port and version, and its connection.
class CTarqStartApp : public CGameApp {
public:
    CTarqStartApp() : CGameApp("Tarq", 31169, 14, 0), m_connection(this), m_notify(*this) {
        m_connection.SetProxyConnector([](const std::string& host, int port, int type, const std::string& proxyHost,
                                          int proxyPort, const std::string& user, const std::string& password,
                                          int timeoutSec) {
            CSyncProxySocket proxy;
            if (!proxy.ConnectWithTimeout(host.c_str(), port, type, proxyHost.c_str(), proxyPort, user.c_str(),
                                          password.c_str(), timeoutSec)) {
                return -1;
            }
            return proxy.Detach();
        });
    }
    CGameConnection* GetConnection() override { return &m_connection; }
    CGameNotifyHandler* GetNotifyHandler() override { return &m_notify; }
    std::span<std::uint8_t> GetGameDataBuffer() override { return m_gameData; }

private:
    CGameConnection m_connection;
    CGameNotifyHandler m_notify;
    std::array<std::uint8_t, 5096> m_gameData{};
};

}  // namespace

int main(int argc, char** argv) {
    PrepareWebEngine();
    QApplication qt(argc, argv);
    platform::ui::InstallQtMessageBoxHandler();
    res::InstallEmbeddedSounds();
    SetScreenDpiSource([] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) return ScreenDpi{};
        return ScreenDpi{static_cast<int>(screen->logicalDotsPerInchX()), static_cast<int>(screen->logicalDotsPerInchY())};
    });
    CTarqStartApp app;
    std::string line = argc > 1 ? argv[1] : "";
    bool ok = app.InitInstance(line);
    app.ExitInstance();
    // The frame and the table come next; until they exist the start ends here.
    return ok ? 0 : 1;
}
