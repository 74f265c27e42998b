#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

// Shows the window, runs the message loop until the window has been painted once, and prints
// the milliseconds from Clock's start to that first paint.
inline int RunUntilFirstPaint(QApplication& App, QWidget& Window, const QElapsedTimer& Clock) {
    struct TFirstPaint : QObject {
        const QElapsedTimer& Clock;
        explicit TFirstPaint(const QElapsedTimer& C) : Clock(C) {}
        bool eventFilter(QObject*, QEvent* Event) override {
            if (Event->type() == QEvent::Paint) {
                std::printf("first paint after %lld ms\n", static_cast<long long>(Clock.elapsed()));
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            }
            return false;
        }
    } Watch(Clock);
    Window.installEventFilter(&Watch);
    Window.show();
    return App.exec();
}
