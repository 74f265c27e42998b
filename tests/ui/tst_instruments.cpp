#include "CommandRegisters.h"
#include "ErrText.h"
#include "FoundItemDelegate.h"
#include "LineOnSimBus.h"
#include "StringGrid.h"
#include "WindowOnSimBus.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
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
    void failedKindQuestionSendsNothing_data();
    void failedKindQuestionSendsNothing();
    void offeredKindTakenInOneClick();
    void scanFindsEveryKind();
    void valuesSayHowOldTheyAre_data();
    void valuesSayHowOldTheyAre();
    void portFailureUnticksPolling();
    void waitingCommandGoesWherePressed_data();
    void waitingCommandGoesWherePressed();
    void rereadNeverReplacesWaitingCommand();
    void sameAddressOnTwoPorts();
    void valueDialogWritesOnlyWhereOpened();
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

void TstInstruments::failedKindQuestionSendsNothing_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("arg");
    QTest::addColumn<int>("from");   // the request from which the instrument fails, from 1
    QTest::addColumn<int>("probes"); // kind probes that reach the line
    QTest::addColumn<int>("code");   // the failure shown
    QTest::newRow("busy") << int(SimFault::Exception) << 6 << 1 << 1 << int(ModbusError::SlaveBusy);
    QTest::newRow("exception 4") << int(SimFault::Exception) << 4 << 1 << 1
                                 << int(ModbusError::SlaveFailure);
    QTest::newRow("damaged reply")
        << int(SimFault::BadCrc) << 0 << 1 << 1 << int(ModbusError::Communication);
    // One time-out, the question's: the command waits for no second one.
    QTest::newRow("no answer") << int(SimFault::Silence) << 0 << 1 << 1
                               << int(ModbusError::Timeout);
    QTest::newRow("no answer after the first probe")
        << int(SimFault::Silence) << 0 << 2 << 2 << int(ModbusError::Timeout);
}

// X-20 selected, an MB4 at 5: a kind question that fails other than by exception 2 leaves the
// kind unknown, and "Уст. 0" that waited for it is not sent, under the kind selected or any
// other; the window shows the failure. The next command asks again.
void TstInstruments::failedKindQuestionSendsNothing() {
    QFETCH(int, fault);
    QFETCH(int, arg);
    QFETCH(int, from);
    QFETCH(int, probes);
    QFETCH(int, code);

    TWindowOnSimBus F(4);
    F.Bus.AddDevice(5, 3);
    // After the fixture's own record of the request.
    QObject::connect(&F.Bus, &SimBus::RequestReceived, &F.Bus, [&] {
        if (int(F.Requests.size()) == from)
            F.Bus.SetFault(5, {SimFault::TKind(fault), arg});
    });
    F.Form->CBAddr->setEditText(QStringLiteral("5"));
    F.Form->BtZero->click();
    QVERIFY(F.WaitOutcome());

    QCOMPARE(int(F.Requests.size()), probes);
    QVERIFY(F.Writes().empty());
    const TInstrument* Met = F.Form->Instruments.Find(F.Form->PortDevice(), 5);
    QVERIFY(!Met || !Met->KindAsked);
    QCOMPARE(F.Form->FTxCount, 0);
    QCOMPARE(F.Form->FErrCount, 1);
    QCOMPARE(F.Panel(3), QStringLiteral("№5: ") + ShownErrText(code));

    F.Bus.SetFault(5, {});
    from = 0;
    F.Form->BtZero->click();
    QVERIFY(F.WaitOutcome());
    QVERIFY(int(F.Requests.size()) > probes);
    QVERIFY(F.Writes().empty());
    Met = F.Form->Instruments.Find(F.Form->PortDevice(), 5);
    QVERIFY(Met && Met->KindAsked);
    QCOMPARE(Met->Kind, std::optional<int>(3));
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

void TstInstruments::valuesSayHowOldTheyAre_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("arg");
    QTest::newRow("exception 4") << int(SimFault::Exception) << 4;
    // The instrument stopped answering: it is met anew, its kind asked again.
    QTest::newRow("no answer") << int(SimFault::Silence) << 0;
}

// After a failed exchange the table's values are greyed and say when they were received; the
// next accepted reply makes them current again.
void TstInstruments::valuesSayHowOldTheyAre() {
    QFETCH(int, fault);
    QFETCH(int, arg);
    TWindowOnSimBus F(3);
    QVERIFY(F.Read());
    QVERIFY(!F.Form->Grid->ColGreyed(1));
    QCOMPARE(F.Form->LabelAge->text(), QString());
    const QString Received = F.Form->Instruments.Find(F.Form->PortDevice(), 1)
                                 ->LastReply.toString(QStringLiteral("hh:mm:ss"));

    F.Bus.SetFault(1, {SimFault::TKind(fault), arg});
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

void TstInstruments::waitingCommandGoesWherePressed_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("address") << "address";
    QTest::newRow("kind") << "kind";
    QTest::newRow("port") << "port";
}

