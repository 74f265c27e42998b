// The bus service under a mixed load for a while: the line view's polling of 30 instruments on
// two ports, an operator's reads every 37 ms, and on each port a procedure's writes to its
// instruments and a settings restore running on one of them. Prints how long an operator's request
// waited for the line beside the longest exchange, the writes that reached an instrument other than
// the one they were made for (which must be none), and the memory at each minute.
#include "BenchFigures.h"
#include "BusService.h"
#include "InstrumentHandle.h"
#include "Instruments.h"
#include "LineModel.h"
#include "LinePolling.h"
#include "Modbusm.h"
#include "PortNames.h"
#include "PortQueue.h"
#include "ProcessFigures.h"
#include "SettingsRestoreRun.h"
#include "SimBus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace {

constexpr int kPerPort = 15;
constexpr int kOperatorMs = 37;
constexpr int kProcedureMs = 2000;
constexpr quint8 kThreshold1 = 8; // kinds 0 to 3: 0 is always within its rule
constexpr quint8 kThreshold2 = 9;
constexpr int kMb4 = 3;
constexpr quint64 kSampleEvery = 1024;

// A write as made (by its target) or as it reached a line (by the line it came on).
using TWriteKey = std::tuple<QString, int, int, int>;

struct TLine {
    SimBus Sim;
    QString Device;
    std::unique_ptr<TSettingsRestoreRun> Restore; // of the port's first MB4
    quint8 Restored = 0;
};

// Thresholds 1 and 2 of an MB4, one pair or the other, so that every run writes.
TSettingsBackup Thresholds(bool Higher) {
    return {
        kMb4,
        QString(),
        QDateTime::currentDateTime(),
        {{kThreshold1, quint16(Higher ? 200 : 100)}, {kThreshold2, quint16(Higher ? 600 : 500)}}};
}

class TLoad {
public:
    TLoad() {
        for (int Port = 0; Port < 2; ++Port) {
            auto Line = std::make_unique<TLine>();
            QString Error;
            if (!Line->Sim.Open(Error))
                qFatal("no terminal: %s", qPrintable(Error));
            Line->Device = Line->Sim.SlavePath();
            SetPortPath(Port + 1, Line->Device);
            for (int Address = 1; Address <= kPerPort; ++Address) {
                Line->Sim.AddDevice(Address, (Address + Port) % 6);
                FModel.Add(Port + 1, Line->Device, quint8(Address));
                if (!Line->Restored && (Address + Port) % 6 == kMb4)
                    Line->Restored = quint8(Address);
            }
            const QString Device = Line->Device;
            QObject::connect(&Line->Sim, &SimBus::RequestReceived, &Line->Sim,
                             [this, Device](const QByteArray& F) { Arrived(Device, F); });
            FLines.push_back(std::move(Line));
        }
        FBus.JournalBefore = [this](const TBusWriteNote& Note) {
            ++FMade[{Note.Target.Device, Note.Target.Address, Note.Register, Note.Value}];
            return true;
        };
    }

    void Start() {
        FPolling.Start();
        QObject::connect(&FOperator, &QTimer::timeout, [this] { OperatorRead(); });
        FOperator.start(kOperatorMs);
        QObject::connect(&FProcedure, &QTimer::timeout, [this] { ProcedureWrites(); });
        FProcedure.start(kProcedureMs);
        for (const auto& Line : FLines)
            QObject::connect(
                FBus.Queue(Line->Device), &TPortQueue::Exchanged, &FOperator,
                [this](const TBusRequest& Request, const TBusOutcome&) { Exchanged(Request); });
        FExchange.start();
    }

