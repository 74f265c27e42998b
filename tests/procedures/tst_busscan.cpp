#include "BusScan.h"
#include "BusService.h"
#include "Instruments.h"
#include "ModbusErrors.h"
#include "PortNames.h"
#include "SimBus.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

constexpr int kMb4 = 3;
constexpr int kX22 = 5;

// A simulated line as COM1, listening at 19200 even unless an instrument is placed otherwise,
// and a scan over three of the sweep's settings: 19200 even, 9600 none, 4800 odd. Each step
// probes addresses 1..6 only, which keeps it short.
class TScanLine {
public:
    TScanLine() {
        QString Error;
        Opened = Line.Open(Error);
        SetPortPath(1, Line.SlavePath());
        Line.SetLine(0, {19200, 'E'});
        Scan = std::make_unique<TBusScan>(Bus, Line.SlavePath(), Plan());
        Scan->Last = 6;
        QObject::connect(Scan.get(), &TBusScan::Progress, Scan.get(),
                         [this](std::size_t Step, int At) {
                             if (At == 1)
                                 StepsBegun.push_back(int(Step));
                         });
    }
    ~TScanLine() { ClearPortPaths(); }

    void Place(int Address, int Kind, const SimLine& At) {
        Line.AddDevice(Address, Kind);
        Line.SetLine(Address, At);
    }
    // Runs the scan to its end; the Finished signal's arguments.
    QList<QVariant> Run(bool StopAtFirst) {
        QSignalSpy Finished(Scan.get(), &TBusScan::Finished);
        Scan->StopAtFirst = StopAtFirst;
        Scan->Start();
        if (!QTest::qWaitFor([&] { return Finished.count() > 0; }, 30000))
            qFatal("the scan never ended");
        QTest::qWait(20);
        if (Finished.count() != 1 || Scan->Running())
            qFatal("the scan ended %d times", int(Finished.count()));
        return Finished.front();
    }
    // Each find as "step:address:kind".
    QStringList Finds() const {
        QStringList Words;
        for (const TScanFind& Find : Scan->Finds())
            Words << QStringLiteral("%1:%2:%3").arg(Find.Step).arg(Find.Address).arg(Find.Kind);
        return Words;
    }

    static std::vector<TSweepStep> Plan() {
        std::vector<TSweepStep> Steps;
        for (const TSweepStep& Step : LineSweepPlan())
            if ((Step.Line.Speed == br19200 && Step.Line.Parity == ptEVEN) ||
                (Step.Line.Speed == br9600 && Step.Line.Parity == ptNONE) ||
                (Step.Line.Speed == br4800 && Step.Line.Parity == ptODD))
                Steps.push_back(Step);
        return Steps;
    }

    bool Opened = false;
    SimBus Line;
    TInstruments Instruments;
    TBusService Bus{Instruments};
    std::unique_ptr<TBusScan> Scan; // on the line's device, known once it is open
    std::vector<int> StepsBegun;
};

} // namespace

class TstBusScan : public QObject {
    Q_OBJECT
private slots:
    void sweepEndsWhereAnswered_data();
    void sweepEndsWhereAnswered();
    void portThatDoesNotOpen();
    void stopEndsAfterTheProbeOut();
};

// The finds carry the settings they answered at and their kinds, asked at those settings.
void TstBusScan::sweepEndsWhereAnswered_data() {
    QTest::addColumn<bool>("StopAtFirst");
    QTest::addColumn<QStringList>("Finds");
    QTest::addColumn<std::vector<int>>("Steps");
    QTest::newRow("to the first that answers")
        << true << QStringList{"1:3:3"} << std::vector<int>{0, 1};
    QTest::newRow("every step") << false << QStringList{"1:3:3", "2:5:5"}
                                << std::vector<int>{0, 1, 2};
}

void TstBusScan::sweepEndsWhereAnswered() {
    QFETCH(bool, StopAtFirst);
    TScanLine L;
    QVERIFY(L.Opened);
    L.Place(3, kMb4, {9600, 'N'});
    L.Place(5, kX22, {4800, 'O'});
    const QList<QVariant> Ended = L.Run(StopAtFirst);
    QCOMPARE(Ended.at(0).toBool(), false);
    QTEST(L.Finds(), "Finds");
    QTEST(L.StepsBegun, "Steps");
}

// Nothing is probed on a port that does not open: the scan ends at once with the master's code.
void TstBusScan::portThatDoesNotOpen() {
    TInstruments Instruments;
    TBusService Bus{Instruments};
    SetPortPath(1, QStringLiteral("/nonexistent/tty"));
    TBusScan Scan(Bus, QStringLiteral("/nonexistent/tty"), TScanLine::Plan());
    QSignalSpy Finished(&Scan, &TBusScan::Finished);
    QSignalSpy Progress(&Scan, &TBusScan::Progress);
    Scan.Start();
    QVERIFY(QTest::qWaitFor([&] { return Finished.count() > 0; }, 5000));
    ClearPortPaths();
    QCOMPARE(Finished.front().at(0).toBool(), true);
    QCOMPARE(Finished.front().at(1).toInt(), int(ModbusError::PortClosed));
    QCOMPARE(Progress.count(), 1);
    QVERIFY(Scan.Finds().empty());
}

// A stop meets a probe out: it has its outcome, and no other probe follows.
void TstBusScan::stopEndsAfterTheProbeOut() {
    TScanLine L;
    QVERIFY(L.Opened);
    int Requests = 0;
    QObject::connect(&L.Line, &SimBus::RequestReceived, &L.Line,
                     [&](const QByteArray&) { ++Requests; });
    QObject::connect(L.Scan.get(), &TBusScan::Progress, L.Scan.get(), [&](std::size_t, int At) {
        if (At == 2)
            L.Scan->Stop();
    });
    const QList<QVariant> Ended = L.Run(true);
    QCOMPARE(Ended.at(0).toBool(), true);
    QCOMPARE(Requests, 2);
}

QTEST_MAIN(TstBusScan)
#include "tst_busscan.moc"
