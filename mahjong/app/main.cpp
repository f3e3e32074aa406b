// tarq: the client program. The lobby starts it with one argument, the
// '|'-separated command line. It reads its settings, connects to the game
// server (directly or through the lobby's proxy), checks its version and, on
// a failure, shows why for three seconds, tells the lobby and ends.
#include <QApplication>
#include <QScreen>

#include <string>

#include "client/DpiScale.h"
#include "client/web/WebEngineSetup.h"
#include "mahjong/ui/TarqApp.h"
#include "platform/ui/QtMessageBox.h"
#include "res/EmbeddedSounds.h"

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
    // The one application object; it needs the Qt application, so it lives
    // here rather than as a static.
    CTarqApp app;
    std::string line = argc > 1 ? argv[1] : "";
    bool ok = app.InitInstance(line);
    app.ExitInstance();
    // This program ends once the start-up has run: it opens no game window.
    return ok ? 0 : 1;
}
