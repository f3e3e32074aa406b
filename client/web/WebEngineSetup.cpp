#include "client/web/WebEngineSetup.h"

#include <QByteArray>
#include <QQuickWindow>
#include <QSGRendererInterface>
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
    // The web views draw through Qt Quick. With its default, hardware
    // renderer, a single web view makes Qt compose the whole top-level window
    // as a texture on every repaint, anywhere in it: on a machine without a
    // GPU (software OpenGL) that costs most of a core while the table
    // animates. The software renderer hands the views' pictures to the
    // window's ordinary raster backing store, so a repaint of the table pane
    // copies only what changed. A choice made outside (QT_QUICK_BACKEND)
    // stands.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    if (geteuid() == 0) {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--no-sandbox")) {
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --no-sandbox").trimmed());
        }
    }
}

void PrepareWebProfile() {
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    // The browser sends no Accept-Language of its own; the program's pages
    // are Chinese whatever the desktop's locale.
    profile->setHttpAcceptLanguage(QStringLiteral("zh-CN,zh"));
    for (const char* name : kLobbySchemes) {
        if (profile->urlSchemeHandler(name)) continue;
        profile->installUrlSchemeHandler(name, new CFailingSchemeHandler(profile));
    }
}
