// tarq: the client program. The lobby starts it with one argument, the
// '|'-separated command line. It reads its settings, connects to the game
// server (directly or through the lobby's proxy) and checks its version; on
// a failure it shows why for three seconds, tells the lobby and ends.
// Otherwise it shows its window, takes the table from the lobby, enters the
// game and runs until the window is closed or the lobby goes away.
#include <QApplication>
#include <QScreen>

#include <string>

#include "client/core/DpiScale.h"
#include "client/core/StartupStages.h"
#include "client/web/WebEngineSetup.h"
#include "mahjong/tarq/ui/TarqApp.h"
#include "platform/ui/QtMessageBox.h"
#include "platform/ui/QtTranslations.h"
#include "res/EmbeddedSounds.h"

int main(int argc, char** argv) {
    startup::Mark("main");
    PrepareWebEngine();
    QApplication qt(argc, argv);
    startup::Mark("qt platform");
    // Before the first box: Qt's own words (buttons, edit menus) in Chinese.
    platform::ui::QtTranslations translations(qt);
    // The program ends through its close flow or when the lobby goes, never
    // because a dialog was the last window to close.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::ui::InstallQtMessageBoxHandler();
    res::InstallEmbeddedSounds();
    SetScreenDpiSource([] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) return ScreenDpi{};
        return ScreenDpi{static_cast<int>(screen->logicalDotsPerInchX()),
                         static_cast<int>(screen->logicalDotsPerInchY())};
    });
    // The one application object; it needs the Qt application, so it lives
    // here rather than as a static.
    CTarqApp app;
    startup::Mark("application object");
    std::string line = argc > 1 ? argv[1] : "";
    bool ok = app.InitInstance(line);
    int code = ok ? qt.exec() : 1;
    app.ExitInstance();
    return code;
}
