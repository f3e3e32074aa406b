#include "platform/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform::ui {

QtTranslations::QtTranslations(QCoreApplication& app) : m_app(app) {
    // The program is Chinese whatever the desktop's locale says.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalog : {"qtbase", "qtwebengine"}) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(chinese, QString::fromLatin1(catalog), QStringLiteral("_"), folder)) continue;
        if (m_app.installTranslator(translator.get())) m_translators.push_back(std::move(translator));
    }
}

QtTranslations::~QtTranslations() {
    for (const auto& translator : m_translators) m_app.removeTranslator(translator.get());
}

}  // namespace platform::ui
