/*
 * Makes Chinese (China) the default locale and installs Qt's own translations for it, then undoes
 * both on destruction.
 */
#include "platform/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform::ui {

QtTranslations::QtTranslations(QCoreApplication& app) : m_app(app) {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalog : {"qtbase", "qtwebengine"}) {
        auto translator = std::make_unique<QTranslator>();
        // A catalog that cannot be loaded is skipped and the other is still tried.
        if (!translator->load(chinese, QString::fromLatin1(catalog), QStringLiteral("_"), folder)) continue;
        // The application does not take ownership, so an installed translator is kept alive here.
        if (m_app.installTranslator(translator.get())) m_translators.push_back(std::move(translator));
    }
}

QtTranslations::~QtTranslations() {
    for (const auto& translator : m_translators) m_app.removeTranslator(translator.get());
    QLocale::setDefault(m_previousLocale);
}

}  // namespace platform::ui
