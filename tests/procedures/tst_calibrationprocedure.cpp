#include "../TwoSimLines.h"
#include "CalibrationProcedure.h"
#include "CommandRegisters.h"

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

// Any request as it reached a line: when, and what the instrument's gas reading was then.
struct TExchange {
    int Function;
    int Register;
    int Value;
    qint64 Ms;
    int Gas;
};

// Writes in words, so that a mismatch shows them.
QStringList Shown(const std::vector<TWritten>& Writes) {
    QStringList Words;
    for (const TWritten& W : Writes)
        Words << QStringLiteral("%1 := 0x%2").arg(W.Register).arg(W.Value, 4, 16, QLatin1Char('0'));
    return Words;
}

// An MB4 at address 1 on COM1 and one of the given kind on COM2, their time 40 times faster,
// and the gas reading of each line's instrument as each request reached it. No window: the
// procedures run on the bus service of the process alone.
class TCalibrationLines : public TTwoSimLines {
public:
    explicit TCalibrationLines(int KindOnCom2) {
        for (int Com : {1, 2}) {
            SimBus& Line = this->Line(Com);
            Line.AddDevice(1, Com == 1 ? kMb4 : KindOnCom2);
            Line.SetTimeScale(40);
            Line.SetLive(true);
            QObject::connect(&Line, &SimBus::RequestReceived, &Line, [this, Com] {
                GasSeen[std::size_t(Com - 1)].push_back(Device(Com).Register(kGasWord));
            });
        }
    }

    SimDevice& Device(int Com) { return *Line(Com).Device(1); }
    // The instrument is alone at its address: its writes are shown without it.
    std::vector<TWritten> WritesOn(int Com) const {
        std::vector<TWritten> Written;
        for (const TSeenWrite& W : Writes(Com))
            Written.push_back({W.Register, W.Value});
        return Written;
    }
    int RequestsOn(int Com) const { return int(Frames(Com).size()); }
    // The reads and single-register writes that reached COMn, with the gas reading of each.
    std::vector<TExchange> WireOf(int Com) const {
        std::vector<TExchange> Wire;
        const std::vector<TSeenFrame>& Seen = Frames(Com);
        for (std::size_t I = 0; I < Seen.size(); ++I)
            if (Seen[I].Bytes.size() == 8)
                Wire.push_back({Seen[I].Function(), FrameWord(Seen[I].Bytes, 2),
                                FrameWord(Seen[I].Bytes, 4), Seen[I].Ms,
                                GasSeen[std::size_t(Com - 1)][I]});
        return Wire;
    }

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
    TCalibrationProcedure& Start(int Com, const TCalibrationSetup& Setup = BumpTest()) {
        Procedure = std::make_unique<TCalibrationProcedure>(
            On(Com), kMb4, QStringLiteral("COM%1").arg(Com), Setup);
        Procedure->Start();
        return *Procedure;
    }

    bool WaitPhase(TPhase Phase, int Ms = 30000) {
        return QTest::qWaitFor([&] { return Procedure->Phase() == Phase; }, Ms);
    }

    // Waits for the end, COMn's gas taken away once the clear-down asks for that.
    bool End(int Com) {
        return QTest::qWaitFor(
            [&] {
                if (Procedure->Phase() == TPhase::ClearDown)
                    Device(Com).ApplyGas(0);
                return Procedure->Phase() == TPhase::Done;
            },
            30000);
    }

    // The fixing of the output and its put-back, as the instrument's status word was found.
    std::vector<TWritten> FixedAndPutBack(quint16 Status) const {
        return {{kStatusRegister, Status | kOutputFixedBit}, {kStatusRegister, Status}};
    }

    // Ends before the bus, which its commands are queued on.
    std::unique_ptr<TCalibrationProcedure> Procedure;

private:
    static constexpr int kGasWord = 2; // the gas reading of an MB4
    // The gas reading as each of Frames(Com) reached its line.
    std::array<std::vector<int>, 2> GasSeen;
};

} // namespace

class TstCalibrationProcedure : public QObject {
    Q_OBJECT
private slots:
    void writesOnlyToItsOwnInstrument_data();
    void writesOnlyToItsOwnInstrument();
    void firstWriteOutcomes_data();
    void firstWriteOutcomes();
    void outputHeldThroughCalibration();
    void clearDownBeforeRelease_data();
    void clearDownBeforeRelease();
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
    TCalibrationLines L(kMb4);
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
    QVERIFY(L.End(com));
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
    TCalibrationLines L(kind);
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
        [&] { return P.Phase() == TPhase::Done || P.Phase() == TPhase::WaitGas; }, 30000));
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

