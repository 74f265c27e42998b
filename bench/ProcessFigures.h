#pragma once

#include <QByteArray>
#include <QFile>

#include <cstring>
#include <sys/resource.h>

// The CPU time and memory of this process, for benchmarks and for tests that bound them.

// CPU time used so far, user and system, in ms.
inline double CpuMs() {
    rusage Usage;
    getrusage(RUSAGE_SELF, &Usage);
    const auto Ms = [](const timeval& T) { return T.tv_sec * 1e3 + T.tv_usec / 1e3; };
    return Ms(Usage.ru_utime) + Ms(Usage.ru_stime);
}

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"); -1 when it cannot be read.
inline long StatusKb(const char* Field) {
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& Line : Status.readAll().split('\n'))
        if (Line.startsWith(Field))
            return Line.mid(qsizetype(strlen(Field)) + 1).trimmed().split(' ')[0].toLong();
    return -1;
}
