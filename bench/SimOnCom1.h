#pragma once

#include "PortNames.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sys/resource.h>

// What the window benchmarks share: orvik-sim in a process of its own, so that its work is not
// counted, and the CPU time of this process.

// CPU time used so far, user and system, in ms.
inline double CpuMs() {
    rusage Usage;
    getrusage(RUSAGE_SELF, &Usage);
    const auto Ms = [](const timeval& T) { return T.tv_sec * 1e3 + T.tv_usec / 1e3; };
    return Ms(Usage.ru_utime) + Ms(Usage.ru_stime);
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
