#include "OrvikApp.h"

#include "Guarded.h"
#include "MsgBox.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <functional>

TOrvikApp::TOrvikApp(int& argc, char** argv) : QApplication(argc, argv) {}

void TOrvikApp::NameProgram() {
    setOrganizationName(QStringLiteral("ORVIK"));
    setApplicationName(QStringLiteral("orvik-util"));
}

QLocale::Language TOrvikApp::InterfaceLanguage(std::optional<QLocale::Language> Chosen) {
    if (Chosen)
        return *Chosen;
    return QLocale::system().language() == QLocale::English ? QLocale::English : QLocale::Russian;
}

namespace {

QLocale::Language InterfaceLanguageSet = QLocale::Russian;

bool Install(const std::function<bool(QTranslator&)>& Load) {
    auto* Translator = new QTranslator(qApp);
    if (!Load(*Translator)) {
        delete Translator;
        return false;
    }
    return QCoreApplication::installTranslator(Translator);
}

} // namespace

bool TOrvikApp::TranslateInterface(QLocale::Language Language) {
    InterfaceLanguageSet = Language;
    // The sources are Russian: only English needs a translation.
    if (Language != QLocale::English)
        return true;
    return Install([](QTranslator& T) { return T.load(QStringLiteral(":/i18n/orvik_en.qm")); });
}

QLocale::Language TOrvikApp::Language() {
    return InterfaceLanguageSet;
}

bool TOrvikApp::TranslateQt(QLocale::Language Language) {
    // Qt's own texts are English as written.
    if (Language == QLocale::English)
        return true;
    return Install([Language](QTranslator& T) {
        return T.load(QLocale(Language), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    });
}

bool TOrvikApp::notify(QObject* Receiver, QEvent* Event) {
    // The last resort, for a handler not guarded where Qt calls it.
    bool Handled = false;
    RunGuarded([&] { Handled = QApplication::notify(Receiver, Event); });
    return Handled;
}

void TOrvikApp::ShowException(const std::exception* E) {
    TMsgBoxRequest Request;
    Request.Parent = activeWindow();
    Request.Title = applicationName();
    Request.Text = E ? QString::fromLocal8Bit(E->what()) : QString();
    MsgBox::Show(Request);
}
