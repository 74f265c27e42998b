#include "FoundItemDelegate.h"
#include "StringGrid.h"
#include "WindowOnSimBus.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// The serial number the simulator gives an instrument.
QString SerialOf(int Kind, int Address) {
    return QString::number(26000000 + Kind * 100000 + Address);
}

} // namespace

class TstInstruments : public QObject {
    Q_OBJECT
private slots:
    void firstContactAsksKind_data();
    void firstContactAsksKind();
    void offeredKindTakenInOneClick();
    void scanFindsEveryKind();
    void valuesSayHowOldTheyAre();
    void portFailureUnticksPolling();
    void waitingCommandGoesWherePressed();
    void rereadNeverReplacesWaitingCommand();
};

void TstInstruments::firstContactAsksKind_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("instrument");
    QTest::addColumn<QString>("command");
    QTest::newRow("right kind, read") << 3 << 3 << "read";
    QTest::newRow("right kind 5, zero") << 5 << 5 << "zero";
    QTest::newRow("MB2 selected, an X-22 read") << 1 << 5 << "read";
    QTest::newRow("X-20 selected, an MB4 switched") << 4 << 3 << "go";
}

// Before the first command to an instrument it is asked its kind. The command then goes out
// under the right kind; under another it is refused, the table stays empty and the window
// says which kind answered.
void TstInstruments::firstContactAsksKind() {
    QFETCH(int, selected);
    QFETCH(int, instrument);
    QFETCH(QString, command);

    TWindowOnSimBus F(selected);
    F.Bus.AddDevice(5, instrument);
    F.Form->CBAddr->setEditText(QStringLiteral("5"));
    if (command == "read")
        F.Form->SBtRead->click();
    else if (command == "zero")
        F.Form->BtZero->click();
    else
        F.Form->SBtGo->click();
    QVERIFY(F.WaitOutcome());

    const TInstrument* Met = F.Form->Instruments.Find(F.Form->PortDevice(), 5);
    QVERIFY(Met && Met->KindAsked);
    QCOMPARE(Met->Kind, std::optional<int>(instrument));
    if (selected == instrument) {
        QCOMPARE(F.Panel(3), QStringLiteral("№5: Ok"));
        QCOMPARE(F.Form->FTxCount, 1);
        if (command == "read")
            QCOMPARE(F.Form->Grid->Cells(1, kSerialRow), SerialOf(instrument, 5));
        QVERIFY(F.Form->BtKind->isHidden());
        return;
    }
    QCOMPARE(F.Form->FTxCount, 0);
    QVERIFY(F.Writes().empty());
    QCOMPARE(F.Form->Grid->Cells(1, kSerialRow), QString());
    QCOMPARE(F.Panel(3), QStringLiteral("№5: это %1, выбран %2")
                             .arg(DevKind(instrument).Item, DevKind(selected).Item));
    QVERIFY(!F.Form->BtKind->isHidden());
}

// The offer selects the kind the instrument told and reads it under that kind.
void TstInstruments::offeredKindTakenInOneClick() {
    TWindowOnSimBus F(1);
    F.Bus.AddDevice(5, 5);
    F.Form->CBAddr->setEditText(QStringLiteral("5"));
    F.Form->SBtRead->click();
    QVERIFY(F.WaitOutcome());
    const std::size_t Probes = F.Reads().size();

    F.Form->BtKind->click();
    QVERIFY(F.WaitOutcome());
    QCOMPARE(F.Form->CBDev->currentIndex(), 5);
    QVERIFY(F.Form->BtKind->isHidden());
    QCOMPARE(F.Panel(3), QStringLiteral("№5: Ok"));
    // Known now: the read goes out at once, with the kind's window.
    QCOMPARE(F.Reads().size(), Probes + 1);
    QCOMPARE(F.Reads().back(), std::make_pair(5, 11));
    QCOMPARE(F.Form->Grid->Cells(1, kSerialRow), SerialOf(5, 5));
}