// A command pressed during an exchange runs only where it was pressed: the port, the address or
// the kind changed meanwhile drops it with a word in the status bar.
void TstInstruments::waitingCommandGoesWherePressed() {
    QFETCH(QString, change);
    TWindowOnSimBus F(5);
    F.AddDevice(2, 5);
    SetPortPath(2, QStringLiteral("/dev/null"));
    F.Bus.SetFault(1, {SimFault::Delay, 300});
    F.Form->SBtRead->click();
    QVERIFY(QTest::qWaitFor([&] { return F.Form->MB->FBusy; }, 1000));
    F.Form->BtZero->click();
    QVERIFY(F.Form->HasWaitingCommand());
    if (change == "address") {
        F.Form->CBAddr->setEditText(QStringLiteral("2"));
    } else if (change == "kind") {
        F.Form->CBDev->setCurrentIndex(4);
        F.Form->CBDevChange(F.Form->CBDev);
    } else {
        F.Form->CBPortNum->setCurrentIndex(1);
        F.Form->CBPortNumChange(F.Form->CBPortNum);
    }

    QVERIFY(F.WaitOutcome());
    QTest::qWait(50);
    QVERIFY(F.Writes().empty());
    QCOMPARE(F.Panel(3), QStringLiteral("Команда отменена: порт, адрес или прибор изменены"));
    // The port chosen is the one the next command goes to.
    if (change == "port")
        QCOMPARE(F.Form->PortDevice(), QStringLiteral("/dev/null"));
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

// Address 1 on COM1 (an MB4 with its output fixed, read) and on COM2 (an X-22): nothing the
// window knows of the one (words, kind, fixed output) serves the other.
void TstInstruments::sameAddressOnTwoPorts() {
    TLineOnSimBus F;
    QVERIFY(F.Opened);
    F.Bus2.AddDevice(1, 5);
    F.Device().SetRegister(kStatusRegister, 0x0001 | kOutputFixedBit);
    QVERIFY(F.Read());
    QVERIFY(F.Form->BoxFix->isChecked());
    F.Answer = 1; // left fixed
    F.Form->CBPortNum->setCurrentIndex(1);
    F.Form->CBPortNumChange(F.Form->CBPortNum);
    QCOMPARE(F.Form->PortDevice(), F.Bus2.SlavePath());
    QCOMPARE(F.Questions.size(), std::size_t(1));

    // Words: none for COM2's, so no value dialog, no output to free.
    QVERIFY(!F.Form->ImageOf(1).BelongsTo(1, TLineOnSimBus::kWindowKind));
    F.Form->SBtWrMagnet->click();
    QVERIFY(!F.Dlg->isVisible());
    F.Form->BoxFix->setChecked(false);
    // Kind: asked of COM2's instrument, which is told for what it is; its MB4 window is never
    // read.
    F.Form->SBtRead->click();
    QVERIFY(F.WaitOutcome());
    QCOMPARE(F.Panel(3), QStringLiteral("№1: это %1, выбран %2")
                             .arg(DevKind(5).Item, DevKind(TLineOnSimBus::kWindowKind).Item));
    QCOMPARE(F.Form->FTxCount, 1);
    QVERIFY(F.Reads2.size() >= 2);
    QVERIFY(F.Form->ShownText(1, kSerialRow).isEmpty());
    // Fixed output: closing asks of COM1's alone and frees it there.
    F.Answer = 0;
    F.Questions.clear();
    F.Form->show();
    QVERIFY(F.Form->close());
    QCOMPARE(F.Questions.size(), std::size_t(1));
    QVERIFY(F.Questions.front().Text.contains(QStringLiteral("Порт: COM1")));
    QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{1, kStatusRegister, 0x0001}}));
    for (const TSeenRequest& R : F.Requests2)
        QCOMPARE(R.Function, 3);
}

// The magnetic-gas dialog opened on the MB2 at 1 names it and writes only there: with the window
// turned to the X-22 at 5 meanwhile, OK writes to 1 through the bus and says so; the X-22 is
// left alone.
void TstInstruments::valueDialogWritesOnlyWhereOpened() {
    TWindowOnSimBus F(1);
    F.AddDevice(5, 5);
    QVERIFY(F.Read());
    F.Form->SBtWrMagnet->click();
    QVERIFY(F.Dlg->isVisible());
    const int Register = F.Dlg->Tag;
    QVERIFY(
        F.Dlg->LabelTarget->text().contains(QStringLiteral("Адрес: 1\nПрибор: ОРВИК-X-X1 MB2")));

    F.Form->CBAddr->setEditText(QStringLiteral("5"));
    F.Form->CBDev->setCurrentIndex(5);
    F.Form->CBDevChange(F.Form->CBDev);
    QVERIFY(F.Read());
    F.Dlg->MEdit->setText(QStringLiteral("30"));
    F.Dlg->OKBtn->click();
    QVERIFY(F.WaitWrites(1));
    QVERIFY(QTest::qWaitFor([&] { return F.Panel(3) == QStringLiteral("COM1 №1: Ok"); }, 2000));
    QCOMPARE(F.Writes(), (std::vector<TSeenWrite>{{1, Register, 3000}}));
    QVERIFY(!F.Dlg->isVisible());
    // The window still shows the X-22, whose words the write did not touch.
    QCOMPARE(F.Form->CBAddr->currentText(), QStringLiteral("5"));
    QVERIFY(F.Form->ImageOf(5).BelongsTo(5, 5));
}

QTEST_MAIN(TstInstruments)
#include "tst_instruments.moc"
