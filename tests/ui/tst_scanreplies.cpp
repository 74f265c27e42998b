#include "WindowOnSimBus.h"

#include <QCheckBox>

namespace {

QStringList AddressItems(const TWindowOnSimBus& F) {
    QStringList Items;
    for (int i = 0; i < F.Form->CBAddr->count(); ++i)
        Items << F.Form->CBAddr->itemText(i);
    return Items;
}

// Addresses probed, in the order the probes reached the line; the reads that then ask a found
// instrument's kind are not among them.
QList<int> Probed(const TWindowOnSimBus& F) {
    QList<int> Seen;
    for (const TSeenRequest& R : F.Requests)
        if (R.Function == 3 && R.Word == kCommonWindow)
            Seen << R.Address;
    return Seen;
}

} // namespace

// The scan finds the instruments that answer, and only those: with its own timing and with
// the quick scan's.
class TstScanReplies : public QObject {
    Q_OBJECT
private slots:
    void lateReplyIsNotTheNextAddress();
    void quickScanFindsTheInstruments();
    void quickScanStops();
};

// Address 1 answers 1.1 s late, while the tick of 1 s already probes address 2, where there is
// no instrument: that reply is not address 2's.
void TstScanReplies::lateReplyIsNotTheNextAddress() {
    TWindowOnSimBus F(3);
    QVERIFY(F.Opened);
    F.Bus.SetFault(1, {SimFault::Delay, 1100});
    F.Form->SBtFindClick(F.Form->SBtFind);
    QVERIFY(QTest::qWaitFor([&] { return F.Form->FErrCount == 2; }, 4000));
    F.Form->SBtFindClick(F.Form->SBtFind);
    QVERIFY(!F.Form->FScanning);
    QCOMPARE(Probed(F), (QList<int>{1, 2}));
    QCOMPARE(F.Form->FRxCount, 0);
    QCOMPARE(F.Panel(3), QStringLiteral("Найдено приборов: 0"));
    QCOMPARE(AddressItems(F), QStringList{"1"});
}

// From address 19 on the scan is moved on to 241, so that a generous time-out keeps it short.
void TstScanReplies::quickScanFindsTheInstruments() {
    TWindowOnSimBus F(1);
    QVERIFY(F.Opened);
    F.AddDevice(5, 3);
    F.AddDevice(17, 1);
    F.AddDevice(247, 2);
    F.Form->FScanTimeout = 300;
    F.Form->SBtFindClick(F.Form->SBtFind);
    QVERIFY(F.Form->FScanning);
    QVERIFY(!F.Form->TimerAuto->isActive());
    QVERIFY(QTest::qWaitFor([&] { return F.Form->FScanAddr == 19; }, 30000));
    F.Form->FScanAddr = 240;
    QVERIFY(QTest::qWaitFor([&] { return !F.Form->FScanning; }, 30000));
    QList<int> Expected;
    for (int Address = 1; Address <= 19; ++Address)
        Expected << Address;
    for (int Address = 241; Address <= 247; ++Address)
        Expected << Address;
    QCOMPARE(Probed(F), Expected);
    QCOMPARE(AddressItems(F), (QStringList{"1", "5", "17", "247"}));
    QCOMPARE(F.Form->FRxCount, 4);
    QCOMPARE(F.Form->FTxCount, 26);
    QCOMPARE(F.Panel(3), QStringLiteral("Найдено приборов: 4"));
    QCOMPARE(F.Panel(2), QStringLiteral("Err: 0"));
    QVERIFY(F.Form->BoxAuto->isEnabled());
}

// "Стоп" ends the quick scan once the probe out is handled; nothing is probed after it.
void TstScanReplies::quickScanStops() {
    TWindowOnSimBus F(1);
    QVERIFY(F.Opened);
    F.Form->FScanTimeout = 300;
    F.Form->SBtFindClick(F.Form->SBtFind);
    QVERIFY(QTest::qWaitFor([&] { return F.Form->FScanAddr >= 3; }, 4000));
    F.Form->SBtFindClick(F.Form->SBtFind);
    QVERIFY(!F.Form->FScanning);
    // Nothing is left to send a probe: no tick, no exchange, and the next-probe call already
    // queued finds the scan over.
    const int Sent = F.Form->FTxCount;
    QVERIFY(!F.Form->TimerAuto->isActive());
    QVERIFY(!F.Form->MB->FBusy);
    QCoreApplication::processEvents();
    QCOMPARE(F.Form->FTxCount, Sent);
    QCOMPARE(F.Panel(3), QStringLiteral("Найдено приборов: 1"));
    QCOMPARE(AddressItems(F), QStringList{"1"});
}

QTEST_MAIN(TstScanReplies)
#include "tst_scanreplies.moc"
