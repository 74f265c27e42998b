#include "OrvikApp.h"

#include "MsgBox.h"

TOrvikApp::TOrvikApp(int& argc, char** argv) : QApplication(argc, argv) {}

bool TOrvikApp::notify(QObject* Receiver, QEvent* Event) {
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const std::exception& E) {
        ShowException(&E);
    } catch (...) {
        ShowException(nullptr);
    }
    return false;
}

void TOrvikApp::ShowException(const std::exception* E) {
    TMsgBoxRequest Request;
    Request.Parent = activeWindow();
    Request.Title = applicationName();
    Request.Text = E ? QString::fromLocal8Bit(E->what()) : QString();
    MsgBox::Show(Request);
}
