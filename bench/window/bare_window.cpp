// A bare Qt Widgets window, built like orvik-util, as the yardstick for its start-up.
#include "FirstPaint.h"

int main(int argc, char** argv) {
    QElapsedTimer Clock;
    Clock.start();
    QApplication App(argc, argv);
    QWidget Window;
    Window.setWindowTitle(QStringLiteral("bare"));
    return RunUntilFirstPaint(App, Window, Clock);
}
