#include "../TwoSimLines.h"
#include "SettingsBackup.h"
#include "SettingsRestoreRun.h"

#include <QSignalSpy>
#include <QtTest>

#include <vector>

namespace {

constexpr int kMb4 = 3;
// Kind 3's magnetic calibration gas and thresholds.
constexpr quint8 kMagnet = 7;
constexpr quint8 kLimit1 = 8;
constexpr quint8 kLimit2 = 9;

// An MB4 at address 1 on each line, with thresholds 1,00 and 5,00.
class TRestoreLines : public TTwoSimLines {
public:
    TRestoreLines() {
        for (int Com : {1, 2}) {
            SimDevice& Device = Line(Com).AddDevice(1, kMb4);
            Device.SetRegister(kLimit1, 100);
            Device.SetRegister(kLimit2, 500);
        }
    }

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
    static QString StateText(const TSettingsRestoreRun& Run, quint8 Register) {
        return TSettingsRestoreRun::StateText(Run.StateOf(Register));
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
    TRestoreLines L;
    QVERIFY(L.Opened);
    TSettingsRestoreRun Run(L.On(1), TRestoreLines::Saved());
    QCOMPARE(L.Restore(Run), QString());
    QCOMPARE(L.Writes(1), (std::vector<TSeenWrite>{{1, kLimit2, 2000}, {1, kLimit1, 1000}}));
    QCOMPARE(L.Line(1).Device(1)->Register(kLimit1), 1000);
    QCOMPARE(L.Line(1).Device(1)->Register(kLimit2), 2000);
    QCOMPARE(L.StateText(Run, kMagnet), QStringLiteral("совпадает"));
    QCOMPARE(L.StateText(Run, kLimit1), QStringLiteral("записано"));
    QCOMPARE(L.StateText(Run, kLimit2), QStringLiteral("записано"));
    QCOMPARE(Run.Differing(), 0);

    QVERIFY(L.Writes(2).empty());
    QCOMPARE(L.Line(2).Device(1)->Register(kLimit1), 100);
    QCOMPARE(L.Line(2).Device(1)->Register(kLimit2), 500);
    QVERIFY(!L.Instruments.Find(L.PortPath(2), 1));
}

// The instrument answers the write of threshold 2 but keeps another word: the read-back shows
// it, and the run goes on with the words the instrument holds.
void TstSettingsRestoreRun::wordNotKeptByInstrument() {
    TRestoreLines L;
    QVERIFY(L.Opened);
    L.Line(1).Device(1)->SetRegister(kLimit1, 1000);
    QObject::connect(&L.Line(1), &SimBus::ReplySent, &L.Line(1), [&] {
        if (L.Line(1).Device(1)->Register(kLimit2) == 2000)
            L.Line(1).Device(1)->SetRegister(kLimit2, 1800);
    });
    TSettingsRestoreRun Run(L.On(1), TRestoreLines::Saved());
    QCOMPARE(L.Restore(Run), QString());
    QCOMPARE(L.Writes(1), (std::vector<TSeenWrite>{{1, kLimit2, 2000}}));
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
    TRestoreLines L;
    QVERIFY(L.Opened);
    if (journalRefuses)
        L.Bus.JournalBefore = [](const TBusWriteNote&) { return false; };
    else
        QObject::connect(&L.Line(1), &SimBus::RequestReceived, &L.Line(1),
                         [&](const QByteArray& F) {
                             if (F.size() > 1 && F[1] == 6)
                                 L.Line(1).SetFault(1, {SimFault::Exception, 4});
                         });
    TSettingsRestoreRun Run(L.On(1), TRestoreLines::Saved());
    const QString Why = L.Restore(Run);
    QVERIFY2(Why.startsWith(QStringLiteral("Запись остановлена на «Порог №2, %об»")) &&
                 Why.contains(cause),
             qPrintable(Why));
    QCOMPARE(Run.Stopped(), Why);
    QCOMPARE(int(L.Writes(1).size()), reached);
    QCOMPARE(L.Line(1).Device(1)->Register(kLimit1), 100);
    QCOMPARE(L.Line(1).Device(1)->Register(kLimit2), 500);
    QCOMPARE(L.StateText(Run, kLimit1), QStringLiteral("отличается"));
    QCOMPARE(L.StateText(Run, kLimit2), QStringLiteral("отличается"));
}

QTEST_MAIN(TstSettingsRestoreRun)
#include "tst_settingsrestorerun.moc"