// The scan reads what every kind has, then asks each find its kind: the list names kind and
// serial number, only the instruments that answered a probe are in it, and choosing one
// selects its kind.
void TstInstruments::scanFindsEveryKind() {
    TWindowOnSimBus F(3);
    F.Forget(1);
    F.Bus.AddDevice(5, 5);
    F.Bus.AddDevice(17, 1);
    F.Form->FScanInterval = 3600 * 1000; // the test makes the ticks
    F.Form->SBtFind->click();
    QVERIFY(F.WaitOutcome());
    for (int Address : {5, 17}) {
        F.Form->FScanAddr = quint8(Address - 1);
        F.Form->TimerAutoTimer(F.Form->TimerAuto);
        QVERIFY(F.WaitOutcome());
    }
    F.Form->SBtFindClick(F.Form->SBtFind);
    QVERIFY(!F.Form->FScanning);

    QCOMPARE(F.Form->FFoundCount, 3);
    const std::vector<std::pair<int, int>> Kinds{{1, 3}, {5, 5}, {17, 1}};
    QCOMPARE(F.Form->CBAddr->count(), int(Kinds.size()));
    for (int Item = 0; Item < F.Form->CBAddr->count(); ++Item) {
        const auto [Address, Kind] = Kinds[std::size_t(Item)];
        QCOMPARE(F.Form->CBAddr->itemText(Item), QString::number(Address));
        QCOMPARE(F.Form->CBAddr->itemData(Item, TFoundItemDelegate::KindRole).toInt(), Kind);
        QCOMPARE(F.Form->CBAddr->itemData(Item, TFoundItemDelegate::DetailRole).toString(),
                 QStringLiteral("%1, № %2").arg(DevKind(Kind).Item, SerialOf(Kind, Address)));
    }
    // The table shows the last find of the kind selected, read as that kind reads it.
    QCOMPARE(F.Form->Grid->Cells(1, kSerialRow), SerialOf(3, 1));

    emit F.Form->CBAddr->activated(1);
    QCOMPARE(F.Form->CBDev->currentIndex(), 5);
}

// After a failed exchange the table's values are greyed and say when they were received; the
// next accepted reply makes them current again.
void TstInstruments::valuesSayHowOldTheyAre() {
    TWindowOnSimBus F(3);
    QVERIFY(F.Read());
    QVERIFY(!F.Form->Grid->ColGreyed(1));
    QCOMPARE(F.Form->LabelAge->text(), QString());
    const QString Received = F.Form->Instruments.Find(F.Form->PortDevice(), 1)
                                 ->LastReply.toString(QStringLiteral("hh:mm:ss"));

    F.Bus.SetFault(1, {SimFault::Exception, 4});
    F.Form->SBtReadClick(F.Form->SBtRead);
    QVERIFY(F.WaitOutcome());
    QVERIFY(F.Form->Grid->ColGreyed(1));
    QCOMPARE(F.Form->LabelAge->text(), QStringLiteral("Показания от %1").arg(Received));

    F.Bus.SetFault(1, {});
    QVERIFY(F.Read());
    QVERIFY(!F.Form->Grid->ColGreyed(1));
    QCOMPARE(F.Form->LabelAge->text(), QString());

    // Another address selected: the table is not that instrument's.
    F.Form->CBAddr->setEditText(QStringLiteral("2"));
    QVERIFY(F.Form->Grid->ColGreyed(1));
}

// A port that fails while polling stops the polling: one box, not one per tick.
void TstInstruments::portFailureUnticksPolling() {
    TWindowOnSimBus F(3);
    F.Form->BoxAuto->click();
    QVERIFY(F.HoldLine());
    F.Form->TimerAutoTimer(F.Form->TimerAuto);
    QCOMPARE(F.Boxes.size(), 1);
    QVERIFY(!F.Form->BoxAuto->isChecked());
    QVERIFY(!F.Form->TimerAuto->isActive());
    QCOMPARE(F.Panel(3), QStringLiteral("COM1: Не могу открыть порт!"));
}

// A command pressed during an exchange runs only where it was pressed: the address changed
// meanwhile drops it with a word in the status bar.
void TstInstruments::waitingCommandGoesWherePressed() {
    TWindowOnSimBus F(5);
    F.AddDevice(2, 5);
    F.Bus.SetFault(1, {SimFault::Delay, 300});
    F.Form->SBtRead->click();
    QVERIFY(QTest::qWaitFor([&] { return F.Form->MB->FBusy; }, 1000));
    F.Form->BtZero->click();
    QVERIFY(F.Form->HasWaitingCommand());
    F.Form->CBAddr->setEditText(QStringLiteral("2"));

    QVERIFY(F.WaitOutcome());
    QVERIFY(F.Writes().empty());
    QCOMPARE(F.Panel(3), QStringLiteral("Команда отменена: порт, адрес или прибор изменены"));
}

// The re-read after a write waits behind an operator's command, never in its place.
void TstInstruments::rereadNeverReplacesWaitingCommand() {
    TWindowOnSimBus F(5);
    F.Bus.SetFault(1, {SimFault::Delay, 300});
    F.Form->SBtRead->click();
    QVERIFY(QTest::qWaitFor([&] { return F.Form->MB->FBusy; }, 1000));
    F.Form->BtZero->click();
    F.Form->TimerOnes->start(0);
    QVERIFY(QTest::qWaitFor([&] { return !F.Form->TimerOnes->isActive(); }, 1000));
    F.Bus.SetFault(1, {});

    QVERIFY(F.WaitWrites(1));
    QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{1, 5, 0xBBBB}}));
}

QTEST_MAIN(TstInstruments)
#include "tst_instruments.moc"
