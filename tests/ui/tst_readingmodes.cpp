#include "WindowOnSimBus.h"

#include "StringGrid.h"
#include "ValueTexts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

namespace {

QStringList AddressItems(const TWindowOnSimBus& F) {
    QStringList Items;
    for (int i = 0; i < F.Form->CBAddr->count(); ++i)
        Items << F.Form->CBAddr->itemText(i);
    return Items;
}

// The controls a scan locks.
std::vector<QWidget*> ScanLocked(const TWindowOnSimBus& F) {
    const TMForm& W = *F.Form;
    return {W.SBtGo,       W.GBPort,       W.GBDev,  W.BoxAuto,     W.SBtRead,
            W.BtInit,      W.BtZero,       W.BtCalb, W.SBtWrLimit1, W.SBtWrLimit2,
            W.SBtWrMagnet, W.SBtWrCurrent, W.GBCur};
}

bool AllEnabled(const std::vector<QWidget*>& Controls, bool Enabled) {
    return std::all_of(Controls.begin(), Controls.end(),
                       [&](QWidget* W) { return W->isEnabled() == Enabled; });
}

// One scan step for the next address, as a tick of TimerAuto makes it.
bool ScanStep(TWindowOnSimBus& F, int Address) {
    F.Form->FScanAddr = quint8(Address - 1);
    F.Form->TimerAutoTimer(F.Form->TimerAuto);
    return F.WaitOutcome();
}

// Starts a scan whose probe of address 2 the instrument there answers with exception 5 only,
// and makes that probe: true once its first failure is handled and the exchange is still open.
bool ScanToAcknowledgedProbe(TWindowOnSimBus& F) {
    F.AddDevice(2, 3);
    F.Bus.SetFault(2, {SimFault::AckThenSilence, 0});
    F.Form->FScanInterval = 3600 * 1000; // the test makes the ticks
    F.Form->SBtFindClick(F.Form->SBtFind);
    if (!F.WaitOutcome())
        return false;
    F.Form->TimerAutoTimer(F.Form->TimerAuto);
    return QTest::qWaitFor([&] { return F.Form->FErrCount == 1; }, 2000) && F.Form->MB->FBusy;
}

} // namespace

class TestReadingModes : public QObject {
    Q_OBJECT

private slots:
    void singleReadFromAddressField();
    void polling();
    void scan_data();
    void scan();
    void stopWaitsForOutstandingProbe();
    void scanProbesAgainWhileInstrumentAsksForTime();
    void stopWaitsForAcknowledgedProbe();
    void secondStopWhileWaitingIgnored();
    void scanNotStartedWhenPortFails();
    void windowClosedWhileStopWaits();
};

// "Читать" reads the kind's window from the address in the field.
void TestReadingModes::singleReadFromAddressField() {
    TWindowOnSimBus F(1);
    F.AddDevice(5, 1);
    F.Form->CBAddr->setEditText(QStringLiteral("5"));

    F.Form->SBtRead->click();
    QVERIFY(F.WaitOutcome());
    QCOMPARE(F.Reads(), (std::vector<std::pair<int, int>>{{5, 9}}));
    QCOMPARE(F.Panel(3), QStringLiteral("№5: Ok"));
}

// Polling reads every 2 s with "Читать" greyed out, and the next poll after a change of kind
// reads the new kind's window.
void TestReadingModes::polling() {
    TWindowOnSimBus F(3);
    F.KindUntold(1);

    F.Form->BoxAuto->click();
    QVERIFY(F.Form->TimerAuto->isActive());
    QCOMPARE(F.Form->TimerAuto->interval(), 2000);
    QVERIFY(!F.Form->SBtRead->isEnabled());
    QVERIFY(F.Reads().empty());
    QTRY_COMPARE_WITH_TIMEOUT(F.Form->FRxCount, 1, 3000);

    F.Form->CBDev->setCurrentIndex(5);
    F.Form->CBDevChange(F.Form->CBDev);
    F.Form->TimerAutoTimer(F.Form->TimerAuto);
    QVERIFY(F.WaitOutcome());
    QCOMPARE(F.Reads(), (std::vector<std::pair<int, int>>{{1, 13}, {1, 11}}));

    F.Form->BoxAuto->click();
    QVERIFY(!F.Form->TimerAuto->isActive());
    QVERIFY(F.Form->SBtRead->isEnabled());
}

void TestReadingModes::scan_data() {
    QTest::addColumn<QList<int>>("answering");
    QTest::addColumn<bool>("polling");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("instruments at 3 and 17")
        << QList<int>{3, 17} << false << QStringList{QStringLiteral("3"), QStringLiteral("17")};
    QTest::newRow("none, started while polling")
        << QList<int>{} << true << QStringList{QStringLiteral("1")};
}

