#pragma once

#include <QFile>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <ctime>

// Watches the event loop of the thread it lives in: the longest time between two turns of a
// 5 ms timer, less the time the thread spent waiting for a processor (from its schedstat),
// so that a machine busy with other work does not count as the loop stalling.
class TStallWatch : public QObject {
public:
    TStallWatch() {
        FTimer.setInterval(5);
        FTimer.setTimerType(Qt::PreciseTimer);
        connect(&FTimer, &QTimer::timeout, this, &TStallWatch::Tick);
        FTimer.start();
        Reset();
    }

    void Reset() {
        FLast = Now();
        FWorstMs = 0;
    }
    double WorstMs() const { return FWorstMs; }

private:
    struct TStamp {
        double WallMs = 0;
        double WaitedMs = 0; // runnable but not running, since the thread began
    };

    static TStamp Now() {
        timespec T;
        clock_gettime(CLOCK_MONOTONIC, &T);
        TStamp S;
        S.WallMs = T.tv_sec * 1e3 + T.tv_nsec / 1e6;
        QFile Stat(QStringLiteral("/proc/thread-self/schedstat"));
        if (Stat.open(QIODevice::ReadOnly))
            S.WaitedMs = Stat.readAll().split(' ').value(1).toDouble() / 1e6;
        return S;
    }

    void Tick() {
        const TStamp N = Now();
        FWorstMs = std::max(FWorstMs, (N.WallMs - FLast.WallMs) - (N.WaitedMs - FLast.WaitedMs));
        FLast = N;
    }

    QTimer FTimer;
    TStamp FLast;
    double FWorstMs = 0;
};
