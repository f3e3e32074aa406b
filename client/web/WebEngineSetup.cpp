#include "client/web/WebEngineSetup.h"

#include <QByteArray>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <unistd.h>

namespace {

constexpr const char* kLobbySchemes[] = {"vnlold", "vnlnew", "vnlapp"};

class CFailingSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::RequestDenied); }
};

}  // namespace

void PrepareWebEngine() {
    static bool done = false;
    if (done) return;
    done = true;
    for (const char* name : kLobbySchemes) {
        QWebEngineUrlScheme scheme(name);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
    if (geteuid() == 0) {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--no-sandbox")) {
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --no-sandbox").trimmed());
        }
    }
}

void InstallSchemeHandlers() {
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    for (const char* name : kLobbySchemes) {
        if (profile->urlSchemeHandler(name)) continue;
        profile->installUrlSchemeHandler(name, new CFailingSchemeHandler(profile));
    }
}
