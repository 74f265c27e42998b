// A bare Qt Widgets window, built like orvik-util, as the yardstick for its start-up.
// With --text the window holds one label, so that the font system's start-up is counted too.
#include "FirstPaint.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cstring>

int main(int argc, char** argv) {
    QElapsedTimer Clock;
    Clock.start();
    const bool WithText = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    QApplication App(argc, argv);
    QWidget Window;
    Window.setWindowTitle(QStringLiteral("bare"));
    if (WithText)
        (new QVBoxLayout(&Window))->addWidget(new QLabel(QStringLiteral("Показания:")));
    return RunUntilFirstPaint(App, Window, Clock);
}
