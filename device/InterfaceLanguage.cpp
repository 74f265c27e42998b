/*
 * Picks the interface language, installs the built-in English translation when English is picked,
 * and remembers the pick in one file-level variable for TranslatedLanguage.
 */
#include "InterfaceLanguage.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {

QLocale::Language gTranslated = QLocale::Russian;

} // namespace

QLocale::Language InterfaceLanguage(std::optional<QLocale::Language> Chosen) {
    if (Chosen)
        return *Chosen;
    return QLocale::system().language() == QLocale::English ? QLocale::English : QLocale::Russian;
}

bool TranslateInterface(QLocale::Language Language) {
    // Recorded before loading, so TranslatedLanguage reports the request even when the translation
    // fails to load.
    gTranslated = Language;
    // The sources are Russian: only English needs a translation.
    if (Language != QLocale::English)
        return true;
    // Parented to the application object, so an installed translator lives as long as it; one that
    // fails to load is deleted at once.
    auto* Translator = new QTranslator(QCoreApplication::instance());
    if (!Translator->load(QStringLiteral(":/i18n/orvik_en.qm"))) {
        delete Translator;
        return false;
    }
    return QCoreApplication::installTranslator(Translator);
}

QLocale::Language TranslatedLanguage() {
    return gTranslated;
}

std::optional<QLocale::Language> LanguageNamed(const QString& Name) {
    if (Name == QLatin1String("en"))
        return QLocale::English;
    if (Name == QLatin1String("ru"))
        return QLocale::Russian;
    return std::nullopt;
}
