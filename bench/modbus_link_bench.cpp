// Figures of the Modbus master over a pseudo-terminal: reply latency, CPU per
// exchange, and CPU while a write stalls.

#include "BenchFigures.h"
#include "BenchPty.h"
#include "Modbusm.h"
#include "PortNames.h"
#include "RtuFrame.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Exchanges = 200;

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
        repliedAt = NowMs(CLOCK_MONOTONIC);
        if (write(fd, reply.data(), reply.size()) != ssize_t(reply.size()))
            std::printf("peer: reply not written whole\n");
    }
}

void MeasureLatency() {
    TBenchPty pty;
    SetPortPath(1, pty.Path());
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
        latencies.push_back(NowMs(CLOCK_MONOTONIC) - repliedAt);
        pump.start(int(latencies.size() * 37 % 100));
    };
    mb.OnError = [&](QObject*, const QString&) {
        ++failures;
        pump.start(10);
    };
    const double cpu0 = NowMs(CLOCK_PROCESS_CPUTIME_ID);
    const double wall0 = NowMs(CLOCK_MONOTONIC);
    pump.start();
    QCoreApplication::exec();
    const double cpu = NowMs(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    const double wall = NowMs(CLOCK_MONOTONIC) - wall0;
    peer.join();
    mb.Disconnect();

    const TSpread spread = TSpread::Of(latencies);
    std::printf("exchanges: %zu accepted, %d failed, %.0f ms wall\n", latencies.size(), failures,
                wall);
    if (!latencies.empty())
        std::printf(
            "last reply byte -> OnResponseReady: median %.3f ms, p99 %.3f ms, max %.3f ms\n",
            spread.P50, spread.P99, spread.Max);
    std::printf("process CPU per exchange: %.3f ms\n", cpu / Exchanges);
}

void MeasureStalledWrite() {
    TBenchPty pty;
    SetPortPath(1, pty.Path());
    TModbusM mb;
    mb.SetComPort(pnCOM1);
    if (!mb.Connect()) {
        std::printf("cannot open the pseudo-terminal\n");
        return;
    }
    // Nobody reads the far end: the line fills, then the write stalls.
    const TDataByte block(1 << 20, 0x55);
    const double cpu0 = NowMs(CLOCK_PROCESS_CPUTIME_ID);
    const double wall0 = NowMs(CLOCK_MONOTONIC);
    const qint32 result = mb.SendData(block.data(), qint32(block.size()));
    const double cpu = NowMs(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    const double wall = NowMs(CLOCK_MONOTONIC) - wall0;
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
