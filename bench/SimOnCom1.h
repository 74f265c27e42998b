#pragma once

#include "PortNames.h"
#include "ProcessFigures.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>

// What the window benchmarks share: orvik-sim in a process of its own, so that its work is not
// counted, the CPU time and memory of this process, and a plain wait in the event loop.

// Runs the event loop for Ms: a plain loop, as QTest::qWait wakes every 10 ms and would be
// measured too.
inline void RunEventLoopFor(int Ms) {
    QEventLoop Loop;
    QTimer::singleShot(Ms, &Loop, &QEventLoop::quit);
    Loop.exec();
}

// Starts orvik-sim with kind 3 at address 1 behind a link in Dir and makes COM1 that link;
// false, said on standard error under Bench's name, when it does not come up.
inline bool StartSimOnCom1(QProcess& Sim, const QTemporaryDir& Dir, const char* Bench) {
    const QString Link = Dir.filePath(QStringLiteral("bus"));
    Sim.start(QStringLiteral(ORVIK_SIM),
              {QStringLiteral("--device"), QStringLiteral("1:3"), QStringLiteral("--link"), Link});
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(Link); }, 5000)) {
        std::fprintf(stderr, "%s: orvik-sim did not come up\n", Bench);
        return false;
    }
    SetPortPath(1, Link);
    return true;
}
