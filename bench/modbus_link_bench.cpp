// Figures of the Modbus master over a pseudo-terminal: reply latency through
// the reception poll, CPU per exchange, and CPU while a write stalls.

#include "Modbusm.h"
#include "PortNames.h"
#include "RtuFrame.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Exchanges = 200;

double Now(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct TPty {
    int Peer = -1;
    int Slave = -1;
    TPty() {
        openpty(&Peer, &Slave, nullptr, nullptr, nullptr);
        termios raw;
        tcgetattr(Peer, &raw);
        cfmakeraw(&raw);
        tcsetattr(Peer, TCSANOW, &raw);
    }
    ~TPty() {
        close(Peer);
        close(Slave);
    }
};

// Answers every 8-byte read request at once; stamps the moment the reply is written.
// Stops when no request comes for 2 s (the master gave up early).
void AnswerReads(int fd, int count, std::atomic<double>& repliedAt) {
    TDataByte reply{1, 3, 26};
    reply.resize(29, 0x42);
    AppendFrameCRC(reply);
    for (int n = 0; n < count; ++n) {
        quint8 request[8];
        std::size_t got = 0;
        while (got < sizeof request) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0)
                return;
            const ssize_t r = read(fd, request + got, sizeof request - got);
            if (r > 0)
                got += std::size_t(r);
        }
        // Stamped before the write: the master's poll may take the reply at once.
        repliedAt = Now(CLOCK_MONOTONIC);
        if (write(fd, reply.data(), reply.size()) != ssize_t(reply.size()))
            std::printf("peer: reply not written whole\n");
    }
}

void MeasureLatency() {
    TPty pty;
    SetPortPath(1, QString::fromLocal8Bit(ttyname(pty.Slave)));
    TModbusM mb;
    mb.SetComPort(pnCOM1);
    mb.SlaveId = 1;
    mb.FunctionCode = 3;
    mb.Quantity = 13;
    if (!mb.Connect()) {
        std::printf("cannot open the pseudo-terminal\n");
        return;
    }
    std::atomic<double> repliedAt{0};
    std::thread peer(AnswerReads, pty.Peer, Exchanges, std::ref(repliedAt));
    std::vector<double> latencies;
    int failures = 0;
    // The next request goes out from the event loop (handlers run while still busy),
    // at a varying phase of the poll, as requests from the operator's timers do.
    QTimer pump;
    pump.setSingleShot(true);
    pump.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pump, &QTimer::timeout, [&] {
        if (int(latencies.size()) + failures < Exchanges)
            mb.Query();
        else
            QCoreApplication::quit();
    });
    mb.OnResponseReady = [&](QObject*) {
        latencies.push_back(Now(CLOCK_MONOTONIC) - repliedAt);
        pump.start(int(latencies.size() * 37 % 100));
    };
    mb.OnError = [&](QObject*, const QString&) {
        ++failures;
        pump.start(10);
    };
    const double cpu0 = Now(CLOCK_PROCESS_CPUTIME_ID);
    const double wall0 = Now(CLOCK_MONOTONIC);
    pump.start();
    QCoreApplication::exec();
    const double cpu = Now(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    const double wall = Now(CLOCK_MONOTONIC) - wall0;
    peer.join();
    mb.Disconnect();

    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q) { return latencies[std::size_t(q * (latencies.size() - 1))]; };
    std::printf("exchanges: %zu accepted, %d failed, %.0f ms wall\n", latencies.size(), failures,
                wall);
    if (!latencies.empty())
        std::printf(
            "last reply byte -> OnResponseReady: median %.1f ms, p99 %.1f ms, max %.1f ms\n",
            at(0.5), at(0.99), latencies.back());
    std::printf("process CPU per exchange: %.3f ms\n", cpu / Exchanges);
}

void MeasureStalledWrite() {
    TPty pty;
    SetPortPath(1, QString::fromLocal8Bit(ttyname(pty.Slave)));
    TModbusM mb;
    mb.SetComPort(pnCOM1);
    if (!mb.Connect()) {
        std::printf("cannot open the pseudo-terminal\n");
        return;
    }
    // Nobody reads the far end: the line fills, then the write stalls.
    const TDataByte block(1 << 20, 0x55);
    const double cpu0 = Now(CLOCK_PROCESS_CPUTIME_ID);
    const double wall0 = Now(CLOCK_MONOTONIC);
    const qint32 result = mb.SendData(block.data(), qint32(block.size()));
    const double cpu = Now(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    const double wall = Now(CLOCK_MONOTONIC) - wall0;
    mb.Disconnect();
    std::printf(
        "stalled write: SendData returned %d after %.0f ms, CPU %.1f ms (%.2f%% of one core)\n",
        result, wall, cpu, 100.0 * cpu / wall);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    MeasureLatency();
    MeasureStalledWrite();
    return 0;
}
