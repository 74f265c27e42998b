#include "BusService.h"
#include "CalibrationProcedure.h"
#include "CommandRegisters.h"
#include "InstrumentHandle.h"
#include "Instruments.h"
#include "PortNames.h"
#include "SimBus.h"

#include <QSignalSpy>
#include <QtTest>

#include <array>
#include <memory>
#include <vector>

using TPhase = TCalibrationProcedure::TPhase;
using TStep = TCalibrationProcedure::TStep;

namespace {

constexpr int kMb4 = 3;
constexpr int kX22 = 5;

// One single-register write as it reached a line.
struct TWritten {
    int Register;
    int Value;
};

// Writes in words, so that a mismatch shows them.
QStringList Shown(const std::vector<TWritten>& Writes) {
    QStringList Words;
    for (const TWritten& W : Writes)
        Words << QStringLiteral("%1 := 0x%2").arg(W.Register).arg(W.Value, 4, 16, QLatin1Char('0'));
    return Words;
}

// COM1 and COM2, each a simulated line with an instrument at address 1: an MB4 on COM1 and one
// of the given kind on COM2, their time 40 times faster. No window: the procedures run on the
// bus service of the process alone.
class TTwoLines {
public:
    explicit TTwoLines(int KindOnCom2) {
        QString Error;
        Opened = Lines[0].Open(Error) && Lines[1].Open(Error);
        for (int Com : {1, 2}) {
            SimBus& Line = this->Line(Com);
            SetPortPath(Com, Line.SlavePath());
            Line.AddDevice(1, Com == 1 ? kMb4 : KindOnCom2);
            Line.SetTimeScale(40);
            Line.SetLive(true);
            QObject::connect(
                &Line, &SimBus::RequestReceived, &Line, [this, Com](const QByteArray& Frame) {
                    ++Requests[std::size_t(Com - 1)];
                    if (Frame.size() == 8 && Frame[1] == 6)
                        Writes[std::size_t(Com - 1)].push_back({Word(Frame, 2), Word(Frame, 4)});
                });
        }
    }
    ~TTwoLines() {
        Procedure.reset();
        ClearPortPaths();
    }

    SimBus& Line(int Com) { return Lines[std::size_t(Com - 1)]; }
    SimDevice& Device(int Com) { return *Line(Com).Device(1); }
    const std::vector<TWritten>& WritesOn(int Com) const { return Writes[std::size_t(Com - 1)]; }
    int RequestsOn(int Com) const { return Requests[std::size_t(Com - 1)]; }

    // A bump test with 25,00 %об and a stable window of 1 s, the output fixed meanwhile.
    static TCalibrationSetup BumpTest() {
        TCalibrationSetup S;
        S.Engineer = QStringLiteral("Иванов И. И.");
        S.Gas = 2500;
        S.Expiry = QDate::currentDate().addYears(1);
        S.Rule.WindowSeconds = 1;
        S.Rule.LimitSeconds = 20;
        S.PollMs = 50;
        return S;
    }

    // The procedure on the instrument at address 1 of COMn, started.
    TCalibrationProcedure& Start(int Com) {
        const QString Device = Line(Com).SlavePath();
        Procedure = std::make_unique<TCalibrationProcedure>(
            TInstrumentHandle(Bus, Device, 1), kMb4, QStringLiteral("COM%1").arg(Com), BumpTest());
        Procedure->Start();
        return *Procedure;
    }

    bool WaitPhase(TPhase Phase, int Ms = 15000) {
        return QTest::qWaitFor([&] { return Procedure->Phase() == Phase; }, Ms);
    }

    // The fixing of the output and its put-back, as the instrument's status word was found.
    std::vector<TWritten> FixedAndPutBack(quint16 Status) const {
        return {{kStatusRegister, Status | kOutputFixedBit}, {kStatusRegister, Status}};
    }

    bool Opened = false;
    TInstruments Instruments;
    TBusService Bus{Instruments};
    std::unique_ptr<TCalibrationProcedure> Procedure;

private:
    static int Word(const QByteArray& Frame, int At) {
        return quint8(Frame[At]) << 8 | quint8(Frame[At + 1]);
    }

    std::array<SimBus, 2> Lines;
    std::array<std::vector<TWritten>, 2> Writes;
    std::array<int, 2> Requests{};
};

} // namespace

class TstCalibrationProcedure : public QObject {
    Q_OBJECT
private slots:
    void writesOnlyToItsOwnInstrument_data();
    void writesOnlyToItsOwnInstrument();
    void firstWriteOutcomes_data();
    void firstWriteOutcomes();
};

void TstCalibrationProcedure::writesOnlyToItsOwnInstrument_data() {
    QTest::addColumn<int>("com");
    QTest::newRow("COM1") << 1;
    QTest::newRow("COM2") << 2;
}