// A scan lists the instruments that answer, draws each one's values as it answers, leaves the
// "Фиксировать" box alone, and switches polling off for good.
void TestReadingModes::scan() {
    QFETCH(QList<int>, answering);
    QFETCH(bool, polling);
    QFETCH(QStringList, items);

    TWindowOnSimBus F(3);
    F.Bus.SetFault(1, {SimFault::Silence, 0});
    for (int Address : answering)
        F.AddDevice(Address, 3).SetRegister(1, 0x0401);
    if (polling)
        F.Form->BoxAuto->click();
    F.Form->FScanInterval = 3600 * 1000; // the test makes the ticks

    F.Form->SBtFind->click();
    QVERIFY(F.Form->FScanning);
    QCOMPARE(F.Form->SBtFind->text(), QStringLiteral("Стоп"));
    QVERIFY(!F.Form->BoxAuto->isChecked());
    QVERIFY(AllEnabled(ScanLocked(F), false));
    QVERIFY(F.Form->SBtFind->isEnabled());
    QCOMPARE(F.Form->TimerAuto->interval(), F.Form->FScanInterval);
    QCOMPARE(F.Form->CBAddr->count(), 0);
    QCOMPARE(F.Form->CBAddr->currentText(), QString());
    QVERIFY(F.WaitOutcome());
    QCOMPARE(F.Panel(3), QStringLiteral("№1"));

    for (int Address : answering) {
        QVERIFY(ScanStep(F, Address));
        QCOMPARE(F.Panel(3), QStringLiteral("№%1: Ok").arg(Address));
        QCOMPARE(F.Form->CBAddr->currentText(), QString::number(Address));
    }
    QVERIFY(!F.Form->BoxFix->isChecked());

    F.Form->FScanAddr = 247;
    F.Form->TimerAutoTimer(F.Form->TimerAuto);
    QVERIFY(!F.Form->FScanning);
    QCOMPARE(F.Form->FScanAddr, quint8(248));
    QCOMPARE(AddressItems(F), items);
    QCOMPARE(F.Form->CBAddr->currentText(), items.back());
    QCOMPARE(F.Form->FFoundCount, int(answering.size()));
    QCOMPARE(F.Panel(3), QStringLiteral("Найдено приборов: %1").arg(answering.size()));
    QCOMPARE(F.Form->SBtFind->text(), QStringLiteral("Найти"));
    QVERIFY(AllEnabled(ScanLocked(F), true));
    QVERIFY(!F.Form->BoxAuto->isChecked());
    QVERIFY(!F.Form->TimerAuto->isActive());
    if (!answering.isEmpty()) {
        const TValueTexts Texts = ValueTexts(3, RegImage);
        QCOMPARE(F.Form->Grid->Cells(1, 0), *Texts[0]);
        QCOMPARE(RegImage[5], F.Bus.Device(answering.back())->Register(5));
    }

    // The failed probes are not counted further: panel 2 shows the count set back, the other
    // panels keep theirs, and the next failure counts from there.
    QCOMPARE(F.Form->FErrCount, 0);
    QCOMPARE(F.Panel(2), QStringLiteral("Err: 0"));
    QCOMPARE(F.Panel(0), QStringLiteral("Tx: %1").arg(F.Form->FTxCount));
    QCOMPARE(F.Panel(1), QStringLiteral("Rx: %1").arg(answering.size()));
    F.Form->CBAddr->setEditText(QStringLiteral("1"));
    F.Form->SBtReadClick(F.Form->SBtRead);
    QVERIFY(F.WaitOutcome());
    QCOMPARE(F.Panel(2), QStringLiteral("Err: 1"));
    QCOMPARE(F.Panel(3), QStringLiteral("№1: Нет связи"));
}

