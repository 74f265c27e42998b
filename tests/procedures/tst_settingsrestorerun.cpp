#include "BusService.h"
#include "InstrumentHandle.h"
#include "Instruments.h"
#include "PortNames.h"
#include "SettingsBackup.h"
#include "SettingsRestoreRun.h"
#include "SimBus.h"

#include <QSignalSpy>
#include <QtTest>

#include <vector>

namespace {

constexpr int kMb4 = 3;
// Kind 3's magnetic calibration gas and thresholds.
constexpr quint8 kMagnet = 7;
constexpr quint8 kLimit1 = 8;
constexpr quint8 kLimit2 = 9;

// A single-register write as it reached a line.
struct TWrite {
    int Address;
    int Register;
    int Value;
    bool operator==(const TWrite& Other) const {
        return Address == Other.Address && Register == Other.Register && Value == Other.Value;
    }
};

// Two simulated lines, COM1 and COM2, each with an MB4 at address 1, and the bus service of
// the process over both; no window. The instruments start with thresholds 1,00 and 5,00.
class TTwoLines {
public:
    TTwoLines() {
        QString Error;
        Opened = A.Open(Error) && B.Open(Error);
        SetPortPath(1, A.SlavePath());
        SetPortPath(2, B.SlavePath());
        for (SimBus* Line : {&A, &B}) {
            SimDevice& Device = Line->AddDevice(1, kMb4);
            Device.SetRegister(kLimit1, 100);
            Device.SetRegister(kLimit2, 500);
        }
        Watch(A, WritesA);
        Watch(B, WritesB);
    }
    ~TTwoLines() { ClearPortPaths(); }

    // Saved: gas 25,00 as the instruments hold it, thresholds 10,00 and 20,00.
    static TSettingsBackup Saved() {
        return {kMb4,
                QStringLiteral("26300001"),
                QDateTime::currentDateTime(),
                {{kMagnet, 2500}, {kLimit1, 1000}, {kLimit2, 2000}}};
    }
    // Restores Saved() onto COM1's instrument; Why the run ended.
    QString Restore(TSettingsRestoreRun& Run) {
        QSignalSpy Finished(&Run, &TSettingsRestoreRun::Finished);
        Run.Start();
        if (!QTest::qWaitFor([&] { return Finished.count() > 0; }, 5000))
            qFatal("the run never ended");
        QTest::qWait(20);
        if (Finished.count() != 1 || Run.Running())
            qFatal("the run ended %d times", int(Finished.count()));
        return Finished.front().front().toString();
    }
    // The instrument at address 1 on COM1.
    TInstrumentHandle OnA() { return {Bus, A.SlavePath(), 1}; }
    static QString StateText(const TSettingsRestoreRun& Run, quint8 Register) {
        return TSettingsRestoreRun::StateText(Run.StateOf(Register));
    }

    bool Opened = false;
    SimBus A;
    SimBus B;
    TInstruments Instruments;
    TBusService Bus{Instruments};
    std::vector<TWrite> WritesA;
    std::vector<TWrite> WritesB;

private:
    static void Watch(SimBus& Line, std::vector<TWrite>& Writes) {
        QObject::connect(&Line, &SimBus::RequestReceived, &Line, [&Writes](const QByteArray& F) {
            if (F.size() == 8 && F[1] == 6)
                Writes.push_back({quint8(F[0]), quint8(F[2]) << 8 | quint8(F[3]),
                                  quint8(F[4]) << 8 | quint8(F[5])});
        });
    }
};

} // namespace

class TstSettingsRestoreRun : public QObject {
    Q_OBJECT
private slots:
    void restoresOnlyTheHandlesInstrument();
    void wordNotKeptByInstrument();
    void failureStopsTheRun_data();
    void failureStopsTheRun();
};

