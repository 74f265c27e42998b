/*
 * Sets up the application object: the program names that settings and data paths are found by, and
 * Qt's own translations. It runs every event through RunGuarded, so that an escaping exception
 * does not end the message loop. ShowException builds the error box through MsgBox.
 */
#include "OrvikApp.h"

#include "Guarded.h"
#include "MsgBox.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

TOrvikApp::TOrvikApp(int& argc, char** argv) : QApplication(argc, argv) {}

void TOrvikApp::NameProgram() {
    setOrganizationName(QStringLiteral("ORVIK"));
    setApplicationName(QStringLiteral("orvik-util"));
}

bool TOrvikApp::TranslateQt(QLocale::Language Language) {
    // Qt's own texts are English as written.
    if (Language == QLocale::English)
        return true;
    // Parented to qApp, so it lives as long as the application; it is deleted at once if loading
    // fails.
    auto* Translator = new QTranslator(qApp);
    if (!Translator->load(QLocale(Language), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete Translator;
        return false;
    }
    return QCoreApplication::installTranslator(Translator);
}

bool TOrvikApp::notify(QObject* Receiver, QEvent* Event) {
    // The last resort, for a handler not guarded where Qt calls it.
    bool Handled = false;
    // Handled stays false when the handler throws.
    RunGuarded([&] { Handled = QApplication::notify(Receiver, Event); });
    return Handled;
}

void TOrvikApp::ShowException(const std::exception* E) {
    TMsgBoxRequest Request;
    Request.Parent = activeWindow();
    Request.Title = applicationName();
    // what() is decoded with the local 8-bit encoding.
    Request.Text = E ? QString::fromLocal8Bit(E->what()) : QString();
    MsgBox::Show(Request);
}