// "Стоп" while a probe is out ends the scan only once that probe's answer is handled. That it
// waits asleep is a figure of reading_bench, which load cannot turn into a failure.
void TestReadingModes::stopWaitsForOutstandingProbe() {
    TWindowOnSimBus F(3);
    F.AddDevice(2, 3);
    F.Bus.SetFault(2, {SimFault::Delay, 300});
    F.Form->FScanInterval = 50;

    F.Form->SBtFind->click();
    QVERIFY(QTest::qWaitFor([&] { return F.Form->FScanAddr == 2; }, 2000));
    QVERIFY(F.Form->FPending);

    QElapsedTimer Wall;
    Wall.start();
    F.Form->SBtFind->click();
    const qint64 WallMs = Wall.elapsed();

    QVERIFY(!F.Form->FScanning);
    QVERIFY(!F.Form->FPending);
    QCOMPARE(F.Form->FFoundCount, 2);
    QCOMPARE(AddressItems(F), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(F.Form->CBAddr->currentText(), QStringLiteral("2"));
    QCOMPARE(F.Panel(3), QStringLiteral("Найдено приборов: 2"));
    QVERIFY(!F.Form->TimerAuto->isActive());
    QVERIFY2(WallMs >= 100, qPrintable(QStringLiteral("stop took %1 ms").arg(WallMs)));
}

// An instrument that asks for more time keeps the exchange open after its first failure; the
// next tick then leaves the address for later instead of skipping it.
void TestReadingModes::scanProbesAgainWhileInstrumentAsksForTime() {
    TWindowOnSimBus F(3);
    QVERIFY(ScanToAcknowledgedProbe(F));
    F.Form->TimerAutoTimer(F.Form->TimerAuto);
    QCOMPARE(F.Form->FScanAddr, quint8(2));
    QCOMPARE(F.Form->FTxCount, 2);

    QVERIFY(F.WaitOutcome());
    F.Form->TimerAutoTimer(F.Form->TimerAuto);
    QCOMPARE(F.Form->FScanAddr, quint8(3));
    QTRY_COMPARE_WITH_TIMEOUT(F.Reads().back().first, 3, 1000);
    F.Form->SBtFindClick(F.Form->SBtFind);
    QCOMPARE(F.Form->FErrCount, 0);
}

// A probe answered with exception 5 stays open until its time-out; "Стоп" waits for that too,
// so the late failure neither overwrites the scan's result nor counts after it.
void TestReadingModes::stopWaitsForAcknowledgedProbe() {
    TWindowOnSimBus F(3);
    QVERIFY(ScanToAcknowledgedProbe(F));

    F.Form->SBtFindClick(F.Form->SBtFind);
    QVERIFY(!F.Form->FScanning);
    QVERIFY(!F.Form->MB->FBusy);
    QCOMPARE(F.Form->FErrCount, 0);
    QCOMPARE(F.Panel(2), QStringLiteral("Err: 0"));
    QCOMPARE(F.Panel(3), QStringLiteral("Найдено приборов: 1"));
}

// "Стоп" pressed again while the first one waits adds nothing: the scan ends once, and the
// address list holds a single "1".
void TestReadingModes::secondStopWhileWaitingIgnored() {
    TWindowOnSimBus F(3);
    F.Bus.SetFault(1, {SimFault::Silence, 0});
    F.Form->FScanInterval = 3600 * 1000;
    F.Form->SBtFindClick(F.Form->SBtFind);
    QVERIFY(F.Form->FPending);
    QTimer::singleShot(50, &F.Bus, [&] { F.Form->SBtFind->click(); });
    // Should the stop never end, the window goes and the check below fails.
    QTimer::singleShot(3000, &F.Bus, [&] {
        F.Dlg.reset();
        F.Form.reset();
    });

    F.Form->SBtFind->click();
    QVERIFY(F.Form);
    QVERIFY(!F.Form->FScanning);
    QCOMPARE(AddressItems(F), QStringList{QStringLiteral("1")});
    QCOMPARE(F.Form->CBAddr->currentText(), QStringLiteral("1"));
    QCOMPARE(F.Panel(3), QStringLiteral("Найдено приборов: 0"));
}

// A scan whose first probe cannot be sent changes nothing: polling goes on.
void TestReadingModes::scanNotStartedWhenPortFails() {
    TWindowOnSimBus F(3);
    F.Form->CBAddr->addItem(QStringLiteral("9"));
    F.Form->BoxAuto->click();
    SetPortPath(1, QStringLiteral("/nonexistent/tty"));

    F.Form->SBtFind->click();
    QCOMPARE(F.Boxes.size(), 1);
    QVERIFY(!F.Form->FScanning);
    QCOMPARE(F.Form->SBtFind->text(), QStringLiteral("Найти"));
    QCOMPARE(AddressItems(F), (QStringList{QStringLiteral("1"), QStringLiteral("9")}));
    QCOMPARE(F.Form->CBAddr->currentText(), QStringLiteral("1"));
    QVERIFY(F.Form->BoxAuto->isChecked());
    QVERIFY(F.Form->TimerAuto->isActive());
    QCOMPARE(F.Form->TimerAuto->interval(), 2000);
    QVERIFY(AllEnabled({F.Form->SBtGo, F.Form->GBPort, F.Form->GBDev, F.Form->BoxAuto}, true));
    QCOMPARE(F.Panel(3), QStringLiteral("COM1: Не могу открыть порт!"));
}

// The program ends while "Стоп" waits: the wait ends with the window, and nothing of the
// window is touched afterwards.
void TestReadingModes::windowClosedWhileStopWaits() {
    TWindowOnSimBus F(3);
    F.Bus.SetFault(1, {SimFault::Silence, 0});
    TMForm* Form = F.Form.get();
    Form->SBtFindClick(Form->SBtFind);
    QVERIFY(Form->FPending);
    QTimer::singleShot(50, &F.Bus, [&] {
        F.Dlg.reset();
        F.Form.reset();
    });

    Form->SBtFindClick(Form->SBtFind);
    QVERIFY(!F.Form);
}

QTEST_MAIN(TestReadingModes)
#include "tst_readingmodes.moc"