// Both thresholds lower than saved: threshold 2 must go first. The same address on COM2
// hears nothing, and its words stay as they were.
void TstSettingsRestoreRun::restoresOnlyTheHandlesInstrument() {
    TTwoLines L;
    QVERIFY(L.Opened);
    TSettingsRestoreRun Run(L.OnA(), TTwoLines::Saved());
    QCOMPARE(L.Restore(Run), QString());
    QCOMPARE(L.WritesA, (std::vector<TWrite>{{1, kLimit2, 2000}, {1, kLimit1, 1000}}));
    QCOMPARE(L.A.Device(1)->Register(kLimit1), 1000);
    QCOMPARE(L.A.Device(1)->Register(kLimit2), 2000);
    QCOMPARE(L.StateText(Run, kMagnet), QStringLiteral("совпадает"));
    QCOMPARE(L.StateText(Run, kLimit1), QStringLiteral("записано"));
    QCOMPARE(L.StateText(Run, kLimit2), QStringLiteral("записано"));
    QCOMPARE(Run.Differing(), 0);

    QVERIFY(L.WritesB.empty());
    QCOMPARE(L.B.Device(1)->Register(kLimit1), 100);
    QCOMPARE(L.B.Device(1)->Register(kLimit2), 500);
    QVERIFY(!L.Instruments.Find(L.B.SlavePath(), 1));
}

// The instrument answers the write of threshold 2 but keeps another word: the read-back shows
// it, and the run goes on with the words the instrument holds.
void TstSettingsRestoreRun::wordNotKeptByInstrument() {
    TTwoLines L;
    QVERIFY(L.Opened);
    L.A.Device(1)->SetRegister(kLimit1, 1000);
    QObject::connect(&L.A, &SimBus::ReplySent, &L.A, [&] {
        if (L.A.Device(1)->Register(kLimit2) == 2000)
            L.A.Device(1)->SetRegister(kLimit2, 1800);
    });
    TSettingsRestoreRun Run(L.OnA(), TTwoLines::Saved());
    QCOMPARE(L.Restore(Run), QString());
    QCOMPARE(L.WritesA, (std::vector<TWrite>{{1, kLimit2, 2000}}));
    QCOMPARE(Run.Now()[kLimit2], quint16(1800));
    QCOMPARE(L.StateText(Run, kLimit2), QStringLiteral("не принято прибором"));
    QCOMPARE(L.StateText(Run, kLimit1), QStringLiteral("совпадает"));
    QCOMPARE(Run.Differing(), 1);
}

void TstSettingsRestoreRun::failureStopsTheRun_data() {
    QTest::addColumn<bool>("journalRefuses");
    QTest::addColumn<int>("reached"); // writes that reached the line
    QTest::addColumn<QString>("cause");

    QTest::newRow("journal not written") << true << 0 << QStringLiteral("журнал не записан");
    QTest::newRow("instrument refuses") << false << 1 << QStringLiteral("Ошибка 04");
}

// The first write that fails ends the run with its reason; nothing after it is written.
void TstSettingsRestoreRun::failureStopsTheRun() {
    QFETCH(bool, journalRefuses);
    QFETCH(int, reached);
    QFETCH(QString, cause);
    TTwoLines L;
    QVERIFY(L.Opened);
    if (journalRefuses)
        L.Bus.JournalBefore = [](const TBusWriteNote&) { return false; };
    else
        QObject::connect(&L.A, &SimBus::RequestReceived, &L.A, [&](const QByteArray& F) {
            if (F.size() > 1 && F[1] == 6)
                L.A.SetFault(1, {SimFault::Exception, 4});
        });
    TSettingsRestoreRun Run(L.OnA(), TTwoLines::Saved());
    const QString Why = L.Restore(Run);
    QVERIFY2(Why.startsWith(QStringLiteral("Запись остановлена на «Порог №2, %об»")) &&
                 Why.contains(cause),
             qPrintable(Why));
    QCOMPARE(Run.Stopped(), Why);
    QCOMPARE(int(L.WritesA.size()), reached);
    QCOMPARE(L.A.Device(1)->Register(kLimit1), 100);
    QCOMPARE(L.A.Device(1)->Register(kLimit2), 500);
    QCOMPARE(L.StateText(Run, kLimit1), QStringLiteral("отличается"));
    QCOMPARE(L.StateText(Run, kLimit2), QStringLiteral("отличается"));
}

QTEST_MAIN(TstSettingsRestoreRun)
#include "tst_settingsrestorerun.moc"
