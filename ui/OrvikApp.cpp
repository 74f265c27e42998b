#include "OrvikApp.h"

#include "Guarded.h"
#include "MsgBox.h"

TOrvikApp::TOrvikApp(int& argc, char** argv) : QApplication(argc, argv) {}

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