    void Report(double Seconds) const {
        const TSpread Wait = TSpread::Of(FWaits);
        const TSpread Exchange = TSpread::Of(FExchanges);
        int Wrong = 0;
        int Writes = 0;
        for (const auto& [Key, Count] : FSeen) {
            Writes += Count;
            const auto Made = FMade.find(Key);
            Wrong += std::max(0, Count - (Made == FMade.end() ? 0 : Made->second));
        }
        std::printf("%.0f s: %d polls, %d operator reads, %d restores, %d writes on the lines, %d "
                    "at an instrument they were not made for\n",
                    Seconds, FPolls, int(FWaits.size()), FRestores, Writes, Wrong);
        std::printf("operator's wait for the line, ms: median %.1f, 99%% %.1f, largest %.1f\n",
                    Wait.P50, Wait.P99, Wait.Max);
        std::printf(
            "from one exchange's end to the next's, ms: median %.1f, 99%% %.1f, largest %.1f\n",
            Exchange.P50, Exchange.P99, Exchange.Max);
        std::printf("RSS %ld kB\n", StatusKb("VmRSS:"));
        std::fflush(stdout);
    }

private:
    void OperatorRead() {
        const auto& Line = FLines[QRandomGenerator::global()->bounded(2)];
        TBusRequest Read;
        Read.Target = {Line->Device, quint8(QRandomGenerator::global()->bounded(1, kPerPort + 1)),
                       -1};
        Read.Purpose = TBusPurpose::Operator;
        Read.Quantity = 6;
        QElapsedTimer Since;
        Since.start();
        FBus.Queue(Line->Device)
            ->Submit(
                Read, [](const TBusOutcome&) {},
                [this, Since] {
                    FWaits.push_back(double(Since.nsecsElapsed()) / 1e6);
                    return true;
                });
    }

    // A procedure's write to each MB instrument of a port but the one a restore runs on.
    void ProcedureWrites() {
        for (const auto& Line : FLines) {
            Restore(*Line);
            for (quint8 Address = 1; Address <= kPerPort; ++Address) {
                const TInstrument* Known = FInstruments.Find(Line->Device, Address);
                if (Address == Line->Restored || !Known || !Known->Kind || *Known->Kind > 3)
                    continue;
                TInstrumentHandle(FBus, Line->Device, Address)
                    .Write(*Known->Kind, kThreshold1, 0, TBusPurpose::Procedure,
                           [](const TBusOutcome&) {});
            }
        }
    }

    // A run that ended is followed by one restoring the other pair.
    void Restore(TLine& Line) {
        if (Line.Restore && Line.Restore->Running())
            return;
        Line.Restore = std::make_unique<TSettingsRestoreRun>(
            TInstrumentHandle(FBus, Line.Device, Line.Restored), Thresholds(FRestores % 2 == 0));
        Line.Restore->Start();
        ++FRestores;
    }

    // A sample of one exchange in kSampleEvery keeps the figures' own memory from growing with
    // the run; the largest is kept apart.
    void Exchanged(const TBusRequest& Request) {
        FPolls += Request.Purpose == TBusPurpose::LinePoll;
        const double Ms = double(FExchange.nsecsElapsed()) / 1e6;
        FExchange.restart();
        FLongest = std::max(FLongest, Ms);
        if (++FExchangeCount % kSampleEvery == 0)
            FExchanges.push_back(Ms);
    }

    void Arrived(const QString& Device, const QByteArray& F) {
        if (F.size() == 8 && quint8(F[1]) == kBusWrite)
            ++FSeen[{Device, quint8(F[0]), (quint8(F[2]) << 8) | quint8(F[3]),
                     (quint8(F[4]) << 8) | quint8(F[5])}];
    }

    std::vector<std::unique_ptr<TLine>> FLines;
    TInstruments FInstruments;
    TBusService FBus{FInstruments};
    TLineModel FModel;
    TLinePolling FPolling{FModel, FBus, nullptr};
    QTimer FOperator;
    QTimer FProcedure;
    QElapsedTimer FExchange;
    std::vector<double> FWaits;
    std::vector<double> FExchanges;
    double FLongest = 0;
    quint64 FExchangeCount = 0;
    std::map<TWriteKey, int> FMade;
    std::map<TWriteKey, int> FSeen;
    int FPolls = 0;
    int FRestores = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication App(argc, argv);
    const int Seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 600;
    TLoad Load;
    Load.Start();
    QElapsedTimer Wall;
    Wall.start();
    QTimer Minute;
    QObject::connect(&Minute, &QTimer::timeout, [&] { Load.Report(Wall.elapsed() / 1000.0); });
    Minute.start(60 * 1000);
    QTimer::singleShot(Seconds * 1000, &App, &QCoreApplication::quit);
    App.exec();
    Load.Report(Wall.elapsed() / 1000.0);
    return 0;
}