// A calibration on an MB4, whose fixed output would take the zero and span as currents to drive:
// on the wire, from the first write to the release, the status word keeps its fixed bit but for
// a release, the command and the fixing again, one right after the other; the command waits for
// the engineer's word that the controller's alarm is inhibited, and the release at the end for
// the gas to be gone.
void TstCalibrationProcedure::outputHeldThroughCalibration() {
    constexpr int kThreshold1 = 1000;
    constexpr qint64 kTripleMs = 500;
    TCalibrationLines L(kMb4);
    QVERIFY(L.Opened);
    TCalibrationSetup Setup = TCalibrationLines::BumpTest();
    Setup.Mode = TCalibrationMode::Calibration;
    const quint16 Status = L.Device(1).Register(kStatusRegister);
    TCalibrationProcedure& P = L.Start(1, Setup);
    QVERIFY(L.WaitPhase(TPhase::WaitGas));
    P.Next(); // zero gas is on
    QVERIFY(L.WaitPhase(TPhase::Confirm));
    QVERIFY(P.AsksControllerInhibit());
    P.Next();
    QTest::qWait(300);
    QCOMPARE(P.Phase(), TPhase::Confirm);
    QCOMPARE(L.WritesOn(1).size(), std::size_t(1));
    P.ConfirmControllerInhibited();
    P.Next();
    QVERIFY(L.WaitPhase(TPhase::WaitGas));
    L.Device(1).ApplyGas(2500);
    P.Next();
    QVERIFY(L.WaitPhase(TPhase::Confirm));
    P.Next();
    for (const double Ma : {4.0, 20.0}) {
        QVERIFY(L.WaitPhase(TPhase::LoopShown));
        P.SetMeter(Ma);
        P.Next();
    }
    QVERIFY(L.WaitPhase(TPhase::ClearDown));
    QTest::qWait(1500); // the gas still on
    QCOMPARE(P.Phase(), TPhase::ClearDown);
    QVERIFY(L.Device(1).OutputFixed());
    QVERIFY(L.End(1));
    QCOMPARE(P.Record().Verdict, QStringLiteral("Годен"));
    QVERIFY2(P.Record().Inhibited.contains("контроллере"), qPrintable(P.Record().Inhibited));

    const std::vector<TExchange>& Wire = L.WireOf(1);
    const auto IsWrite = [](const TExchange& E) { return E.Function == 6; };
    const auto First = std::find_if(Wire.begin(), Wire.end(), IsWrite);
    const auto Last = std::find_if(Wire.rbegin(), Wire.rend(), IsWrite).base() - 1;
    QVERIFY(First < Last);
    QCOMPARE(Last->Register, int(kStatusRegister));
    QCOMPARE(Last->Value, int(Status));
    QVERIFY2(Last->Gas < kThreshold1, qPrintable(QString::number(Last->Gas)));
    QStringList Commands;
    for (auto It = First; It != Last; ++It) {
        if (!IsWrite(*It) || It->Register != kStatusRegister || (It->Value & kOutputFixedBit))
            continue;
        QVERIFY2(Last - It >= 2, "a release with no command and fixing after it");
        const TExchange& Command = *(It + 1);
        const TExchange& Fixed = *(It + 2);
        QVERIFY(IsWrite(Command) && Command.Register == kCurrentSetRegister);
        QVERIFY(IsWrite(Fixed) && Fixed.Register == kStatusRegister &&
                (Fixed.Value & kOutputFixedBit));
        QVERIFY2(Fixed.Ms - It->Ms < kTripleMs, qPrintable(QString::number(Fixed.Ms - It->Ms)));
        Commands << QString::number(Command.Value, 16);
        It += 2;
    }
    QCOMPARE(Commands, QStringList({QString::number(kZeroCode, 16), QString::number(2500, 16)}));
}

void TstCalibrationProcedure::clearDownBeforeRelease_data() {
    QTest::addColumn<int>("applied"); // the gas on the sensor
    QTest::addColumn<bool>("abort"); // Прервать on the gas; else the bump test fails by itself
    QTest::addColumn<QString>("reason"); // the engineer releases before the gas is gone
    QTest::addColumn<QString>("verdict");
    QTest::newRow("aborted on the gas") << 2500 << true << ""
                                        << "Прервано";
    QTest::newRow("bump test failed") << 1800 << false << ""
                                      << "Не годен";
    QTest::newRow("released with a reason") << 2500 << true << "баллон не закрывается"
                                            << "Прервано";
}

// However a bump test ends with gas on the sensor, the output stays fixed until the reading has
// fallen below threshold 1 and settled there, or the engineer gives a reason to release it.
void TstCalibrationProcedure::clearDownBeforeRelease() {
    QFETCH(int, applied);
    QFETCH(bool, abort);
    QFETCH(QString, reason);
    QFETCH(QString, verdict);
    constexpr int kThreshold1 = 1000;
    TCalibrationLines L(kMb4);
    QVERIFY(L.Opened);
    TCalibrationSetup Setup = TCalibrationLines::BumpTest();
    Setup.Rule.LimitSeconds = 3;
    const quint16 Status = L.Device(1).Register(kStatusRegister);
    TCalibrationProcedure& P = L.Start(1, Setup);
    QVERIFY(L.WaitPhase(TPhase::WaitGas));
    L.Device(1).ApplyGas(quint16(applied));
    P.Next();
    QVERIFY(L.WaitPhase(TPhase::Watching));
    QTRY_VERIFY(L.Device(1).Register(GasRegister(kMb4)) > 1500);
    if (abort)
        P.Abort();
    QVERIFY(L.WaitPhase(TPhase::ClearDown));
    P.Abort();
    P.ReleaseAnyway(QStringLiteral("  "));
    QTest::qWait(1500);
    QCOMPARE(P.Phase(), TPhase::ClearDown);
    QVERIFY(L.Device(1).OutputFixed());
    if (reason.isEmpty()) {
        QVERIFY(L.End(1));
    } else {
        P.ReleaseAnyway(reason);
        QVERIFY(L.WaitPhase(TPhase::Done));
    }
    QCOMPARE(P.Record().Verdict, verdict);
    QCOMPARE(Shown(L.WritesOn(1)), Shown(L.FixedAndPutBack(Status)));
    QVERIFY(!L.Device(1).OutputFixed());
    const int GasAtRelease = L.WireOf(1).back().Gas;
    QVERIFY2(reason.isEmpty() ? GasAtRelease < kThreshold1 : GasAtRelease >= kThreshold1,
             qPrintable(QString::number(GasAtRelease)));
    QVERIFY2(P.Record().Reason.contains(reason), qPrintable(P.Record().Reason));
}

QTEST_GUILESS_MAIN(TstCalibrationProcedure)
#include "tst_calibrationprocedure.moc"
