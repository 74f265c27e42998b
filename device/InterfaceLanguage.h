#pragma once

#include <QLocale>

#include <optional>

// The language of this system's texts, for every front-end: the window and the command line.

// The one chosen (--lang), else English where the system's locale is English, else Russian, the
// language the texts are written in.
QLocale::Language InterfaceLanguage(std::optional<QLocale::Language> Chosen);

// The texts in Language: Russian as written, English from the translation built into the
// program. False when that cannot be loaded.
bool TranslateInterface(QLocale::Language Language);
// The language TranslateInterface set last: Russian until then.
QLocale::Language TranslatedLanguage();

// The language --lang names: "en" or "ru"; nothing for any other.
std::optional<QLocale::Language> LanguageNamed(const QString& Name);
