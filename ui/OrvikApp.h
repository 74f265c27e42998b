#pragma once

#include <QApplication>
#include <QLocale>

#include <exception>
#include <optional>

// The application object. An exception that escapes an event handler is shown in the
// standard error box and the message loop goes on.
class TOrvikApp : public QApplication {
public:
    TOrvikApp(int& argc, char** argv);

    bool notify(QObject* Receiver, QEvent* Event) override;

    // The names the platform's places are found by: the settings file
    // ($XDG_CONFIG_HOME/ORVIK/orvik-util.conf) and the records' folder
    // ($XDG_DATA_HOME/orvik-util). Set once, before either is used.
    static void NameProgram();

    // The interface's language: the one chosen with --lang, else English where the system's
    // locale is English, else Russian, the language the texts are written in.
    static QLocale::Language InterfaceLanguage(std::optional<QLocale::Language> Chosen);

    // The window's texts in Language: Russian as written, English from the translation built
    // into the program. False when that cannot be loaded.
    static bool TranslateInterface(QLocale::Language Language);
    // The language TranslateInterface set last: Russian until then.
    static QLocale::Language Language();

    // Qt's own texts (the boxes' buttons, file dialogs, context menus) in the interface's
    // language, from the translations the system ships with Qt. False when they are not
    // installed: Qt's English stays.
    static bool TranslateQt(QLocale::Language Language = QLocale::Russian);

    // The standard error box. An exception of another type than std::exception is passed as
    // nullptr and shown with an empty message.
    static void ShowException(const std::exception* E);
};
