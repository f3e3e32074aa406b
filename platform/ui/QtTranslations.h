// Qt's own words in the program's language: the standard buttons, the edit
// controls' context menus and the boxes the web engine shows for a page
// read in Chinese, as the rest of the program does. The zh_CN catalogs of the base library and of
// the web engine come from Qt's translations folder; one that is not
// installed is left out, and Qt speaks English there.
#pragma once

#include <memory>
#include <vector>

class QCoreApplication;
class QTranslator;

namespace platform::ui {

// Installs the catalogs into the application for as long as it lives;
// made before the first window or box, destroyed after the last.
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
    std::vector<std::unique_ptr<QTranslator>> m_translators;
};

}  // namespace platform::ui
