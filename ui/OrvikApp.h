#pragma once

#include <QApplication>
#include <QLocale>

#include <exception>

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

    // Qt's own texts (the boxes' buttons, file dialogs, context menus) in the interface's
    // language, from the translations the system ships with Qt. False when they are not
    // installed: Qt's English stays.
    static bool TranslateQt(QLocale::Language Language = QLocale::Russian);

    // The standard error box. An exception of another type than std::exception is passed as
    // nullptr and shown with an empty message.
    static void ShowException(const std::exception* E);
};
