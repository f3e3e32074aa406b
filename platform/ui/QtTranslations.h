// The program's language for what Qt and the web engine say of their own:
// the standard buttons, the edit controls' context menus, the boxes the web
// engine shows for a page, and the browser's own pages (its error pages
// first). These read in Chinese, as the rest of the program does, whatever
// the desktop's locale says.
//
// The zh_CN catalogs of the base library and of the web engine come from
// Qt's translations folder; one that is not installed is left out, and Qt
// speaks English there. The default locale becomes zh_CN, which the web
// engine takes as its language when it starts (after this, on the first web
// view): its helper processes then use its zh-CN locale pack, or their
// English words where that pack is not installed. A language that the user
// gives the web engine himself (--lang in QTWEBENGINE_CHROMIUM_FLAGS) stands.
#pragma once

#include <QLocale>

#include <memory>
#include <vector>

class QCoreApplication;
class QTranslator;

namespace platform::ui {

// Installs the catalogs and the locale for as long as it lives; made before
// the first window, box or web view, destroyed after the last.
class QtTranslations {
public:
    explicit QtTranslations(QCoreApplication& app);
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // How many of the catalogs were found and installed.
    int Loaded() const { return static_cast<int>(m_translators.size()); }

private:
    QCoreApplication& m_app;
    QLocale m_previousLocale;
    std::vector<std::unique_ptr<QTranslator>> m_translators;
};

}  // namespace platform::ui