// The same kind at the same address on both lines: a whole bump test, through the loop check,
// reaches its own instrument alone.
void TstCalibrationProcedure::writesOnlyToItsOwnInstrument() {
    QFETCH(int, com);
    const int Other = 3 - com;
    TTwoLines L(kMb4);
    QVERIFY(L.Opened);
    const quint16 Status = L.Device(com).Register(kStatusRegister);
    const quint16 Range = L.Device(com).Register(kRangeRegister);
    TCalibrationProcedure& P = L.Start(com);
    QVERIFY(L.WaitPhase(TPhase::WaitGas));
    QVERIFY(L.Device(com).OutputFixed());
    L.Device(com).ApplyGas(2500);
    P.Next();
    for (const auto& [Step, Driven] :
         {std::pair{TStep::Loop4, kCurrent4mA}, std::pair{TStep::Loop20, kCurrent20mA}}) {
        QVERIFY(L.WaitPhase(TPhase::LoopShown));
        QCOMPARE(P.Step(), Step);
        L.Device(com).Advance(1);
        QCOMPARE(L.Device(com).Register(kCurrentRegister), Driven);
        P.SetMeter(Driven / 100.0);
        P.Next();
    }
    QVERIFY(L.WaitPhase(TPhase::Done));
    QCOMPARE(P.Record().Verdict, QStringLiteral("Годен"));
    QCOMPARE(P.Record().PortPath, L.Line(com).SlavePath());
    QCOMPARE(P.Record().Port, QStringLiteral("COM%1").arg(com));
    QVERIFY(!P.Record().Serial.isEmpty());
    QCOMPARE(Shown(L.WritesOn(com)), Shown({{kStatusRegister, Status | kOutputFixedBit},
                                            {kCurrentSetRegister, 0},
                                            {kCurrentSetRegister, Range},
                                            {kStatusRegister, Status}}));
    QVERIFY(!L.Device(com).OutputFixed());
    QCOMPARE(L.RequestsOn(Other), 0);
}

void TstCalibrationProcedure::firstWriteOutcomes_data() {
    QTest::addColumn<int>("kind");        // of COM2's instrument; the procedure is built for an MB4
    QTest::addColumn<int>("fault");       // met by the output's fixing
    QTest::addColumn<bool>("undone");     // the instrument shows the output free when read back
    QTest::addColumn<bool>("journal");    // the bus's journal takes the write's record
    QTest::addColumn<bool>("abort");      // Прервать as the fixing reaches the instrument
    QTest::addColumn<bool>("written");    // the fixing and its put-back reach the instrument
    QTest::addColumn<QString>("verdict"); // empty: refused, no record
    QTest::addColumn<QString>("reason");
    QTest::newRow("another kind") << kX22 << int(SimFault::None) << false << true << false << false
                                  << ""
                                  << "ничего не записано";
    QTest::newRow("exception 5, confirmed by the read-back")
        << kMb4 << int(SimFault::AckThenSilence) << false << true << false << true << "Прервано"
        << "ПГС";
    QTest::newRow("exception 5, read back free")
        << kMb4 << int(SimFault::AckThenSilence) << true << true << false << true << "Не годен"
        << "прибор не подтвердил запись";
    QTest::newRow("journal refused")
        << kMb4 << int(SimFault::None) << false << false << false << false << "Не годен"
        << "журнал не записан";
    QTest::newRow("aborted while written")
        << kMb4 << int(SimFault::None) << false << true << true << true << "Прервано"
        << "ПГС";
}

// The procedure on COM2's instrument, the output's fixing its first write; COM1's MB4 at the
// same address hears nothing whatever becomes of it. A procedure that reaches the gas step is
// aborted there.
void TstCalibrationProcedure::firstWriteOutcomes() {
    QFETCH(int, kind);
    QFETCH(int, fault);
    QFETCH(bool, undone);
    QFETCH(bool, journal);
    QFETCH(bool, abort);
    QFETCH(bool, written);
    QFETCH(QString, verdict);
    QFETCH(QString, reason);
    TTwoLines L(kind);
    QVERIFY(L.Opened);
    if (!journal)
        L.Bus.JournalBefore = [](const TBusWriteNote&) { return false; };
    const quint16 Status = L.Device(2).Register(kStatusRegister);
    QObject::connect(&L.Line(2), &SimBus::RequestReceived, &L.Line(2), [&](const QByteArray& F) {
        if (F.size() != 8 || F[1] != 6 || L.WritesOn(2).size() != 1)
            return;
        if (fault != SimFault::None)
            L.Line(2).SetFault(1, {SimFault::TKind(fault), 200});
        if (abort)
            L.Procedure->Abort();
    });
    QObject::connect(&L.Line(2), &SimBus::ReplySent, &L.Line(2), [&](const QByteArray& Bytes) {
        if (Bytes.size() < 3 || !(Bytes[1] & 0x80) || Bytes[2] != 5)
            return;
        L.Line(2).SetFault(1, {});
        if (undone)
            L.Device(2).SetRegister(kStatusRegister, Status);
    });
    TCalibrationProcedure& P = L.Start(2);
    QSignalSpy Refused(&P, &TCalibrationProcedure::Refused);
    QVERIFY(QTest::qWaitFor(
        [&] { return P.Phase() == TPhase::Done || P.Phase() == TPhase::WaitGas; }, 15000));
    if (P.Phase() == TPhase::WaitGas) {
        QVERIFY(L.Device(2).OutputFixed());
        P.Abort();
        QVERIFY(L.WaitPhase(TPhase::Done));
    }
    if (verdict.isEmpty()) {
        QCOMPARE(Refused.size(), 1);
        QVERIFY2(Refused[0][0].toString().contains(reason), qPrintable(Refused[0][0].toString()));
    } else {
        QCOMPARE(Refused.size(), 0);
        QCOMPARE(P.Record().Verdict, verdict);
        QVERIFY2(P.Record().Reason.contains(reason), qPrintable(P.Record().Reason));
    }
    QCOMPARE(Shown(L.WritesOn(2)),
             Shown(written ? L.FixedAndPutBack(Status) : std::vector<TWritten>()));
    QCOMPARE(L.Device(2).Register(kStatusRegister), Status);
    QCOMPARE(L.RequestsOn(1), 0);
}

QTEST_GUILESS_MAIN(TstCalibrationProcedure)
#include "tst_calibrationprocedure.moc"
